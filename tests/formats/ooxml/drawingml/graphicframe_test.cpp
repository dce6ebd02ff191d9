// Graphic frames of a shape tree: tables come in through the presentation's
// table loader (a style the table names joins the document's own styles),
// frames of unknown kinds are dropped, and diagrams are read from their
// drawing part as a group of slide shapes placed in the frame.
#include "app/startup/engines.h"
#include "document/pages/baseslide.h"
#include "document/pages/document.h"
#include "document/render/sliderender.h"
#include "document/shapes/izorshape.h"
#include "document/shapes/shapefactory.h"
#include "formats/ooxml/drawingml/diagram.h"
#include "formats/ooxml/drawingml/graphicframe.h"
#include "formats/ooxml/drawingml/shapetree.h"
#include "formats/ooxml/drawingml/shapetreeexport.h"
#include "ooxml/ooxmlids.h"
#include "ooxml/ooxmlpackage.h"
#include "ooxml/ooxmlutil.h"
#include "ooxml/sdobject.h"
#include "platform/base/convert.h"
#include "shape/form/forms.h"
#include "shape/form/graphicframe.h"
#include "shape/form/holders.h"
#include "shape/form/shape.h"
#include "shape/form/shapeengine.h"
#include "shape/table/table.h"
#include "shape/table/tableengine.h"
#include "tests/formats/ooxml/presentationml/deckfixture.h"
#include "tests/formats/testelements.h"
#include "tests/shape/testsupport.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace FormatsTest;
namespace El = OOXML::El;
using Qel::Memory::SharePtr;
using Qel::Shape::Form;

namespace {

const std::string kDiagramUri = "http://schemas.openxmlformats.org/drawingml/2006/diagram";
const char* const kDiagramTypes = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
const char* const kDrawingType = "http://schemas.microsoft.com/office/2007/relationships/diagramDrawing";

std::string GraphicFrameFrame(int id, const std::string& uri, const std::string& content, bool placed = true)
{
    return "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"" + std::to_string(id) +
           "\" name=\"Frame\"/><p:cNvGraphicFramePr/><p:nvPr/></p:nvGraphicFramePr>" +
           (placed
                ? "<p:xfrm><a:off x=\"914400\" y=\"457200\"/><a:ext cx=\"2743200\" cy=\"1828800\"/></p:xfrm>"
                : "") +
           "<a:graphic><a:graphicData uri=\"" + uri + "\">" + content +
           "</a:graphicData></a:graphic></p:graphicFrame>";
}

const char* const kTable =
    "<a:tbl><a:tblPr><a:tableStyleId>{138F972D-3A02-497a-9D08-DF27CF173CB4}</a:tableStyleId></a:tblPr>"
    "<a:tblGrid><a:gridCol w=\"1371600\"/><a:gridCol w=\"1371600\"/></a:tblGrid>"
    "<a:tr h=\"370840\"><a:tc><a:txBody><a:bodyPr/><a:p><a:r><a:t>A</a:t></a:r></a:p></a:txBody></a:tc>"
    "<a:tc><a:txBody><a:bodyPr/><a:p/></a:txBody></a:tc></a:tr></a:tbl>";

std::string Tree(const std::string& children)
{
    return "<p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
           "<p:grpSpPr/>" +
           children + "</p:spTree>";
}

std::string DiagramShape(int id, int x, int y, const char* color)
{
    return "<dsp:sp modelId=\"{0}\"><dsp:nvSpPr><dsp:cNvPr id=\"" + std::to_string(id) +
           "\" name=\"\"/><dsp:cNvSpPr/></dsp:nvSpPr><dsp:spPr><a:xfrm><a:off x=\"" + std::to_string(x) +
           "\" y=\"" + std::to_string(y) +
           "\"/><a:ext cx=\"914400\" cy=\"914400\"/></a:xfrm><a:prstGeom "
           "prst=\"rect\"><a:avLst/></a:prstGeom>"
           "<a:solidFill><a:srgbClr val=\"" +
           color + "\"/></a:solidFill></dsp:spPr></dsp:sp>";
}

std::string DrawingPart(const std::string& shapes)
{
    return std::string(kXmlDecl) +
           "<dsp:drawing xmlns:dsp=\"http://schemas.microsoft.com/office/drawing/2008/diagram\" "
           "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><dsp:spTree><dsp:nvGrpSpPr>"
           "<dsp:cNvPr id=\"0\" name=\"\"/><dsp:cNvGrpSpPr/></dsp:nvGrpSpPr><dsp:grpSpPr/>" +
           shapes + "</dsp:spTree></dsp:drawing>";
}

// Slide 1 relates the data part of diagrams/data1.xml (rId20) and three
// drawings: drawing1 of it, an unrelated drawing9 and, later, drawing1 of
// another folder (rId23).
std::vector<Entry> DeckWithDiagram(const std::string& drawing1 = "")
{
    std::vector<Entry> entries = PresentationOfKind(kPresentationMain, 3);
    const char* drawingType = "application/vnd.ms-office.drawingml.diagramDrawing+xml";
    AddPart(entries, "ppt/diagrams/data1.xml",
            "application/vnd.openxmlformats-officedocument.drawingml.diagramData+xml",
            std::string(kXmlDecl) +
                "<dgm:dataModel xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\"/>");
    AddPart(entries, "ppt/diagrams/drawing1.xml", drawingType,
            DrawingPart(!drawing1.empty()
                            ? drawing1
                            : DiagramShape(3, 0, 0, "FF0000") + DiagramShape(4, 914400, 914400, "0000FF") +
                                  DiagramShape(5, 1828800, 0, "00FF00")));
    AddPart(entries, "ppt/diagrams/drawing9.xml", drawingType, DrawingPart(DiagramShape(3, 0, 0, "000000")));
    AddPart(entries, "ppt/other/drawing1x.xml", drawingType, DrawingPart(DiagramShape(3, 0, 0, "FFFF00")));
    AddRelationship(entries, "ppt/slides/slide1.xml", "rId20", std::string(kDiagramTypes) + "diagramData",
                    "../diagrams/data1.xml");
    AddRelationship(entries, "ppt/slides/slide1.xml", "rId21", kDrawingType, "../diagrams/drawing1.xml");
    AddRelationship(entries, "ppt/slides/slide1.xml", "rId22", kDrawingType, "../diagrams/drawing9.xml");
    AddRelationship(entries, "ppt/slides/slide1.xml", "rId23", kDrawingType, "../other/drawing1x.xml");
    return entries;
}

// Slide 1's tree holding one diagram frame that names the data part
// diagrams/data1.xml, imported into the part; the import's result.
int ImportDiagramOnSlide1(DeckFixture& deck, CSlidePart& part)
{
    OOXMLElement* tree = deck.ShapeTree(
        1, Tree(GraphicFrameFrame(
               6, kDiagramUri,
               "<dgm:relIds xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\" "
               "r:dm=\"rId20\"/>")));
    return ImportShapeTree(tree, part);
}

// The page drawn (a 10 by 7.5 inch slide) at the scale of 96 pixels an inch;
// saved under the name when QEL_FORMATS_PNG_DIR names a folder.
SlidePicture DrawPage(CZorBaseSlide& page, float scale, const char* name)
{
    SlidePicture picture = RenderSlideToImage({9144000.0f, 6858000.0f}, page, scale, {});
    if (const char* folder = std::getenv("QEL_FORMATS_PNG_DIR"); folder && picture.Get())
        picture->GetImpl()->SaveToFile(
            CQelStringW(QelUtf8ToUtf16(std::string(folder) + "/" + name + ".png").c_str()),
            Qel::Shape::kImagePng, 96.0f);
    return picture;
}

} // namespace

