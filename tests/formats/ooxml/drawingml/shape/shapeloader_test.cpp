/*
 * Checks how parsed p: elements become forms: shapes, groups, connectors, pictures and graphic
 * frames. A test builds XML text, parses it under its element id, passes the root to ShapeLoader
 * or LoadChild and inspects the resulting form; where looks matter, it also draws the form on a
 * small canvas and samples pixels. The fixture holds the parsed element and the form, because the
 * tests work with raw pointers into that form. Graphic frames also go through GraphicLoaderMap,
 * which outlives a test, so the loader registered there is taken out again at the end.
 */
#include "formats/ooxml/drawingml/shape/graphicloader.h"
#include "formats/ooxml/drawingml/shape/shapeloader.h"
#include "ooxml/ooxmlids.h"
#include "shape/form/connection.h"
#include "shape/form/graphicframe.h"
#include "shape/form/group.h"
#include "shape/form/holders.h"
#include "shape/form/picture.h"
#include "shape/form/shape.h"
#include "shape/style/effectlist.h"
#include "shape/style/imagebrush.h"
#include "shape/style/pen.h"
#include "shape/style/style.h"
#include "tests/shape/form/drawtesthelpers.h"
#include "tests/shape/style/themetesthelpers.h"

#include "../../../testelements.h"

#include <gtest/gtest.h>

using namespace OOXML;
using namespace Qel::Shape;
using namespace Qel::Shape::OOXml;
using FormatsTest::Parse;

namespace {

// An inch has 914400 EMU, and 914400 / 96 = 9525.
constexpr int kPx = 9525; // EMU per 96-dpi pixel

class ShapeLoaderTest : public Testing::EngineTest
{
protected:
    // The shape of a p:sp element.
    Shape* Load(const std::string& xml)
    {
        // A second call replaces the element and the form of the first, so a Shape pointer from an
        // earlier Load must not be used after this. Tests that load several shapes assign the new
        // pointer to the same variable.
        m_element = Parse(El::p_sp, xml);
        ShapeLoader loader;
        m_form = loader.Load(m_element.get());
        // The cast is unchecked and relies on ShapeLoader making shapes. When nothing was loaded
        // the result is null, which the callers test for.
        return static_cast<Shape*>(m_form.Get());
    }

    // Members are destroyed in reverse order, so the form goes before the element it was loaded
    // from.
    FormatsTest::ElementPtr m_element;
    Qel::Memory::SharePtr<Form> m_form;
};

// Turns pixels into the EMU text an attribute needs: Px(10) is "95250".
std::string Px(int px)
{
    return std::to_string(px * kPx);
}

// A shape at (x, y) of w x h pixels with the given geometry, fill, line and effects.
std::string Sp(int x, int y, int w, int h, const std::string& inner, const std::string& nv = "")
{
    // The id 7 and the description are fixed, and the first drawing test reads them back. The
    // inner text lands after the xfrm, so pass geometry, fill, line and effects in that order, as
    // the schema has them.
    return "<p:sp><p:nvSpPr><p:cNvPr id=\"7\" name=\"Seven\" "
           "descr=\"about\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr>" +
           nv + "<p:spPr><a:xfrm><a:off x=\"" + Px(x) + "\" y=\"" + Px(y) + "\"/><a:ext cx=\"" + Px(w) +
           "\" cy=\"" + Px(h) + "\"/></a:xfrm>" + inner + "</p:spPr></p:sp>";
}

// The path has its own 100 x 100 space, which is stretched over the shape's frame. In a frame of
// 100 x 80 px at (10, 10) the tip is at (60, 10) and the base runs from (10, 90) to (110, 90).
const char* const kShapeLoaderTriangle =
    "<a:custGeom><a:avLst/><a:gdLst/><a:rect l=\"l\" t=\"t\" r=\"r\" b=\"b\"/>"
    "<a:pathLst><a:path w=\"100\" h=\"100\"><a:moveTo><a:pt x=\"50\" y=\"0\"/></a:moveTo>"
    "<a:lnTo><a:pt x=\"100\" y=\"100\"/></a:lnTo><a:lnTo><a:pt x=\"0\" y=\"100\"/></a:lnTo>"
    "<a:close/></a:path></a:pathLst></a:custGeom>";

// Fills the whole frame, as the path runs round its own 1 x 1 space. That width of 1 also serves
// as a mark: the preset tests look for it to tell this geometry from a preset's.
const char* const kRectangle =
    "<a:custGeom><a:pathLst><a:path w=\"1\" h=\"1\"><a:moveTo><a:pt x=\"0\" y=\"0\"/>"
    "</a:moveTo><a:lnTo><a:pt x=\"1\" y=\"0\"/></a:lnTo><a:lnTo><a:pt x=\"1\" y=\"1\"/>"
    "</a:lnTo><a:lnTo><a:pt x=\"0\" y=\"1\"/></a:lnTo><a:close/></a:path></a:pathLst>"
    "</a:custGeom>";

// Accepts nearly opaque, nearly pure red, with the alpha in the top byte and blue in the lowest.
// The margins allow for small differences in blending: 0xFFFF0000 passes, a half-transparent red
// does not.
bool IsRed(Qel::Gdiplus::ARGB c)
{
    return (c >> 24) > 200 && ((c >> 16) & 0xFF) > 200 && ((c >> 8) & 0xFF) < 60 && (c & 0xFF) < 60;
}

// Counts both a fully transparent pixel and a white one of any alpha as empty, so the checks do
// not depend on which of the two the canvas starts with.
bool IsBlank(Qel::Gdiplus::ARGB c)
{
    return (c >> 24) == 0 || (c & 0xFFFFFF) == 0xFFFFFF;
}

} // namespace

