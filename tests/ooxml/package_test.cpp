#include "tests/support/fixturedecks.h"

#include "ooxml/elementaccess.h"
#include "ooxml/ooxmlerror.h"
#include "ooxml/ooxmlpackage.h"
#include "ooxml/ooxmlutil.h"
#include "ooxml/partname.h"
#include "ooxml/sdobject.h"
#include "ooxml/utf.h"
#include "platform/base/convert.h"
#include "platform/base/xmlcheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

using namespace OOXML;
using namespace OOXMLTest;

namespace {

std::string PackageUtf8(const CQelStringW& s)
{
    std::string out;
    for (int i = 0; i < s.GetLength(); ++i)
        out += static_cast<char>(s[i]);
    return out;
}

const WCHAR* PackageRel(int id)
{
    return OOXMLUtil::GetRelationshipType(id);
}

class PackageTest : public ::testing::Test
{
protected:
    std::string Write(const std::string& name, const std::vector<Entry>& entries)
    {
        std::string path = m_dir.File(name);
        EXPECT_TRUE(WriteZip(path, entries));
        return path;
    }
    TempDir m_dir;
};

} // namespace

TEST(PartNameTest, ResolvesAndRelatesTargets)
{
    struct Case
    {
        const char* source;
        const char* target;
        const char* resolved;
    } cases[] = {
        {"/ppt/slides/slide1.xml", "../slideLayouts/slideLayout1.xml", "/ppt/slideLayouts/slideLayout1.xml"},
        {"/ppt/presentation.xml", "slides/slide1.xml", "/ppt/slides/slide1.xml"},
        {"/", "ppt/presentation.xml", "/ppt/presentation.xml"},
        {"/ppt/slides/slide1.xml", "/ppt/media/image%201.png", "/ppt/media/image 1.png"},
        {"/ppt/slides/slide1.xml", "./../media/./image1.png#frag", "/ppt/media/image1.png"},
        {"/ppt/slides/slide1.xml", "..\\media\\image1.png", "/ppt/media/image1.png"},
        {"/ppt/slides/slide1.xml", "../../../etc/passwd", ""},
        {"/ppt/slides/slide1.xml", "", ""},
        {"/ppt/slides/slide1.xml", "x/..", "/ppt/slides"},
        {"/ppt/slides/slide1.xml", "../..", ""}, // the root is no part
        {"/ppt/slides/slide1.xml", "media//a.png", "/ppt/slides/media/a.png"},
        {"/ppt/slides/slide1.xml", "/", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PartName::Resolve(c.source, c.target), c.resolved) << c.target;

    EXPECT_EQ(PartName::MakeRelative("/ppt/slides/slide1.xml", "/ppt/slideLayouts/slideLayout1.xml"),
              "../slideLayouts/slideLayout1.xml");
    EXPECT_EQ(PartName::MakeRelative("/", "/ppt/presentation.xml"), "ppt/presentation.xml");
    EXPECT_EQ(PartName::MakeRelative("/ppt/slides/slide1.xml", "/ppt/media/a b.png"), "../media/a%20b.png");
    EXPECT_EQ(PartName::RelationshipsPartOf("/ppt/presentation.xml"), "/ppt/_rels/presentation.xml.rels");
    EXPECT_EQ(PartName::SourceOfRelationshipsPart("/_rels/.rels"), "/");
    EXPECT_EQ(PartName::SourceOfRelationshipsPart("/ppt/slides/_rels/slide1.xml.rels"),
              "/ppt/slides/slide1.xml");

    for (const char* bad :
         {"../x.xml", "/abs.xml", "a/../../b.xml", "C:/x.xml", "a//b.xml", "a/./b.xml", "dir/"})
        EXPECT_EQ(PartName::FromZipName(bad), "") << bad;
    EXPECT_EQ(PartName::FromZipName("ppt/slides/slide1.xml"), "/ppt/slides/slide1.xml");
}

// The folder and extension of a part name or a file path, which the package
// layer and the file formats share.
TEST(PartNameTest, GivesTheFolderAndTheLowerCaseExtension)
{
    struct Case
    {
        const char* name;
        const char* folder;
        const char* extension;
    } cases[] = {
        {"/ppt/charts/chart1.xml", "/ppt/charts/", "xml"},
        {"/ppt/media/Image1.PNG", "/ppt/media/", "png"},
        {"/docProps/thumbnail", "/docProps/", ""},
        {"/ppt.d/file", "/ppt.d/", ""},       // a dot of a folder is no extension
        {"/ppt/media/a.", "/ppt/media/", ""}, // nothing after the dot
        {"report.Pptx", "/", "pptx"},         // a file name without a folder
        {"/tmp/decks/a.b.tolv", "/tmp/decks/", "tolv"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PartName::Folder(c.name), c.folder) << c.name;
        EXPECT_EQ(PartName::Extension(c.name), c.extension) << c.name;
    }
}

// The XML layer's text conversions give what the program's own give, for
// short ASCII (converted in place), longer text and text that is not ASCII
// or not valid UTF-8.
TEST(TextConversionTest, MatchesTheProgramsConversions)
{
    const std::string cases[] = {
        "",
        "rId7",
        "http://schemas.openxmlformats.org/officeDocument/2006/relationships/slideLayout",
        std::string(128, 'a'),
        std::string(129, 'b'),
        "caf\xC3\xA9 \xEA\xB3\xA0\xEA\xB0\x9D \xF0\x9F\x98\x80",
        "bad \xC3 byte \xFF and \xED\xA0\x80 surrogate",
        "overlong \xC0\xAF \xE0\x80\xAF \xF0\x80\x80\xAF, past the last \xF4\x90\x80\x80, cut \xE2\x82",
        "\xF4\x8F\xBF\xBF\xEF\xBF\xBF\xC2\x80\xDF\xBF",
        std::string("nul\0inside", 11),
    };
    for (const std::string& utf8 : cases) {
        SCOPED_TRACE(utf8);
        const std::u16string expected = QelUtf8ToUtf16(utf8);
        const CQelStringW wide = ToWide(utf8);
        ASSERT_EQ(size_t(wide.GetLength()), expected.size());
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), wide.GetString()));
        const std::u16string zeroEnded(expected.c_str());
        EXPECT_EQ(ToUtf8(zeroEnded.c_str()), QelUtf16ToUtf8(zeroEnded));
    }
    EXPECT_EQ(ToUtf8(nullptr), "");
}