TEST(GraphicFrames, TablesComeInAndFramesOfUnknownKindsAreDropped)
{
    StartTableEngines();
    DeckFixture deck;
    CSlidePart& part = deck.Reading(1);
    const char* table = "http://schemas.openxmlformats.org/drawingml/2006/table";
    OOXMLElement* tree = deck.ShapeTree(
        1, Tree(GraphicFrameFrame(7, table, kTable) +
                GraphicFrameFrame(8, "http://example.org/unknown", "<x/>") +
                GraphicFrameFrame(9, "HTTP://schemas.openxmlformats.org/drawingml/2006/table", kTable)));
    // The two frames that could not be read are left out; the tree reads and
    // the part says an element was lost.
    EXPECT_EQ(ImportShapeTree(tree, part), 1);
    EXPECT_EQ(part.GetLoadStatus(), PartLoadChildFailed);
    const Qel::Shape::Forms& forms = part.GetPage()->GetContent().GetForms();
    ASSERT_EQ(forms.GetCount(), 1u);
    Form* frame = forms.GetAt(0).Get();
    EXPECT_EQ(frame->GetId(), 7u);
    ASSERT_NE(AsZorShape(frame), nullptr);
    Qel::Shape::Table::Table* loaded = Qel::Shape::Table::TableFromGraphicFrame(frame);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetData().grid.size(), 2u);
    // The built-in style the table names is now among the document's own.
    GUID id{};
    ASSERT_NE(loaded->GetStyleSettings().GetStyleId(), nullptr);
    id = *loaded->GetStyleSettings().GetStyleId();
    EXPECT_FALSE(deck.document->GetTableStyles()->FindOwnStyle(id).IsEmpty());
}