TEST_F(ShapeLoaderTest, CustomGeometryWithFillAndDashedLineIsDrawn)
{
    // Dash lengths are in thousandths of a percent of the line width: 300000 is 300 %, so with a 4
    // px line each dash and each gap is 3 x 4 = 12 px long.
    Shape* shape = Load(Sp(10, 10, 100, 80,
                           std::string(kShapeLoaderTriangle) +
                               "<a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>"
                               "<a:ln w=\"" +
                               Px(4) +
                               "\"><a:solidFill><a:srgbClr val=\"0000FF\"/>"
                               "</a:solidFill><a:custDash><a:ds d=\"300000\" sp=\"300000\"/>"
                               "</a:custDash></a:ln>"));
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->GetId(), 7u);
    EXPECT_EQ(shape->GetDescription().Compare(u"about"), 0);
    // The frame stays in EMU, not pixels: 100 px is 952500. Values of this size are whole numbers
    // below 2^24, which a float holds exactly, so comparing for equality is sound.
    EXPECT_EQ(shape->GetTransform().frame,
              (OptRectF{1, 10.0f * kPx, 10.0f * kPx, 100.0f * kPx, 80.0f * kPx}));

    // Larger than the shape, which ends at (110, 90), so that the outer half of the 4 px line fits
    // and there are empty pixels to sample beside it.
    DrawTest::Canvas canvas(130, 100);
    shape->Draw(*canvas.surface, Qel::Type::Flag());
    // At y = 70 the triangle is three quarters of the way down and spans about x = 22 to 97, so 60
    // is well inside. At y = 20 it spans only about 54 to 66, which leaves 15 outside the slope
    // though inside the frame.
    EXPECT_TRUE(IsRed(canvas.Pixel(60, 70)));    // inside
    EXPECT_TRUE(IsBlank(canvas.Pixel(15, 20)));  // left of the slope
    EXPECT_TRUE(IsBlank(canvas.Pixel(120, 50))); // right of the frame
    // Along the bottom edge the dashes (12 px on, 12 px off) alternate.
    int blue = 0, gaps = 0;
    // Scans 92 columns of the base line, away from the corners where the slanted edges meet it.
    // Dashes and gaps are equally long, so each takes about half; asking for more than 30 leaves
    // room for where the pattern starts and for blended pixels at the dash ends.
    for (int x = 14; x < 106; ++x) {
        const Qel::Gdiplus::ARGB c = canvas.Pixel(x, 90);
        if ((c & 0xFF) > 200 && ((c >> 16) & 0xFF) < 60) ++blue;
        // Between two dashes either the fill or the background may show, since the row lies right
        // on the fill's lower edge.
        if (IsRed(c) || IsBlank(c)) ++gaps;
    }
    EXPECT_GT(blue, 30);
    EXPECT_GT(gaps, 30);
}

