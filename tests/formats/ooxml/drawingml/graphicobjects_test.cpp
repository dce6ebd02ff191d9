// Charts and embedded objects in graphic frames: a chart keeps its chart
// part and the parts that part relates and writes them back (renaming the
// relationship ids it names when they change); an embedded object keeps
// its stored bytes, a stored package stays the package it is, and a linked
// object keeps its path.
#include "app/startup/engines.h"
#include "document/model/docengine.h"
#include "document/pages/document.h"
#include "document/shapes/chart.h"
#include "document/shapes/izorshape.h"
#include "document/shapes/oleobject.h"
#include "document/shapes/pagetextcontext.h"
#include "document/shapes/shapefactory.h"
#include "formats/ooxml/drawingml/shapetree.h"
#include "formats/ooxml/drawingml/shapetreeexport.h"
#include "formats/ooxml/drivers/exportdriver.h"
#include "formats/ooxml/vml/vmlimport.h"
#include "ooxml/ooxmlcreate.h"
#include "ooxml/ooxmlids.h"
#include "ooxml/ooxmlpackage.h"
#include "ooxml/sdobject.h"
#include "platform/base/convert.h"
#include "shape/core/imagefilekind.h"
#include "shape/form/forms.h"
#include "shape/form/graphicframe.h"
#include "shape/form/holders.h"
#include "shape/form/picture.h"
#include "shape/render/imagesource.h"
#include "shape/render/renderimpl.h"
#include "shape/style/color.h"
#include "shape/style/imagebrush.h"
#include "tests/document/shapes/recordingchartplugin.h"
#include "tests/formats/ooxml/presentationml/deckfixture.h"
#include "tests/formats/ooxml/vml/vmlfixture.h"
#include "tests/formats/testelements.h"
#include "tests/shape/testsupport.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace FormatsTest;
namespace El = OOXML::El;
namespace At = OOXML::At;
using Qel::Shape::Form;

namespace {

const std::string kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
const std::string kChartUri = "http://schemas.openxmlformats.org/drawingml/2006/chart";
const std::string kOleUri = "http://schemas.openxmlformats.org/presentationml/2006/ole";

std::string Frame(int id, const std::string& uri, const std::string& content)
{
    return "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"" + std::to_string(id) +
           "\" name=\"F\"/><p:cNvGraphicFramePr/><p:nvPr/></p:nvGraphicFramePr><p:xfrm><a:off x=\"914400\" "
           "y=\"914400\"/><a:ext cx=\"1828800\" cy=\"914400\"/></p:xfrm><a:graphic><a:graphicData uri=\"" +
           uri + "\">" + content + "</a:graphicData></a:graphic></p:graphicFrame>";
}

std::string GraphicObjectsTree(const std::string& frames)
{
    return "<p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
           "<p:grpSpPr/>" +
           frames + "</p:spTree>";
}

const std::string kChartXml =
    std::string(kXmlDecl) +
    "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><c:chart/>"
    "<c:externalData r:id=\"rId7\"/></c:chartSpace>";

// Slide 1 relates a chart (rId30) which relates a workbook by rId7, an
// embedded binary object (rId31), an embedded workbook (rId32) and a linked
// file (rId33).
std::vector<Entry> DeckWithObjects()
{
    std::vector<Entry> entries = PresentationOfKind(kPresentationMain, 3);
    AddPart(entries, "ppt/charts/chart1.xml",
            "application/vnd.openxmlformats-officedocument.drawingml.chart+xml", kChartXml);
    AddPart(entries, "ppt/embeddings/Book1.xlsx",
            "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", "PK workbook of the chart");
    AddRelationship(entries, "ppt/charts/chart1.xml", "rId7", kRel + "package", "../embeddings/Book1.xlsx");
    AddPart(entries, "ppt/embeddings/oleObject1.bin",
            "application/vnd.openxmlformats-officedocument.oleObject", "compound file bytes");
    AddPart(entries, "ppt/embeddings/Sheet2.xlsx",
            "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", "PK embedded workbook");
    AddRelationship(entries, "ppt/slides/slide1.xml", "rId30", kRel + "chart", "../charts/chart1.xml");
    AddRelationship(entries, "ppt/slides/slide1.xml", "rId31", kRel + "oleObject",
                    "../embeddings/oleObject1.bin");
    AddRelationship(entries, "ppt/slides/slide1.xml", "rId32", kRel + "package", "../embeddings/Sheet2.xlsx");
    for (Entry& e : entries) {
        if (e.name != "ppt/slides/_rels/slide1.xml.rels") continue;
        e.data.insert(e.data.rfind("</Relationships>"),
                      "<Relationship Id=\"rId33\" Type=\"" + kRel +
                          "oleObject\" Target=\"file:///C:\\Docs\\Linked.doc\" TargetMode=\"External\"/>");
    }
    return entries;
}

std::string PartBytes(OOXML::COOXMLPart* part)
{
    std::string bytes;
    if (!part || FAILED(part->ReadData(bytes))) return "";
    return bytes;
}

template <class T>
T* GraphicOf(Form* form)
{
    Qel::Shape::GraphicFrame* frame = Qel::Shape::GraphicFrameHolder(form).Get();
    return frame ? dynamic_cast<T*>(frame->GetContent().graphic.Get()) : nullptr;
}

} // namespace