TEST(GraphicFrames, DiagramsDrawFromTheirDrawingPartAsAGroupPlacedInTheFrame)
{
    DeckFixture deck(DeckWithDiagram());
    CSlidePart& part = deck.Reading(1);
    const std::string relIds =
        "<dgm:relIds xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\" "
        "r:dm=\"rId20\" r:lo=\"rId0\" r:qs=\"rId0\" r:cs=\"rId0\"/>";
    OOXMLElement* tree = deck.ShapeTree(1, Tree(GraphicFrameFrame(19, kDiagramUri, relIds)));
    part.shapeIdCounter = 2;
    EXPECT_EQ(ImportShapeTree(tree, part), 1);
    const Qel::Shape::Forms& forms = part.GetPage()->GetContent().GetForms();
    ASSERT_EQ(forms.GetCount(), 1u);
    Form* group = forms.GetAt(0).Get();
    ASSERT_EQ(group->GetChildCount(), 3);
    // The scan left the counter at 19, the largest id in use: the shapes
    // take 20, 21, 22 and the group keeps the frame's id (no number is
    // given twice; the counter has moved past the numbers given).
    EXPECT_EQ(group->GetId(), 19u);
    EXPECT_GE(part.shapeIdCounter, 22u);
    EXPECT_EQ(std::u16string(group->GetName().GetString()), u"Frame");
    SharePtr<Form> second;
    group->GetChild(second, 1);
    EXPECT_EQ(second->GetId(), 21u);
    EXPECT_NE(AsZorShape(second.Get()), nullptr);
    const Qel::Shape::OptRectF placed = second->GetTransform().frame;
    EXPECT_FLOAT_EQ(placed.x, 914400.0f + 914400.0f);
    EXPECT_FLOAT_EQ(placed.y, 914400.0f + 457200.0f);
    EXPECT_FLOAT_EQ(placed.width, 914400.0f);

    // Drawn where the frame places them: red at the frame's corner, blue one
    // inch further in, green two inches right (quarter scale: 24 px an inch).
    const SlidePicture picture = RenderSlideToImage({9144000.0f, 6858000.0f}, *part.GetPage(), 0.25f, {});
    ASSERT_NE(picture.Get(), nullptr);
    if (const char* folder = std::getenv("QEL_FORMATS_PNG_DIR"))
        picture->GetImpl()->SaveToFile(
            CQelStringW(QelUtf8ToUtf16(std::string(folder) + "/diagram.png").c_str()), Qel::Shape::kImagePng,
            96.0f);
    EXPECT_EQ(ShapeTest::PixelOf(picture->GetImpl(), 24 + 12, 12 + 12) & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(ShapeTest::PixelOf(picture->GetImpl(), 48 + 12, 36 + 12) & 0xFFFFFFu, 0x0000FFu);
    EXPECT_EQ(ShapeTest::PixelOf(picture->GetImpl(), 72 + 12, 12 + 12) & 0xFFFFFFu, 0x00FF00u);

    // Saved (into slide 2): the diagram frame again, with the data and the
    // drawing parts as the file had them; read back, the same group.
    OOXMLElement* cSld = deck.Root("/ppt/slides/slide2.xml")->GetFirstChild(El::p_cSld);
    cSld->RemoveChild(cSld->GetFirstChild(El::p_spTree));
    OOXMLElement* out = cSld->SetChild(El::p_spTree);
    CSlidePart& target = deck.Reading(2);
    ExportShapeTree(out, forms, target);
    const OOXMLElement* frame = out->GetFirstChild(El::p_graphicFrame);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(Attr(frame->GetFirstChild(El::p_nvGraphicFramePr)->GetFirstChild(El::p_cNvPr), OOXML::At::id),
              "19");
    EXPECT_EQ(Attr(frame->GetFirstChild(El::p_nvGraphicFramePr)->GetFirstChild(El::p_cNvPr), OOXML::At::name),
              "Frame");
    const OOXMLElement* ids =
        frame->GetFirstChild(El::a_graphic)->GetFirstChild(El::a_graphicData)->GetFirstChild(El::dgm_relIds);
    ASSERT_NE(ids, nullptr);
    OOXML::COOXMLPart* slide2 = target.GetPackagePart();
    OOXML::COOXMLPart* data = slide2->GetPartByID(ids->GetString(OOXML::At::r_dm).GetString());
    ASSERT_NE(data, nullptr);
    std::string bytes;
    ASSERT_TRUE(SUCCEEDED(data->ReadData(bytes)));
    std::string original;
    ASSERT_TRUE(SUCCEEDED(deck.Part("/ppt/diagrams/data1.xml")->ReadData(original)));
    EXPECT_EQ(bytes, original);
    EXPECT_FALSE(ids->HasAttribute(OOXML::At::r_lo)); // the file related none
    ASSERT_EQ(ImportShapeTree(out, target), 1);
    const Qel::Shape::Forms& back = target.GetPage()->GetContent().GetForms();
    ASSERT_EQ(back.GetCount(), 1);
    EXPECT_EQ(back.GetAt(0)->GetChildCount(), 3);
}

TEST(GraphicFrames, TheDrawingIsChosenByTheDataPartsName)
{
    DeckFixture deck(DeckWithDiagram());
    const std::string withData =
        "<dgm:relIds xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\" r:dm=\"rId20\"/>";
    struct
    {
        std::string content;
        bool placed;
        std::string drawing; // the chosen part, "" for none
    } cases[] = {
        {withData, true, "/ppt/diagrams/drawing1.xml"},
        // Without relIds every drawing matches: the last related wins.
        {"", true, "/ppt/other/drawing1x.xml"},
    };
    for (const auto& c : cases) {
        OOXMLElement* tree = deck.ShapeTree(1, Tree(GraphicFrameFrame(5, kDiagramUri, c.content, c.placed)));
        OOXMLElement* drawing = FindDiagramDrawing(tree->GetFirstChild(El::p_graphicFrame));
        ASSERT_NE(drawing, nullptr);
        EXPECT_EQ(QelUtf16ToUtf8(drawing->GetPart()->GetName().GetString()), c.drawing);
    }
    // A frame without placement adds nothing and the import still succeeds.
    CSlidePart& part = deck.Reading(1);
    OOXMLElement* tree = deck.ShapeTree(1, Tree(GraphicFrameFrame(5, kDiagramUri, withData, false)));
    EXPECT_EQ(ImportShapeTree(tree, part), 1);
    EXPECT_EQ(part.GetPage()->GetContent().GetForms().GetCount(), 0u);
    EXPECT_EQ(part.GetLoadStatus(), PartLoadClean);
}

namespace {

// The drawing part of a clipboard drawing, filling a page.
class ClipboardDrawingPart final : public CCommonSlidePartBase
{
public:
    explicit ClipboardDrawingPart(CZorBaseSlide* page) : CCommonSlidePartBase(PartKindDrawing), m_page(page)
    {}
    CZorBaseSlide* GetPage() override { return m_page; }

private:
    CZorBaseSlide* m_page;
};

} // namespace

TEST(GraphicFrames, AClipboardGraphicGivesItsTableOrTheShapesOfItsCanvas)
{
    StartTableEngines();
    const struct
    {
        std::string data;
        int forms;
    } cases[] = {
        {std::string("<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/table\">") +
             kTable + "</a:graphicData>",
         1},
        {"<a:graphicData "
         "uri=\"http://schemas.openxmlformats.org/drawingml/2006/lockedCanvas\"><lc:lockedCanvas>"
         "<a:nvGrpSpPr><a:cNvPr id=\"1\" name=\"\"/><a:cNvGrpSpPr/></a:nvGrpSpPr><a:grpSpPr/><a:sp><a:nvSpPr>"
         "<a:cNvPr id=\"2\" name=\"A\"/><a:cNvSpPr/></a:nvSpPr><a:spPr><a:prstGeom prst=\"rect\"><a:avLst/>"
         "</a:prstGeom></a:spPr></a:sp><a:sp><a:nvSpPr><a:cNvPr id=\"3\" name=\"B\"/><a:cNvSpPr/></a:nvSpPr>"
         "<a:spPr/></a:sp></lc:lockedCanvas></a:graphicData>",
         2},
        // A chart standing alone is not read.
        {"<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"><c:chart "
         "xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" r:id=\"rId1\"/></a:graphicData>",
         0},
    };
    for (const auto& c : cases) {
        DeckFixture deck;
        ClipboardDrawingPart part(deck.Page(1));
        part.SetDocument(deck.document.get());
        ElementPtr graphic = Parse(El::a_graphic, "<a:graphic>" + c.data + "</a:graphic>");
        EXPECT_EQ(CZORD_GraphicalObject(graphic.get(), part).Import(), 1);
        EXPECT_EQ(deck.Page(1)->GetContent().GetForms().GetCount(), c.forms) << c.data;
        EXPECT_EQ(part.GetLoadStatus(), PartLoadClean) << c.data;
    }
}

// A diagram as its author's program lays it out: three boxes with their
// words and an arrow without text. The boxes come in with text objects, the
// arrow without one, and the page draws the words inside the boxes.
class DiagramText : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartShapeEngines(); }
    static void TearDownTestSuite() { Qel::Shape::ShapeEngine::Instance()->Uninitialize(); }
};

