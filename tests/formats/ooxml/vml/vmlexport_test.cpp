// A slide's ink and the legacy twins of its OLE objects are written to its
// legacy drawing and read back to the same places, colours and opacities.
#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "formats/ooxml/drivers/exportdriver.h"
#include "formats/ooxml/vml/vmlexport.h"
#include "formats/ooxml/vml/vmlimport.h"
#include "ooxml/ooxmlids.h"
#include "ooxml/ooxmlpackage.h"
#include "shape/form/group.h"
#include "shape/form/holders.h"
#include "shape/form/picture.h"
#include "shape/render/imagesource.h"
#include "shape/render/pathmodel.h"
#include "shape/style/imagebrush.h"
#include "shape/style/solidbrush.h"
#include "tests/document/documenttesthelpers.h"
#include "tests/formats/ooxml/presentationml/deckfixture.h"
#include "tests/formats/ooxml/vml/vmlfixture.h"

#include <gtest/gtest.h>

using namespace FormatsTest;
using namespace Qel::Shape;
using Qel::Memory::SharePtr;
using Qel::Memory::UniquePtr;
namespace El = OOXML::El;
namespace At = OOXML::At;

namespace {

// Ink as the import makes it: a stroke, a polyline, and a group holding a
// stroke and a group with a polyline.
const char* const kInk =
    "<v:shape style=\"position:absolute;left:72pt;top:36pt;width:1in;height:36pt\" coordorigin=\"0,0\" "
    "coordsize=\"200,100\" path=\"m0,0c50,0,100,50,200,100e\" strokecolor=\"#c0504d\" strokeweight=\"3pt\">"
    "<v:stroke opacity=\"32768f\"/></v:shape>"
    "<v:polyline points=\"10pt,10pt 50pt,10pt 50pt,50pt 90pt,20pt\" strokecolor=\"navy\"/>"
    "<v:group style=\"position:absolute;left:1in;top:2in;width:2in;height:1in\" coordorigin=\"0,0\" "
    "coordsize=\"2000,1000\">"
    "<v:shape style=\"position:absolute;left:0;top:0;width:1000;height:1000\" coordorigin=\"0,0\" "
    "coordsize=\"10,10\" path=\"m0,0l10,10e\"/>"
    "<v:group style=\"position:absolute;left:1000;top:0;width:1000;height:1000\" coordorigin=\"0,0\" "
    "coordsize=\"100,100\"><v:polyline points=\"0,100 50,0 100,100\" strokecolor=\"lime\"/></v:group>"
    "</v:group>";

// Frames of a form tree, depth first.
void CollectFrames(Form& form, std::vector<OptRectF>& out)
{
    // A parent comes before its children, so two trees of the same structure give lists that can
    // be compared index by index.
    out.push_back(form.GetTransform().frame);
    for (int i = 0; i < form.GetChildCount(); ++i) {
        // Holds a reference to the child while its own subtree is walked.
        SharePtr<Form> child;
        form.GetChild(child, i);
        CollectFrames(*child, out);
    }
}

// Flattens all top-level ink. For kInk that is six frames: the stroke, the polyline, the outer
// group, its stroke, its inner group and that group's polyline.
std::vector<OptRectF> Frames(Forms& ink)
{
    std::vector<OptRectF> out;
    for (const auto& form : ink)
        CollectFrames(*form, out);
    return out;
}

// A failed read is recorded as a test failure but does not stop the caller.
std::string PartText(OOXML::COOXMLPart* part)
{
    std::string bytes;
    EXPECT_EQ(part->ReadData(bytes), S_OK);
    return bytes;
}

} // namespace