TEST_F(PackageTest, OpensMinimalPresentation)
{
    std::string path = Write("min.pptx", MinimalPresentation());
    COOXMLPackage pkg;
    ASSERT_EQ(pkg.OpenUtf8(path), S_OK) << pkg.GetErrorText();
    EXPECT_EQ(pkg.GetPartCount(), 8);

    COOXMLPart* root = pkg.GetRootPart();
    EXPECT_TRUE(root->IsRootPart());
    COOXMLPart* pres = root->GetPartByRelationType(PackageRel(OOX_RELATIONSHIP_OFFICEDOCUMENT));
    ASSERT_NE(pres, nullptr);
    EXPECT_EQ(pres->GetNameUtf8(), "/ppt/presentation.xml");
    EXPECT_EQ(pres->GetContentTypeId(), OOX_CONTENTTYPE_PRESENTATION);
    EXPECT_FALSE(pres->IsParsed());
    EXPECT_EQ(pkg.GetPart(u"/PPT/Presentation.XML"), pres); // names compare without case

    // Relationships by id, type and content type, and relative targets.
    COOXMLPart* slide = pres->GetPartByID(u"rId11");
    ASSERT_NE(slide, nullptr);
    EXPECT_EQ(slide->GetNameUtf8(), "/ppt/slides/slide1.xml");
    COOXMLPart* layout = slide->GetPartByRelationType(PackageRel(OOX_RELATIONSHIP_SLIDELAYOUT));
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->GetNameUtf8(), "/ppt/slideLayouts/slideLayout1.xml");
    EXPECT_EQ(slide->GetPartByContentType(OOXMLUtil::GetContentType(OOX_CONTENTTYPE_PNG)),
              pkg.GetPartUtf8("/ppt/media/image1.png"));
    EXPECT_EQ(PackageUtf8(slide->GetRelationshipID(layout)), "rId1");

    // An external relationship keeps its target text and leads to no part.
    COOXMLRelationship rel;
    ASSERT_TRUE(slide->GetRelationshipByID(u"rId3", &rel));
    EXPECT_EQ(rel.targetMode, OOXML_TARGETMODE_EXTERNAL);
    EXPECT_EQ(PackageUtf8(rel.target), "https://example.org/a%20b?x=1");
    EXPECT_EQ(slide->GetPartByID(u"rId3"), nullptr);
    EXPECT_EQ(slide->GetPartByID(u"rId99"), nullptr);

    // The root element of a related part, parsed on request.
    CQelStringW name;
    CSDObject* sld = pres->GetObjClassByID(u"rId11", &name);
    ASSERT_NE(sld, nullptr);
    EXPECT_EQ(PackageUtf8(name), "/ppt/slides/slide1.xml");
    EXPECT_EQ(sld->GetType(), El::p_sld);
    EXPECT_EQ(sld->GetPart(), slide);
    EXPECT_TRUE(slide->IsParsed());
    EXPECT_FALSE(slide->IsModified());

    CSDObject* master = pres->GetObjClassByRelationType(PackageRel(OOX_RELATIONSHIP_SLIDEMASTER));
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master->GetType(), El::p_sldMaster);
}

TEST_F(PackageTest, OpenSaveUnchangedKeepsEveryPartByteForByte)
{
    std::vector<Entry> source = MinimalPresentation(3, 2);
    std::string in = Write("in.pptx", source);
    std::string out = m_dir.File("out.pptx");
    COOXMLPackage pkg;
    ASSERT_EQ(pkg.OpenUtf8(in), S_OK);
    // Parsing parts without changing them must not change their bytes.
    ASSERT_NE(pkg.GetPartUtf8("/ppt/slides/slide2.xml")->GetRootElement(), nullptr);
    ASSERT_NE(pkg.GetPartUtf8("/ppt/presentation.xml")->GetRootElement(), nullptr);
    EXPECT_GT(pkg.GetRootPart()->GetRelationshipCount(), 0);
    ASSERT_EQ(pkg.SaveUtf8(out), S_OK) << pkg.GetErrorText();

    std::vector<Entry> saved;
    ASSERT_TRUE(ReadZip(out, saved));
    ASSERT_EQ(saved.size(), source.size());
    std::map<std::string, std::string> byName;
    for (const Entry& e : saved)
        byName[e.name] = e.data;
    EXPECT_EQ(saved.front().name, "[Content_Types].xml");
    for (const Entry& e : source)
        EXPECT_EQ(byName[e.name], e.data) << e.name;
}

TEST_F(PackageTest, SavesChangedPartsAndNewParts)
{
    std::string path = Write("in.pptx", MinimalPresentation());
    {
        COOXMLPackage pkg;
        ASSERT_EQ(pkg.OpenUtf8(path), S_OK);
        COOXMLPart* slide = pkg.GetPartUtf8("/ppt/slides/slide1.xml");
        CSDObject* sld = slide->GetRootElement();
        ASSERT_NE(sld, nullptr);
        EXPECT_TRUE(sld->SetBool(At::show, FALSE));
        EXPECT_TRUE(slide->IsModified());
        // Flushed to bytes, the change survives and the tree is read again on request.
        EXPECT_EQ(slide->Serialize(), S_OK);
        EXPECT_FALSE(slide->IsParsed());
        EXPECT_TRUE(slide->HasContent());
        ASSERT_NE(slide->GetRootElement(), nullptr);
        EXPECT_FALSE(slide->GetRootElement()->GetBool(At::show));

        // A new part with a fresh relationship id and a relative target.
        COOXMLPart* notes =
            pkg.CreatePartUtf8(pkg.MakeUniquePartName("/ppt/notesSlides/", "notesSlide", ".xml"),
                               OOXMLUtil::GetContentTypeUtf8(OOX_CONTENTTYPE_NOTESSLIDE));
        ASSERT_NE(notes, nullptr);
        EXPECT_EQ(notes->GetNameUtf8(), "/ppt/notesSlides/notesSlide1.xml");
        EXPECT_EQ(pkg.CreatePartUtf8("/ppt/notesSlides/notesSlide1.xml", "x"), nullptr); // taken
        CQelStringW id = slide->AddRelationship(PackageRel(OOX_RELATIONSHIP_NOTESSLIDE), notes);
        EXPECT_EQ(PackageUtf8(id), "rId4");
        EXPECT_EQ(PackageUtf8(slide->AddRelationship(PackageRel(OOX_RELATIONSHIP_NOTESSLIDE), notes)),
                  "rId4"); // no duplicate
        COOXMLRelationship rel;
        ASSERT_TRUE(slide->GetRelationshipByID(id, &rel));
        EXPECT_EQ(PackageUtf8(rel.target), "../notesSlides/notesSlide1.xml");
        CSDObject* root = notes->CreateRootElement(El::p_notes);
        ASSERT_NE(root, nullptr);
        root->SetChild(El::p_cSld)->SetChild(El::p_spTree);
        EXPECT_EQ(PackageUtf8(notes->AddRelationship(PackageRel(OOX_RELATIONSHIP_SLIDE), slide)), "rId1");
        // A wanted id is taken when it is free and a valid name, else a fresh one.
        const WCHAR* link = PackageRel(OOX_RELATIONSHIP_HYPERLINK);
        EXPECT_EQ(PackageUtf8(notes->AddExternalRelationship(link, u"https://example.org/", u"rId7")),
                  "rId7");
        EXPECT_EQ(PackageUtf8(notes->AddExternalRelationship(link, u"https://example.org/", u"rId7")),
                  "rId8");
        EXPECT_EQ(PackageUtf8(notes->AddExternalRelationship(link, u"https://example.org/", u"7 x")), "rId9");
        ASSERT_EQ(pkg.SaveUtf8(path), S_OK) << pkg.GetErrorText(); // over the file it reads from
    }
    COOXMLPackage again;
    ASSERT_EQ(again.OpenUtf8(path), S_OK) << again.GetErrorText();
    COOXMLPart* slide = again.GetPartUtf8("/ppt/slides/slide1.xml");
    ASSERT_NE(slide->GetRootElement(), nullptr);
    EXPECT_FALSE(slide->GetRootElement()->GetBool(At::show));
    COOXMLPart* notes = slide->GetPartByRelationType(PackageRel(OOX_RELATIONSHIP_NOTESSLIDE));
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->GetContentTypeId(), OOX_CONTENTTYPE_NOTESSLIDE);
    ASSERT_NE(notes->GetRootElement(), nullptr);
    EXPECT_EQ(notes->GetRootElement()->GetType(), El::p_notes);
    EXPECT_EQ(notes->GetPartByRelationType(PackageRel(OOX_RELATIONSHIP_SLIDE)), slide);
    EXPECT_EQ(again.GetPartUtf8("/ppt/media/image1.png")->GetContentTypeId(), OOX_CONTENTTYPE_PNG);
}