TEST_F(DiagramText, ShapesOfTheDrawingBringTheirTextAndDrawIt)
{
    const auto shape = [](int id, int x, const char* preset, const char* words) {
        std::string text;
        if (*words)
            text =
                std::string("<dsp:txBody><a:bodyPr anchor=\"ctr\"/><a:lstStyle/><a:p><a:pPr algn=\"ctr\"/>") +
                "<a:r><a:rPr lang=\"en-GB\" sz=\"2400\" b=\"1\"><a:solidFill><a:srgbClr val=\"FFFFFF\"/>"
                "</a:solidFill></a:rPr><a:t>" +
                words + "</a:t></a:r></a:p></dsp:txBody>";
        return "<dsp:sp modelId=\"{" + std::to_string(id) +
               "}\"><dsp:nvSpPr><dsp:cNvPr id=\"0\" name=\"\"/>"
               "<dsp:cNvSpPr/></dsp:nvSpPr><dsp:spPr><a:xfrm><a:off x=\"" +
               std::to_string(x) + "\" y=\"0\"/><a:ext cx=\"" + (*words ? "1371600" : "365760") +
               "\" cy=\"914400\"/></a:xfrm><a:prstGeom prst=\"" + preset +
               "\"><a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val=\"2F5597\"/></a:solidFill></dsp:spPr>" +
               text + "</dsp:sp>";
    };
    DeckFixture deck(DeckWithDiagram(shape(1, 0, "roundRect", "Plan") + shape(2, 1417320, "rightArrow", "") +
                                     shape(3, 1828800, "roundRect", "Build") +
                                     shape(4, 3657600, "roundRect", "Ship")));
    CSlidePart& part = deck.Reading(1);
    ASSERT_EQ(ImportDiagramOnSlide1(deck, part), 1);
    const Qel::Shape::Forms& forms = part.GetPage()->GetContent().GetForms();
    ASSERT_EQ(forms.GetCount(), 1);
    Form* group = forms.GetAt(0).Get();
    ASSERT_EQ(group->GetChildCount(), 4);
    for (int i = 0; i < 4; ++i) {
        SharePtr<Form> child;
        group->GetChild(child, i);
        IZorShape* slideShape = AsZorShape(child.Get());
        ASSERT_NE(slideShape, nullptr);
        EXPECT_EQ(slideShape->GetTextBody(false) != nullptr, i != 1) << i;
    }

    // At 96 dots an inch the frame starts at (96, 48); each box is 144 by 96.
    const SlidePicture picture = DrawPage(*part.GetPage(), 1.0f, "diagram_text");
    ASSERT_NE(picture.Get(), nullptr);
    const auto count = [&](int left, int right, uint32_t colour) {
        int n = 0;
        for (int y = 48; y < 144; ++y)
            for (int x = left; x < right; ++x)
                if ((ShapeTest::PixelOf(picture->GetImpl(), x, y) & 0xFFFFFFu) == colour) ++n;
        return n;
    };
    for (const int left : {96, 288, 480}) {
        SCOPED_TRACE(left);
        EXPECT_GT(count(left + 24, left + 120, 0xFFFFFFu), 60); // the words, in white
        EXPECT_GT(count(left, left + 144, 0x2F5597u), 8000);    // the box around them
    }
}

