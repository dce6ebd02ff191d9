/*
 * Applies short CSS styles to a fresh CssDeclarationTarget and compares the items that the
 * property handlers leave in its nodes. The main test is driven by a table: a case gives the
 * style, the state the handlers consult (cell, font size, list level) and the items expected
 * afterwards. NodeOf links the table's node names to the members of the target. The later tests
 * cover border colours, tab stops and overlong words, which need other ways of reading the result.
 */
#include "formats/html/css/cssdeclarations.h"
#include "formats/html/css/cssformathandlers.h"
#include "platform/base/convert.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace CssFormatHandlersTest {

// Fallback for HtmlGetInt that no case expects as a real value, so an item that was not written
// can be told from one holding 0.
constexpr LONG kAbsent = INT32_MIN;

enum Node
{
    Char,
    Para,
    Border,
    Fill,
    Box,
    List,
    // Has no node of its own name: column items are stored in fontFace, which NodeOf reaches
    // through its default branch.
    Columns,
};

// State copied into the target before the style is applied. The defaults match those of a new
// target: not in a cell, 10pt font, no list level.
struct Given
{
    int inCell = 0;
    int32_t fontSize = 1000;
    int32_t listLevel = 0;
};

// The result refers into the target, so the target must outlive it. A new Node value needs its own
// branch here, or it silently reads fontFace.
const CZorHtmlNode& NodeOf(CssDeclarationTarget& t, Node n)
{
    switch (n) {
    case Char:
        return t.character;
    case Para:
        return t.paragraph;
    case Border:
        return t.border;
    case Fill:
        return t.fill.node;
    case Box:
        return t.box.node;
    case List:
        return t.list.node;
    default:
        return t.fontFace;
    }
}

struct Item
{
    Node node;
    // One key type for all nodes, so that items with keys from different enumerations fit in the
    // same list. HtmlKeyAt builds the key of a numbered slot.
    HtmlAnyKey key;
    // Expected number, or kAbsent when the handler must leave the item alone.
    LONG value;
};

struct Case
{
    const char16_t* css;
    Given setup;
    // Items outside this list are not checked; a property that must not touch something needs an
    // explicit kAbsent entry.
    std::vector<Item> items;
};