TEST(VmlExport, SlideInkReadsBackWhereItWas)
{
    // The ink is attached to slide 1 only; slides 2 and 3 start without a legacy drawing, so each
    // export below has to create one.
    DeckFixture deck(WithLegacyDrawing(Drawing(kInk)));
    ImportLegacyDrawing(nullptr, deck.Reading(1));
    Forms& ink = deck.Page(1)->GetInk();
    // Three top-level forms but six frames, as the groups' contents count too.
    ASSERT_EQ(ink.GetCount(), 3);
    const std::vector<OptRectF> before = Frames(ink);
    ASSERT_EQ(before.size(), 6u);

    // Slide 2 has no drawing: one is made for its ink.
    for (const auto& form : ink)
        deck.Page(2)->GetInk().Append(IdPolicy::Keep, form);
    CSlidePart& slide2 = deck.Reading(2);
    // The ids count on from the presentation's ink shape id of the save.
    int32_t& nextId = deck.document->GetPresentation()->legacyInkShapeId;
    // A copy, since nextId is a reference into the presentation and moves on as the export hands
    // out ids.
    const int firstId = nextId;
    EXPECT_EQ(ExportSlideInk(slide2, *deck.Page(2)), 1);
    OOXML::CSDObject* root = FindLegacyDrawingRoot(slide2.GetPackagePart());
    ASSERT_NE(root, nullptr);
    // The polyline has no element of its own in the output: it is written as a shape with a path.
    EXPECT_EQ(ChildNames(root), "shape shape group");
    OOXML::CSDObject* stroke = root->GetChildAt(0);
    EXPECT_EQ(Attr(stroke, At::id), "_x0000_s" + std::to_string(firstId));
    EXPECT_EQ(Attr(root->GetChildAt(1), At::id), "_x0000_s" + std::to_string(firstId + 1));
    EXPECT_EQ(nextId, firstId + 6); // six shapes and groups in all
    // Another save starts from the same id: the same ink gets the same ids.
    nextId = firstId;
    CSlidePart& slide3 = deck.Reading(3);
    deck.Page(3)->GetInk().Append(IdPolicy::Keep, ink.GetAt(0));
    EXPECT_EQ(ExportSlideInk(slide3, *deck.Page(3)), 1);
    ASSERT_NE(FindLegacyDrawingRoot(slide3.GetPackagePart()), nullptr);
    EXPECT_EQ(Attr(FindLegacyDrawingRoot(slide3.GetPackagePart())->GetChildAt(0), At::id),
              "_x0000_s" + std::to_string(firstId));
    // Top-level shapes are placed in points, so the 1in width of the source comes out as 72pt.
    EXPECT_EQ(Attr(stroke, At::style),
              "position:absolute;left:72.000000pt;top:36.000000pt;width:72.000000pt;height:36.000000pt");
    // The drawing's own units are hundredths of a millimetre, cut to whole numbers: 72pt is 25.4
    // mm and comes out as 2539, 36pt as 1269.
    EXPECT_EQ(Attr(stroke, At::coordorigin), "2539,1269");
    EXPECT_EQ(Attr(stroke, At::strokeweight), "3.000000 pt");
    EXPECT_EQ(Attr(stroke, At::strokecolor), "#c0504d");
    // The path is in page positions, not in the source's 200 by 100 grid, so its first point
    // equals the coordorigin.
    EXPECT_EQ(Attr(stroke, At::path).substr(0, 10), "m2539,1269");
    // The read ink is a highlighter's and says so with the one opacity
    // written for every translucent ink.
    EXPECT_EQ(Attr(stroke->GetFirstChild(El::v_stroke), At::opacity), "21845f");
    EXPECT_EQ(ChildNames(stroke), "stroke path lock");
    EXPECT_EQ(ChildNames(root->GetChildAt(2)), "shape group");
    // Inside a group the numbers carry no unit and use the group's coordinates, here also
    // hundredths of a millimetre on the page. The child fills the left half of a group 2in wide,
    // which makes it 1in, or 2539.
    EXPECT_EQ(Attr(root->GetChildAt(2)->GetChildAt(0), At::style),
              "position:absolute;left:2539;top:5079;width:2539;height:2539");

    // Written as text and read again.
    OOXML::COOXMLPart* drawing = root->GetPart();
    ASSERT_EQ(drawing->Serialize(), S_OK);
    // Equal positions mean that the first xml element opens with the v namespace. An XML
    // declaration would not match, as it starts with a question mark.
    EXPECT_EQ(PartText(drawing).find("<xml xmlns:v=\"urn:schemas-microsoft-com:vml\""),
              PartText(drawing).find("<xml"));
    // Emptied first, so that whatever the page holds afterwards came from the written drawing.
    deck.Page(2)->GetInk().Clear();
    ImportLegacyDrawing(nullptr, slide2);
    EXPECT_EQ(slide2.GetLoadStatus(), PartLoadClean);
    Forms& back = deck.Page(2)->GetInk();
    ASSERT_EQ(back.GetCount(), 3);
    const std::vector<OptRectF> after = Frames(back);
    ASSERT_EQ(after.size(), before.size());
    // Frames are in EMU, 360 to a hundredth of a millimetre, so 800 allows for a little over two
    // units of rounding.
    for (size_t i = 0; i < before.size(); ++i) {
        // Within the whole hundredths of a millimetre the drawing holds.
        EXPECT_NEAR(after[i].x, before[i].x, 800.0f) << i;
        EXPECT_NEAR(after[i].y, before[i].y, 800.0f) << i;
        EXPECT_NEAR(after[i].width, before[i].width, 800.0f) << i;
        EXPECT_NEAR(after[i].height, before[i].height, 800.0f) << i;
    }
    Shape* curve = ShapeHolder(*back.GetAt(0)).Get();
    const auto* line = dynamic_cast<const SolidBrush*>(curve->GetShapeProperties().line->GetBrush().Get());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetColor().GetRgb().red, 0xC0);
    // Neither the source's 0.5 nor the written third: a highlighter's ink reads back with this
    // fixed alpha, compared exactly.
    EXPECT_EQ(GetModifierListAlpha(line->GetColor().GetModifiers()), 0.69999f);
    // 3pt at 12700 EMU each.
    EXPECT_NEAR(curve->GetShapeProperties().line->GetWidth(), 38100.0f, 1.0f);
    const PathCommandList& path = curve->GetShapeProperties().geometry.pathList->GetAt(0);
    // One move and one cubic curve, so the curve was not flattened into lines on the way.
    ASSERT_EQ(path.GetCount(), 2u);
    EXPECT_EQ(path.GetCommand(1).type, PathCommandType::CubicBezTo);
    Shape* polyline = ShapeHolder(*back.GetAt(1)).Get();
    // Four points: a move and three lines.
    EXPECT_EQ(polyline->GetShapeProperties().geometry.pathList->GetAt(0).GetCount(), 4u);
}