// A shape's separate text rectangle (a picture diagram's caption below its
// box): the words are laid out there, not in the box.
TEST_F(DiagramText, WordsLieInTheShapesTextRectangle)
{
    const std::string caption =
        "<dsp:sp modelId=\"{1}\"><dsp:nvSpPr><dsp:cNvPr id=\"0\" name=\"\"/><dsp:cNvSpPr/></dsp:nvSpPr>"
        "<dsp:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1371600\" cy=\"914400\"/></a:xfrm>"
        "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val=\"2F5597\"/>"
        "</a:solidFill></dsp:spPr><dsp:txBody><a:bodyPr anchor=\"ctr\"/><a:lstStyle/><a:p><a:pPr "
        "algn=\"ctr\"/><a:r><a:rPr lang=\"en-GB\" sz=\"2400\" b=\"1\"><a:solidFill><a:srgbClr "
        "val=\"000000\"/>"
        "</a:solidFill></a:rPr><a:t>Caption</a:t></a:r></a:p></dsp:txBody><dsp:txXfrm><a:off x=\"0\" "
        "y=\"914400\"/><a:ext cx=\"1371600\" cy=\"457200\"/></dsp:txXfrm></dsp:sp>";
    DeckFixture deck(DeckWithDiagram(caption));
    CSlidePart& part = deck.Reading(1);
    ASSERT_EQ(ImportDiagramOnSlide1(deck, part), 1);
    const SlidePicture picture = DrawPage(*part.GetPage(), 1.0f, "diagram_caption");
    ASSERT_NE(picture.Get(), nullptr);
    // The box is 144 by 96 pixels at (96, 48); its text rectangle the 48
    // pixels below it.
    const auto dark = [&](int top, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 96; x < 240; ++x)
                if ((ShapeTest::PixelOf(picture->GetImpl(), x, y) & 0xFFFFFFu) < 0x202020u) ++n;
        return n;
    };
    EXPECT_EQ(dark(48, 144), 0);
    EXPECT_GT(dark(144, 192), 60);
}