TEST(GraphicObjects, ChartsAndObjectsComeInAndGoOutWithTheirParts)
{
    DocEngine::Initialize(*DocEngineObject());
    StartPageTextServices();
    DeckFixture deck(DeckWithObjects());
    CSlidePart& source = deck.Reading(1);
    const std::string ole =
        "<p:oleObj spid=\"_x0000_s1025\" name=\"Object\" imgW=\"16777217\" imgH=\"914400\" ";
    OOXMLElement* tree = deck.ShapeTree(
        1, GraphicObjectsTree(
               Frame(4, kChartUri,
                     "<c:chart xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
                     "r:id=\"rId30\"/>") +
               Frame(5, kOleUri, ole + "progId=\"Package\" r:id=\"rId31\"><p:embed/></p:oleObj>") +
               Frame(6, kOleUri, ole + "progId=\"Excel.Sheet.12\" r:id=\"rId32\"><p:embed/></p:oleObj>") +
               Frame(7, kOleUri, ole + "r:id=\"rId33\"><p:link updateAutomatic=\"1\"/></p:oleObj>") +
               // No child: the object is dropped.
               Frame(8, kOleUri, ole + "r:id=\"rId31\"/>")));
    // The dropped object is left out; the rest of the tree reads.
    EXPECT_EQ(ImportShapeTree(tree, source), 1);
    EXPECT_EQ(source.GetLoadStatus(), PartLoadChildFailed);
    const Qel::Shape::Forms& forms = source.GetPage()->GetContent().GetForms();
    ASSERT_EQ(forms.GetCount(), 4);

    CZorChart* chart = GraphicOf<CZorChart>(forms.GetAt(0).Get());
    ASSERT_NE(chart, nullptr);
    ASSERT_NE(chart->GetPartData(), nullptr);
    EXPECT_EQ(std::string(chart->GetPartData()->bytes.begin(), chart->GetPartData()->bytes.end()), kChartXml);
    ASSERT_EQ(chart->GetPartData()->related.size(), 1u);
    EXPECT_FLOAT_EQ(chart->GetTransform().frame.x, 914400.0f);

    CZorOleObject* binary = GraphicOf<CZorOleObject>(forms.GetAt(1).Get());
    CZorOleObject* package = GraphicOf<CZorOleObject>(forms.GetAt(2).Get());
    CZorOleObject* linked = GraphicOf<CZorOleObject>(forms.GetAt(3).Get());
    ASSERT_TRUE(binary && package && linked);
    EXPECT_EQ(binary->GetData().embedded, 1);
    EXPECT_TRUE(binary->GetPendingPackageExtension().IsEmpty());
    EXPECT_FLOAT_EQ(binary->GetData().imgW, 16777216.0f); // as a float holds it
    // A stored workbook stays embedded (it was taken for a broken link).
    EXPECT_EQ(package->GetData().embedded, 1);
    EXPECT_TRUE(package->GetPendingPackageExtension().IsEqual(u"xlsx"));
    size_t size = 0;
    ASSERT_NE(package->GetStoredBytes(&size), nullptr);
    EXPECT_EQ(size, std::string("PK embedded workbook").size());
    EXPECT_EQ(linked->GetData().embedded, 0);
    EXPECT_EQ(linked->GetData().autoUpdate, 1);
    EXPECT_EQ(QelUtf16ToUtf8(linked->GetLinkPath().GetString()), "C:\\Docs\\Linked.doc");

    // Written into slide 2 and read back.
    CSlidePart& target = deck.Reading(2);
    OOXMLElement* out = deck.ShapeTree(2, "<p:spTree/>");
    ExportShapeTree(out, forms, target);
    OOXML::CSDObjectList frames;
    out->GetChildren(El::p_graphicFrame, frames);
    ASSERT_EQ(frames.size(), 4u);
    OOXML::COOXMLPart* slide2 = target.GetPackagePart();
    const auto dataOf = [](const OOXMLElement* frame) {
        return frame->GetFirstChild(El::a_graphic)->GetFirstChild(El::a_graphicData);
    };
    // The chart part again, its workbook related under the id it names.
    const OOXMLElement* chartRef = dataOf(frames[0])->GetFirstChild(El::c_chart);
    ASSERT_NE(chartRef, nullptr);
    OOXML::COOXMLPart* chartPart = slide2->GetPartByID(chartRef->GetString(At::r_id).GetString());
    ASSERT_NE(chartPart, nullptr);
    const std::string written = PartBytes(chartPart);
    const size_t at = written.find("r:id=\"");
    ASSERT_NE(at, std::string::npos);
    const std::string workbookId = written.substr(at + 6, written.find('"', at + 6) - at - 6);
    EXPECT_EQ(PartBytes(chartPart->GetPartByID(QelUtf8ToUtf16(workbookId).c_str())),
              "PK workbook of the chart");
    // Objects: the binary object part, the workbook under its own extension, the link.
    const auto objectOf = [&](const OOXMLElement* frame) {
        return dataOf(frame)->GetFirstChild(El::p_oleObj);
    };
    OOXML::COOXMLPart* bin = slide2->GetPartByID(objectOf(frames[1])->GetString(At::r_id).GetString());
    ASSERT_NE(bin, nullptr);
    EXPECT_EQ(PartBytes(bin), "compound file bytes");
    EXPECT_EQ(Attr(objectOf(frames[1]), At::imgW), "16777216");
    OOXML::COOXMLPart* workbook = slide2->GetPartByID(objectOf(frames[2])->GetString(At::r_id).GetString());
    ASSERT_NE(workbook, nullptr);
    EXPECT_NE(workbook->GetNameUtf8().find(".xlsx"), std::string::npos);
    EXPECT_EQ(workbook->GetContentTypeUtf8(),
              "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
    EXPECT_EQ(PartBytes(workbook), "PK embedded workbook");
    OOXML::COOXMLRelationship link;
    ASSERT_TRUE(slide2->GetRelationshipByID(objectOf(frames[3])->GetString(At::r_id).GetString(), &link));
    EXPECT_EQ(QelUtf16ToUtf8(link.target.GetString()), "file:///C:\\Docs\\Linked.doc");

    ASSERT_EQ(ImportShapeTree(out, target), 1);
    const Qel::Shape::Forms& back = target.GetPage()->GetContent().GetForms();
    ASSERT_EQ(back.GetCount(), 4);
    EXPECT_TRUE(GraphicOf<CZorOleObject>(back.GetAt(2).Get())->GetPendingPackageExtension().IsEqual(u"xlsx"));
    // Saved, the chart part written whole with its id renamed is XML that
    // a strict reader reads, as is every other markup part.
    EXPECT_EQ(deck.SavedMarkupNotStrictlyXml(), std::vector<std::string>());
}

// With a chart plug-in installed, a chart read from a file hands the plug-in
// its chart part: an OOXML chart part through the plug-in's import.
TEST(GraphicObjects, AChartPlugInTakesTheChartPartOfTheFile)
{
    const ChartPluginTest::RecordingChartModule plugins;
    DocEngine::Initialize(*DocEngineObject());
    StartPageTextServices();
    {
        DeckFixture deck(DeckWithObjects());
        CSlidePart& source = deck.Reading(1);
        OOXMLElement* tree = deck.ShapeTree(
            1, GraphicObjectsTree(
                   Frame(4, kChartUri,
                         "<c:chart xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
                         "r:id=\"rId30\"/>")));
        EXPECT_EQ(ImportShapeTree(tree, source), 1);
        const Qel::Shape::Forms& forms = source.GetPage()->GetContent().GetForms();
        ASSERT_EQ(forms.GetCount(), 1);
        CZorChart* chart = GraphicOf<CZorChart>(forms.GetAt(0).Get());
        ASSERT_NE(chart, nullptr);
        ASSERT_NE(chart->GetPlugin(), nullptr);
        ASSERT_EQ(ChartPluginTest::RecordedCalls().imported.size(), 1u);
        const std::vector<BYTE>& imported = ChartPluginTest::RecordedCalls().imported[0];
        EXPECT_EQ(std::string(imported.begin(), imported.end()), kChartXml);
        EXPECT_TRUE(ChartPluginTest::RecordedCalls().loaded.empty());
    }
    EXPECT_EQ(ChartPluginTest::RecordedCalls().alive, 0);
}

// An object whose picture the file gives only in the slide's legacy drawing
// takes it from its twin there (with the transparent colour), and writing
// it makes the twin again in the legacy drawing of the part written, under
// the spid the object is written with (the one it was read with, which lies
// in the new drawing's block).
TEST(GraphicObjects, ObjectsTakeTheirPictureFromTheLegacyTwinAndWriteItBack)
{
    DocEngine::Initialize(*DocEngineObject());
    StartPageTextServices();
    // The loader and saver reach the twin through the registered legacy
    // drawing reader and writer.
    const VmlRegistration registration;
    std::vector<Entry> entries = WithLegacyDrawing(
        Drawing("<o:shapelayout v:ext=\"edit\"><o:idmap v:ext=\"edit\" data=\"1\"/></o:shapelayout>"
                "<v:shape id=\"_x0000_s1025\" type=\"#_x0000_t75\" filled=\"f\" stroked=\"f\">"
                "<v:imagedata r:id=\"rId1\" chromakey=\"#ff00ff\"/></v:shape>"),
        true);
    AddPart(entries, "ppt/embeddings/oleObject1.bin",
            "application/vnd.openxmlformats-officedocument.oleObject", "compound file bytes");
    AddRelationship(entries, "ppt/slides/slide1.xml", "rId31", kRel + "oleObject",
                    "../embeddings/oleObject1.bin");
    DeckFixture deck(entries);
    CSlidePart& source = deck.Reading(1);
    OOXMLElement* tree = deck.ShapeTree(
        1, GraphicObjectsTree(Frame(
               5, kOleUri,
               "<p:oleObj spid=\"_x0000_s1025\" name=\"Object\" r:id=\"rId31\"><p:embed/></p:oleObj>")));
    ASSERT_EQ(ImportShapeTree(tree, source), 1);
    const Qel::Shape::Forms& forms = source.GetPage()->GetContent().GetForms();
    ASSERT_EQ(forms.GetCount(), 1);
    CZorOleObject* object = GraphicOf<CZorOleObject>(forms.GetAt(0).Get());
    ASSERT_NE(object, nullptr);
    const auto pictureOf = [](const CZorOleObject& ole) {
        const Qel::Shape::Picture* preview = ole.GetPreviewPicture().Get();
        const Qel::Shape::ImageBrush* brush = preview ? preview->GetImageBrush() : nullptr;
        return brush && brush->GetImageSource().Get();
    };
    EXPECT_TRUE(pictureOf(*object));
    ASSERT_NE(object->GetTransparentColor().Get(), nullptr);
    EXPECT_EQ(*object->GetTransparentColor(), Qel::Shape::Color::FromRgb(255, 0, 255));

    // Slide 2 has no legacy drawing: one is made with the twin in it.
    CSlidePart& target = deck.Reading(2);
    MediaExportContext media;
    target.mediaContext = &media;
    OOXMLElement* out = deck.ShapeTree(2, "<p:spTree/>");
    ExportShapeTree(out, forms, target);
    const OOXMLElement* written = out->GetFirstChild(El::p_graphicFrame)
                                      ->GetFirstChild(El::a_graphic)
                                      ->GetFirstChild(El::a_graphicData)
                                      ->GetFirstChild(El::p_oleObj);
    ASSERT_NE(written, nullptr);
    const std::string spid = Attr(written, At::spid);
    EXPECT_EQ(spid, "_x0000_s1025");
    const OOXMLElement* drawing = FindLegacyDrawingRoot(target.GetPackagePart());
    ASSERT_NE(drawing, nullptr);
    EXPECT_EQ(ChildNames(drawing), "shapelayout shapetype shape");
    EXPECT_EQ(Attr(drawing->GetFirstChild(El::v_shape), At::id), spid);

    // Read back, the picture can only come from the new twin.
    ASSERT_EQ(ImportShapeTree(out, target), 1);
    CZorOleObject* back = GraphicOf<CZorOleObject>(target.GetPage()->GetContent().GetForms().GetAt(0).Get());
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(pictureOf(*back));
    ASSERT_NE(back->GetTransparentColor().Get(), nullptr);
    EXPECT_EQ(*back->GetTransparentColor(), Qel::Shape::Color::FromRgb(255, 0, 255));
}

// Written for the screen (or the clipboard), charts and objects become
// pictures of themselves, at the top of the tree and inside groups, while a
// table stays a frame; a document may ask for its charts to be pictures in
// any save, and then objects stay frames.
TEST(GraphicObjects, InPictureModeChartsAndObjectsAreWrittenAsPictures)
{
    DocEngine::Initialize(*DocEngineObject());
    StartPageTextServices();
    StartTableEngines();
    DeckFixture deck(DeckWithObjects());
    CSlidePart& source = deck.Reading(1);
    const std::string chart = "<c:chart xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
                              "r:id=\"rId30\"/>";
    const std::string link = QelUtf16ToUtf8(
        OOXML::CreateHyperlinkPart(source.GetPackagePart(), u"https://example.org/").GetString());
    std::string linkedChart = Frame(4, kChartUri, chart);
    linkedChart.replace(linkedChart.find("name=\"F\"/>"), 11,
                        "name=\"F\"><a:hlinkClick r:id=\"" + link + "\"/></p:cNvPr>");
    const std::string table =
        Frame(6, "http://schemas.openxmlformats.org/drawingml/2006/table",
              "<a:tbl><a:tblPr/><a:tblGrid><a:gridCol w=\"1828800\"/></a:tblGrid><a:tr h=\"370840\"><a:tc>"
              "<a:txBody><a:bodyPr/><a:p><a:r><a:t>Cell</a:t></a:r></a:p></a:txBody></a:tc></a:tr></a:tbl>");
    const std::string group =
        "<p:grpSp><p:nvGrpSpPr><p:cNvPr id=\"7\" "
        "name=\"G\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr>"
        "<a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"3657600\" cy=\"1828800\"/><a:chOff x=\"0\" y=\"0\"/>"
        "<a:chExt cx=\"3657600\" cy=\"1828800\"/></a:xfrm></p:grpSpPr>" +
        Frame(8, kChartUri, chart) + "</p:grpSp>";
    OOXMLElement* tree = deck.ShapeTree(
        1, GraphicObjectsTree(linkedChart +
                              Frame(5, kOleUri,
                                    "<p:oleObj spid=\"_x0000_s1025\" name=\"Object\" r:id=\"rId31\">"
                                    "<p:embed/></p:oleObj>") +
                              table + group));
    ASSERT_EQ(ImportShapeTree(tree, source), 1);
    const Qel::Shape::Forms& forms = source.GetPage()->GetContent().GetForms();
    ASSERT_EQ(forms.GetCount(), 4);

    const struct
    {
        const char* what;
        bool screen;
        float resolution;
        int pictureCharts;
        const char* top;
        const char* inGroup;
    } cases[] = {
        {"screen", true, 96.0f, 0, "nvGrpSpPr grpSpPr pic pic graphicFrame grpSp", "nvGrpSpPr grpSpPr pic"},
        {"charts as pictures", false, 0.0f, 1, "nvGrpSpPr grpSpPr pic graphicFrame graphicFrame grpSp",
         "nvGrpSpPr grpSpPr pic"},
        {"plain save", false, 0.0f, 0, "nvGrpSpPr grpSpPr graphicFrame graphicFrame graphicFrame grpSp",
         "nvGrpSpPr grpSpPr graphicFrame"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CSlidePart& target = deck.Reading(2);
        MediaExportContext media(c.resolution);
        media.screen = c.screen;
        target.mediaContext = &media;
        source.GetDocument()->SetPictureCharts(c.pictureCharts);
        OOXMLElement* out = deck.ShapeTree(2, "<p:spTree/>");
        ExportShapeTree(out, forms, target);
        source.GetDocument()->SetPictureCharts(0);
        EXPECT_EQ(ChildNames(out), c.top);
        EXPECT_EQ(ChildNames(out->GetFirstChild(El::p_grpSp)), c.inGroup);
        if (c.screen) {
            // The chart's picture keeps the frame's id, placement and link.
            ASSERT_EQ(ImportShapeTree(out, target), 1);
            const Qel::Shape::Forms& back = target.GetPage()->GetContent().GetForms();
            ASSERT_EQ(back.GetCount(), 4);
            Form* picture = back.GetAt(0).Get();
            Qel::Shape::Picture* image = Qel::Shape::PictureHolder(picture).Get();
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(picture->GetId(), 4u);
            EXPECT_FLOAT_EQ(picture->GetTransform().frame.x, 914400.0f);
            EXPECT_FLOAT_EQ(picture->GetTransform().frame.width, 1828800.0f);
            EXPECT_NE(AsZorShape(picture)->GetHyperlink(), nullptr);
            // Drawn at 96 dots an inch with a pixel around: 194 by 98 pixels,
            // the chart's stand-in (a grey frame, clear inside) on it.
            ASSERT_NE(image->GetImageBrush(), nullptr);
            const Qel::Shape::Render::ImageSourcePtr drawn = image->GetImageBrush()->GetImageSource();
            ASSERT_TRUE(drawn.Get());
            const Qel::Shape::Render::ImagePtr bitmap = drawn->GetImage(Qel::Shape::SizeF{});
            ASSERT_FALSE(bitmap.IsEmpty());
            const Qel::Shape::SizeF size = bitmap->GetImpl()->GetSize();
            EXPECT_NEAR(size.width, 194.0f, 0.5f);
            EXPECT_NEAR(size.height, 98.0f, 0.5f);
            if (const char* folder = std::getenv("QEL_FORMATS_PNG_DIR"))
                bitmap->GetImpl()->SaveToFile(
                    CQelStringW(QelUtf8ToUtf16(std::string(folder) + "/chart_picture.png").c_str()),
                    Qel::Shape::kImagePng, 96.0f);
            EXPECT_EQ(ShapeTest::PixelOf(bitmap->GetImpl(), 97, 49) >> 24, 0u); // the slide shows through
            const uint32_t edge = ShapeTest::PixelOf(bitmap->GetImpl(), 97, 1);
            EXPECT_GT(edge >> 24, 0x40u);           // the frame's line runs here
            EXPECT_LT((edge >> 16) & 0xFFu, 0xE0u); // grey
        }
    }
}