TEST_F(PackageTest, FailedSaveLeavesTheTargetUntouched)
{
    std::string path = Write("in.pptx", MinimalPresentation());
    std::string before = ReadFile(path);
    std::string media = m_dir.File("picture.png");
    ASSERT_TRUE(WriteFile(media, "png bytes"));
    {
        COOXMLPackage pkg;
        ASSERT_EQ(pkg.OpenUtf8(path), S_OK);
        COOXMLPart* part = pkg.CreatePartUtf8("/ppt/media/image9.png", "image/png");
        ASSERT_EQ(part->SetDataFromFile(u"/nonexistent/dir/x.png"), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
        std::u16string wide(media.begin(), media.end());
        ASSERT_EQ(part->SetDataFromFile(wide.c_str()), S_OK);
        std::filesystem::remove(media); // gone by the time the package is written
        EXPECT_EQ(pkg.SaveUtf8(path), OOXML_E_WRITE);
        EXPECT_FALSE(pkg.GetErrorText().empty());
    }
    EXPECT_EQ(ReadFile(path), before);
    size_t files = 0;
    for (const auto& f : std::filesystem::directory_iterator(m_dir.Path()))
        files += f.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1u); // no temporary file left behind
}

// With the saved-XML check on (the test runs), a save reads back every
// markup part it writes, also the parts given their bytes whole (a kept
// chart or diagram whose relationship ids were renamed in its text, a part
// set from a file), and ends the program at the first that is not XML; a
// medium's bytes (an SVG picture, a binary part) go out as they came.
TEST_F(PackageTest, EveryMarkupPartASaveWritesIsReadBackStrictly)
{
    if (!QelSavedXmlCheckEnabled()) GTEST_SKIP() << "QEL_CHECK_SAVED_XML is not set";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string path = Write("in.pptx", MinimalPresentation());
    const std::string broken = "<c:chartSpace xmlns:c=\"urn:c\"><c:chart></c:chartSpace>";
    const std::string file = m_dir.File("data.xml");
    ASSERT_TRUE(WriteFile(file, broken));
    struct Case
    {
        const char* what;
        const char* name;
        const char* contentType;
        bool fromFile;
        bool refused;
    };
    const Case cases[] = {
        {"a chart set whole", "/ppt/charts/chart1.xml",
         "application/vnd.openxmlformats-officedocument.drawingml.chart+xml", false, true},
        {"an XML content type under another name", "/ppt/diagrams/data1.bin",
         "application/vnd.openxmlformats-officedocument.drawingml.diagramData+xml", false, true},
        {"a markup part set from a file", "/customXml/item1.xml", "application/xml", true, true},
        {"an SVG picture", "/ppt/media/image9.svg", "image/svg+xml", false, false},
        {"a binary part", "/ppt/embeddings/oleObject1.bin",
         "application/vnd.openxmlformats-officedocument.oleObject", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto save = [&] {
            COOXMLPackage pkg;
            if (pkg.OpenUtf8(path) != S_OK) return HRESULT(E_FAIL);
            COOXMLPart* part = pkg.CreatePartUtf8(c.name, c.contentType);
            if (!part) return HRESULT(E_FAIL);
            const std::u16string wide(file.begin(), file.end());
            if (FAILED(c.fromFile ? part->SetDataFromFile(wide.c_str()) : part->SetData(broken)))
                return HRESULT(E_FAIL);
            return pkg.SaveUtf8(m_dir.File("out.pptx"));
        };
        if (c.refused)
            EXPECT_DEATH((void)save(), std::string("saved part ") + c.name + " is not well-formed XML");
        else
            EXPECT_EQ(save(), S_OK);
    }
}

TEST_F(PackageTest, ReportsDamagedAndUnsafePackages)
{
    std::vector<Entry> min = MinimalPresentation();

    // Truncated archive.
    std::string good = Write("good.pptx", min);
    std::string bytes = ReadFile(good);
    std::string truncated = m_dir.File("truncated.pptx");
    ASSERT_TRUE(WriteFile(truncated, bytes.substr(0, bytes.size() / 2)));
    // Not a zip at all, missing and doubled [Content_Types].xml, malformed types.
    std::string text = m_dir.File("text.pptx");
    ASSERT_TRUE(WriteFile(text, "hello"));
    std::vector<Entry> noTypes(min.begin() + 1, min.end());
    std::vector<Entry> twoTypes = min;
    twoTypes.push_back({"[content_types].xml", min[0].data});
    std::vector<Entry> badTypes = min;
    badTypes[0].data = "<Types><Default";

    struct Case
    {
        std::string path;
        HRESULT hr;
    } cases[] = {
        {truncated, OOXML_E_NOTZIP},
        {text, OOXML_E_NOTZIP},
        {m_dir.File("missing.pptx"), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
        {Write("notypes.pptx", noTypes), OOXML_E_NOCONTENTTYPES},
        {Write("twotypes.pptx", twoTypes), OOXML_E_DUPCONTENTTYPES},
        {Write("badtypes.pptx", badTypes), OOXML_E_BADCONTENTTYPES},
    };
    for (const Case& c : cases) {
        COOXMLPackage pkg;
        EXPECT_EQ(pkg.OpenUtf8(c.path), c.hr) << c.path;
        EXPECT_FALSE(pkg.GetErrorText().empty());
        EXPECT_EQ(pkg.GetPartCount(), 0);
    }

    // Bytes after the end record (a newline, padding) are no damage: the
    // package opens as other readers open it.
    for (const std::string& tail :
         {std::string("\n"), std::string(200, '\0'), std::string("trailing text")}) {
        std::string padded = m_dir.File("padded.pptx");
        ASSERT_TRUE(WriteFile(padded, bytes + tail));
        COOXMLPackage pkg;
        ASSERT_EQ(pkg.OpenUtf8(padded), S_OK) << pkg.GetErrorText();
        std::string data;
        EXPECT_EQ(pkg.GetPartUtf8("/ppt/presentation.xml")->ReadData(data), S_OK);
        EXPECT_FALSE(data.empty());
    }

    // Entries that would escape the package are left out; the rest opens.
    std::vector<Entry> escaping = min;
    escaping.push_back({"../evil.xml", "<x/>"});
    escaping.push_back({"ppt/../../evil2.xml", "<x/>"});
    COOXMLPackage pkg;
    ASSERT_EQ(pkg.OpenUtf8(Write("escape.pptx", escaping)), S_OK);
    ASSERT_EQ(pkg.GetRejectedEntries().size(), 2u);
    EXPECT_EQ(pkg.GetRejectedEntries()[0].second, OOXML_E_UNSAFENAME);
    EXPECT_EQ(pkg.GetPartCount(), 8);
}

TEST_F(PackageTest, CapsSizesAndRatios)
{
    std::vector<Entry> entries = MinimalPresentation(1, 20);
    entries.push_back({"ppt/media/bomb.bin", std::string(4 << 20, '\0')});
    std::string path = Write("bomb.pptx", entries);

    COOXMLPackageLimits limits;
    limits.maxRatio = 100;
    limits.ratioThreshold = 1 << 20;
    COOXMLPackage pkg;
    pkg.SetLimits(limits);
    ASSERT_EQ(pkg.OpenUtf8(path), S_OK);
    COOXMLPart* bomb = pkg.GetPartUtf8("/ppt/media/bomb.bin");
    ASSERT_NE(bomb, nullptr);
    std::string data;
    EXPECT_EQ(bomb->ReadData(data), OOXML_E_TOOLARGE);
    EXPECT_TRUE(data.empty());
    EXPECT_TRUE(bomb->GetLocalFilePath().IsEmpty());
    // The rest of the package is unaffected.
    EXPECT_NE(pkg.GetPartUtf8("/ppt/slides/slide1.xml")->GetRootElement(), nullptr);

    // The total of the uncompressed sizes.
    limits = COOXMLPackageLimits();
    limits.maxRatio = 1u << 30;
    limits.maxTotalSize = 1 << 20;
    COOXMLPackage small;
    small.SetLimits(limits);
    EXPECT_EQ(small.OpenUtf8(path), OOXML_E_TOOLARGE);

    // An XML part larger than the parse limit fails on its own.
    limits = COOXMLPackageLimits();
    limits.maxXmlSize = 8 << 10; // the slide is larger, the other XML parts are not
    COOXMLPackage xml;
    xml.SetLimits(limits);
    ASSERT_EQ(xml.OpenUtf8(path), S_OK);
    COOXMLPart* slide = xml.GetPartUtf8("/ppt/slides/slide1.xml");
    EXPECT_EQ(slide->GetRootElement(), nullptr);
    EXPECT_EQ(slide->GetStatus(), OOXML_E_TOOLARGE);
}

TEST_F(PackageTest, MalformedOrDeepXmlFailsOnlyItsPart)
{
    std::vector<Entry> entries = MinimalPresentation(2);
    for (Entry& e : entries) {
        if (e.name == "ppt/slides/slide1.xml") e.data = "<p:sld xmlns:p=\"x\"><unclosed></p:sld>";
        if (e.name == "ppt/slides/slide2.xml") {
            std::string deep;
            for (int i = 0; i < 5000; ++i)
                deep += "<a>";
            e.data = deep; // unterminated as well as deep
        }
    }
    std::string deepWellFormed;
    for (int i = 0; i < 300; ++i)
        deepWellFormed += "<p:grpSp>";
    for (int i = 0; i < 300; ++i)
        deepWellFormed += "</p:grpSp>";
    entries.push_back(
        {"ppt/deep.xml", "<p:sld xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\">" +
                             deepWellFormed + "</p:sld>"});
    std::string deepExt;
    for (int i = 0; i < 100000; ++i)
        deepExt += "<x:e>";
    for (int i = 0; i < 100000; ++i)
        deepExt += "</x:e>";
    entries.push_back(
        {"ppt/deepext.xml", "<a:ext xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
                            "xmlns:x=\"urn:x\" uri=\"{X}\">" +
                                deepExt + "</a:ext>"});
    entries.push_back({"ppt/doctype.xml",
                       "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">"
                       "<!ENTITY b \"bbbbbbbb\">]><p:sld xmlns:p=\"http://schemas.openxmlformats.org/"
                       "presentationml/2006/main\"><p:cSld name=\"&e;&b;\"/></p:sld>"});
    COOXMLPackage pkg;
    ASSERT_EQ(pkg.OpenUtf8(Write("bad.pptx", entries)), S_OK);
    COOXMLPart* s1 = pkg.GetPartUtf8("/ppt/slides/slide1.xml");
    EXPECT_EQ(s1->GetRootElement(), nullptr);
    EXPECT_EQ(s1->GetStatus(), OOXML_E_BADXML);
    EXPECT_EQ(s1->GetRootElement(), nullptr); // stays failed
    EXPECT_EQ(pkg.GetPartUtf8("/ppt/slides/slide2.xml")->GetRootElement(), nullptr);
    COOXMLPart* deep = pkg.GetPartUtf8("/ppt/deep.xml");
    EXPECT_EQ(deep->GetRootElement(), nullptr);
    EXPECT_EQ(deep->GetStatus(), OOXML_E_TOODEEP);
    // Extension content kept as text is held to the same depth.
    COOXMLPart* deepExtPart = pkg.GetPartUtf8("/ppt/deepext.xml");
    EXPECT_EQ(deepExtPart->GetRootElement(), nullptr);
    EXPECT_EQ(deepExtPart->GetStatus(), OOXML_E_TOODEEP);
    // Entities are never loaded or expanded.
    CSDObject* doc = pkg.GetPartUtf8("/ppt/doctype.xml")->GetRootElement();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(PackageUtf8(doc->GetFirstChild(El::p_cSld)->GetString(At::name)), "&e;&b;");
    EXPECT_NE(pkg.GetPartUtf8("/ppt/presentation.xml")->GetRootElement(), nullptr);
}

// Reading a part's bytes and its elements at once gives the bytes ReadData
// gives and the tree (or the failure) GetRootElement gives, whatever the
// part holds; a part already parsed keeps its tree.
TEST_F(PackageTest, BytesAndElementsReadAtOnceMatchEachReadAlone)
{
    std::vector<Entry> entries = MinimalPresentation(1);
    entries.push_back({"ppt/bad.xml", "<p:sld xmlns:p=\"x\"><unclosed></p:sld>"});
    entries.push_back(
        {"ppt/big.xml", "<p:sld xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\">"
                        "<p:cSld name=\"" +
                            std::string(9000, 'n') + "\"/></p:sld>"});
    const std::string path = Write("once.pptx", entries);
    COOXMLPackageLimits limits;
    limits.maxXmlSize = 8 << 10;
    const struct
    {
        const char* name;
        bool parsedFirst;
        HRESULT status;
    } cases[] = {
        {"/ppt/slides/slide1.xml", false, S_OK},
        {"/ppt/slides/slide1.xml", true, S_OK},
        {"/ppt/bad.xml", false, OOXML_E_BADXML},
        {"/ppt/big.xml", false, OOXML_E_TOOLARGE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        COOXMLPackage alone, once;
        alone.SetLimits(limits);
        once.SetLimits(limits);
        ASSERT_EQ(alone.OpenUtf8(path), S_OK);
        ASSERT_EQ(once.OpenUtf8(path), S_OK);
        COOXMLPart* a = alone.GetPartUtf8(c.name);
        COOXMLPart* b = once.GetPartUtf8(c.name);
        ASSERT_TRUE(a && b);
        std::string expected, bytes;
        ASSERT_EQ(a->ReadData(expected), S_OK);
        CSDObject* tree = a->GetRootElement();
        CSDObject* before = c.parsedFirst ? b->GetRootElement() : nullptr;
        EXPECT_EQ(b->ReadDataAndParse(bytes), S_OK);
        EXPECT_EQ(bytes, expected);
        EXPECT_EQ(b->GetStatus(), c.status);
        EXPECT_EQ(a->GetStatus(), c.status);
        ASSERT_EQ(b->GetRootElement() != nullptr, tree != nullptr);
        if (before) {
            EXPECT_EQ(b->GetRootElement(), before);
        }
        if (tree) {
            EXPECT_EQ(SerializeElementTree(b->GetRootElement()), SerializeElementTree(tree));
        }
    }
}

// Parts read again and again (a picture every slide names), in any order
// and beside parts read once, small and large, give their own bytes each
// time; a part given new bytes gives those.
TEST_F(PackageTest, PartsReadAgainGiveTheirOwnBytes)
{
    std::vector<Entry> entries = MinimalPresentation(1);
    std::vector<std::pair<std::string, std::string>> media;
    for (int i = 0; i < 8; ++i) {
        const std::string size =
            i == 7 ? std::string(300 * 1024, char('a' + i)) : std::string(100 + i, char('a' + i));
        media.emplace_back("/ppt/media/extra" + std::to_string(i) + ".bin",
                           "part " + std::to_string(i) + size);
        entries.push_back({media.back().first.substr(1), media.back().second});
    }
    const std::string path = Write("again.pptx", entries);
    COOXMLPackage pkg;
    ASSERT_EQ(pkg.OpenUtf8(path), S_OK);
    const int order[] = {0, 1, 0, 2, 0, 3, 1, 4, 5, 6, 7, 0, 7, 7, 2, 1, 6, 5, 4, 3, 0, 0};
    for (const int i : order) {
        SCOPED_TRACE(media[size_t(i)].first);
        std::string bytes;
        ASSERT_EQ(pkg.GetPartUtf8(media[size_t(i)].first)->ReadData(bytes), S_OK);
        EXPECT_TRUE(bytes == media[size_t(i)].second);
    }
    COOXMLPart* changed = pkg.GetPartUtf8(media[0].first);
    ASSERT_EQ(changed->SetData("new bytes"), S_OK);
    std::string bytes;
    ASSERT_EQ(changed->ReadData(bytes), S_OK);
    EXPECT_EQ(bytes, "new bytes");
}

// Where an entry's headers lie in the archive's bytes: its local header and
// its central directory record.
struct EntryHeaders
{
    size_t local = std::string::npos;
    size_t central = std::string::npos;
};

uint32_t ReadLe(const std::string& bytes, size_t at, int size)
{
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | uint8_t(bytes[at + size_t(i)]);
    return value;
}

void WriteLe(std::string& bytes, size_t at, int size, uint32_t value)
{
    for (int i = 0; i < size; ++i)
        bytes[at + size_t(i)] = char(value >> (8 * i));
}

EntryHeaders FindEntryHeaders(const std::string& bytes, const std::string& name)
{
    EntryHeaders found;
    for (size_t at = bytes.find("PK\x03\x04"); at != std::string::npos; at = bytes.find("PK\x03\x04", at + 1))
        if (at + 30 + name.size() <= bytes.size() && ReadLe(bytes, at + 26, 2) == name.size() &&
            bytes.compare(at + 30, name.size(), name) == 0)
            found.local = at;
    for (size_t at = bytes.find("PK\x01\x02"); at != std::string::npos; at = bytes.find("PK\x01\x02", at + 1))
        if (at + 46 + name.size() <= bytes.size() && ReadLe(bytes, at + 28, 2) == name.size() &&
            bytes.compare(at + 46, name.size(), name) == 0)
            found.central = at;
    return found;
}

// Deflated parts read whole, a large one too (its stored bytes come in
// several pieces) and one over a mebibyte (inflated as a stream, not in one
// piece); a part whose stored bytes, CRC or size disagree fails to read
// while the rest of the package reads.
TEST_F(PackageTest, DeflatedPartsReadWholeAndDamagedOnesFail)
{
    std::vector<Entry> entries = MinimalPresentation(1);
    std::string digits;
    uint32_t seed = 12345;
    for (int i = 0; i < 1600 * 1024; ++i) {
        seed = seed * 1103515245u + 12345u;
        digits += char('0' + (seed >> 16) % 10);
    }
    const std::string streamed = digits;
    digits.resize(400 * 1024);
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "line " + std::to_string(i) + " of the part\n";
    entries.push_back({"ppt/media/digits.bin", digits});
    entries.push_back({"ppt/media/streamed.bin", streamed});
    entries.push_back({"ppt/media/text.bin", text});
    const std::string good = ReadFile(Write("deflated.pptx", entries));
    const EntryHeaders headers = FindEntryHeaders(good, "ppt/media/text.bin");
    ASSERT_NE(headers.local, std::string::npos);
    ASSERT_NE(headers.central, std::string::npos);
    ASSERT_EQ(ReadLe(good, headers.central + 10, 2), 8u) << "the part is deflated";
    const size_t large = FindEntryHeaders(good, "ppt/media/digits.bin").central;
    ASSERT_NE(large, std::string::npos);
    ASSERT_EQ(ReadLe(good, large + 10, 2), 8u);
    ASSERT_GT(ReadLe(good, large + 20, 4), 64u * 1024) << "more stored bytes than one piece";
    const size_t data =
        headers.local + 30 + ReadLe(good, headers.local + 26, 2) + ReadLe(good, headers.local + 28, 2);
    const uint32_t crc = ReadLe(good, headers.central + 16, 4);
    const uint32_t size = ReadLe(good, headers.central + 24, 4);

    // Each damage is written where both headers say it (they agree).
    const auto both = [&](std::string bytes, size_t local, size_t central, uint32_t value) {
        WriteLe(bytes, headers.local + local, 4, value);
        WriteLe(bytes, headers.central + central, 4, value);
        return bytes;
    };
    std::string flipped = good;
    flipped[data + 10] = char(flipped[data + 10] ^ 0x5A);
    const struct
    {
        const char* what;
        std::string bytes;
        bool reads;
    } cases[] = {
        {"as written", good, true},
        {"another CRC", both(good, 14, 16, crc ^ 1), false},
        {"stored bytes changed", flipped, false},
        {"a size past the stream's end", both(good, 22, 24, size + 1), false},
        {"a size before the stream's end", both(good, 22, 24, size - 1), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = m_dir.File("damaged.pptx");
        ASSERT_TRUE(WriteFile(path, c.bytes));
        COOXMLPackage pkg;
        ASSERT_EQ(pkg.OpenUtf8(path), S_OK) << pkg.GetErrorText();
        std::string bytes;
        const HRESULT hr = pkg.GetPartUtf8("/ppt/media/text.bin")->ReadData(bytes);
        EXPECT_EQ(hr == S_OK, c.reads);
        if (c.reads) {
            EXPECT_TRUE(bytes == text);
        }
        ASSERT_EQ(pkg.GetPartUtf8("/ppt/media/digits.bin")->ReadData(bytes), S_OK);
        EXPECT_TRUE(bytes == digits);
        ASSERT_EQ(pkg.GetPartUtf8("/ppt/media/streamed.bin")->ReadData(bytes), S_OK);
        EXPECT_TRUE(bytes == streamed);
        EXPECT_NE(pkg.GetPartUtf8("/ppt/slides/slide1.xml")->GetRootElement(), nullptr);
    }
}

// The sizes of an entry's directory record are claims: a part whose record
// claims a gigabyte, or more stored bytes than the archive holds, or a
// stored part whose two sizes differ, fails to read without room being
// made for the claim, and the rest of the package reads.
TEST_F(PackageTest, SizesTheArchiveCannotHoldAreNotAllocated)
{
    std::vector<Entry> entries = MinimalPresentation(1);
    // Digits deflate to about half their size: a claim of 500 times the
    // stored bytes passes the ratio check.
    std::string digits;
    uint32_t seed = 4321;
    for (int i = 0; i < 1200 * 1024; ++i) {
        seed = seed * 1103515245u + 12345u;
        digits += char('0' + (seed >> 16) % 10);
    }
    entries.push_back({"ppt/media/digits.bin", digits});
    const std::string good = ReadFile(Write("claims.pptx", entries));
    const EntryHeaders picture = FindEntryHeaders(good, "ppt/media/image1.png");
    const EntryHeaders large = FindEntryHeaders(good, "ppt/media/digits.bin");
    ASSERT_NE(picture.central, std::string::npos);
    ASSERT_NE(large.central, std::string::npos);
    const uint32_t pictureSize = ReadLe(good, picture.central + 24, 4);
    const uint32_t largeStored = ReadLe(good, large.central + 20, 4);
    ASSERT_LT(largeStored, 1000u * 1024) << "the digits are deflated";

    // Sizes written into the central record (compressed, uncompressed) and
    // the method into both records.
    const auto claim = [&](size_t central, size_t local, uint32_t stored, uint32_t size, int method = -1) {
        std::string bytes = good;
        WriteLe(bytes, central + 20, 4, stored);
        WriteLe(bytes, central + 24, 4, size);
        if (method >= 0) {
            WriteLe(bytes, central + 10, 2, uint32_t(method));
            WriteLe(bytes, local + 8, 2, uint32_t(method));
        }
        return bytes;
    };
    const struct
    {
        const char* what;
        std::string bytes;
        const char* part;
    } cases[] = {
        {"a gigabyte from 1,500,000 stored bytes the file lacks",
         claim(picture.central, picture.local, 1500000, 1000000000), "/ppt/media/image1.png"},
        {"stored bytes past the end of the file",
         claim(picture.central, picture.local, uint32_t(good.size()), pictureSize), "/ppt/media/image1.png"},
        {"stored as it is, claiming more than it stores",
         claim(large.central, large.local, largeStored, largeStored * 500, 0), "/ppt/media/digits.bin"},
        {"a size the stored bytes never inflate to",
         claim(large.central, large.local, largeStored, largeStored * 500), "/ppt/media/digits.bin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = m_dir.File("claims-damaged.pptx");
        ASSERT_TRUE(WriteFile(path, c.bytes));
        COOXMLPackage pkg;
        ASSERT_EQ(pkg.OpenUtf8(path), S_OK) << pkg.GetErrorText();
        std::string bytes;
        EXPECT_NE(pkg.GetPartUtf8(c.part)->ReadData(bytes), S_OK);
        EXPECT_TRUE(bytes.empty());
        // No room was made for the claim: at most what the stored bytes gave.
        EXPECT_LT(bytes.capacity(), size_t(16) << 20);
        EXPECT_NE(pkg.GetPartUtf8("/ppt/slides/slide1.xml")->GetRootElement(), nullptr);
        if (std::string(c.part) != "/ppt/media/digits.bin") {
            ASSERT_EQ(pkg.GetPartUtf8("/ppt/media/digits.bin")->ReadData(bytes), S_OK);
            EXPECT_TRUE(bytes == digits);
        }
    }
}

// The archive (with no comment of its own) with a comment of `bytes` bytes
// on each entry of its central directory, which grows by as much.
std::string WithEntryComments(std::string zip, size_t bytes)
{
    const size_t end = zip.size() - 22;
    const size_t size = ReadLe(zip, end + 12, 4), offset = ReadLe(zip, end + 16, 4);
    std::string directory;
    for (size_t at = offset; at + 46 <= offset + size;) {
        const size_t record =
            46 + ReadLe(zip, at + 28, 2) + ReadLe(zip, at + 30, 2) + ReadLe(zip, at + 32, 2);
        std::string entry = zip.substr(at, record);
        WriteLe(entry, 32, 2, uint32_t(ReadLe(entry, 32, 2) + bytes));
        directory += entry + std::string(bytes, 'c');
        at += record;
    }
    std::string tail = zip.substr(end);
    WriteLe(tail, 12, 4, uint32_t(directory.size()));
    return zip.substr(0, offset) + directory + tail;
}

// The archive (with no comment of its own) followed by a second end record
// that counts its last entry out: the first end record's comment holds it.
std::string WithSecondEndRecord(std::string zip)
{
    const size_t end = zip.size() - 22;
    const size_t offset = ReadLe(zip, end + 16, 4);
    const uint32_t count = ReadLe(zip, end + 10, 2);
    size_t at = offset;
    for (uint32_t i = 0; i + 1 < count; ++i)
        at += 46 + ReadLe(zip, at + 28, 2) + ReadLe(zip, at + 30, 2) + ReadLe(zip, at + 32, 2);
    std::string second = zip.substr(end);
    WriteLe(second, 8, 2, count - 1);
    WriteLe(second, 10, 2, count - 1);
    WriteLe(second, 12, 4, uint32_t(at - offset));
    WriteLe(zip, end + 20, 2, 22);
    return zip + second;
}

// Entries of the directory that name the stored bytes of another (one
// local header and its data behind several entries, which would inflate
// them again for each) are refused, the one whose bytes they name with
// them; entries that lie apart read, and so does the rest of the package.
// A directory larger than 64 MiB is checked as well; an archive whose
// directory does not read as libzip reads it (a second end record that
// counts an entry fewer) is refused whole, never opened unchecked.
TEST_F(PackageTest, EntriesSharingStoredBytesAreRefused)
{
    std::vector<Entry> entries = MinimalPresentation(1);
    std::string digits;
    uint32_t seed = 777;
    for (int i = 0; i < 64 * 1024; ++i) {
        seed = seed * 1103515245u + 12345u;
        digits += char('0' + (seed >> 16) % 10);
    }
    entries.push_back({"ppt/media/digits.bin", digits});
    for (int i = 1; i <= 3; ++i)
        entries.push_back({"ppt/media/copy" + std::to_string(i) + ".bin", "copy " + std::to_string(i)});
    const std::string good = ReadFile(Write("shared.pptx", entries));
    // Entries enough for a directory of over 64 MiB with 65,535 bytes of
    // comment on each.
    std::vector<Entry> many = entries;
    for (int i = 0; i < 1040; ++i)
        many.insert(many.end() - 4, {"ppt/media/pad" + std::to_string(i) + ".bin", "pad"});
    const std::string padded = ReadFile(Write("padded.pptx", many));
    // A directory record made to name the digits' local header and data:
    // the same method, CRC, sizes and offset.
    const auto pointAtDigits = [&](std::string bytes, const std::string& name, uint32_t shift) {
        const EntryHeaders original = FindEntryHeaders(bytes, "ppt/media/digits.bin");
        const EntryHeaders copy = FindEntryHeaders(bytes, name);
        for (const auto& [at, size] : {std::pair{10, 2}, {16, 4}, {20, 4}, {24, 4}})
            WriteLe(bytes, copy.central + size_t(at), size,
                    ReadLe(bytes, original.central + size_t(at), size));
        WriteLe(bytes, copy.central + 42, 4, ReadLe(bytes, original.central + 42, 4) + shift);
        return bytes;
    };
    const auto sharingOf = [&](std::string bytes) {
        for (int i = 1; i <= 3; ++i)
            bytes = pointAtDigits(bytes, "ppt/media/copy" + std::to_string(i) + ".bin", 0);
        return bytes;
    };
    const std::string sharing = sharingOf(good);
    const std::vector<const char*> allFour = {"/ppt/media/digits.bin", "/ppt/media/copy1.bin",
                                              "/ppt/media/copy2.bin", "/ppt/media/copy3.bin"};
    const std::string large = WithEntryComments(sharingOf(padded), 65535);
    ASSERT_GT(large.size(), size_t(65) << 20);
    const struct
    {
        const char* what;
        std::string bytes;
        std::vector<const char*> refused;
        bool opens = true;
    } cases[] = {
        {"as written", good, {}},
        {"three entries on the digits' bytes", sharing, allFour},
        {"one entry starting inside the digits' bytes",
         pointAtDigits(good, "ppt/media/copy2.bin", 100),
         {"/ppt/media/digits.bin", "/ppt/media/copy2.bin"}},
        {"a directory of over 64 MiB with three entries on the digits' bytes", large, allFour},
        {"a directory over 64 MiB as written", WithEntryComments(padded, 65535), {}},
        {"a second end record counting the last entry out", WithSecondEndRecord(good), {}, false},
        {"the same with three entries on the digits' bytes", WithSecondEndRecord(sharing), {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = m_dir.File("shared-damaged.pptx");
        ASSERT_TRUE(WriteFile(path, c.bytes));
        COOXMLPackage pkg;
        if (!c.opens) {
            EXPECT_NE(pkg.OpenUtf8(path), S_OK);
            EXPECT_EQ(pkg.GetPartUtf8("/ppt/media/digits.bin"), nullptr);
            continue;
        }
        ASSERT_EQ(pkg.OpenUtf8(path), S_OK) << pkg.GetErrorText();
        for (const char* name : allFour) {
            SCOPED_TRACE(name);
            const bool refused = std::find_if(c.refused.begin(), c.refused.end(), [&](const char* r) {
                                     return std::string(r) == name;
                                 }) != c.refused.end();
            std::string bytes;
            COOXMLPart* part = pkg.GetPartUtf8(name);
            ASSERT_NE(part, nullptr);
            EXPECT_EQ(part->ReadData(bytes) == S_OK, !refused);
            if (refused) {
                EXPECT_TRUE(bytes.empty());
            }
        }
        EXPECT_NE(pkg.GetPartUtf8("/ppt/slides/slide1.xml")->GetRootElement(), nullptr);
    }
}

// A part's content key tells where its bytes lie without reading them: the
// same for every reading of one entry of one opened archive, another for
// another entry or another opening, none once the part holds other bytes.
TEST_F(PackageTest, ContentKeysTellWhereAPartsBytesLie)
{
    const std::string path = Write("keys.pptx", MinimalPresentation(2));
    COOXMLPackage first, second;
    ASSERT_EQ(first.OpenUtf8(path), S_OK);
    ASSERT_EQ(second.OpenUtf8(path), S_OK);
    COOXMLPart* picture = first.GetPartUtf8("/ppt/media/image1.png");
    COOXMLPart* slide = first.GetPartUtf8("/ppt/slides/slide1.xml");
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(slide, nullptr);
    const uint64_t key = picture->GetContentKey();
    EXPECT_NE(key, 0u);
    EXPECT_NE(slide->GetContentKey(), key);
    EXPECT_NE(second.GetPartUtf8("/ppt/media/image1.png")->GetContentKey(), key);
    std::string bytes;
    ASSERT_EQ(picture->ReadData(bytes), S_OK);
    EXPECT_EQ(picture->GetContentKey(), key);
    ASSERT_EQ(picture->SetData("other bytes"), S_OK);
    EXPECT_EQ(picture->GetContentKey(), 0u);
}

TEST_F(PackageTest, LocalCopiesArePrivateAndRemovedWithThePackage)
{
    std::string path = Write("in.pptx", MinimalPresentation());
    std::string local;
    {
        COOXMLPackage pkg;
        ASSERT_EQ(pkg.OpenUtf8(path), S_OK);
        CQelStringW copy = pkg.GetPartUtf8("/ppt/media/image1.png")->GetLocalFilePath();
        ASSERT_FALSE(copy.IsEmpty());
        local = PackageUtf8(copy);
        EXPECT_EQ(local.substr(local.size() - 4), ".png");
        EXPECT_EQ(local.find("image1"), std::string::npos); // not named after the package's entry
        struct stat st;
        ASSERT_EQ(stat(local.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        std::string data;
        ASSERT_EQ(pkg.GetPartUtf8("/ppt/media/image1.png")->ReadData(data), S_OK);
        EXPECT_EQ(ReadFile(local), data);
    }
    EXPECT_FALSE(std::filesystem::exists(local));
}

TEST_F(PackageTest, AdoptsPartsOfAnotherPackageWithTheirRelationships)
{
    std::string path = Write("in.pptx", MinimalPresentation(2));
    COOXMLPackage src;
    ASSERT_EQ(src.OpenUtf8(path), S_OK);

    COOXMLPackage dst;
    COOXMLPart* layout = dst.CreatePartUtf8("/ppt/slideLayouts/slideLayout1.xml",
                                            OOXMLUtil::GetContentTypeUtf8(OOX_CONTENTTYPE_SLIDELAYOUT));
    ASSERT_TRUE(layout->SetData("<layout/>") == S_OK);
    COOXMLPart* slide =
        dst.CreatePartUtf8("/ppt/slides/slide7.xml", OOXMLUtil::GetContentTypeUtf8(OOX_CONTENTTYPE_SLIDE));
    ASSERT_TRUE(slide->AdoptContent(src.GetPartUtf8("/ppt/slides/slide1.xml")));
    COOXMLPart* other =
        dst.CreatePartUtf8("/ppt/slides/slide8.xml", OOXMLUtil::GetContentTypeUtf8(OOX_CONTENTTYPE_SLIDE));
    ASSERT_TRUE(other->AdoptContent(src.GetPartUtf8("/ppt/slides/slide2.xml")));

    // The layout link goes to this package's layout, the picture is copied
    // once, the hyperlink stays external with the same ids.
    EXPECT_EQ(slide->GetPartByID(u"rId1"), layout);
    EXPECT_EQ(other->GetPartByID(u"rId1"), layout);
    COOXMLPart* image = slide->GetPartByID(u"rId2");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetPackage(), &dst);
    EXPECT_EQ(image->GetNameUtf8(), "/ppt/media/image1.png");
    COOXMLRelationship rel;
    ASSERT_TRUE(slide->GetRelationshipByID(u"rId3", &rel));
    EXPECT_EQ(rel.targetMode, OOXML_TARGETMODE_EXTERNAL);

    std::string out = m_dir.File("out.pptx");
    ASSERT_EQ(dst.SaveUtf8(out), S_OK) << dst.GetErrorText();
    std::vector<Entry> saved;
    ASSERT_TRUE(ReadZip(out, saved));
    std::map<std::string, std::string> byName;
    for (const Entry& e : saved)
        byName[e.name] = e.data;
    EXPECT_EQ(byName["ppt/slides/slide7.xml"], SlideXml(1, 1)); // bytes unchanged
    EXPECT_EQ(byName["ppt/media/image1.png"].substr(1, 3), "PNG");
    EXPECT_EQ(byName.count("ppt/media/image2.png"), 0u);
}

TEST(OOXMLUtilTest, TypesByNumber)
{
    EXPECT_STREQ(OOXMLUtil::GetRelationshipTypeUtf8(OOX_RELATIONSHIP_SLIDELAYOUT),
                 "http://schemas.openxmlformats.org/officeDocument/2006/relationships/slideLayout");
    EXPECT_STREQ(OOXMLUtil::GetRelationshipTypeUtf8(OOX_RELATIONSHIP_COREPROPERTIES),
                 "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties");
    EXPECT_STREQ(OOXMLUtil::GetContentTypeUtf8(OOX_CONTENTTYPE_NOTESSLIDE),
                 "application/vnd.openxmlformats-officedocument.presentationml.notesSlide+xml");
    EXPECT_EQ(OOXMLUtil::GetRelationshipType(63), nullptr);
    EXPECT_EQ(OOXMLUtil::FindContentType(u"IMAGE/PNG"), OOX_CONTENTTYPE_PNG);
    EXPECT_EQ(OOXMLUtil::FindRelationshipType(OOXMLUtil::GetRelationshipType(OOX_RELATIONSHIP_VMLDRAWING)),
              OOX_RELATIONSHIP_VMLDRAWING);
}
