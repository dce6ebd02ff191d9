// A slide's legacy drawing comes in: ink shapes, polylines and groups on the
// slide's ink list where the drawing places them, the drawing's shape layout
// kept for the save, and the legacy twin of an OLE object giving the object
// its picture.
#include "document/pages/baseslide.h"
#include "document/pages/slidelayout.h"
#include "document/pages/slidemaster.h"
#include "document/render/sliderender.h"
#include "formats/ooxml/vml/vmlimport.h"
#include "ooxml/ooxmlids.h"
#include "ooxml/ooxmlutil.h"
#include "shape/form/group.h"
#include "shape/form/holders.h"
#include "shape/form/picture.h"
#include "shape/render/imagesource.h"
#include "shape/render/pathmodel.h"
#include "shape/style/imagebrush.h"
#include "shape/style/solidbrush.h"
#include "shape/style/theme.h"
#include "tests/formats/ooxml/presentationml/deckfixture.h"
#include "tests/formats/ooxml/vml/vmlfixture.h"
#include "tests/shape/testsupport.h"

#include <cmath>
#include <cstdlib>

#include <gtest/gtest.h>

using namespace FormatsTest;
using namespace Qel::Shape;
using Qel::Memory::SharePtr;

namespace {

// A drawing as the maker writes one for a slide with ink and an OLE object.
const char* const kDrawing =
    "<o:shapelayout v:ext=\"edit\"><o:idmap v:ext=\"edit\" data=\"3\"/></o:shapelayout>"
    "<v:shapetype id=\"_x0000_t75\" coordsize=\"21600,21600\" o:spt=\"75\" o:preferrelative=\"t\" "
    "path=\"m@4@5l@4@11@9@11@9@5xe\" filled=\"f\" stroked=\"f\"><v:stroke joinstyle=\"miter\"/></v:shapetype>"
    // A pen stroke one inch across and half an inch down from (1in, 0.5in),
    // its path in a space of 200 x 100 from (100, 200).
    "<v:shape id=\"_x0000_s3074\" style=\"position:absolute;left:72pt;top:36pt;width:1in;height:36pt\" "
    "coordorigin=\"100,200\" coordsize=\"200,100\" path=\"m100,200l300,300e\" strokecolor=\"red\" "
    "strokeweight=\"3pt\"><v:stroke opacity=\"21845f\" endcap=\"round\"/></v:shape>"
    // A polyline of four points.
    "<v:polyline points=\"10pt,10pt 50pt,10pt 50pt,50pt 90pt,20pt\" strokecolor=\"#0f8\" "
    "filled=\"f\"><v:stroke opacity=\"1\"/></v:polyline>"
    // The OLE object's twin: no path, no ink.
    "<v:shape id=\"_x0000_s3075\" type=\"#_x0000_t75\" style=\"position:absolute;left:0;top:0;width:10pt;"
    "height:10pt\" coordorigin=\"0,0\" coordsize=\"10,10\" filled=\"t\" fillcolor=\"#bbe0e3 [3201]\" "
    "stroked=\"t\"><v:imagedata r:id=\"rId1\" o:title=\"\" chromakey=\"white\"/></v:shape>"
    // Not ink: ignored.
    "<v:rect style=\"left:0;top:0;width:5pt;height:5pt\"/>";

Form* InkAt(DeckFixture& deck, int index)
{
    return deck.Page(1)->GetInk().GetAt(index).Get();
}

Shape* InkShape(Form* form)
{
    return form ? ShapeHolder(*form).Get() : nullptr;
}

unsigned LineRgb(Shape* shape)
{
    const Pen* pen = shape->GetShapeProperties().line.Get();
    const auto* fill = pen ? dynamic_cast<const SolidBrush*>(pen->GetBrush().Get()) : nullptr;
    if (!fill) return 0xDEAD;
    const Rgb c = fill->GetColor().GetRgb();
    return unsigned(c.red) << 16 | unsigned(c.green) << 8 | c.blue;
}

float LineAlpha(Shape* shape)
{
    const auto* fill = dynamic_cast<const SolidBrush*>(shape->GetShapeProperties().line->GetBrush().Get());
    return GetModifierListAlpha(fill->GetColor().GetModifiers());
}

void ExpectFrame(const Form* form, const OptRectF& expected, float tolerance = 1.0f)
{
    const OptRectF frame = const_cast<Form*>(form)->GetTransform().frame;
    EXPECT_NEAR(frame.x, expected.x, tolerance);
    EXPECT_NEAR(frame.y, expected.y, tolerance);
    EXPECT_NEAR(frame.width, expected.width, tolerance);
    EXPECT_NEAR(frame.height, expected.height, tolerance);
}

} // namespace

