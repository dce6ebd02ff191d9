#include "tests/formats/packagefixtures.h"

#include "platform/base/convert.h"
#include "platform/storage/storage.h"

namespace FormatsTest {

const char* const kPresentationMain =
    "application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml";
const char* const kTemplateMain =
    "application/vnd.openxmlformats-officedocument.presentationml.template.main+xml";
const char* const kShowMain =
    "application/vnd.openxmlformats-officedocument.presentationml.slideshow.main+xml";

std::vector<Entry> PresentationOfKind(const char* mainContentType, int slides)
{
    std::vector<Entry> entries = OOXMLTest::MinimalPresentation(slides);
    for (Entry& e : entries) {
        if (e.name != "[Content_Types].xml") continue;
        const size_t at = e.data.find(kPresentationMain);
        if (at != std::string::npos)
            e.data.replace(at, std::string(kPresentationMain).size(), mainContentType);
    }
    return entries;
}

std::vector<Entry> ThemePackage()
{
    const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
    return {
        {"[Content_Types].xml",
         decl + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                "<Default Extension=\"rels\" "
                "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                "<Override PartName=\"/theme/theme/themeManager.xml\" "
                "ContentType=\"application/vnd.openxmlformats-officedocument.themeManager+xml\"/>"
                "<Override PartName=\"/theme/theme/theme1.xml\" "
                "ContentType=\"application/vnd.openxmlformats-officedocument.theme+xml\"/></Types>"},
        {"_rels/.rels",
         decl + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                "<Relationship Id=\"rId1\" "
                "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
                "Target=\"theme/theme/themeManager.xml\"/></Relationships>"},
        {"theme/theme/themeManager.xml",
         decl + "<a:themeManager xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"/>"},
        {"theme/theme/_rels/themeManager.xml.rels",
         decl + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                "<Relationship Id=\"rId1\" "
                "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/theme\" "
                "Target=\"theme1.xml\"/></Relationships>"},
        {"theme/theme/theme1.xml",
         decl + "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"T\">"
                "<a:themeElements/></a:theme>"},
    };
}

std::vector<Entry> OpenDocumentPresentation()
{
    return {{"mimetype", "application/vnd.oasis.opendocument.presentation"},
            {"content.xml", "<?xml version=\"1.0\"?><office:document-content "
                            "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\"/>"}};
}

const char* const kXmlDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
const char* const kPmlNamespaces =
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"";

void AddPart(std::vector<Entry>& entries, const std::string& name, const std::string& contentType,
             const std::string& data)
{
    for (Entry& e : entries) {
        if (e.name == name) {
            e.data = data;
            return;
        }
    }
    for (Entry& e : entries) {
        if (e.name != "[Content_Types].xml") continue;
        const size_t end = e.data.rfind("</Types>");
        e.data.insert(end, "<Override PartName=\"/" + name + "\" ContentType=\"" + contentType + "\"/>");
    }
    entries.push_back({name, data});
}

void AddRelationship(std::vector<Entry>& entries, const std::string& partName, const std::string& id,
                     const std::string& type, const std::string& target)
{
    const size_t slash = partName.rfind('/');
    const std::string rels = (slash == std::string::npos ? std::string() : partName.substr(0, slash + 1)) +
                             "_rels/" + partName.substr(slash == std::string::npos ? 0 : slash + 1) + ".rels";
    const std::string fullType =
        type.find("://") == std::string::npos
            ? "http://schemas.openxmlformats.org/officeDocument/2006/relationships/" + type
            : type;
    const std::string rel =
        "<Relationship Id=\"" + id + "\" Type=\"" + fullType + "\" Target=\"" + target + "\"/>";
    for (Entry& e : entries) {
        if (e.name != rels) continue;
        e.data.insert(e.data.rfind("</Relationships>"), rel);
        return;
    }
    entries.push_back({rels, std::string(kXmlDecl) +
                                 "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                                 "relationships\">" +
                                 rel + "</Relationships>"});
}

std::string EntryData(const std::vector<Entry>& entries, const std::string& name)
{
    for (const Entry& e : entries)
        if (e.name == name) return e.data;
    return {};
}

bool WriteCompoundFile(const std::string& path, const std::vector<Entry>& streams)
{
    IStorage* storage = nullptr;
    const std::u16string name = QelUtf8ToUtf16(path);
    if (StgCreateDocfile(name.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &storage) !=
        S_OK)
        return false;
    bool ok = true;
    for (const Entry& e : streams) {
        IStream* stream = nullptr;
        const std::u16string streamName = QelUtf8ToUtf16(e.name);
        if (storage->CreateStream(streamName.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0,
                                  0, &stream) != S_OK) {
            ok = false;
            break;
        }
        ULONG written = 0;
        ok = stream->Write(e.data.data(), static_cast<ULONG>(e.data.size()), &written) == S_OK &&
             written == e.data.size();
        stream->Release();
        if (!ok) break;
    }
    ok = storage->Commit(STGC_DEFAULT) == S_OK && ok;
    storage->Release();
    return ok;
}

} // namespace FormatsTest