TEST_F(ShapeLoaderTest, EffectsAreReadAndDrawn)
{
    // The square covers 30 to 70 in both directions. A distance of 15 px in direction 0 moves the
    // shadow to 45 to 85, so just the strip from 70 to 85 can be seen beside the shape. The
    // outline is off so that it cannot colour that strip.
    Shape* shape = Load(Sp(30, 30, 40, 40,
                           std::string(kRectangle) +
                               "<a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill><a:ln>"
                               "<a:noFill/></a:ln><a:effectLst><a:outerShdw dist=\"" +
                               Px(15) +
                               "\" dir=\"0\" algn=\"l\"><a:srgbClr val=\"00FF00\"/></a:outerShdw>"
                               "</a:effectLst>"));
    ASSERT_TRUE(shape);
    ASSERT_FALSE(shape->GetShapeProperties().effects.IsEmpty());
    DrawTest::Canvas canvas(120, 100);
    shape->Draw(*canvas.surface, Qel::Type::Flag());
    EXPECT_TRUE(IsRed(canvas.Pixel(50, 50)));
    // The shadow shows to the right of the shape, 15 px away.
    const Qel::Gdiplus::ARGB shadow = canvas.Pixel(78, 50);
    EXPECT_GT((shadow >> 8) & 0xFF, 150u) << std::hex << shadow;
    EXPECT_LT((shadow >> 16) & 0xFF, 80u) << std::hex << shadow;
    // Beyond the shadow's end at 85, so the shadow has been moved and not stretched.
    EXPECT_TRUE(IsBlank(canvas.Pixel(100, 50)));
}

TEST_F(ShapeLoaderTest, PictureThatCannotBeDecodedKeepsTheShapeAndDrawsThePlaceholder)
{
    // The relation id leads to no picture part, so there is nothing to decode. The shape must
    // still load, with an image brush as its fill.
    Shape* shape =
        Load(Sp(10, 10, 60, 40,
                std::string(kRectangle) + "<a:blipFill><a:blip r:embed=\"rIdMissing\"/><a:stretch/>"
                                          "</a:blipFill>"));
    ASSERT_TRUE(shape);
    const Qel::Memory::UniquePtr<Brush>& fill = shape->GetShapeProperties().fill;
    ASSERT_FALSE(fill.IsEmpty());
    EXPECT_EQ(fill->GetType(), Brush::kImage);
    DrawTest::Canvas canvas(80, 60);
    shape->Draw(*canvas.surface, Qel::Type::Flag());
    // Counts drawn pixels within the 60 x 40 frame. More than 20 of the 2400 is enough, which
    // leaves the placeholder's exact look open.
    int marked = 0;
    for (int x = 10; x < 70; ++x)
        for (int y = 10; y < 50; ++y)
            if (!IsBlank(canvas.Pixel(x, y))) ++marked;
    EXPECT_GT(marked, 20);
}