TEST(VmlImport, SlideInkComesInWhereTheDrawingPlacesIt)
{
    DeckFixture deck(WithLegacyDrawing(Drawing(kDrawing)));
    CSlidePart& part = deck.Reading(1);
    EXPECT_EQ(ImportLegacyDrawing(deck.Root("/ppt/slides/slide1.xml"), part), 1);
    EXPECT_EQ(part.GetLoadStatus(), PartLoadClean);
    ASSERT_EQ(deck.Page(1)->GetInk().GetCount(), 2);

    // The stroke: frame from the style, path mapped from its own space.
    Shape* stroke = InkShape(InkAt(deck, 0));
    ASSERT_NE(stroke, nullptr);
    ExpectFrame(stroke, {1, 914400.0f, 457200.0f, 914400.0f, 457200.0f});
    EXPECT_TRUE(stroke->IsLocked(LockNoRot));
    EXPECT_EQ(LineRgb(stroke), 0xFF0000u);
    // Any opacity makes the ink a highlighter's, 70 per cent opaque (the
    // program writes one opacity for every translucent ink).
    EXPECT_EQ(LineAlpha(stroke), 0.69999f);
    EXPECT_NEAR(stroke->GetShapeProperties().line->GetWidth(), 38100.0f, 0.5f);
    SharePtr<PathList> laidOut;
    stroke->GetGeometryPath(laidOut);
    ASSERT_TRUE(laidOut.Get());
    const PathCommandList& strokePath = laidOut->GetAt(0);
    ASSERT_EQ(strokePath.GetCount(), 2u);
    const PointF end = strokePath.GetCommand(1).p1.Evaluate(nullptr);
    EXPECT_NEAR(end.x, 914400.0f + 914400.0f, 2.0f);
    EXPECT_NEAR(end.y, 457200.0f + 457200.0f, 2.0f);

    // The polyline keeps all four points, framed by their bounds.
    Shape* polyline = InkShape(InkAt(deck, 1));
    ASSERT_NE(polyline, nullptr);
    ExpectFrame(polyline, {1, 127000.0f, 127000.0f, 1016000.0f, 508000.0f});
    EXPECT_EQ(LineRgb(polyline), 0x00FF88u);
    EXPECT_EQ(LineAlpha(polyline), 0.69999f);                                    // also for an opacity of 1
    EXPECT_NEAR(polyline->GetShapeProperties().line->GetWidth(), 9525.0f, 0.5f); // 0.75 pt without a weight
    polyline->GetGeometryPath(laidOut);
    const PathCommandList& points = laidOut->GetAt(0);
    ASSERT_EQ(points.GetCount(), 4u);
    const float expected[4][2] = {{10, 10}, {50, 10}, {50, 50}, {90, 20}};
    for (size_t i = 0; i < 4; ++i) {
        const PointF p = points.GetCommand(i).p1.Evaluate(nullptr);
        EXPECT_NEAR(p.x, expected[i][0] * 12700.0f, 2.0f) << i;
        EXPECT_NEAR(p.y, expected[i][1] * 12700.0f, 2.0f) << i;
    }

    // The shape layout and shapetype are kept for the save.
    const VmlDrawingInfo* info = GetVmlDrawingInfo(*deck.Page(1));
    ASSERT_NE(info, nullptr);
    ASSERT_TRUE(info->shapeLayout && info->shapeLayout->idmap);
    EXPECT_EQ(info->shapeLayout->ext, 1);
    EXPECT_EQ(QelUtf16ToUtf8(info->shapeLayout->idmap->data.GetString()), "3");
    EXPECT_TRUE(info->hasShapeType);

    // Drawn: the red stroke from (1in, 0.5in) to (2in, 1in) at 96 dpi.
    for (const auto& form : deck.Page(1)->GetInk())
        deck.Page(1)->GetContent().GetForms().Append(IdPolicy::Keep, form);
    const SlidePicture picture = RenderSlideToImage({9144000.0f, 6858000.0f}, *deck.Page(1), 1.0f, {});
    ASSERT_NE(picture.Get(), nullptr);
    if (const char* folder = std::getenv("QEL_FORMATS_PNG_DIR")) {
        const std::string path = std::string(folder) + "/vmlink.png";
        picture->GetImpl()->SaveToFile(CQelStringW(QelUtf8ToUtf16(path).c_str()), kImagePng, 96.0f);
    }
    const auto pixel = [&](int x, int y) { return ShapeTest::PixelOf(picture->GetImpl(), x, y) & 0xFFFFFFu; };
    const unsigned mid = pixel(144, 72);
    EXPECT_GT(mid >> 16 & 0xFF, 0xC0u); // red, a third opaque over white
    EXPECT_LT(mid >> 8 & 0xFF, 0xD0u);
    EXPECT_EQ(pixel(144, 20), 0xFFFFFFu);
}

