/*
 * Checks how a shape's property table is translated into stroke, fill and picture attributes.
 * OneShape wraps a table into a complete drawing and parses it, the function under test fills a
 * fresh node, and Items reads that node back as a map from id to number. Comparing whole maps
 * catches extra and missing items as well as wrong values. Smaller tests call the conversions for
 * line, colour, contrast and brightness directly.
 */
#include "formats/officedrawing/msdoproperties.h"

#include "formats/html/vml/vmlimagedata.h"

#include "msdofixtures.h"

#include <gtest/gtest.h>

#include <map>

namespace MsdoPropertiesTest {

using namespace MsdoFixtures;

// A drawing of one shape with the properties, and its shape.
struct OneShape
{
    explicit OneShape(const Bytes& properties, const Bytes& pageExtra = {})
    {
        // The extra records go in beside the shapes' group, at the level of the page; the stroke
        // test uses this for a colour table.
        bytes = Drawing({}, {Shape({ShapeRecord(1, 1025), properties})}, pageExtra);
        drawing.Parse(bytes);
    }
    // The shape is child 1, because Drawing puts the group's own record first as child 0. The cast
    // is unchecked and relies on this fixture holding a plain shape there.
    CMSDOShape& Get() { return static_cast<CMSDOShape&>(*drawing.page->group->children.at(1)); }