TEST_F(ShapeLoaderTest, PropertiesStyleAndNonVisualValues)
{
    // Style: all four references, the font's colour black in scRGB when it has none.
    Shape* shape = Load(
        "<p:sp><p:nvSpPr><p:cNvPr id=\"3\" name=\"n\" hidden=\"1\"><a:hlinkClick r:id=\"\"/></p:cNvPr>"
        "<p:cNvSpPr txBox=\"1\"><a:spLocks noMove=\"1\" noTextEdit=\"1\"/></p:cNvSpPr><p:nvPr/></p:nvSpPr>"
        "<p:spPr bwMode=\"ltGray\">" +
        std::string(kRectangle) +
        "</p:spPr>"
        "<p:style><a:lnRef idx=\"2\"><a:schemeClr val=\"accent1\"/></a:lnRef><a:fillRef idx=\"1\">"
        "<a:schemeClr val=\"accent1\"/></a:fillRef><a:effectRef idx=\"0\"><a:schemeClr val=\"accent1\"/>"
        "</a:effectRef><a:fontRef idx=\"minor\"/></p:style></p:sp>");
    ASSERT_TRUE(shape);
    EXPECT_TRUE(shape->IsHidden());
    EXPECT_TRUE(shape->GetRecord().textBox);
    EXPECT_TRUE(shape->IsLocked(LockNoMove));
    EXPECT_TRUE(shape->IsLocked(LockNoTextEdit));
    // The locks element does not mention rotation, so that lock must stay off while the two it
    // names are on.
    EXPECT_FALSE(shape->IsLocked(LockNoRot));
    EXPECT_EQ(shape->GetShapeProperties().blackWhiteMode, BlackWhiteLightGray);
    const Qel::Memory::UniquePtr<Style>& style = shape->GetStyle();
    ASSERT_FALSE(style.IsEmpty());
    EXPECT_EQ(style->GetLineRef()->idx, 2);
    EXPECT_EQ(style->GetFontRef()->idx, kFontRefMinor);
    EXPECT_EQ(style->GetFontRef()->color.GetKind(), Color::kScRgb);

    // Without fontRef there is no style at all; auto asks for no mode of the
    // shape's own.
    shape = Load(
        "<p:sp><p:spPr bwMode=\"auto\"/><p:style><a:lnRef idx=\"2\"><a:schemeClr val=\"accent1\"/>"
        "</a:lnRef><a:fillRef idx=\"1\"><a:schemeClr val=\"accent1\"/></a:fillRef><a:effectRef idx=\"0\">"
        "<a:schemeClr val=\"accent1\"/></a:effectRef></p:style></p:sp>");
    // This element has no p:nvSpPr and still loads. The last case has one but lacks spPr, and that
    // stops the load.
    ASSERT_TRUE(shape);
    // The line, fill and effect references are all present and valid, yet none is kept: the style
    // is taken as a whole or not at all.
    EXPECT_TRUE(shape->GetStyle().IsEmpty());
    EXPECT_EQ(shape->GetShapeProperties().blackWhiteMode, BlackWhiteUnset);
    // Without xfrm: a one-inch square at the origin, marked unset.
    EXPECT_EQ(shape->GetTransform().flags, 1);
    EXPECT_EQ(shape->GetTransform().frame.width, 914400.0f);

    // Without spPr nothing loads.
    EXPECT_FALSE(
        Load("<p:sp><p:nvSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr></p:sp>"));
}