TEST(VmlImport, GroupsMapTheirChildrenIntoTheirFrame)
{
    // A group of one inch square at (1in, 1in) whose space runs 1000 x 1000
    // from (500, 500); inside it a group in the right half whose space is
    // 10 x 10 from 0, 0, and a polyline; and a group with a zero coordsize.
    const std::string drawing =
        "<v:group style=\"position:absolute;left:1in;top:1in;width:1in;height:1in\" coordorigin=\"500,500\" "
        "coordsize=\"1000,1000\">"
        "<v:shape style=\"position:absolute;left:500;top:1000;width:250;height:500\" coordorigin=\"0,0\" "
        "coordsize=\"10,10\" path=\"m0,0l10,10e\"/>"
        "<v:group style=\"position:absolute;left:1000;top:500;width:500;height:1000\" coordorigin=\"0,0\" "
        "coordsize=\"10,10\"><v:polyline points=\"0,0 10,10\"/></v:group>"
        "<v:shape style=\"left:0\" path=\"m0,0e\"/>" // no coordinates: left out
        "</v:group>"
        "<v:group style=\"position:absolute;left:2in;top:0;width:1in;height:0\" coordorigin=\"0,0\" "
        "coordsize=\"0,0\"><v:polyline points=\"100,50 300,50\"/></v:group>";
    DeckFixture deck(WithLegacyDrawing(Drawing(drawing)));
    CSlidePart& part = deck.Reading(1);
    ImportLegacyDrawing(nullptr, part);
    ASSERT_EQ(deck.Page(1)->GetInk().GetCount(), 2);

    Form* outer = InkAt(deck, 0);
    ASSERT_NE(GroupHolder(*outer).Get(), nullptr);
    ExpectFrame(outer, {1, 914400.0f, 914400.0f, 914400.0f, 914400.0f});
    ASSERT_EQ(outer->GetChildCount(), 2);
    SharePtr<Form> shape, inner, line;
    outer->GetChild(shape, 0);
    outer->GetChild(inner, 1);
    ExpectFrame(shape.Get(), {1, 914400.0f, 1371600.0f, 228600.0f, 457200.0f});
    ExpectFrame(inner.Get(), {1, 1371600.0f, 914400.0f, 457200.0f, 914400.0f});
    ASSERT_EQ(inner->GetChildCount(), 1);
    inner->GetChild(line, 0);
    ExpectFrame(line.Get(), {1, 1371600.0f, 914400.0f, 457200.0f, 914400.0f});

    // A zero coordsize maps one to one from the group's origin: finite
    // places, the line keeps its length.
    Form* flat = InkAt(deck, 1);
    ASSERT_EQ(flat->GetChildCount(), 1);
    flat->GetChild(line, 0);
    ExpectFrame(line.Get(), {1, 1828800.0f + 100.0f, 50.0f, 200.0f, 0.0f});
}