// Lengths are stored in hundredths of a point, but line spacing and paragraph margins hold twice
// that: 18pt line height gives 3600, a list indent of 36pt gives 7200, and a top margin of 50% of
// a 12pt font gives 1200. Font width is capped, so 300% becomes 200. List levels count from 1
// while slots count from 0, so level 2 writes slot 1 and level 0 writes no list item. A start
// number of 0 is raised to 1.
TEST(CssFormatHandlers, WriteTheirItems)
{
    // Many properties act differently inside a table cell. A left margin of 10px is ignored
    // outside but gives 10 * 7200 / 96 = 750 inside; a 1pt border keeps width 100 outside and gets
    // 0 inside; mso-padding-alt goes to the paragraph outside and to the box inside.
    const Given cell{1, 1000, 0};
    // Several rows fix behaviour that is easy to break. An unknown underline word such as dashed
    // turns the underline off instead of being skipped, and an underline without a colour takes
    // that of the text. border:none writes the width but no kind outside a cell, and the kind but
    // no width inside. The names roman-lower and lower-roman give different formats, 11 and 1. The
    // four mso-padding-alt lengths run top, right, bottom, left.
    const Case cases[] = {
        {u"font-weight:700", {}, {{Char, HtmlCharKey::Bold, kAbsent}}},
        {u"font-weight:BOLD", {}, {{Char, HtmlCharKey::Bold, 1}}},
        {u"font-size:10px", {}, {{Char, HtmlCharKey::Size, kAbsent}}},
        {u"font-size:12pt", {}, {{Char, HtmlCharKey::Size, 1200}}},
        {u"font-size:1.5pc", {}, {{Char, HtmlCharKey::Size, 1800}}},
        {u"line-height:normal",
         {},
         {{Para, HtmlParaFormatKey::LineSpacingRule, 0}, {Para, HtmlParaFormatKey::LineSpacing, 100}}},
        {u"line-height:150%",
         {},
         {{Para, HtmlParaFormatKey::LineSpacingRule, 0}, {Para, HtmlParaFormatKey::LineSpacing, 150}}},
        {u"line-height:18pt",
         {},
         {{Para, HtmlParaFormatKey::LineSpacingRule, 3}, {Para, HtmlParaFormatKey::LineSpacing, 3600}}},
        {u"line-height:18pt;mso-line-height-rule:exactly",
         {},
         {{Para, HtmlParaFormatKey::LineSpacingRule, 1}, {Para, HtmlParaFormatKey::LineSpacing, 3600}}},
        {u"margin-top:50%", {0, 1200, 0}, {{Para, HtmlParaFormatKey::SpaceBefore, 1200}}},
        {u"margin-right:10px", {}, {{Para, HtmlParaFormatKey::MarginRight, kAbsent}}},
        {u"margin-left:10px",
         {},
         {{Para, HtmlParaFormatKey::MarginLeft, kAbsent}, {Box, HtmlBoxKey::HorizontalOffset, kAbsent}}},
        {u"margin-left:10px", cell, {{Box, HtmlBoxKey::HorizontalOffset, 750}}}, // 7.5pt
        {u"margin-left:36pt",
         {0, 1000, 2},
         {{List, HtmlKeyAt(HtmlListKey::LeftIndent, 1), 7200},
          {Para, HtmlParaFormatKey::MarginLeft, kAbsent}}},
        {u"mso-font-width:300%",
         {},
         {{Char, HtmlCharKey::Width, 200}, {Char, HtmlKeyAt(HtmlCharKey::Width, 6), 200}}},
        {u"mso-font-width:120pt", {}, {{Char, HtmlCharKey::Width, kAbsent}}},
        {u"text-underline:#FF0000 dash",
         {},
         {{Char, HtmlCharKey::Underline, 1},
          {Char, HtmlCharKey::UnderlineKind, 2},
          {Char, HtmlCharKey::UnderlineColour, 0x0000FF}}},
        {u"text-underline:black",
         {},
         {{Char, HtmlCharKey::Underline, 1},
          {Char, HtmlCharKey::UnderlineKind, 1},
          {Char, HtmlCharKey::UnderlineColour, 0}}},
        {u"color:#00FF00;text-underline:single",
         {},
         {{Char, HtmlCharKey::UnderlineKind, 1}, {Char, HtmlCharKey::UnderlineColour, 0x00FF00}}},
        {u"text-underline:dashed",
         {},
         {{Char, HtmlCharKey::Underline, 0}, {Char, HtmlCharKey::UnderlineKind, kAbsent}}},
        {u"text-shadow:none", {}, {{Char, HtmlCharKey::Shadow, kAbsent}}},
        {u"mso-pagination:none",
         {},
         {{Para, HtmlParaFormatKey::WidowControl, 0}, {Para, HtmlParaFormatKey::KeepTogether, 0}}},
        {u"border:1pt solid black",
         {},
         {{Border, HtmlBorderKey::KindLeft, 1},
          {Border, HtmlBorderKey::KindBottom, 1},
          {Border, HtmlBorderKey::WidthLeft, 100},
          {Border, HtmlBorderKey::WidthBottom, 100},
          {Border, HtmlBorderKey::ColourBottom, 0}}},
        {u"border:1pt solid black",
         cell,
         {{Border, HtmlBorderKey::KindLeft, 1}, {Border, HtmlBorderKey::WidthLeft, 0}}},
        {u"border:none",
         {},
         {{Border, HtmlBorderKey::KindLeft, kAbsent}, {Border, HtmlBorderKey::WidthLeft, 0}}},
        {u"border:none",
         cell,
         {{Border, HtmlBorderKey::KindLeft, 0}, {Border, HtmlBorderKey::WidthLeft, kAbsent}}},
        {u"border-left-width:2.5pt",
         {},
         {{Border, HtmlBorderKey::WidthLeft, 250}, {Border, HtmlBorderKey::WidthRight, kAbsent}}},
        {u"border-left-width:2", {}, {{Border, HtmlBorderKey::WidthLeft, 0}}},
        {u"border-top:dotted",
         cell,
         {{Border, HtmlBorderKey::KindTop, 3}, {Border, HtmlBorderKey::KindLeft, kAbsent}}},
        {u"mso-border-bottom-alt:double red 3pt",
         {},
         {{Border, HtmlBorderKey::KindBottom, 8},
          {Border, HtmlBorderKey::ColourBottom, 0x0000FF},
          {Border, HtmlBorderKey::WidthBottom, 300}}},
        {u"mso-diagonal-up-color:red",
         {},
         {{Border, HtmlBorderKey::DiagonalUp, 1}, {Border, HtmlBorderKey::DiagonalColour, 0x0000FF}}},
        {u"mso-pattern:gray-50 auto",
         {},
         {{Fill, HtmlShadingKey::Pattern, 13}, {Fill, HtmlShadingKey::Kind, 1}}},
        {u"mso-pattern:bogus auto", {}, {{Fill, HtmlShadingKey::Pattern, kAbsent}}},
        {u"background:none",
         {},
         {{Fill, HtmlShadingKey::Background, 0xFFFFFF}, {Char, HtmlCharKey::Highlight, kAbsent}}},
        {u"background:red",
         {},
         {{Fill, HtmlShadingKey::Background, 0x0000FF}, {Char, HtmlCharKey::Highlight, 0x0000FF}}},
        {u"mso-columns:2 even 36pt",
         {},
         {{Columns, HtmlColumnsKey::Count, 2}, {Columns, HtmlColumnsKey::Even, 1}}},
        {u"mso-columns:3",
         {},
         {{Columns, HtmlColumnsKey::Count, 3}, {Columns, HtmlColumnsKey::Even, kAbsent}}},
        {u"mso-table-left:0pt",
         {},
         {{Box, HtmlBoxKey::Placement, 0},
          {Box, HtmlBoxKey::HorizontalAlign, 0},
          {Box, HtmlBoxKey::WrapSide, kAbsent}}},
        {u"mso-table-left:center",
         {},
         {{Box, HtmlBoxKey::WrapSide, 0}, {Box, HtmlBoxKey::HorizontalAlign, 1}}},
        {u"mso-table-left:20pt",
         {},
         {{Box, HtmlBoxKey::HorizontalOffset, 2000},
          {Box, HtmlBoxKey::WrapSide, 2},
          {Box, HtmlBoxKey::HorizontalAlign, 0}}},
        {u"padding:5pt", {}, {{Box, HtmlBoxKey::PaddingTop, kAbsent}}},
        {u"padding:5pt",
         cell,
         {{Box, HtmlBoxKey::PaddingTop, 500}, {Box, HtmlBoxKey::PaddingRight, kAbsent}}},
        {u"mso-padding-alt:1pt 2pt 3pt 4pt",
         cell,
         {{Box, HtmlBoxKey::PaddingTop, 100},
          {Box, HtmlBoxKey::PaddingRight, 200},
          {Box, HtmlBoxKey::PaddingBottom, 300},
          {Box, HtmlBoxKey::PaddingLeft, 400}}},
        {u"mso-padding-alt:1pt 2pt 3pt 4pt",
         {},
         {{Para, HtmlParaFormatKey::PaddingTop, 100},
          {Para, HtmlParaFormatKey::PaddingRight, 200},
          {Para, HtmlParaFormatKey::PaddingBottom, 300},
          {Para, HtmlParaFormatKey::PaddingLeft, 400},
          {Box, HtmlBoxKey::PaddingLeft, kAbsent}}},
        {u"mso-level-start-at:0", {0, 1000, 1}, {{List, HtmlListKey::Start, 1}}},
        {u"mso-level-number-format:roman-lower", {0, 1000, 1}, {{List, HtmlListKey::NumberFormat, 11}}},
        {u"mso-level-number-format:lower-roman", {0, 1000, 1}, {{List, HtmlListKey::NumberFormat, 1}}},
        {u"mso-level-number-format:roman-lower", {}, {{List, HtmlListKey::NumberFormat, kAbsent}}},
        {u"mso-list:ignore", {}, {{Para, HtmlParaFormatKey::OutlineKind, kAbsent}}},
        {u"text-align:center;vertical-align:super",
         {},
         {{Para, HtmlParaFormatKey::Alignment, 3}, {Char, HtmlCharKey::Superscript, 1}}},
    };
    for (const Case& c : cases) {
        // A new target for every case keeps items of one style from showing up in the next.
        CssDeclarationTarget target;
        // The state has to be in place before ApplyCssStyle, because the handlers consult it while
        // they run.
        target.inCell = c.setup.inCell;
        target.fontSize = c.setup.fontSize;
        target.listLevel = c.setup.listLevel;
        ApplyCssStyle(c.css, target);
        // A failed expectation does not end the loop, so the message names the style and the
        // item's id to tell the cases apart.
        for (const Item& item : c.items)
            EXPECT_EQ(HtmlGetInt(NodeOf(target, item.node), item.key, kAbsent), item.value)
                << QelUtf16ToUtf8(c.css) << " item 0x" << std::hex << item.key.Id();
    }
}