TEST_F(ShapeLoaderTest, ThePresetExtensionWinsOverTheGeometryBesideIt)
{
    const std::string custom = std::string(kRectangle);
    // The exact uri: the extension's preset is read and the custom geometry ignored.
    Shape* shape =
        Load("<p:sp><p:spPr>" + custom +
             "<a:extLst><a:ext uri=\"36F3E880-8CC0-4c8e-B270-7056DCC08B6F\"><zp:qelspPr>"
             "<a:prstGeom prst=\"zpExtraPreset\"><a:avLst/></a:prstGeom></zp:qelspPr></a:ext></a:extLst>"
             "</p:spPr></p:sp>");
    ASSERT_TRUE(shape);
    // The number is the preset id that the name zpExtraPreset maps to. It can come only from the
    // extension, as the geometry beside it is a custom one.
    EXPECT_EQ(shape->GetShapeProperties().geometry.presetType, 348);
    // The one thing ruled out is the custom rectangle, recognised by its single path of width 1; a
    // missing list or other paths would pass. The null test comes first because the later terms
    // dereference the list.
    EXPECT_FALSE(shape->GetShapeProperties().geometry.pathList.Get() &&
                 shape->GetShapeProperties().geometry.pathList->GetCount() == 1 &&
                 shape->GetShapeProperties().geometry.pathList->GetAt(0).width == 1.0f);
    // Braces or another letter case: not the extension.
    for (const char* uri :
         {"{36F3E880-8CC0-4c8e-B270-7056DCC08B6F}", "36f3e880-8cc0-4c8e-b270-7056dcc08b6f"}) {
        shape = Load(
            "<p:sp><p:spPr>" + custom + "<a:extLst><a:ext uri=\"" + uri +
            "\"><zp:qelspPr><a:prstGeom prst=\"zpExtraPreset\"/></zp:qelspPr></a:ext></a:extLst></p:spPr>"
            "</p:sp>");
        ASSERT_TRUE(shape);
        // Preset 0 stands for no preset. The uri is compared exactly, so the extension is passed
        // over and the custom geometry beside it is read instead.
        EXPECT_EQ(shape->GetShapeProperties().geometry.presetType, 0) << uri;
        ASSERT_TRUE(shape->GetShapeProperties().geometry.pathList.Get());
    }
    // prstGeom and custGeom: the preset first, the custom geometry over it
    // (the preset id stays).
    shape = Load("<p:sp><p:spPr><a:prstGeom prst=\"heart\"/>" + custom + "</p:spPr></p:sp>");
    EXPECT_EQ(shape->GetShapeProperties().geometry.presetType, 330);
    ASSERT_TRUE(shape->GetShapeProperties().geometry.pathList.Get());
    // Width 1 belongs to the custom rectangle's path, so the paths were replaced while the id of
    // the heart remained.
    EXPECT_EQ(shape->GetShapeProperties().geometry.pathList->GetAt(0).width, 1.0f);
    // The preset a catalogue form stands for is read from cNvPr.
    shape =
        Load("<p:sp><p:nvSpPr><p:cNvPr id=\"1\" name=\"\" zp:prst=\"donut\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr>"
             "<p:spPr>" +
             custom + "</p:spPr></p:sp>");
    // There is no prstGeom in this element: the id comes from the zp:prst attribute alone, while
    // the outline is still the custom one.
    EXPECT_EQ(shape->GetShapeProperties().geometry.presetType, 325);
}

TEST(ShapeLoaderTables, BlackWhiteModesAndFlatPresets)
{
    // The last pair is a number outside the enumeration, which reads as unset just like auto does.
    const std::pair<int, BlackWhiteMode> modes[] = {
        {ST_BlackWhiteMode::clr, BlackWhiteColor},
        {ST_BlackWhiteMode::auto_, BlackWhiteUnset},
        {ST_BlackWhiteMode::gray, BlackWhiteGray},
        {ST_BlackWhiteMode::invGray, BlackWhiteInverseGray},
        {ST_BlackWhiteMode::grayWhite, BlackWhiteGrayWhite},
        {ST_BlackWhiteMode::hidden, BlackWhiteHidden},
        {99, BlackWhiteUnset},
    };
    for (auto [value, mode] : modes)
        EXPECT_EQ(BlackWhiteModeFromFile(value), mode) << value;
    // Reading and writing are not mirror images. BlackWhiteAuto is written as auto, but auto reads
    // back as unset, and modes without a file value of their own give -1.
    EXPECT_EQ(BlackWhiteModeToFile(BlackWhiteBlack), ST_BlackWhiteMode::black);
    EXPECT_EQ(BlackWhiteModeToFile(BlackWhiteAuto), ST_BlackWhiteMode::auto_);
    EXPECT_EQ(BlackWhiteModeToFile(BlackWhiteGrayOutline), -1); // written as auto
    EXPECT_EQ(BlackWhiteModeToFile(BlackWhiteUnset), -1);
    // The ids are chosen at the edges of the ranges: 109 is in and 110 out, 324 out and 325 in,
    // 340 out and 341 in, 606 out and 607 in, 815 in and 816 out. 802 is a gap between 801 and
    // 803.
    for (int id : {0, 100, 109, 325, 326, 341, 348, 607, 800, 801, 803, 815})
        EXPECT_TRUE(IsNo3DPreset(id)) << id;
    for (int id : {110, 200, 324, 340, 606, 802, 816, 1000})
        EXPECT_FALSE(IsNo3DPreset(id)) << id;
}