// Every translucent ink, whatever its alpha, is written with the one
// highlighter opacity; an opaque ink with none.
TEST(VmlExport, TranslucentInkCarriesTheOneHighlighterOpacity)
{
    DeckFixture deck(WithLegacyDrawing(Drawing(kInk)));
    // 0.99 stands just below the limit and 1.0 on it, so the last shape is the only opaque one.
    const float alphas[] = {0.5f, 0.1f, 0.99f, 1.0f};
    for (const float alpha : alphas) {
        // A solid blue line of 12700 EMU, or 1pt; only the alpha differs between the shapes.
        const UniquePtr<Pen> line = UniquePtr<Pen>::Adopt(
            Pen::Create(Color(0, 0, 255, alpha), 12700.0f, Render::CompoundSingle, Render::DashSolid,
                        Render::CapRound, Render::JoinRound, Render::ArrowNone, Render::ArrowSizeMediumMedium,
                        Render::ArrowNone, Render::ArrowSizeMediumMedium, Render::PenAlignCenter));
        auto shape = std::make_unique<Shape>(OptRectF{1, 0, 0, 914400, 914400}, UniquePtr<Brush>(), line,
                                             UniquePtr<Effects>(), UniquePtr<Scene3D>(), UniquePtr<Sp3D>());
        // The shape starts without geometry and is given an outline here for the export to write.
        DocTest::GiveRectangle(*shape);
        // The shape is newly made, so its ids are assigned on appending, unlike the imported ink
        // above, which keeps its own.
        deck.Page(2)->GetInk().Append(IdPolicy::AssignTree, SharePtr<Form>::Adopt(std::move(shape)));
    }
    CSlidePart& slide = deck.Reading(2);
    ASSERT_EQ(ExportSlideInk(slide, *deck.Page(2)), 1);
    OOXML::CSDObject* root = FindLegacyDrawingRoot(slide.GetPackagePart());
    ASSERT_NE(root, nullptr);
    // Shapes are written in ink order, which lets child i be checked against alphas[i].
    ASSERT_EQ(ChildNames(root), "shape shape shape shape");
    for (int i = 0; i < 4; ++i) {
        // The stroke element is expected for the opaque line too; only its opacity is empty.
        OOXML::CSDObject* stroke = root->GetChildAt(i)->GetFirstChild(El::v_stroke);
        ASSERT_NE(stroke, nullptr) << alphas[i];
        EXPECT_EQ(Attr(stroke, At::opacity), alphas[i] < 1.0f ? "21845f" : "") << alphas[i];
    }
}