// Red is the low byte, so #123456 is stored as 0x563412. Three different bytes reveal a lost or
// swapped one, which pure red or black could not.
TEST(CssFormatHandlers, BorderColoursKeepAllThreeBytes)
{
    CssDeclarationTarget target;
    ApplyCssStyle(u"border-color:#123456", target);
    for (HtmlBorderKey key : {HtmlBorderKey::ColourLeft, HtmlBorderKey::ColourRight, HtmlBorderKey::ColourTop,
                              HtmlBorderKey::ColourBottom})
        EXPECT_EQ(HtmlGetInt(target.border, key, 0), 0x563412);
}

// Words before a position describe that stop: in "right dotted 432.0pt" right gives alignment 2,
// dotted gives leader 1, and the length gives 43200. The word list changes nothing, and a word
// that no position follows yields no stop.
TEST(CssFormatHandlers, TabStopsReadByTheirWords)
{
    struct Case
    {
        const char16_t* value;
        std::vector<HtmlTabStop> stops; // position, leader, alignment
    };
    const Case cases[] = {
        {u"center 216.0pt right 432.0pt", {{21600, 0, 1}, {43200, 0, 2}}},
        {u"right dotted 432.0pt", {{43200, 1, 2}}},
        {u"dotted 100pt", {{10000, 1, 0}}},
        {u"list 36.0pt left 72.0pt", {{3600, 0, 0}, {7200, 0, 0}}},
        {u"bar 50pt", {{5000, 0, 4}}},
        {u"center", {}},
    };
    for (const Case& c : cases) {
        CssDeclarationTarget target;
        ApplyCssStyle(std::u16string(u"tab-stops:") + c.value, target);
        std::vector<HtmlTabStop> stops;
        ReadTabStops(stops, target.tabs);
        // Must be an assertion that ends the test: the loop below indexes the expected stops by
        // the count actually read and would run past a shorter list.
        ASSERT_EQ(stops.size(), c.stops.size()) << QelUtf16ToUtf8(c.value);
        for (size_t i = 0; i < stops.size(); ++i) {
            EXPECT_EQ(stops[i].position, c.stops[i].position) << QelUtf16ToUtf8(c.value);
            EXPECT_EQ(stops[i].leader, c.stops[i].leader) << QelUtf16ToUtf8(c.value);
            EXPECT_EQ(stops[i].alignment, c.stops[i].alignment) << QelUtf16ToUtf8(c.value);
        }
    }
}

// Gives several properties a word of 5000 characters. Apart from the column count, the results are
// not compared; the handlers just have to get through the input.
TEST(CssFormatHandlers, LongValuesAreCutNotOverrun)
{
    CssDeclarationTarget target;
    // Digits make the word look like the start of a number as well as a long name.
    const std::u16string longWord(5000, u'9');
    ApplyCssStyle(u"mso-columns:2 even " + longWord + u";tab-stops:" + longWord + u";border:" + longWord +
                      u" solid red;padding:" + longWord + u";mso-list:" + longWord + u" level1 lfo1",
                  target);
    // The words before the overlong one still count, so the 2 survives.
    EXPECT_EQ(HtmlGetInt(target.fontFace, HtmlColumnsKey::Count, 0), 2);
}

} // namespace CssFormatHandlersTest