TEST_F(ShapeLoaderTest, GroupsPlaceTheirChildrenThroughTheChildFrame)
{
    // The children's space (0, 0, 100, 100) px shown in a frame of 50 x 50
    // at (10, 10): a child at (50, 50) of 50 x 50 lands at (35, 35) of 25 x 25.
    const std::string child =
        Sp(50, 50, 50, 50,
           std::string(kRectangle) + "<a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>"
                                     "<a:ln><a:noFill/></a:ln>");
    // Carries the noGrp lock, which must not keep it out of a group it is already stored in. It
    // has no fill, line or style of its own, which leaves the pixel checks below to the red child.
    const std::string locked =
        "<p:sp><p:nvSpPr><p:cNvPr id=\"9\" name=\"locked\"/><p:cNvSpPr><a:spLocks noGrp=\"1\"/>"
        "</p:cNvSpPr><p:nvPr/></p:nvSpPr><p:spPr>" +
        std::string(kRectangle) + "</p:spPr></p:sp>";
    m_element = Parse(El::p_grpSp,
                      "<p:grpSp><p:nvGrpSpPr><p:cNvPr id=\"4\" name=\"Group\" hidden=\"0\"/><p:cNvGrpSpPr>"
                      "<a:grpSpLocks noUngrp=\"1\"/></p:cNvGrpSpPr><p:nvPr/></p:nvGrpSpPr>"
                      "<p:grpSpPr bwMode=\"gray\"><a:xfrm><a:off x=\"" +
                          Px(10) + "\" y=\"" + Px(10) + "\"/><a:ext cx=\"" + Px(50) + "\" cy=\"" + Px(50) +
                          "\"/><a:chOff x=\"0\" y=\"0\"/><a:chExt cx=\"" + Px(100) + "\" cy=\"" + Px(100) +
                          "\"/></a:xfrm><a:grpFill/><a:effectLst><a:softEdge rad=\"100\"/>"
                          "</a:effectLst></p:grpSpPr>" +
                          child + locked + "<p:extLst/></p:grpSp>");
    // LoadChild picks the loader from the element it is given. Of what follows p:grpSpPr, the two
    // shapes become children and the closing p:extLst does not.
    m_form = LoadChild(m_element.get());
    Group* group = GroupHolder(m_form.Get()).Get();
    ASSERT_TRUE(group);
    EXPECT_EQ(group->GetId(), 4u);
    EXPECT_EQ(group->GetRecord().blackWhiteMode, BlackWhiteGray);
    EXPECT_TRUE(group->IsLocked(LockNoUngrp));
    // Comes from chOff and chExt, the space in which the children's own coordinates are given, and
    // not from the 50 x 50 px frame the group takes up outside.
    EXPECT_EQ(group->GetRecord().childFrame, (OptRectF{1, 0, 0, 100.0f * kPx, 100.0f * kPx}));
    // The a:grpFill element is kept as a brush of its own kind, not dropped for lack of a colour.
    ASSERT_FALSE(group->GetFill().IsEmpty());
    EXPECT_EQ(group->GetFill()->GetType(), Brush::kGroup);
    EXPECT_FALSE(group->GetEffects().IsEmpty());
    // Both children, the one locked against grouping too, owned by the group.
    ASSERT_EQ(group->GetChildCount(), 2);
    // Children are counted from 0 in file order, so index 1 is the locked shape with id 9.
    Qel::Memory::SharePtr<Form> second;
    group->GetChild(second, 1);
    EXPECT_EQ(second->GetId(), 9u);
    EXPECT_EQ(second->GetOwner(), group);

    DrawTest::Canvas canvas(80, 80);
    group->Draw(*canvas.surface, Qel::Type::Flag());
    // The scaled child covers 35 to 60, so 47 is near its middle, while 30 is inside the group's
    // frame but left of the child. A child drawn at its own size would reach past 65, so the blank
    // pixel there shows that the scale of 50 / 100 was applied.
    EXPECT_TRUE(IsRed(canvas.Pixel(47, 47)));
    EXPECT_TRUE(IsBlank(canvas.Pixel(30, 47)));
    EXPECT_TRUE(IsBlank(canvas.Pixel(65, 65)));
}