    Bytes bytes;
    CMSDODrawing drawing;
};

std::map<DWORD, LONG> Items(const CZorHtmlNode& node)
{
    // Every integer item the node holds, by its stored id.
    std::map<DWORD, LONG> out;
    // A node that was given no attributes reads as an empty map.
    if (!node.attributes) return out;
    ParamPosition pos = node.attributes->GetStartPosition();
    while (pos != 0) {
        ParameterItem item;
        // Moves pos on to the next item, and a position of 0 ends the loop.
        const DWORD id = node.attributes->GetNextItem(pos, &item);
        // Takes in the integer types by their range in the enumeration. Strings fall outside it,
        // so a string such as a picture's path has to be checked on its own.
        if (item.type >= PARAM_INT8 && item.type <= PARAM_ULONG) out[id] = item.value.lVal;
    }
    return out;
}

TEST(MsdoProperties, LineWidthStyleAndDashing)
{
    // Width is in EMU and comes out in hundredths of a point: 12700 / 127 = 100. A width of 0
    // gives the same 75 as an absent one. In the other cases 462 sets the dashing and 461 the
    // style, where 3 becomes dash 2 and 2 becomes style 4; numbers such as 11 and 9 fall back to
    // dash 0 and style 0 there.
    const struct
    {
        Bytes properties;
        LONG width;
        LONG style;
        LONG dashing;
    } cases[] = {
        {Properties({{459, 12700}}), 100, 1, 0},      {Properties({{459, 0}}), 75, 1, 0},
        {Properties({{448, 0}}), 75, 1, 0}, // absent width: 9525 / 127
        {Properties({{462, 3}, {461, 2}}), 75, 4, 2}, {Properties({{462, 6}, {461, 4}}), 75, 5, 2},
        {Properties({{462, 5}, {461, 9}}), 75, 0, 8}, {Properties({{462, 11}}), 75, 1, 0},
    };
    for (const auto& c : cases) {
        OneShape shape(c.properties);
        EXPECT_EQ(MsdoLineWidth(shape.Get()), c.width);
        EXPECT_EQ(MsdoLineStyle(shape.Get()), c.style);
        EXPECT_EQ(MsdoLineDashing(shape.Get()), c.dashing);
    }
}

TEST(MsdoProperties, StrokeNode)
{
    // The colour 0x08000001 is an index and not a colour: it picks entry 1, counted from 0, of the
    // 0xF120 record, which is 0x00FF00. The width of 25400 EMU gives 200. 465 is left out, so the
    // end arrow is 0.
    OneShape lined(Properties({{448, 0x08000001}, {459, 25400}, {464, 2}, {466, 0}, {467, 2}, {469, 0}}),
                   Rec(0xF120, 2, Cat({U32(0x111111), U32(0x00FF00)})));
    CZorHtmlNode stroke(kHtmlStroke);
    MsdoShapeStroke(lined.Get(), lined.drawing, stroke);
    EXPECT_EQ(Items(stroke), (std::map<DWORD, LONG>{{HtmlKey(HtmlStrokeKey::Colour), 0x00FF00},
                                                    {HtmlKey(HtmlStrokeKey::Style), 1},
                                                    {HtmlKey(HtmlStrokeKey::Dash), 0},
                                                    {HtmlKey(HtmlStrokeKey::Weight), 200},
                                                    {HtmlKey(HtmlStrokeKey::Carried05), 1},
                                                    {HtmlKey(HtmlStrokeKey::StartArrow), 2},
                                                    {HtmlKey(HtmlStrokeKey::EndArrow), 0},
                                                    {HtmlKey(HtmlStrokeKey::StartArrowSize), 2},
                                                    {HtmlKey(HtmlStrokeKey::EndArrowSize), 0}}));
    // All three values have bit 19 set and bit 3 clear, which turns the line off whatever the
    // other bits say. The node then holds style 0 alone, and the colour in 448 is not written.
    for (uint32_t flags : {0x00080000u, 0x00090001u, 0x000E0006u}) {
        OneShape off(Properties({{448, 5}, {511, flags}}));
        CZorHtmlNode none(kHtmlStroke);
        MsdoShapeStroke(off.Get(), off.drawing, none);
        EXPECT_EQ(Items(none), (std::map<DWORD, LONG>{{HtmlKey(HtmlStrokeKey::Style), 0}})) << flags;
    }
}

TEST(MsdoProperties, ShapeWithoutTableHasNoLineAndAZeroSolidFill)
{
    // An empty table record is not the same as none: this shape has no property record at all, so
    // the usual defaults, such as an opacity of 255 or a line of style 1, do not apply.
    OneShape bare(Bytes{});
    CZorHtmlNode stroke(kHtmlStroke);
    CZorHtmlNode fill(kHtmlShading);
    MsdoShapeStroke(bare.Get(), bare.drawing, stroke);
    MsdoShapeFill(bare.Get(), bare.drawing, fill);
    EXPECT_EQ(Items(stroke), (std::map<DWORD, LONG>{{HtmlKey(HtmlStrokeKey::Style), 0}}));
    // The map compares bare numeric ids, so what counts is the number behind a key and not the
    // enum it is taken from. The fill is of kind 1 with its other four items at 0.
    EXPECT_EQ(Items(fill), (std::map<DWORD, LONG>{{HtmlKey(HtmlStrokeKey::Colour), 1},
                                                  {HtmlKey(HtmlStrokeKey::Style), 0},
                                                  {HtmlKey(HtmlStrokeKey::Dash), 0},
                                                  {HtmlKey(HtmlStrokeKey::Weight), 0},
                                                  {HtmlKey(HtmlStrokeKey::Carried05), 0}}));
}

TEST(MsdoProperties, FillKinds)
{
    // In the solid case an opacity of 0x8000 is one half in 16.16 fixed point, and half of 255 is
    // cut to 127; the absent second colour and opacity become white and 255. The flags 0x00100000
    // set bit 20 and leave bit 4 clear, which turns the fill off even though a type is given.
    const struct
    {
        const char* what;
        Bytes properties;
        // The two colours change places with the fill type: for types 7 and 6 the background is
        // the second colour, property 387, while for type 5 it is the first, property 385. An
        // angle of -90 is stored as 90. For linear fills a focus of -50 gives focus values of 50
        // and a focus of 50 gives 0; for type 5 property 397 sets the first, where 0x10000 is 1.0
        // and gives 100.
        std::map<DWORD, LONG> items;
    } cases[] = {
        {"solid",
         Properties({{385, 0x123456}, {386, 0x8000}}),
         {{HtmlKey(HtmlShadingKey::Kind), 1},
          {HtmlKey(HtmlShadingKey::Background), 0x123456},
          {HtmlKey(HtmlShadingKey::PatternColour), 0xFFFFFF},
          {HtmlKey(HtmlShadingKey::Opacity), 127},
          {HtmlKey(HtmlShadingKey::SecondOpacity), 255}}},
        {"type 4 sets nothing", Properties({{384, 4}}), {}},
        {"no fill", Properties({{384, 0}, {447, 0x00100000}}), {{HtmlKey(HtmlShadingKey::Kind), 0}}},
        {"pattern without a blip store",
         Properties({{384, 1}, {390, 1}}),
         {{HtmlKey(HtmlShadingKey::Kind), 4},
          {HtmlKey(HtmlShadingKey::PictureFrame), 0},
          {HtmlKey(HtmlShadingKey::Carried08), 0},
          {HtmlKey(HtmlShadingKey::Carried09), 0},
          {HtmlKey(HtmlShadingKey::Carried0A), 0}}},
        {"picture",
         Properties({{384, 3}}),
         {{HtmlKey(HtmlShadingKey::Kind), 2},
          {HtmlKey(HtmlShadingKey::PictureFrame), 5},
          {HtmlKey(HtmlShadingKey::Carried08), 0},
          {HtmlKey(HtmlShadingKey::Carried09), 0},
          {HtmlKey(HtmlShadingKey::Carried0A), 0}}},
        {"linear at -90 with focus -50",
         Properties({{384, 7}, {385, 0x0000FF}, {387, 0x00FF00}, {395, 0xFFA60000}, {396, uint32_t(-50)}}),
         {{HtmlKey(HtmlShadingKey::Kind), 8},
          {HtmlKey(HtmlShadingKey::Background), 0x00FF00},
          {HtmlKey(HtmlShadingKey::PatternColour), 0x0000FF},
          {HtmlKey(HtmlShadingKey::Opacity), 255},
          {HtmlKey(HtmlShadingKey::SecondOpacity), 255},
          {HtmlKey(HtmlShadingKey::GradientKind), 1},
          {HtmlKey(HtmlShadingKey::GradientAngle), 90},
          {HtmlKey(HtmlShadingKey::FocusX), 50},
          {HtmlKey(HtmlShadingKey::FocusY), 50},
          {HtmlKey(HtmlShadingKey::Carried0F), 255},
          {HtmlKey(HtmlShadingKey::Carried13), 50}}},
        {"linear at 0 with focus 50",
         Properties({{384, 7}, {385, 0x0000FF}, {387, 0x00FF00}, {396, 50}}),
         {{HtmlKey(HtmlShadingKey::Kind), 8},
          {HtmlKey(HtmlShadingKey::Background), 0x00FF00},
          {HtmlKey(HtmlShadingKey::PatternColour), 0x0000FF},
          {HtmlKey(HtmlShadingKey::Opacity), 255},
          {HtmlKey(HtmlShadingKey::SecondOpacity), 255},
          {HtmlKey(HtmlShadingKey::GradientKind), 1},
          {HtmlKey(HtmlShadingKey::GradientAngle), 0},
          {HtmlKey(HtmlShadingKey::FocusX), 0},
          {HtmlKey(HtmlShadingKey::FocusY), 0},
          {HtmlKey(HtmlShadingKey::Carried0F), 255},
          {HtmlKey(HtmlShadingKey::Carried13), 50}}},
        {"from the centre",
         Properties({{384, 5}, {385, 1}, {387, 2}, {397, 0x10000}, {400, 0x8000}}),
         {{HtmlKey(HtmlShadingKey::Kind), 8},
          {HtmlKey(HtmlShadingKey::Background), 1},
          {HtmlKey(HtmlShadingKey::PatternColour), 2},
          {HtmlKey(HtmlShadingKey::Opacity), 255},
          {HtmlKey(HtmlShadingKey::SecondOpacity), 255},
          {HtmlKey(HtmlShadingKey::GradientKind), 4},
          {HtmlKey(HtmlShadingKey::GradientAngle), 0},
          {HtmlKey(HtmlShadingKey::FocusX), 100},
          {HtmlKey(HtmlShadingKey::FocusY), 0},
          {HtmlKey(HtmlShadingKey::Carried0F), 255},
          {HtmlKey(HtmlShadingKey::Carried13), 50}}},
        {"to the shape",
         Properties({{384, 6}, {385, 1}, {387, 2}}),
         {{HtmlKey(HtmlShadingKey::Kind), 8},
          {HtmlKey(HtmlShadingKey::Background), 2},
          {HtmlKey(HtmlShadingKey::PatternColour), 1},
          {HtmlKey(HtmlShadingKey::Opacity), 255},
          {HtmlKey(HtmlShadingKey::SecondOpacity), 255},
          {HtmlKey(HtmlShadingKey::GradientKind), 4},
          {HtmlKey(HtmlShadingKey::GradientAngle), 0},
          {HtmlKey(HtmlShadingKey::FocusX), 50},
          {HtmlKey(HtmlShadingKey::FocusY), 50},
          {HtmlKey(HtmlShadingKey::Carried0F), 255},
          {HtmlKey(HtmlShadingKey::Carried13), 50}}},
    };
    for (const auto& c : cases) {
        OneShape shape(c.properties);
        CZorHtmlNode fill(kHtmlShading);
        MsdoShapeFill(shape.Get(), shape.drawing, fill);
        EXPECT_EQ(Items(fill), c.items) << c.what;
        // Only the picture and pattern cases expect a frame. Their path is a string, which Items
        // leaves out, so it is read separately here.
        if (c.items.count(HtmlKey(HtmlShadingKey::PictureFrame))) {
            EXPECT_EQ(std::u16string(HtmlGetString(fill, HtmlShadingKey::Picture)), u"") << c.what;
        }
    }
}

TEST(MsdoProperties, OneColourGradientDerivesItsSecondColour)
{
    const uint32_t first = 0x336699;
    // These work on a scale where white has a lightness of 240, as the check further down
    // confirms.
    const int hue = MsdoColorHue(first), lightness = MsdoColorLightness(first),
              saturation = MsdoColorSaturation(first);
    // The first two values differ only in bit 8. Clear, it moves the lightness 253/255 of the way
    // up to 240; set, it moves it the same share down to 0. A lightness of 96 would become 96 +
    // 142 = 238 or 96 - 95 = 1. Hue and saturation stay as they are.
    EXPECT_EQ(MsdoDerivedGradientColor(first, 0x100200F0),
              MsdoColorFromHls(hue, lightness + (240 - lightness) * 253 / 255, saturation));
    EXPECT_EQ(MsdoDerivedGradientColor(first, 0x100201F0),
              MsdoColorFromHls(hue, lightness - 253 * lightness / 255, saturation));
    // Without the 0x10 in the top byte the number is not worked out from the first colour, and the
    // answer is white.
    EXPECT_EQ(MsdoDerivedGradientColor(first, 0x000200F0), 0xFFFFFFu);
    EXPECT_EQ(MsdoColorLightness(0xFFFFFF), 240);
    // Hue 0 at half lightness and full saturation is pure red, which shows that red sits in the
    // lowest byte.
    EXPECT_EQ(MsdoColorFromHls(0, 120, 240), 0x0000FFu);

    // Property 387 holds the rule for deriving a colour in place of a colour, so the fill must
    // store the derived result and not the raw 0x100201F0.
    OneShape shape(Properties({{384, 7}, {385, first}, {387, 0x100201F0}, {412, 0x4000000B}}));
    CZorHtmlNode fill(kHtmlShading);
    MsdoShapeFill(shape.Get(), shape.drawing, fill);
    EXPECT_EQ(HtmlGetInt(fill, HtmlShadingKey::PatternColour, -1),
              LONG(MsdoDerivedGradientColor(first, 0x100201F0)));
}

TEST(MsdoProperties, PictureAdjustmentsStayInRange)
{
    // Contrast is in 16.16 fixed point with 1.0 as neutral. Below it the result falls in a
    // straight line, so 0x8000, one half, gives -50; above it the result nears 100 as the value
    // grows, so 0x20000, or 2.0, gives 100 - 100 / 2 = 50. 3270 is 4.99 percent, cut to 4, which
    // gives -96. Brightness is already at its limit of 100 at 0x8000.
    const struct
    {
        uint32_t value;
        LONG contrast;
        LONG brightness;
    } cases[] = {
        {0x20000, 50, 100}, {0x8000, -50, 100},      {0x10000, 0, 100}, {0xFFFF8000, 100, -100},
        {1, -100, 0},       {0x7FFFFFFF, 100, -100}, {3270, -96, 10},   {0x0F000000, 100, -100},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MsdoPictureContrast(c.value), c.contrast) << std::hex << c.value;
        EXPECT_EQ(MsdoPictureBrightness(c.value), c.brightness) << std::hex << c.value;
    }
    // The crops are 16.16 fractions of the picture's size: left 0x4000 is 7200 / 4 = 1800, right
    // 0x8000 is 3600, and top 0x10000 is the full height of 360000. The bottom value 0xFFFF0000
    // counts as 65535 and not as -1, so the product passes the 32-bit range and is held at
    // INT32_MAX.
    OneShape shape(Properties({{258, 0x4000},
                               {259, 0x8000},
                               {256, 0x10000},
                               {257, 0xFFFF0000},
                               {264, 0x20000},
                               {265, 0xFFFF8000},
                               {319, 0x00060006}}));
    CZorHtmlNode picture(kHtmlPicture);
    MsdoPictureAdjust(shape.Get(), picture, 7200, 360000);
    EXPECT_EQ(Items(picture), (std::map<DWORD, LONG>{{HtmlKey(HtmlPictureKey::ColourMode), 2},
                                                     {HtmlKey(HtmlPictureKey::Brightness), -100},
                                                     {HtmlKey(HtmlPictureKey::Contrast), 50},
                                                     {HtmlKey(HtmlPictureKey::CropLeft), 1800},
                                                     {HtmlKey(HtmlPictureKey::CropRight), 3600},
                                                     {HtmlKey(HtmlPictureKey::CropTop), 360000},
                                                     {HtmlKey(HtmlPictureKey::CropBottom), INT32_MAX}}));
}

TEST(MsdoProperties, MeasuresPicturesByTheirResolution)
{
    LONG width = 0, height = 0;
    // Neither an empty path nor a missing file can be measured, and both must be reported by the
    // return value.
    EXPECT_FALSE(MeasureVmlPicture("", width, height));
    EXPECT_FALSE(MeasureVmlPicture("/nonexistent/picture.png", width, height));
}

} // namespace MsdoPropertiesTest