TEST(VmlImport, InkOnlyOnSlidesAndBrokenDrawingsFailThePart)
{
    // A part without a page cannot keep the shape layout: the part fails,
    // the import goes on.
    DeckFixture deck(WithLegacyDrawing(Drawing(kDrawing)));
    CCommonSlidePartBase pageless(PartKindSlideLayout, deck.Part("/ppt/slides/slide1.xml"));
    EXPECT_EQ(ImportLegacyDrawing(nullptr, pageless), 1);
    EXPECT_EQ(pageless.GetLoadStatus(), PartLoadPartFailed);

    // Ink on a layout: the part fails, the layout keeps the shape layout.
    CSlideMasterPart master;
    master.CreatePage(SharePtr<Theme>());
    CSlideLayoutPart layout;
    layout.CreatePage(master.GetPageRef().Get());
    layout.SetPackagePart(deck.Part("/ppt/slides/slide1.xml"));
    EXPECT_EQ(ImportLegacyDrawing(nullptr, layout), 1);
    EXPECT_EQ(layout.GetLoadStatus(), PartLoadPartFailed);
    ASSERT_NE(GetVmlDrawingInfo(*layout.GetPage()), nullptr);
    EXPECT_TRUE(GetVmlDrawingInfo(*layout.GetPage())->shapeLayout);

    // A drawing the package's XML reader refuses is no drawing: cut short, or
    // nested past the depth limit. Declared entities are never expanded.
    const std::string ink = "<v:polyline points=\"0,0 9,9\"/>";
    std::string deep;
    for (int i = 0; i < 300; ++i)
        deep += "<v:group style=\"width:1\" coordorigin=\"0,0\" coordsize=\"1,1\">";
    deep += ink;
    for (int i = 0; i < 300; ++i)
        deep += "</v:group>";
    for (const std::string& text : {std::string("<xml><v:shape"), Drawing(deep)}) {
        DeckFixture refused(WithLegacyDrawing(text));
        EXPECT_EQ(ImportLegacyDrawing(nullptr, refused.Reading(1)), 1);
        EXPECT_EQ(refused.Page(1)->GetInk().GetCount(), 0) << text.substr(0, 40);
    }
    DeckFixture entity(WithLegacyDrawing("<!DOCTYPE xml [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>" +
                                         Drawing("<v:shape path=\"&e;\"/>")));
    OOXML::CSDObject* root = FindLegacyDrawingRoot(entity.Part("/ppt/slides/slide1.xml"));
    const OOXML::CSDObject* shape = root ? root->GetChildAt(0) : nullptr;
    EXPECT_EQ(Attr(shape, OOXML::At::path).find("root"), std::string::npos);
    DeckFixture broken(WithLegacyDrawing(Drawing(ink)));
    EXPECT_EQ(ImportLegacyDrawing(nullptr, broken.Reading(1)), 1);
    EXPECT_EQ(broken.Page(1)->GetInk().GetCount(), 1);
    CSlidePart& plain = broken.Reading(2);
    EXPECT_EQ(ImportLegacyDrawing(nullptr, plain), 1);
    EXPECT_EQ(plain.GetLoadStatus(), PartLoadClean);
}