namespace {

// A diagram shape with a black word in its own text rectangle.
std::string DiagramWithTextRectangle(const std::string& xfrm, const std::string& txXfrm)
{
    return "<dsp:sp modelId=\"{1}\"><dsp:nvSpPr><dsp:cNvPr id=\"0\" name=\"\"/><dsp:cNvSpPr/></dsp:nvSpPr>"
           "<dsp:spPr>" +
           xfrm +
           "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val=\"2F5597\"/>"
           "</a:solidFill></dsp:spPr><dsp:txBody><a:bodyPr anchor=\"ctr\"/><a:lstStyle/><a:p><a:pPr "
           "algn=\"ctr\"/><a:r><a:rPr lang=\"en-GB\" sz=\"2400\" b=\"1\"><a:solidFill><a:srgbClr "
           "val=\"000000\"/></a:solidFill></a:rPr><a:t>Caption</a:t></a:r></a:p></dsp:txBody>" +
           txXfrm + "</dsp:sp>";
}

} // namespace

// The text rectangle's own rotation is relative to its shape's: both add.
// A shape turned a quarter round whose text rectangle turns a quarter back
// (the rectangle covers the turned box) has upright words, whose dark pixels
// lie in a wide band; without a turn of its own the text turns with the
// shape and its pixels lie in a tall band; a shape turned half round with
// its text turned half round again reads upright, without that turn it
// reads upside down.
TEST_F(DiagramText, TextRectangleRotationsAddToTheShapes)
{
    struct Case
    {
        const char* name;
        const char* shapeRotation;
        const char* textRotation;
        bool wide;    // the words lie in a wide band
        bool upright; // and read as unturned words do
    };
    const Case cases[] = {
        {"diagram_turned_back", "5400000", " rot=\"-5400000\"", true, true},
        {"diagram_turned_with_shape", "5400000", "", false, false},
        {"diagram_half_turns", "10800000", " rot=\"10800000\"", true, true},
        {"diagram_half_turned_with_shape", "10800000", "", true, false},
    };
    DeckFixture unturned(DeckWithDiagram(DiagramWithTextRectangle(
        "<a:xfrm><a:off x=\"0\" y=\"457200\"/><a:ext cx=\"1828800\" cy=\"914400\"/></a:xfrm>",
        "<dsp:txXfrm><a:off x=\"0\" y=\"457200\"/><a:ext cx=\"1828800\" cy=\"914400\"/></dsp:txXfrm>")));
    CSlidePart& unturnedPart = unturned.Reading(1);
    ASSERT_EQ(ImportDiagramOnSlide1(unturned, unturnedPart), 1);
    const SlidePicture reference = DrawPage(*unturnedPart.GetPage(), 1.0f, "diagram_unturned");
    ASSERT_NE(reference.Get(), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool quarter = std::string(c.shapeRotation) == "5400000";
        const std::string xfrm =
            quarter ? "<a:xfrm rot=\"5400000\"><a:off x=\"457200\" y=\"0\"/><a:ext cx=\"914400\" "
                      "cy=\"1828800\"/></a:xfrm>"
                    : "<a:xfrm rot=\"10800000\"><a:off x=\"0\" y=\"457200\"/><a:ext cx=\"1828800\" "
                      "cy=\"914400\"/></a:xfrm>";
        DeckFixture deck(DeckWithDiagram(DiagramWithTextRectangle(
            xfrm, std::string("<dsp:txXfrm") + c.textRotation +
                      "><a:off x=\"0\" y=\"457200\"/><a:ext cx=\"1828800\" cy=\"914400\"/></dsp:txXfrm>")));
        CSlidePart& part = deck.Reading(1);
        ASSERT_EQ(ImportDiagramOnSlide1(deck, part), 1);
        const SlidePicture picture = DrawPage(*part.GetPage(), 1.0f, c.name);
        ASSERT_NE(picture.Get(), nullptr);
        // The turned box covers (96, 96) to (288, 192).
        int left = 1000, right = -1, top = 1000, bottom = -1;
        for (int y = 0; y < 288; ++y)
            for (int x = 48; x < 336; ++x)
                if ((ShapeTest::PixelOf(picture->GetImpl(), x, y) & 0xFFFFFFu) < 0x202020u) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        ASSERT_GE(right, left);
        if (c.wide) {
            EXPECT_GT(right - left, 2 * (bottom - top))
                << left << "," << top << " " << right << "," << bottom;
            EXPECT_GE(top, 96);
            EXPECT_LE(bottom, 192);
        } else {
            EXPECT_GT(bottom - top, 2 * (right - left))
                << left << "," << top << " " << right << "," << bottom;
            EXPECT_GE(left, 96);
            EXPECT_LE(right, 288);
        }
        // Upright words are not upside down: they draw as the same words in
        // an unturned shape of the same place do (each dark pixel has one of
        // the reference's within a pixel).
        if (c.wide) {
            const auto dark = [](const SlidePicture& p, int x, int y) {
                return (ShapeTest::PixelOf(p->GetImpl(), x, y) & 0xFFFFFFu) < 0x202020u;
            };
            int inked = 0, unmatched = 0;
            for (int y = top; y <= bottom; ++y)
                for (int x = left; x <= right; ++x) {
                    if (!dark(picture, x, y)) continue;
                    ++inked;
                    bool near = false;
                    for (int dy = -1; dy <= 1 && !near; ++dy)
                        for (int dx = -1; dx <= 1 && !near; ++dx)
                            near = dark(reference, x + dx, y + dy);
                    unmatched += near ? 0 : 1;
                }
            if (c.upright)
                EXPECT_LT(unmatched * 4, inked) << unmatched << " of " << inked;
            else
                EXPECT_GT(unmatched * 2, inked) << unmatched << " of " << inked;
        }
    }
}