TEST_F(ShapeLoaderTest, ConnectorsKeepTheirEnds)
{
    m_element = Parse(
        El::p_cxnSp, "<p:cxnSp><p:nvCxnSpPr><p:cNvPr id=\"5\" name=\"c\"/><p:cNvCxnSpPr>"
                     "<a:cxnSpLocks noRot=\"1\"/><a:stCxn id=\"3\" idx=\"2\"/><a:endCxn id=\"4\" idx=\"-1\"/>"
                     "</p:cNvCxnSpPr><p:nvPr/></p:nvCxnSpPr><p:spPr>" +
                         std::string(kRectangle) + "</p:spPr></p:cxnSp>");
    m_form = LoadChild(m_element.get());
    Connection* connection = ConnectionHolder(m_form.Get()).Get();
    ASSERT_TRUE(connection);
    EXPECT_EQ(connection->GetId(), 5u);
    EXPECT_TRUE(connection->IsLocked(LockNoRot));
    EXPECT_EQ(connection->GetStart().GetFormId(), 3);
    EXPECT_EQ(connection->GetStart().GetSiteIndex(), 2);
    // The site index -1 in the file names no connection site, so the end counts as loose and its
    // form id is 0, although the element says id 4.
    EXPECT_FALSE(connection->GetEnd().IsAttached());
    EXPECT_EQ(connection->GetEnd().GetFormId(), 0);
}

TEST_F(ShapeLoaderTest, PicturesLoadTheirImageAndKeepOnesThatCannotBeDecoded)
{
    // Builds a picture of 40 x 30 px at (10, 10); the caller supplies just the blip.
    const auto picture = [&](const std::string& blip) {
        return "<p:pic><p:nvPicPr><p:cNvPr id=\"6\" name=\"p\"/><p:cNvPicPr preferRelativeResize=\"0\">"
               "<a:picLocks noCrop=\"1\"/></p:cNvPicPr><p:nvPr/></p:nvPicPr><p:blipFill>" +
               blip + "<a:stretch><a:fillRect/></a:stretch></p:blipFill><p:spPr><a:xfrm><a:off x=\"" +
               Px(10) + "\" y=\"" + Px(10) + "\"/><a:ext cx=\"" + Px(40) + "\" cy=\"" + Px(30) +
               "\"/></a:xfrm>" + kRectangle + "</p:spPr></p:pic>";
    };
    // Without a package the picture's part is missing: the picture stays and
    // draws the placeholder frame.
    m_element = Parse(El::p_pic, picture("<a:blip r:embed=\"rId1\"/>"));
    m_form = LoadChild(m_element.get());
    Picture* pic = PictureHolder(m_form.Get()).Get();
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->GetId(), 6u);
    // Follows from preferRelativeResize="0" on cNvPicPr.
    EXPECT_FALSE(pic->GetImageFill().scaleToImage);
    EXPECT_TRUE(pic->IsLocked(LockNoCrop));
    // The brush is there even without a picture behind it, and drawing relies on it to show the
    // placeholder.
    ASSERT_TRUE(pic->GetImageBrush());
    DrawTest::Canvas canvas(60, 50);
    pic->Draw(*canvas.surface, Qel::Type::Flag());
    int marked = 0;
    for (int x = 10; x < 50; ++x)
        for (int y = 10; y < 40; ++y)
            if (!IsBlank(canvas.Pixel(x, y))) ++marked;
    EXPECT_GT(marked, 20);

    // No blipFill: nothing loads.
    m_element =
        Parse(El::p_pic, "<p:pic><p:nvPicPr><p:cNvPr id=\"6\" name=\"p\"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr>"
                         "<p:spPr/></p:pic>");
    // The element has its non-visual part and an spPr, so the absent blipFill is what makes the
    // load give an empty result.
    EXPECT_TRUE(LoadChild(m_element.get()).IsEmpty());
}

