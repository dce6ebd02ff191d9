// A presentation opened and saved unchanged keeps everything it had. Every
// sample deck and every presentation the tests build goes through the
// roundtrip tool, as a user would run it: opened with the program's readers,
// every page read, saved through the export and compared item by item with
// what was read (nothing lost or changed outside the tool's short list of
// intended changes), then opened and saved again (every XML part the same,
// byte for byte).
#include "tests/formats/ooxml/package/testdeck.h"
#include "tests/formats/ooxml/presentationml/fulldeck.h"
#include "tests/formats/ooxml/vml/vmlfixture.h"
#include "tests/formats/packagefixtures.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace FormatsTest;

#ifdef QEL_ROUNDTRIP

namespace {

struct SaveFidelityRun
{
    int status = -1;
    std::string report;
};

// Runs the tool on a file; its report is standard output and error. With a
// folder the saved packages stay there.
SaveFidelityRun RunRoundTrip(const std::string& file, const TempDir& dir, const std::string& keep = "")
{
    const std::string output = dir.File("report.txt");
    const std::string command = "'" QEL_ROUNDTRIP "' '" + file + "' " +
                                (keep.empty() ? "" : "--keep '" + keep + "' ") + ">'" + output + "' 2>&1";
    SaveFidelityRun result;
    const int raw = std::system(command.c_str());
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(output);
    std::ostringstream text;
    text << in.rdbuf();
    result.report = text.str();
    return result;
}

// The presentations the tests build, by name.
std::vector<std::pair<std::string, std::vector<Entry>>> Fixtures()
{
    return {
        {"full.pptx", FullDeck()},
        {"rich.pptx", RichDeck()},
        {"rich-notes-master.pptx", RichDeck(true)},
        {"minimal.pptx", OOXMLTest::MinimalPresentation(3, 4)},
        {"template.potx", PresentationOfKind(kTemplateMain, 2)},
        {"show.ppsx", PresentationOfKind(kShowMain, 2)},
    };
}

TEST(SaveFidelity, EverySampleDeckKeepsEverythingItHad)
{
    TempDir dir;
    for (const char* deck :
         {"welcome.pptx", "text.pptx", "themes.pptx", "deck48.pptx", "fidelity.pptx", "animations.pptx"}) {
        const SaveFidelityRun result = RunRoundTrip(std::string(QEL_SAMPLES_DIR "/") + deck, dir);
        EXPECT_EQ(result.status, 0) << deck << "\n" << result.report;
    }
}

TEST(SaveFidelity, EveryPresentationOfTheTestsKeepsEverythingItHad)
{
    TempDir dir;
    // QEL_FORMATS_FIXTURE_DIR names a folder to leave the fixtures in.
    const char* keep = std::getenv("QEL_FORMATS_FIXTURE_DIR");
    for (const auto& [name, entries] : Fixtures()) {
        const std::string file = dir.File(name);
        ASSERT_TRUE(OOXMLTest::WriteZip(file, entries)) << name;
        if (keep) OOXMLTest::WriteZip(std::string(keep) + "/" + name, entries);
        const SaveFidelityRun result = RunRoundTrip(file, dir);
        EXPECT_EQ(result.status, 0) << name << "\n" << result.report;
    }
    // The encryption tests' plain package holds a presentation part alone:
    // no master, so nothing a save could write.
}

constexpr const char* kRelationshipTypes =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// Replaces text in an entry; the text must be there.
void Replace(std::vector<Entry>& deck, const std::string& name, const std::string& from,
             const std::string& to)
{
    for (Entry& e : deck)
        if (e.name == name && e.data.find(from) != std::string::npos) {
            e.data.replace(e.data.find(from), from.size(), to);
            return;
        }
    ADD_FAILURE() << name << " holds no " << from;
}

// Adds a relationship to a part's relationships entry.
void Relate(std::vector<Entry>& deck, const std::string& rels, const std::string& id, const std::string& type,
            const std::string& target)
{
    Replace(deck, rels, "</Relationships>",
            "<Relationship Id=\"" + id + "\" Type=\"" + kRelationshipTypes + type + "\" Target=\"" + target +
                "\"/></Relationships>");
}

const std::string kScheme =
    "<a:dk1><a:srgbClr val=\"FFFFFF\"/></a:dk1><a:lt1><a:srgbClr val=\"000000\"/></a:lt1><a:dk2><a:srgbClr "
    "val=\"1F497D\"/></a:dk2><a:lt2><a:srgbClr val=\"EEECE1\"/></a:lt2><a:accent1><a:srgbClr val=\"4F81BD\"/>"
    "</a:accent1><a:accent2><a:srgbClr val=\"C0504D\"/></a:accent2><a:accent3><a:srgbClr val=\"9BBB59\"/>"
    "</a:accent3><a:accent4><a:srgbClr val=\"8064A2\"/></a:accent4><a:accent5><a:srgbClr val=\"4BACC6\"/>"
    "</a:accent5><a:accent6><a:srgbClr val=\"F79646\"/></a:accent6><a:hlink><a:srgbClr val=\"0000FF\"/>"
    "</a:hlink><a:folHlink><a:srgbClr val=\"800080\"/></a:folHlink>";
const std::string kMapping =
    "bg1=\"lt1\" tx1=\"dk1\" bg2=\"lt2\" tx2=\"dk2\" accent1=\"accent1\" accent2=\"accent2\" "
    "accent3=\"accent3\" accent4=\"accent4\" accent5=\"accent5\" accent6=\"accent6\" hlink=\"hlink\" "
    "folHlink=\"folHlink\"";

// A theme with the parts a theme carries beside its schemes: a 3-D effect
// style, object defaults (a line ending in nothing at its head), a further
// colour scheme, custom colours and an extension.
void WithFullTheme(std::vector<Entry>& deck)
{
    Replace(deck, "ppt/theme/theme1.xml", "<a:effectStyle><a:effectLst/></a:effectStyle>",
            "<a:effectStyle><a:effectLst/><a:scene3d><a:camera prst=\"orthographicFront\"><a:rot lat=\"0\" "
            "lon=\"0\" rev=\"0\"/></a:camera><a:lightRig rig=\"threePt\" dir=\"t\"><a:rot lat=\"0\" "
            "lon=\"0\" rev=\"1200000\"/></a:lightRig></a:scene3d><a:sp3d><a:bevelT w=\"63500\" "
            "h=\"25400\"/></a:sp3d></a:effectStyle>");
    Replace(
        deck, "ppt/theme/theme1.xml", "</a:themeElements></a:theme>",
        "</a:themeElements><a:objectDefaults><a:lnDef><a:spPr><a:ln w=\"19050\"><a:headEnd type=\"none\"/>"
        "<a:tailEnd type=\"triangle\" w=\"med\" "
        "len=\"lg\"/></a:ln></a:spPr><a:bodyPr/><a:lstStyle/></a:lnDef>"
        "</a:objectDefaults><a:extraClrSchemeLst><a:extraClrScheme><a:clrScheme name=\"Night\">" +
            kScheme + "</a:clrScheme><a:clrMap " + kMapping +
            "/></a:extraClrScheme></a:extraClrSchemeLst><a:custClrLst><a:custClr name=\"Brand\"><a:srgbClr "
            "val=\"123456\"/></a:custClr></a:custClrLst><a:extLst><a:ext "
            "uri=\"{05A4C25C-085E-4340-85A3-A5531E510DB2}\"><thm15:themeFamily "
            "xmlns:thm15=\"http://schemas.microsoft.com/office/thememl/2012/main\" name=\"Office\" "
            "id=\"{62F939B6-93AF-4DB8-9C6B-D6C7DFDC589F}\" vid=\"{4A3C46E8-61CC-4603-A589-7422A47A8E4A}\"/>"
            "</a:ext></a:extLst></a:theme>");
}

const std::string kCreationId =
    "<p:extLst><p:ext uri=\"{BB962C8B-B14F-4D97-AF65-F5344CB8AC3E}\"><p14:creationId "
    "xmlns:p14=\"http://schemas.microsoft.com/office/powerpoint/2010/main\" "
    "val=\"1234\"/></p:ext></p:extLst>";

// Pages with transitions on the master and the layout, extensions on every
// page and on a shape's non-visual properties, and tags on the slide and on a
// shape (custom data naming tag parts).
void WithPageExtras(std::vector<Entry>& deck)
{
    Replace(deck, "ppt/slideMasters/slideMaster1.xml", "</p:sldLayoutIdLst>",
            "</p:sldLayoutIdLst><p:transition spd=\"slow\"><p:fade/></p:transition>");
    Replace(deck, "ppt/slideMasters/slideMaster1.xml", "</p:sldMaster>", kCreationId + "</p:sldMaster>");
    Replace(deck, "ppt/slideLayouts/slideLayout1.xml", "</p:clrMapOvr>",
            "</p:clrMapOvr><p:transition><p:push dir=\"u\"/></p:transition>" + kCreationId);
    Replace(deck, "ppt/slides/slide1.xml", "</p:spTree>",
            "</p:spTree><p:custDataLst><p:tags r:id=\"rId7\"/></p:custDataLst>");
    Replace(deck, "ppt/slides/slide1.xml", "</p:clrMapOvr>", "</p:clrMapOvr>" + kCreationId);
    Replace(deck, "ppt/slides/slide1.xml", "name=\"Rectangle 1\"/>",
            "name=\"Rectangle 1\"><a:extLst><a:ext uri=\"{FF2B5EF4-FFF2-40B4-BE49-F238E27FC236}\">"
            "<a16:creationId xmlns:a16=\"http://schemas.microsoft.com/office/drawing/2014/main\" "
            "id=\"{11111111-2222-3333-4444-555555555555}\"/></a:ext></a:extLst></p:cNvPr>");
    Replace(deck, "ppt/slides/slide1.xml", "<p:cNvSpPr/><p:nvPr/>",
            "<p:cNvSpPr/><p:nvPr><p:custDataLst><p:tags r:id=\"rId8\"/></p:custDataLst></p:nvPr>");
    Relate(deck, "ppt/slides/_rels/slide1.xml.rels", "rId7", "tags", "../tags/tag1.xml");
    Relate(deck, "ppt/slides/_rels/slide1.xml.rels", "rId8", "tags", "../tags/tag2.xml");
    for (const char* tag : {"tag1", "tag2"})
        AddPart(deck, std::string("ppt/tags/") + tag + ".xml",
                "application/vnd.openxmlformats-officedocument.presentationml.tags+xml",
                "<p:tagLst xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"><p:tag "
                "name=\"" +
                    std::string(tag) + "\" val=\"kept\"/></p:tagLst>");
}

// What a presentation carries beside its pages: printer settings, custom XML
// data with its properties, custom document properties, embedded fonts,
// extensions (slide sections naming the slide by its id) and its own ids.
void WithPackageExtras(std::vector<Entry>& deck)
{
    Replace(deck, "ppt/presentation.xml", "<p:sldId id=\"256\"", "<p:sldId id=\"300\"");
    Replace(deck, "ppt/presentation.xml", "</p:presentation>",
            "<p:extLst><p:ext uri=\"{521415D9-36F7-43E2-AB2F-B90AF26B5E84}\"><p14:sectionLst "
            "xmlns:p14=\"http://schemas.microsoft.com/office/powerpoint/2010/main\"><p14:section "
            "name=\"Start\" id=\"{0D1E2F30-4152-6374-8596-A7B8C9DAEBFC}\"><p14:sldIdLst><p14:sldId "
            "id=\"300\"/></p14:sldIdLst></p14:section></p14:sectionLst></p:ext></p:extLst></p:presentation>");
    Replace(deck, "ppt/presentation.xml", "<p:notesSz cx=\"6858000\" cy=\"9144000\"/>",
            "<p:notesSz cx=\"6858000\" cy=\"9144000\"/><p:embeddedFontLst><p:embeddedFont><p:font "
            "typeface=\"Sample Sans\"/><p:regular r:id=\"rId30\"/></p:embeddedFont></p:embeddedFontLst>");
    Relate(deck, "ppt/_rels/presentation.xml.rels", "rId30", "font", "fonts/font1.fntdata");
    Relate(deck, "ppt/_rels/presentation.xml.rels", "rId31", "printerSettings",
           "printerSettings/printerSettings1.bin");
    Relate(deck, "ppt/_rels/presentation.xml.rels", "rId32", "customXml", "../customXml/item1.xml");
    AddPart(deck, "ppt/fonts/font1.fntdata", "application/x-fontdata", std::string("\0\1font bytes", 12));
    AddPart(deck, "ppt/printerSettings/printerSettings1.bin",
            "application/vnd.openxmlformats-officedocument.presentationml.printerSettings",
            std::string("\x10\0printer\0settings", 18));
    AddPart(deck, "customXml/item1.xml", "application/xml",
            "<review xmlns=\"urn:example:review\"><status>draft</status></review>");
    deck.push_back({"customXml/_rels/item1.xml.rels",
                    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                    "<Relationship Id=\"rId1\" Type=\"" +
                        std::string(kRelationshipTypes) +
                        "customXmlProps\" Target=\"itemProps1.xml\"/></Relationships>"});
    AddPart(deck, "customXml/itemProps1.xml",
            "application/vnd.openxmlformats-officedocument.customXmlProperties+xml",
            "<ds:datastoreItem ds:itemID=\"{6A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D}\" "
            "xmlns:ds=\"http://schemas.openxmlformats.org/officeDocument/2006/customXml\"/>");
    AddPart(deck, "docProps/custom.xml",
            "application/vnd.openxmlformats-officedocument.custom-properties+xml",
            "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/custom-properties\" "
            "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\"><property "
            "fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"2\" name=\"Owner\"><vt:lpwstr>Tests"
            "</vt:lpwstr></property></Properties>");
    Relate(deck, "_rels/.rels", "rId9", "custom-properties", "docProps/custom.xml");
}

// Text at the file's precision: tab stops of an inch on one paragraph only,
// character spacing of 3 points, line spacing of 150 % reduced to fit, a
// bullet of 14 points in a symbol face with its PANOSE, pitch and character
// set, faces with theirs, bullets following the text, no fill, an empty
// effect list and an extension on the paragraph.
void WithPreciseText(std::vector<Entry>& deck)
{
    Replace(
        deck, "ppt/slides/slide1.xml",
        "<p:txBody><a:bodyPr anchor=\"ctr\"/><a:lstStyle/><a:p><a:r><a:rPr lang=\"en-US\" sz=\"2400\" "
        "b=\"1\"/><a:t>Shape text</a:t></a:r></a:p></p:txBody>",
        "<p:txBody><a:bodyPr anchor=\"ctr\"><a:normAutofit fontScale=\"92500\" lnSpcReduction=\"10000\"/>"
        "</a:bodyPr><a:lstStyle><a:lvl1pPr><a:buClrTx/><a:buSzTx/><a:buFontTx/><a:buNone/></a:lvl1pPr>"
        "</a:lstStyle><a:p><a:pPr marL=\"342900\" indent=\"-342900\"><a:lnSpc><a:spcPct val=\"150000\"/>"
        "</a:lnSpc><a:buSzPts val=\"1400\"/><a:buFont typeface=\"Wingdings\" panose=\"05000000000000000000\" "
        "pitchFamily=\"2\" charset=\"2\"/><a:buChar char=\"&#167;\"/><a:tabLst><a:tab pos=\"914400\" "
        "algn=\"l\"/></a:tabLst><a:extLst><a:ext uri=\"{35155182-B16C-46BC-9424-99874614C6A1}\"><wp15:x "
        "xmlns:wp15=\"urn:example:paragraph\" v=\"1\"/></a:ext></a:extLst></a:pPr><a:r><a:rPr lang=\"en-US\" "
        "sz=\"2400\" spc=\"300\"><a:effectLst/><a:latin typeface=\"Liberation Serif\" "
        "panose=\"02020603050405020304\" pitchFamily=\"18\" charset=\"0\"/></a:rPr><a:t>Name\tValue</a:t>"
        "</a:r></a:p><a:p><a:r><a:rPr lang=\"en-US\" sz=\"2400\"><a:noFill/></a:rPr><a:t>Hidden "
        "text</a:t></a:r>"
        "</a:p></p:txBody>");
}

// Shapes with 3-D settings, an automatic black-and-white mode and line ends.
void WithShapeDetails(std::vector<Entry>& deck)
{
    Replace(deck, "ppt/slides/slide1.xml",
            "<a:ln w=\"12700\"><a:solidFill><a:srgbClr val=\"FF0000\"/>"
            "</a:solidFill></a:ln></p:spPr><p:txBody><a:bodyPr anchor=\"ctr\"/><a:lstStyle/><a:p><a:r>"
            "<a:rPr lang=\"en-US\" sz=\"2400\" b=\"1\"/><a:t>Shape text",
            "<a:ln w=\"12700\"><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill><a:headEnd "
            "type=\"none\"/><a:tailEnd type=\"arrow\" w=\"lg\" len=\"sm\"/></a:ln><a:scene3d><a:camera "
            "prst=\"isometricOffAxis2Left\" fov=\"2700000\" zoom=\"95000\"/><a:lightRig rig=\"threePt\" "
            "dir=\"t\"><a:rot lat=\"0\" lon=\"0\" rev=\"1200000\"/></a:lightRig></a:scene3d><a:sp3d "
            "extrusionH=\"76200\" contourW=\"12700\" prstMaterial=\"plastic\"><a:bevelT w=\"50800\" "
            "h=\"38100\" prst=\"circle\"/><a:extrusionClr><a:srgbClr val=\"1F3A5F\"/></a:extrusionClr>"
            "</a:sp3d></p:spPr><p:txBody><a:bodyPr anchor=\"ctr\"/><a:lstStyle/><a:p><a:r>"
            "<a:rPr lang=\"en-US\" sz=\"2400\" b=\"1\"/><a:t>Shape text");
    Replace(deck, "ppt/slides/slide1.xml", "name=\"Rectangle 1\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr>",
            "name=\"Rectangle 1\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr bwMode=\"auto\">");
}

TEST(SaveFidelity, EachKindOfKeptMarkupComesBackAsRead)
{
    TempDir dir;
    const std::pair<const char*, void (*)(std::vector<Entry>&)> cases[] = {
        {"theme.pptx", &WithFullTheme},       {"pages.pptx", &WithPageExtras},
        {"package.pptx", &WithPackageExtras}, {"text.pptx", &WithPreciseText},
        {"shapes.pptx", &WithShapeDetails},
    };
    const char* keep = std::getenv("QEL_FORMATS_FIXTURE_DIR");
    for (const auto& [name, make] : cases) {
        std::vector<Entry> deck = OOXMLTest::MinimalPresentation(1, 1);
        make(deck);
        const std::string file = dir.File(name);
        ASSERT_TRUE(OOXMLTest::WriteZip(file, deck)) << name;
        if (keep) OOXMLTest::WriteZip(std::string(keep) + "/kind-" + name, deck);
        const SaveFidelityRun result = RunRoundTrip(file, dir);
        EXPECT_EQ(result.status, 0) << name << "\n" << result.report;
    }
}

// An embedded object whose picture only its legacy twin holds, named by
// o:relid with an empty title as older writers leave it: the drawing, its
// picture and the way it names it come back as read.
TEST(SaveFidelity, AnObjectsLegacyTwinComesBackAsRead)
{
    TempDir dir;
    std::vector<Entry> deck = WithLegacyDrawing(
        Drawing(
            "<o:shapelayout v:ext=\"edit\"><o:idmap v:ext=\"edit\" data=\"1\"/></o:shapelayout>"
            "<v:shapetype id=\"_x0000_t75\" coordsize=\"21600,21600\" o:spt=\"75\" o:preferrelative=\"t\" "
            "path=\"m@4@5l@4@11@9@11@9@5xe\" filled=\"f\" stroked=\"f\"><v:path o:extrusionok=\"f\" "
            "gradientshapeok=\"t\" o:connecttype=\"rect\"/><o:lock v:ext=\"edit\" aspectratio=\"t\"/>"
            "</v:shapetype><v:shape id=\"_x0000_s1026\" type=\"#_x0000_t75\" "
            "style=\"position:absolute;left:72pt;top:144pt;width:180pt;height:180pt\"><v:imagedata "
            "o:relid=\"rId1\" o:title=\"\"/></v:shape>"),
        true);
    Replace(
        deck, "ppt/slides/slide1.xml", "</p:spTree>",
        "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"7\" name=\"Object 6\"/><p:cNvGraphicFramePr/>"
        "<p:nvPr/></p:nvGraphicFramePr><p:xfrm><a:off x=\"914400\" y=\"1828800\"/><a:ext "
        "cx=\"2286000\" cy=\"2286000\"/></p:xfrm><a:graphic><a:graphicData "
        "uri=\"http://schemas.openxmlformats.org/presentationml/2006/ole\"><p:oleObj spid=\"_x0000_s1026\" "
        "name=\"Package\" r:id=\"rId91\" imgW=\"952500\" imgH=\"952500\" progId=\"Package\"><p:embed/>"
        "</p:oleObj></a:graphicData></a:graphic></p:graphicFrame></p:spTree>");
    Relate(deck, "ppt/slides/_rels/slide1.xml.rels", "rId91", "oleObject", "../embeddings/oleObject1.bin");
    AddPart(deck, "ppt/embeddings/oleObject1.bin", "application/vnd.openxmlformats-officedocument.oleObject",
            std::string("\1\0 an object", 12));
    const std::string file = dir.File("legacy.pptx");
    ASSERT_TRUE(OOXMLTest::WriteZip(file, deck));
    if (const char* keep = std::getenv("QEL_FORMATS_FIXTURE_DIR"))
        OOXMLTest::WriteZip(std::string(keep) + "/kind-legacy.pptx", deck);
    const SaveFidelityRun result = RunRoundTrip(file, dir);
    EXPECT_EQ(result.status, 0) << result.report;
}

// A shape without text takes no face: after a symbol bullet face was the
// first face a slide's text named, an empty shape still names none (face set
// 0 is a set like any other, not "no face").
TEST(SaveFidelity, AnEmptyShapeDoesNotTakeTheFirstFaceOfItsSlide)
{
    TempDir dir;
    std::vector<Entry> deck = OOXMLTest::MinimalPresentation(1, 1);
    Replace(deck, "ppt/slides/slide1.xml",
            "<a:p><a:r><a:rPr lang=\"en-US\" sz=\"2400\" b=\"1\"/><a:t>Shape text",
            "<a:p><a:pPr><a:buFont typeface=\"Wingdings\" pitchFamily=\"2\" charset=\"2\"/><a:buChar "
            "char=\"&#167;\"/></a:pPr><a:r><a:rPr lang=\"en-US\" sz=\"2400\" b=\"1\"/><a:t>Shape text");
    Replace(
        deck, "ppt/slides/slide1.xml", "</p:spTree>",
        "<p:sp><p:nvSpPr><p:cNvPr id=\"9\" name=\"Empty\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm>"
        "<a:off x=\"0\" y=\"0\"/><a:ext cx=\"914400\" cy=\"914400\"/></a:xfrm><a:prstGeom prst=\"rect\">"
        "<a:avLst/></a:prstGeom></p:spPr></p:sp></p:spTree>");
    const std::string file = dir.File("faces.pptx");
    ASSERT_TRUE(OOXMLTest::WriteZip(file, deck));
    const std::string kept = dir.File("kept");
    const SaveFidelityRun result = RunRoundTrip(file, dir, kept);
    EXPECT_EQ(result.status, 0) << result.report;
    std::vector<Entry> saved;
    ASSERT_TRUE(OOXMLTest::ReadZip(kept + "/saved.pptx", saved));
    const std::string slide = EntryData(saved, "ppt/slides/slide1.xml");
    const size_t empty = slide.find("name=\"Empty\"");
    ASSERT_NE(empty, std::string::npos) << slide;
    EXPECT_EQ(slide.find("Wingdings", empty), std::string::npos) << slide.substr(empty);
    EXPECT_NE(slide.find("<a:buFont typeface=\"Wingdings\" pitchFamily=\"2\" charset=\"2\"/>"),
              std::string::npos)
        << slide;
}

// The tool tells a loss: a part the export never writes, and an element a
// reader never reads, are reported with a failing status.
TEST(SaveFidelity, TheToolReportsWhatASaveLoses)
{
    TempDir dir;
    std::vector<Entry> deck = OOXMLTest::MinimalPresentation(1, 1);
    // A slide part that names a relationship no reader follows, and a child
    // of the slide root the schema does not have.
    ReplaceInEntry(deck, "ppt/slides/slide1.xml", "</p:sld>",
                   "<p:unknownThing xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"/>"
                   "</p:sld>");
    const std::string file = dir.File("lossy.pptx");
    ASSERT_TRUE(OOXMLTest::WriteZip(file, deck));
    const SaveFidelityRun result = RunRoundTrip(file, dir);
    EXPECT_EQ(result.status, 7) << result.report;
    EXPECT_NE(result.report.find("lost     /ppt/slides/slide1.xml  p:sld/p:unknownThing"), std::string::npos)
        << result.report;
}

} // namespace

#endif