TEST(VmlImport, OleObjectsTakeThePictureOfTheirLegacyTwin)
{
    // The twin is found by its id when its o:spid differs; a later match wins.
    const std::string drawing =
        "<o:shapelayout v:ext=\"edit\"><o:idmap v:ext=\"edit\" data=\"1\"/></o:shapelayout>"
        "<v:shape id=\"_x0000_s1030\" o:spid=\"_x0000_s9\" type=\"#_x0000_t75\" filled=\"t\" "
        "fillcolor=\"#bbe0e3 [3201]\" stroked=\"t\" strokecolor=\"navy\">"
        "<v:imagedata r:id=\"rId1\" o:title=\"\" chromakey=\"white\"/></v:shape>"
        "<v:shape id=\"other\"><v:imagedata r:id=\"rId1\"/></v:shape>";
    DeckFixture deck(WithLegacyDrawing(Drawing(drawing), true));
    OOXML::CSDObject* root = FindLegacyDrawingRoot(deck.Part("/ppt/slides/slide1.xml"));
    ASSERT_NE(root, nullptr);
    ElementPtr oleObj = Parse(OOXML::El::p_oleObj, "<p:oleObj spid=\"_x0000_s1030\" showAsIcon=\"1\"/>");

    FakeOle ole;
    ole.icon = true;
    EXPECT_EQ(ImportOleLegacyShape(root, oleObj.get(), ole), 1);
    ASSERT_TRUE(ole.preview.Get());
    Picture* picture = ole.preview.Get();
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(picture->GetImageBrush(), nullptr);
    const Render::ImageSourcePtr source = picture->GetImageBrush()->GetImageSource();
    ASSERT_TRUE(source.Get());
    EXPECT_NEAR(source->GetSize().width, 4.0f, 0.01f);
    EXPECT_EQ(ole.iconImage.Get(), source.Get());
    const auto* fill = dynamic_cast<const SolidBrush*>(picture->GetShapeProperties().fill.Get());
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->GetColor(), Color::FromRgb(0xBB, 0xE0, 0xE3));
    EXPECT_EQ(LineRgb(picture), 0x000080u);
    EXPECT_NEAR(picture->GetShapeProperties().line->GetWidth(), 25400.0f, 0.5f);
    ASSERT_TRUE(ole.chromaKey);
    EXPECT_EQ(*ole.chromaKey, Color::FromRgb(255, 255, 255));

    // Older writers name the picture with o:relid only (or leave r:id empty).
    for (const char* imageData :
         {"<v:imagedata o:relid=\"rId1\" o:title=\"\"/>", "<v:imagedata r:id=\"\" o:relid=\"rId1\"/>"}) {
        DeckFixture legacy(
            WithLegacyDrawing(Drawing(std::string("<v:shape id=\"_x0000_s2050\" type=\"#_x0000_t75\">") +
                                      imageData + "</v:shape>"),
                              true));
        OOXML::CSDObject* legacyRoot = FindLegacyDrawingRoot(legacy.Part("/ppt/slides/slide1.xml"));
        ASSERT_NE(legacyRoot, nullptr);
        ElementPtr linked = Parse(OOXML::El::p_oleObj, "<p:oleObj spid=\"_x0000_s2050\"/>");
        FakeOle withRelid;
        EXPECT_EQ(ImportOleLegacyShape(legacyRoot, linked.get(), withRelid), 1);
        ASSERT_TRUE(withRelid.preview.Get()) << imageData;
        ASSERT_NE(withRelid.preview->GetImageBrush(), nullptr);
        const Render::ImageSourcePtr picture = withRelid.preview->GetImageBrush()->GetImageSource();
        ASSERT_TRUE(picture.Get());
        EXPECT_NEAR(picture->GetSize().width, 4.0f, 0.01f);
    }

    // No twin: nothing changes. A matching twin without children ends the walk.
    FakeOle none;
    ElementPtr unknown = Parse(OOXML::El::p_oleObj, "<p:oleObj spid=\"_x0000_s77\"/>");
    EXPECT_EQ(ImportOleLegacyShape(root, unknown.get(), none), 1);
    EXPECT_FALSE(none.preview.Get());
    ElementPtr empty = Parse(OOXML::El::p_oleObj, "<p:oleObj spid=\"_x0000_s2\"/>");
    ElementPtr bare = Parse(OOXML::El::xml, Drawing("<v:shape o:spid=\"_x0000_s2\"/>"));
    EXPECT_EQ(ImportOleLegacyShape(bare.get(), empty.get(), none), 0);
}