namespace {

// Makes a red rectangle shape as the graphic of a frame, and counts its calls.
class TestGraphicLoader final : public GraphicLoader
{
public:
    std::unique_ptr<Form> LoadGraphicData(const CSDObject*) override
    {
        ++calls;
        return Shape::Create({}, {}, {}, {}, {});
    }
    // Makes a form only if the frame has a p:xfrm, which lets a test choose between a loader that
    // succeeds and one that gives nothing. The call is counted before that choice, so a refused
    // frame counts too.
    std::unique_ptr<Form> LoadFrame(const CSDObject* frame) override
    {
        ++calls;
        return frame->GetFirstChild(El::p_xfrm) ? Shape::Create({}, {}, {}, {}, {}) : nullptr;
    }
    // Shared by both methods, so it shows how often the loader was reached and not which way.
    int calls = 0;
};

} // namespace

TEST_F(ShapeLoaderTest, GraphicFramesTakeTheirGraphicFromTheLoaderOfTheirUri)
{
    // The test keeps its own reference beside the one it passes to the map, because it reads the
    // call count from the same object at the end.
    auto loader = Qel::Memory::SharePtr<GraphicLoader>::Adopt(std::make_unique<TestGraphicLoader>());
    // The map is a single instance shared with other code in the process, hence the made-up uri
    // and the matching removal in the last line.
    GraphicLoaderMap::Instance()->Register(CQelStringW(u"urn:test:graphic"), loader);
    // Leaving out the p:xfrm makes TestGraphicLoader return null, while the uri still leads to it.
    const auto frame = [](const char* uri, bool xfrm) {
        return std::string(
                   "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"8\" name=\"f\"/><p:cNvGraphicFramePr>"
                   "<a:graphicFrameLocks noGrp=\"1\"/></p:cNvGraphicFramePr><p:nvPr/></p:nvGraphicFramePr>") +
               (xfrm ? "<p:xfrm/>" : "") + "<a:graphic><a:graphicData uri=\"" + uri +
               "\"/></a:graphic></p:graphicFrame>";
    };
    m_element = Parse(El::p_graphicFrame, frame("urn:test:graphic", true));
    m_form = LoadChild(m_element.get());
    GraphicFrame* graphicFrame = GraphicFrameHolder(m_form.Get()).Get();
    ASSERT_TRUE(graphicFrame);
    EXPECT_FALSE(graphicFrame->GetGraphic().IsEmpty());
    EXPECT_EQ(graphicFrame->GetId(), 8u);
    EXPECT_TRUE(graphicFrame->IsLocked(LockNoGrp));

    // A uri without a loader, or a loader that makes nothing: no frame.
    m_element = Parse(El::p_graphicFrame, frame("urn:other", true));
    // No loader is registered for this uri, so TestGraphicLoader is not reached and its count does
    // not change.
    EXPECT_TRUE(LoadChild(m_element.get()).IsEmpty());
    m_element = Parse(El::p_graphicFrame, frame("urn:test:graphic", false));
    // Here the loader is found and called, but its null result means that no empty frame is left
    // behind.
    EXPECT_TRUE(LoadChild(m_element.get()).IsEmpty());

    // A bare graphicData.
    auto data = Parse(El::a_graphicData, "<a:graphicData uri=\"urn:test:graphic\"/>");
    GraphicFrameLoader frames;
    EXPECT_FALSE(frames.LoadGraphicData(data.get()).IsEmpty());
    // Three calls: the frame with an xfrm, the one without, and the bare graphicData. The frame
    // with the unknown uri adds none. The cast holds because the object was created as a
    // TestGraphicLoader above.
    EXPECT_EQ(static_cast<TestGraphicLoader&>(*loader).calls, 3);
    // Registering an empty loader under the same uri takes the test's loader out of the map, so
    // later tests in the process do not find it.
    GraphicLoaderMap::Instance()->Register(CQelStringW(u"urn:test:graphic"), {});
}
