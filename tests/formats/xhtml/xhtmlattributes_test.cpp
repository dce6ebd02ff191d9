/*
 * Checks the conversions between stroke, shading, border and layout nodes and the drawing model,
 * and the mapping of VML shape numbers to presets. The stroke test follows one path: items go into
 * a node, the line attribute object makes a pen from it, and the pen is written into a fresh node
 * and compared. The mapping tests are tables of inputs with expected results. No state is shared
 * between tests, so they can run in any order.
 */
#include "formats/xhtml/vmlshapetypes.h"
#include "formats/xhtml/xhtmlattributes.h"

#include "shape/core/penstyles.h"
#include "shape/style/brush.h"
#include "shape/style/color.h"
#include "shape/style/pen.h"
#include "shape/style/solidbrush.h"

#include <gtest/gtest.h>

namespace XhtmlAttributesTest {

using namespace Qel::Shape;

// Returns a value, so it has to use EXPECT_TRUE: the ASSERT macros of Google Test return without a
// value and compile only in void functions.
HtmlNodeHolder LineItems(std::initializer_list<std::pair<HtmlStrokeKey, LONG>> items)
{
    HtmlNodeHolder line(kHtmlStroke);
    for (const auto& [key, value] : items)
        EXPECT_TRUE(HtmlSetInt(line.node, key, value));
    return line;
}

TEST(XhtmlAttributes, AccessorsReadTheirDefaults)
{
    // A node without items shows that the default depends on both key and accessor: a missing kind
    // reads 0 through XhtmlNodeItem but -1 through XhtmlReaderItem.
    const CZorHtmlNode empty(kHtmlBorder);
    EXPECT_EQ(XhtmlNodeItem(empty, HtmlBorderKey::KindLeft), 0);
    EXPECT_EQ(XhtmlNodeItem(empty, HtmlBorderKey::ColourLeft), -1);
    EXPECT_EQ(XhtmlNodeItem(empty, HtmlBorderKey::DiagonalWidth), -1);
    EXPECT_EQ(XhtmlNodeItem(empty, HtmlBorderKey::DiagonalUp), 0);
    EXPECT_EQ(XhtmlReaderItem(empty, HtmlBorderKey::KindRight), -1);
    HtmlNodeHolder fill(kHtmlShading);
    EXPECT_EQ(XhtmlFillItem(fill, HtmlShadingKey::Background), 0xFFFFFF);
    EXPECT_EQ(XhtmlFillItem(fill, HtmlShadingKey::Pattern), -1);
    EXPECT_EQ(XhtmlFillItem(fill, HtmlShadingKey::Kind), 0);
    // The top byte is dropped on the way in: 0xFF0000FF reads back as 0x0000FF.
    XhtmlSetHolderColor(fill, HtmlShadingKey::Background, 0xFF0000FF);
    EXPECT_EQ(XhtmlFillItem(fill, HtmlShadingKey::Background), 0x0000FF);
    HtmlNodeHolder layout(kHtmlLayout);
    XhtmlSetHasTextBox(layout);
    XhtmlSetHolderItem(layout, HtmlShapeLayoutKey::Width, 1234);
    EXPECT_EQ(XhtmlHolderItem(layout, HtmlShapeLayoutKey::HasTextBox), 1);
    EXPECT_EQ(XhtmlHolderItem(layout, HtmlShapeLayoutKey::Width), 1234);
}

TEST(XhtmlAttributes, LineKindAndDashMappings)
{
    // Indexed by line kind. Slot 0 is only padding, as the loop starts at 1. The five values are
    // distinct, which lets the same table check the way back.
    const int compounds[] = {0, 0, 1, 3, 2, 4};
    for (LONG kind = 1; kind <= 5; ++kind) {
        EXPECT_EQ(LineKindToCompound(kind), compounds[kind]);
        EXPECT_EQ(CompoundToLineKind(compounds[kind]), kind);
    }
    // Kinds share styles here (1 and 8 both give 3, 4 and 7 both give 7), so the table can't be
    // checked in reverse.
    const int dashes[] = {0, 3, 2, 4, 7, 5, 6, 7, 3, 0};
    for (LONG kind = 0; kind <= 9; ++kind)
        EXPECT_EQ(DashKindToDashStyle(kind), dashes[kind]) << kind;
    for (int style : {1, 8, 9, 10})
        EXPECT_EQ(DashStyleToDashKind(style), 0);
    EXPECT_EQ(DashStyleToDashKind(Render::DashLgDashDot), 6);
}

TEST(XhtmlAttributes, LineItemsMakeAPenAndComeBackUnchanged)
{
    // Colour and weight alone draw nothing: without a Style item the result is still a pen, but
    // one with an empty brush.
    const CXHTMLFilter_LineAttr none(
        LineItems({{HtmlStrokeKey::Colour, 0xFF}, {HtmlStrokeKey::Weight, 300}}));
    std::unique_ptr<Pen> invisible = none.MakePen(false);
    ASSERT_TRUE(invisible);
    EXPECT_EQ(invisible->GetBrush()->GetType(), Brush::kEmpty);

    const CXHTMLFilter_LineAttr line(LineItems({{HtmlStrokeKey::Colour, 0x0000FF},
                                                {HtmlStrokeKey::Style, 3},
                                                {HtmlStrokeKey::Dash, 5},
                                                {HtmlStrokeKey::Weight, 150},
                                                {HtmlStrokeKey::StartArrow, 2},
                                                {HtmlStrokeKey::StartArrowSize, 1},
                                                {HtmlStrokeKey::EndArrowSize, 7}}));
    std::unique_ptr<Pen> pen = line.MakePen(true);
    ASSERT_TRUE(pen);
    // Weight is in hundredths of a point: 150 is 1.5 pt, or 1.5 / 72 of an inch, which makes 19050
    // units.
    EXPECT_FLOAT_EQ(pen->GetWidth(), 1.5f / 72.0f * 914400.0f);
    EXPECT_EQ(pen->GetCompoundStyle(), Render::CompoundThinThick);
    EXPECT_EQ(pen->GetDashStyle(), Render::DashLgDash);
    EXPECT_EQ(pen->GetJoinStyle(), Render::JoinRound);
    EXPECT_EQ(pen->GetHeadArrowStyle(), Render::ArrowOpen);
    EXPECT_EQ(pen->GetHeadArrowSize(), 4);
    EXPECT_EQ(pen->GetTailArrowSize(), 0);
    EXPECT_EQ(pen->GetTailArrowStyle(), Render::ArrowNone);
    // The flag to MakePen picks the join: round for true, miter for false.
    EXPECT_EQ(line.MakePen(false)->GetJoinStyle(), Render::JoinMiter);

    // Written back: the width keeps its hundredths (1.5 pt stays 150).
    const CXHTMLFilter_LineAttr out{HtmlNodeHolder(kHtmlStroke)};
    out.Write(pen.get(), nullptr, nullptr);
    EXPECT_EQ(HtmlGetInt(out.Line().node, HtmlStrokeKey::Weight, 0), 150);
    EXPECT_EQ(HtmlGetInt(out.Line().node, HtmlStrokeKey::Style, 0), 3);
    EXPECT_EQ(HtmlGetInt(out.Line().node, HtmlStrokeKey::Dash, 0), 5);
    EXPECT_EQ(HtmlGetInt(out.Line().node, HtmlStrokeKey::StartArrow, 0), 2);
    EXPECT_EQ(HtmlGetInt(out.Line().node, HtmlStrokeKey::StartArrowSize, 0), 1);

    // A dotted pen has no dash kind of its own and comes back solid; without
    // a pen only "no line" is written.
    pen->SetDashStyle(Render::DashDot);
    // Sizes 4 and 5 are both written as 1, so a size need not survive the round trip.
    pen->SetHeadArrowSize(static_cast<Render::ArrowSizeStyle>(5));
    out.Write(pen.get(), nullptr, nullptr);
    // The node still held 5 from the first Write, so 0 proves that the item is overwritten. The
    // default of -1 tells a stored 0 from a missing item.
    EXPECT_EQ(HtmlGetInt(out.Line().node, HtmlStrokeKey::Dash, -1), 0);
    EXPECT_EQ(HtmlGetInt(out.Line().node, HtmlStrokeKey::StartArrowSize, -1), 1);
    const CXHTMLFilter_LineAttr cleared(LineItems({{HtmlStrokeKey::Style, 1}}));
    cleared.Write(nullptr, nullptr, nullptr);
    EXPECT_EQ(HtmlGetInt(cleared.Line().node, HtmlStrokeKey::Style, -1), 0);
}

TEST(VmlShapeTypes, TypesMapToCatalogPresets)
{
    struct Case
    {
        int type;
        int preset;
        bool supported;
    };
    // Support can't be told from the preset: 1 and 363 both give 200, but only 363 is supported.
    // 65536 + 2 maps like type 2 yet counts as unsupported.
    const Case cases[] = {{1, 200, false},  {2, 201, true},   {3, 300, false},        {4, 305, true},
                          {41, 810, true},  {179, 810, true}, {110, 602, true},       {120, 612, true},
                          {128, 621, true}, {133, 626, true}, {135, 623, true},       {350, 910, false},
                          {363, 200, true}, {14, 200, false}, {65536 + 2, 201, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(VmlShapeTypeToPreset(c.type), c.preset) << c.type;
        EXPECT_EQ(IsSupportedVmlShapeType(c.type), c.supported) << c.type;
    }
}

TEST(VmlShapeTypes, FileNamesAndLineCoordinates)
{
    struct Case
    {
        const char16_t* path;
        const char16_t* renamed;
    };
    // Only a dot inside the last path component, and not at its start, begins an extension.
    // Without one the path stays whole, so the dot in "my.pics" changes nothing.
    const Case cases[] = {{u"C:\\pics\\photo.png", u"C:\\pics\\x.png"},
                          {u"C:\\my.pics\\photo", u"C:\\my.pics\\photo"},
                          {u"/tmp/pics/~X1.tmp", u"/tmp/pics/x.tmp"},
                          {u"/tmp/my.pics/photo", u"/tmp/my.pics/photo"},
                          {u"photo.jpeg", u"x.jpeg"},
                          {u".hidden", u".hidden"},
                          {u"", u""}};
    for (const Case& c : cases) {
        std::u16string path = c.path;
        RenameFileKeepExtension(path, u"x");
        EXPECT_EQ(path, c.renamed);
    }
    // 16384 line units to 25.408 of the document's millimetres (an inch of
    // 25.396826): an inch is 16377.
    EXPECT_EQ(UnitsToLineCoordinate(914400), 16377);
    // Half an inch is about -8188.4 line units. The expected value matches adding a half and
    // cutting toward zero: -8187.9 becomes -8187.
    EXPECT_EQ(UnitsToLineCoordinate(-457200), -8187);
    EXPECT_EQ(UnitsToLineCoordinate(12700), 227);
    EXPECT_EQ(UnitsToLineCoordinate(0), 0);
}

} // namespace XhtmlAttributesTest