TEST(VmlExport, OleTwinsNumberTheirShapesAndCarryThePicture)
{
    // The picture of an OLE object read from slide 1's drawing (idmap 3).
    DeckFixture deck(WithLegacyDrawing(
        Drawing("<o:shapelayout v:ext=\"edit\"><o:idmap v:ext=\"edit\" data=\"3\"/></o:shapelayout>"
                "<v:shape id=\"_x0000_s3074\" filled=\"t\" fillcolor=\"yellow\" stroked=\"t\" "
                "strokecolor=\"red\">"
                "<v:imagedata r:id=\"rId1\"/></v:shape>"),
        true));
    OOXML::CSDObject* first = FindLegacyDrawingRoot(deck.Part("/ppt/slides/slide1.xml"));
    // The spid ties the OLE object to its twin: it equals the id of the shape in slide 1's
    // drawing.
    ElementPtr oleObj = Parse(El::p_oleObj, "<p:oleObj spid=\"_x0000_s3074\"/>");
    FakeOle ole;
    // Fills the object from the shape, including the preview picture that the exports below write
    // out again.
    ASSERT_EQ(ImportOleLegacyShape(first, oleObj.get(), ole), 1);
    ASSERT_TRUE(ole.preview.Get());
    // In EMU, 12700 to the point: left 72pt, top 36pt, width 144pt, height 72pt, as the style
    // check further down expects.
    ole.frame = {1, 914400.0f, 457200.0f, 1828800.0f, 914400.0f};
    ole.chromaKey = Color::FromRgb(255, 255, 255);

    // Into the drawing it came from: block 3, after one shape of the page.
    MediaExportContext media;
    // A drawing's block spans 1024 ids. Block 3 starts at 3072, and with one shape already counted
    // the new one gets 3075; a first shape would have got 3074.
    deck.Page(1)->LegacyShapeCounter() = 1;
    EXPECT_EQ(ExportVmlOleShape(first, *deck.Page(1), ole, media), 1);
    EXPECT_EQ(QelUtf16ToUtf8(ole.spid.GetString()), "_x0000_s3075");

    // Into new drawings: the presentation numbers them, each page its shapes.
    PresentationModel* presentation = deck.document->GetPresentation();
    // Reset so that the two new drawings take blocks 1 and 2, whatever was counted before.
    presentation->legacyDrawingCounter = 0;
    CSlidePart& slide2 = deck.Reading(2);
    slide2.mediaContext = &media;
    // The export stores the new id in the object's spid. First shape of block 1: 1024 + 2 = 1026.
    EXPECT_EQ(ExportOleLegacyDrawing(slide2, *deck.Page(2), ole), 1);
    EXPECT_EQ(QelUtf16ToUtf8(ole.spid.GetString()), "_x0000_s1026");
    // The second call finds the drawing made by the first and adds to it, so the block stays the
    // same and only the shape number moves on.
    EXPECT_EQ(ExportOleLegacyDrawing(slide2, *deck.Page(2), ole), 1);
    EXPECT_EQ(QelUtf16ToUtf8(ole.spid.GetString()), "_x0000_s1027");
    CSlidePart& slide3 = deck.Reading(3);
    slide3.mediaContext = &media;
    // Another page gets a new drawing with block 2 and its own count from the start: 2048 + 2 =
    // 2050.
    EXPECT_EQ(ExportOleLegacyDrawing(slide3, *deck.Page(3), ole), 1);
    EXPECT_EQ(QelUtf16ToUtf8(ole.spid.GetString()), "_x0000_s2050");

    OOXML::CSDObject* root = FindLegacyDrawingRoot(slide2.GetPackagePart());
    ASSERT_NE(root, nullptr);
    // The layout and the shape type are written once and shared by both shapes.
    EXPECT_EQ(ChildNames(root), "shapelayout shapetype shape shape");
    // The block number recorded in the file has to agree with the ids 1026 and 1027 given out from
    // it.
    EXPECT_EQ(Attr(root->GetChildAt(0)->GetFirstChild(El::o_idmap), At::data), "1");
    OOXML::CSDObject* shape = root->GetChildAt(2);
    EXPECT_EQ(Attr(shape, At::style), "position:absolute;left:72pt;top:36pt;width:144pt;height:72pt");
    // The colour names yellow and red from the source come back as hex values.
    EXPECT_EQ(Attr(shape, At::fillcolor), "#ffff00");
    EXPECT_EQ(Attr(shape, At::strokecolor), "#ff0000");
    EXPECT_EQ(Attr(shape, At::type), "#_x0000_t75");

    // Read back after a round through text: the same picture, fill, line and key.
    OOXML::COOXMLPart* drawing = root->GetPart();
    ASSERT_EQ(drawing->Serialize(), S_OK);
    // Looked up again after the part was turned into text, so the import does not work on the
    // earlier root pointer.
    root = FindLegacyDrawingRoot(slide2.GetPackagePart());
    // Asks for the second shape, which shows that the twin is found by its id and not by being
    // first.
    ElementPtr second = Parse(El::p_oleObj, "<p:oleObj spid=\"_x0000_s1027\"/>");
    FakeOle back;
    ASSERT_EQ(ImportOleLegacyShape(root, second.get(), back), 1);
    ASSERT_TRUE(back.preview.Get());
    Picture* picture = back.preview.Get();
    ASSERT_NE(picture, nullptr);
    const Render::ImageSourcePtr source = picture->GetImageBrush()->GetImageSource();
    ASSERT_TRUE(source.Get());
    // The fixture's picture is 4 by 4 pixels, so this is the same image and not a placeholder of
    // another size.
    EXPECT_NEAR(source->GetSize().width, 4.0f, 0.01f);
    const auto* fill = dynamic_cast<const SolidBrush*>(picture->GetShapeProperties().fill.Get());
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->GetColor(), Color::FromRgb(255, 255, 0));
    // The transparent colour was set by hand on the exported object, so it can only have come back
    // through the drawing.
    ASSERT_TRUE(back.chromaKey);
    EXPECT_EQ(*back.chromaKey, Color::FromRgb(255, 255, 255));

    // Without a shape layout nothing is written and the spid stays.
    ElementPtr bare = Parse(El::xml, Drawing(""));
    ole.spid = CQelStringW(u"kept");
    EXPECT_EQ(ExportVmlOleShape(bare.get(), *deck.Page(1), ole, media), 0);
    EXPECT_EQ(ChildNames(bare.get()), "");
    EXPECT_EQ(QelUtf16ToUtf8(ole.spid.GetString()), "kept");
}