// The text rectangle keeps its place and size relative to the shape when
// the shape is resized.
TEST_F(DiagramText, TextRectanglesFollowAResize)
{
    DeckFixture deck(DeckWithDiagram(DiagramWithTextRectangle(
        "<a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1371600\" cy=\"914400\"/></a:xfrm>",
        "<dsp:txXfrm><a:off x=\"137160\" y=\"914400\"/><a:ext cx=\"685800\" cy=\"457200\"/></dsp:txXfrm>")));
    CSlidePart& part = deck.Reading(1);
    ASSERT_EQ(ImportDiagramOnSlide1(deck, part), 1);
    SharePtr<Form> child;
    part.GetPage()->GetContent().GetForms().GetAt(0)->GetChild(child, 0);
    Qel::Shape::Shape* shape = AsLibraryShape(child.Get());
    ASSERT_NE(shape, nullptr);
    Qel::Shape::OptRectF before;
    shape->GetTextRect(before);
    const Qel::Shape::OptRectF frame = shape->GetTransform().frame;
    ASSERT_TRUE(before.valid);
    EXPECT_NEAR(before.x / frame.width, 0.1f, 1e-4f);
    EXPECT_NEAR(before.width / frame.width, 0.5f, 1e-4f);
    EXPECT_NEAR(before.y / frame.height, 1.0f, 1e-4f);
    EXPECT_NEAR(before.height / frame.height, 0.5f, 1e-4f);

    shape->GetShapeProperties().transformation.frame.width = 3 * frame.width;
    shape->GetShapeProperties().transformation.frame.height = 2 * frame.height;
    Qel::Shape::OptRectF after;
    shape->GetTextRect(after);
    EXPECT_NEAR(after.x, 3 * before.x, 1.0f);
    EXPECT_NEAR(after.width, 3 * before.width, 1.0f);
    EXPECT_NEAR(after.y, 2 * before.y, 1.0f);
    EXPECT_NEAR(after.height, 2 * before.height, 1.0f);
}

