/*
 * Builds small packages in memory as lists of named entries, so that tests can vary one detail of
 * a file without keeping binary samples. The presentation variants start from the minimal
 * presentation and edit its text, while the theme, OpenDocument and clipboard packages are written
 * out here. Parts and relationships are added by inserting XML text before a closing tag, so the
 * content types entry has to be in the list before a part is added. A separate writer puts the
 * same kind of entries into a compound file on disk as streams.
 */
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

// Only the declared content type of the main part changes; the parts, their names and their
// relationships stay those of the minimal presentation. If the presentation type is not found, the
// entries come back unchanged.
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

// A package with a theme and no presentation: the root relationship of type officeDocument leads
// to the theme manager, whose own relationship leads to theme1.xml. The theme has a name but an
// empty a:themeElements.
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

// A presentation package whose root leads to a theme manager. With relatesPresentation the
// presentation can be reached through the manager; without it the presentation part is still in
// the package, but the root and the manager do not lead to it.
std::vector<Entry> ThemeManagerPackage(bool relatesPresentation)
{
    std::vector<Entry> e = PresentationOfKind(kPresentationMain, 0);
    AddPart(e, "theme/theme/themeManager.xml",
            "application/vnd.openxmlformats-officedocument.themeManager+xml",
            std::string(kXmlDecl) +
                "<a:themeManager xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"/>");
    // The old root relationships have to go first: AddRelationship would otherwise insert into the
    // existing entry, leaving the presentation related from the root as well. With the entry gone
    // it makes a new one holding only the theme manager.
    std::erase_if(e, [](const Entry& entry) { return entry.name == "_rels/.rels"; });
    AddRelationship(e, "", "rId1", "officeDocument", "theme/theme/themeManager.xml");
    // The target is relative to the folder of the source part, so two steps up from theme/theme/
    // reach the package root. The id rId1 can be used again because each part has its own
    // relationships entry.
    if (relatesPresentation)
        AddRelationship(e, "theme/theme/themeManager.xml", "rId1", "officeDocument",
                        "../../ppt/presentation.xml");
    return e;
}

// There is no [Content_Types].xml here, so AddPart on this list would append a part without
// declaring its type.
std::vector<Entry> OpenDocumentPresentation()
{
    return {{"mimetype", "application/vnd.oasis.opendocument.presentation"},
            {"content.xml", "<?xml version=\"1.0\"?><office:document-content "
                            "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\"/>"}};
}

const char* const kXmlDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
// Bare attribute text for a root element, with no space at either end; whoever inserts it supplies
// the space after the element's name.
const char* const kPmlNamespaces =
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"";

// Sets a part's data, adding the part if it is new. Names are entry names without a leading slash;
// the slash is added only for the content type override, so "ppt/a.xml" is declared as
// "/ppt/a.xml".
void AddPart(std::vector<Entry>& entries, const std::string& name, const std::string& contentType,
             const std::string& data)
{
    // A part that is already there keeps its place and its declared type: contentType is ignored
    // on this path, and no second override is written.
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

// Adds one relationship from partName, or from the package itself when partName is empty. The
// values go into the XML unescaped, and ids are not compared with those already there, so the
// caller picks an unused one.
void AddRelationship(std::vector<Entry>& entries, const std::string& partName, const std::string& id,
                     const std::string& type, const std::string& target, bool external)
{
    // The entry sits in a _rels folder beside the part: "theme/theme/themeManager.xml" gives
    // "theme/theme/_rels/themeManager.xml.rels", and an empty name gives "_rels/.rels".
    const size_t slash = partName.rfind('/');
    const std::string rels = (slash == std::string::npos ? std::string() : partName.substr(0, slash + 1)) +
                             "_rels/" + partName.substr(slash == std::string::npos ? 0 : slash + 1) + ".rels";
    // A short name such as "theme" gets the office document prefix; a type that holds "://" is
    // taken as a full one and kept, which allows relationship types from other namespaces.
    const std::string fullType =
        type.find("://") == std::string::npos
            ? "http://schemas.openxmlformats.org/officeDocument/2006/relationships/" + type
            : type;
    const std::string rel = "<Relationship Id=\"" + id + "\" Type=\"" + fullType + "\" Target=\"" + target +
                            "\"" + (external ? " TargetMode=\"External\"" : "") + "/>";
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

// A missing entry and an empty one both give an empty string, so a test that must tell them apart
// has to look through the list itself.
std::string EntryData(const std::vector<Entry>& entries, const std::string& name)
{
    for (const Entry& e : entries)
        if (e.name == name) return e.data;
    return {};
}

// The canvas gives its children the same origin and extent as its own frame, so shape coordinates
// apply unscaled. The prefix a is not declared here; it comes from the a:graphic element that
// ClipboardDrawingPackage wraps around this text.
std::string LockedCanvas(const std::string& shapes)
{
    return "<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/lockedCanvas\">"
           "<lc:lockedCanvas xmlns:lc=\"http://schemas.openxmlformats.org/drawingml/2006/lockedCanvas\">"
           "<a:nvGrpSpPr><a:cNvPr id=\"0\" name=\"\"/><a:cNvGrpSpPr/></a:nvGrpSpPr><a:grpSpPr><a:xfrm>"
           "<a:off x=\"0\" y=\"0\"/><a:ext cx=\"3000000\" cy=\"2000000\"/><a:chOff x=\"0\" y=\"0\"/>"
           "<a:chExt cx=\"3000000\" cy=\"2000000\"/></a:xfrm></a:grpSpPr>" +
           shapes + "</lc:lockedCanvas></a:graphicData>";
}

// The fill names accent1 instead of a fixed colour, so the result depends on the theme, which
// ClipboardDrawingPackage can supply. The box ends at x = 1100000, short of the picture at
// 1200000.
const char* const kCanvasShapeRectangle =
    "<a:sp><a:nvSpPr><a:cNvPr id=\"2\" name=\"Box\"/><a:cNvSpPr/></a:nvSpPr><a:spPr><a:xfrm>"
    "<a:off x=\"100000\" y=\"100000\"/><a:ext cx=\"1000000\" cy=\"500000\"/></a:xfrm>"
    "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:solidFill><a:schemeClr val=\"accent1\"/>"
    "</a:solidFill></a:spPr><a:txSp><a:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:rPr lang=\"en-GB\"/>"
    "<a:t>Copied</a:t></a:r></a:p></a:txBody><a:useSpRect/></a:txSp></a:sp>";
// The blip declares the prefix r itself, because the elements around it do not. Its rId2 has to
// match the image relationship that ClipboardDrawingPackage writes.
const char* const kCanvasShapePicture =
    "<a:pic><a:nvPicPr><a:cNvPr id=\"3\" name=\"Picture\"/><a:cNvPicPr/></a:nvPicPr><a:blipFill>"
    "<a:blip xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "r:embed=\"rId2\"/><a:stretch><a:fillRect/></a:stretch></a:blipFill><a:spPr><a:xfrm>"
    "<a:off x=\"1200000\" y=\"100000\"/><a:ext cx=\"500000\" cy=\"500000\"/></a:xfrm>"
    "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></a:spPr></a:pic>";
// The child extent equals the group's extent, so children are moved but not scaled: Right, at x =
// 1100000 in the group, lands at 100000 + 1100000 = 1200000. The ids 4 to 6 follow those of the
// box and the picture, so all three texts can share one canvas.
const char* const kCanvasShapeGroup =
    "<a:grpSp><a:nvGrpSpPr><a:cNvPr id=\"4\" name=\"Group\"/><a:cNvGrpSpPr/></a:nvGrpSpPr><a:grpSpPr>"
    "<a:xfrm><a:off x=\"100000\" y=\"1000000\"/><a:ext cx=\"2000000\" cy=\"500000\"/>"
    "<a:chOff x=\"0\" y=\"0\"/><a:chExt cx=\"2000000\" cy=\"500000\"/></a:xfrm></a:grpSpPr>"
    "<a:sp><a:nvSpPr><a:cNvPr id=\"5\" name=\"Left\"/><a:cNvSpPr/></a:nvSpPr><a:spPr><a:xfrm>"
    "<a:off x=\"0\" y=\"0\"/><a:ext cx=\"900000\" cy=\"500000\"/></a:xfrm><a:prstGeom prst=\"rect\">"
    "<a:avLst/></a:prstGeom></a:spPr></a:sp><a:sp><a:nvSpPr><a:cNvPr id=\"6\" name=\"Right\"/>"
    "<a:cNvSpPr/></a:nvSpPr><a:spPr><a:xfrm><a:off x=\"1100000\" y=\"0\"/><a:ext cx=\"900000\" "
    "cy=\"500000\"/></a:xfrm><a:prstGeom prst=\"ellipse\"><a:avLst/></a:prstGeom></a:spPr></a:sp>"
    "</a:grpSp>";

// The drawing that graphicData describes, as a clipboard package. The image is added whether or
// not the drawing uses it; a theme part is added only when accent1 is given, as six hex digits
// without a hash.
std::vector<Entry> ClipboardDrawingPackage(const std::string& graphicData, const char* accent1)
{
    std::vector<Entry> entries = {
        {"[Content_Types].xml",
         std::string(kXmlDecl) +
             "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
             "<Default Extension=\"rels\" "
             "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
             "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
             "<Default Extension=\"png\" ContentType=\"image/png\"/>"
             "<Override PartName=\"/clipboard/drawings/drawing1.xml\" "
             "ContentType=\"application/vnd.openxmlformats-officedocument.drawing+xml\"/></Types>"},
        {"clipboard/drawings/drawing1.xml",
         std::string(kXmlDecl) +
             "<a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">" + graphicData +
             "</a:graphic>"},
    };
    AddRelationship(entries, "", "rId1", "officeDocument", "clipboard/drawings/drawing1.xml");
    const std::vector<Entry> deck = OOXMLTest::MinimalPresentation();
    // One red pixel.
    const char png[] = "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00"
                       "\x00\x00\x01\x08\x02\x00\x00\x00\x90\x77\x53\xde\x00\x00\x00\x0c\x49\x44\x41\x54\x78"
                       "\x9c\x63\xf8\xcf\xc0\x00\x00\x03\x01\x01\x00\xc9\xfe\x92\xef\x00\x00\x00\x00\x49\x45"
                       "\x4e\x44\xae\x42\x60\x82";
    // The length is passed because the data holds zero bytes, where a plain C string would end;
    // the minus one drops the literal's own terminator.
    entries.push_back({"clipboard/media/image1.png", std::string(png, sizeof png - 1)});
    AddRelationship(entries, "clipboard/drawings/drawing1.xml", "rId2", "image", "../media/image1.png");
    if (accent1) {
        std::string theme = EntryData(deck, "ppt/theme/theme1.xml");
        const std::string office = "<a:accent1><a:srgbClr val=\"4F81BD\"/>";
        // The minimal presentation's theme has to contain this exact text. If it changes there,
        // find gives npos and replace throws std::out_of_range.
        theme.replace(theme.find(office), office.size(),
                      std::string("<a:accent1><a:srgbClr val=\"") + accent1 + "\"/>");
        AddPart(entries, "clipboard/theme/theme1.xml",
                "application/vnd.openxmlformats-officedocument.theme+xml", theme);
        AddRelationship(entries, "clipboard/drawings/drawing1.xml", "rId1", "theme", "../theme/theme1.xml");
    }
    return entries;
}

// Writes each entry as a stream directly under the root storage, replacing a file already at path.
// True means that every stream was written in full and the commit succeeded.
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
        // A short write counts as a failure even when the call returns S_OK. The stream is
        // released before the result is tested, so both outcomes let go of it.
        ok = stream->Write(e.data.data(), static_cast<ULONG>(e.data.size()), &written) == S_OK &&
             written == e.data.size();
        stream->Release();
        if (!ok) break;
    }
    // Commit stands before ok so that it runs even after a failed stream; the earlier failure
    // still makes the result false.
    ok = storage->Commit(STGC_DEFAULT) == S_OK && ok;
    storage->Release();
    return ok;
}

} // namespace FormatsTest