// A picture diagram: the data part and the drawing relate the same picture
// (the data part under an id that is also the slide's id of the drawing) and
// the data part a web link. Saved, the parts keep their relationships and
// ids, the picture is written once, the data part's reference to the drawing
// follows the drawing's new id while its picture reference stays, the data
// part and the drawing keep matching names (a reader finds the drawing by
// the data part's name), and the diagram read back draws its picture.
TEST(GraphicFrames, PictureDiagramsKeepThePartsTheirPartsRelate)
{
    std::vector<Entry> entries = DeckWithDiagram(
        "<dsp:sp modelId=\"{1}\"><dsp:nvSpPr><dsp:cNvPr id=\"0\" name=\"\"/><dsp:cNvSpPr/></dsp:nvSpPr>"
        "<dsp:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"914400\" cy=\"914400\"/></a:xfrm><a:prstGeom "
        "prst=\"rect\"><a:avLst/></a:prstGeom><a:blipFill xmlns:r=\"http://schemas.openxmlformats.org/"
        "officeDocument/2006/relationships\"><a:blip r:embed=\"rId1\"/><a:stretch><a:fillRect/></a:stretch>"
        "</a:blipFill></dsp:spPr></dsp:sp>");
    const std::string data =
        std::string(kXmlDecl) +
        "<dgm:dataModel xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\" "
        "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><dgm:ptLst><dgm:pt "
        "modelId=\"{1}\"><dgm:spPr><a:blipFill><a:blip r:embed=\"rId21\"/></a:blipFill></dgm:spPr><dgm:t>"
        "<a:bodyPr/><a:p><a:r><a:rPr><a:hlinkClick r:id=\"rId5\"/></a:rPr><a:t>x</a:t></a:r></a:p></dgm:t>"
        "</dgm:pt></dgm:ptLst><dgm:extLst><a:ext uri=\"http://schemas.microsoft.com/office/drawing/2008/"
        "diagram\"><dsp:dataModelExt xmlns:dsp=\"http://schemas.microsoft.com/office/drawing/2008/diagram\" "
        "relId=\"rId21\"/></a:ext></dgm:extLst></dgm:dataModel>";
    AddPart(entries, "ppt/diagrams/data1.xml",
            "application/vnd.openxmlformats-officedocument.drawingml.diagramData+xml", data);
    const std::vector<BYTE> png = ShapeTest::EncodedPicture(4, 4, 0xFF00FF00);
    AddPart(entries, "ppt/media/image1.png", "image/png", std::string(png.begin(), png.end()));
    // A drawing of another diagram already has the next number.
    AddPart(entries, "ppt/diagrams/drawing2.xml", "application/vnd.ms-office.drawingml.diagramDrawing+xml",
            DrawingPart(DiagramShape(3, 0, 0, "000000")));
    AddRelationship(entries, "ppt/diagrams/data1.xml", "rId21", "image", "../media/image1.png");
    AddRelationship(entries, "ppt/diagrams/drawing1.xml", "rId1", "image", "../media/image1.png");
    for (Entry& e : entries)
        if (e.name == "ppt/diagrams/_rels/data1.xml.rels")
            e.data.insert(e.data.rfind("</Relationships>"),
                          "<Relationship Id=\"rId5\" Type=\"" + std::string(kDiagramTypes) +
                              "hyperlink\" Target=\"https://example.org/\" TargetMode=\"External\"/>");
    DeckFixture deck(entries);
    CSlidePart& part = deck.Reading(1);
    ASSERT_EQ(ImportDiagramOnSlide1(deck, part), 1);
    const Qel::Shape::Forms& forms = part.GetPage()->GetContent().GetForms();
    ASSERT_EQ(forms.GetCount(), 1);

    CSlidePart& target = deck.Reading(2);
    OOXMLElement* out = deck.ShapeTree(2, "<p:spTree/>");
    ExportShapeTree(out, forms, target);
    const OOXMLElement* ids = out->GetFirstChild(El::p_graphicFrame)
                                  ->GetFirstChild(El::a_graphic)
                                  ->GetFirstChild(El::a_graphicData)
                                  ->GetFirstChild(El::dgm_relIds);
    ASSERT_NE(ids, nullptr);
    OOXML::COOXMLPart* slide2 = target.GetPackagePart();
    OOXML::COOXMLPart* newData = slide2->GetPartByID(ids->GetString(OOXML::At::r_dm).GetString());
    ASSERT_NE(newData, nullptr);
    OOXML::COOXMLPart* newDrawing =
        slide2->GetPartByRelationType(OOXMLUtil::GetRelationshipType(OOXML::OOX_RELATIONSHIP_DIAGRAMDRAWING));
    ASSERT_NE(newDrawing, nullptr);
    const std::string drawingId = QelUtf16ToUtf8(slide2->GetRelationshipID(newDrawing).GetString());
    ASSERT_NE(drawingId, "rId21");
    std::string bytes;
    ASSERT_TRUE(SUCCEEDED(newData->ReadData(bytes)));
    std::string expected = data;
    expected.replace(expected.find("relId=\"rId21\""), 13, "relId=\"" + drawingId + "\"");
    EXPECT_EQ(bytes, expected);
    OOXML::COOXMLPart* picture = newData->GetPartByID(u"rId21");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetContentTypeUtf8(), "image/png");
    EXPECT_EQ(newDrawing->GetPartByID(u"rId1"), picture);
    OOXML::COOXMLRelationship link;
    ASSERT_TRUE(newData->GetRelationshipByID(u"rId5", &link));
    EXPECT_EQ(link.targetMode, OOXML::OOXML_TARGETMODE_EXTERNAL);
    EXPECT_EQ(QelUtf16ToUtf8(link.target.GetString()), "https://example.org/");

    ASSERT_EQ(ImportShapeTree(out, target), 1);
    ASSERT_EQ(target.GetPage()->GetContent().GetForms().GetCount(), 1);
    const SlidePicture drawn = DrawPage(*target.GetPage(), 0.25f, "picture_diagram");
    ASSERT_NE(drawn.Get(), nullptr);
    // The frame's corner is at (24, 12) at 24 pixels an inch.
    EXPECT_EQ(ShapeTest::PixelOf(drawn->GetImpl(), 24 + 12, 12 + 12) & 0xFFFFFFu, 0x00FF00u);
    // Saved, the diagram's parts written whole with their ids renamed are
    // XML that a strict reader reads, as is every other markup part.
    EXPECT_EQ(deck.SavedMarkupNotStrictlyXml(), std::vector<std::string>());
}
