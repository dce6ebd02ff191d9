#include "formats/html/css/cssdeclarations.h"
#include "formats/html/css/cssformathandlers.h"
#include "platform/base/convert.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace CssFormatHandlersTest {

constexpr LONG kAbsent = INT32_MIN;

enum Node
{
    Char,
    Para,
    Border,
    Fill,
    Box,
    List,
    Columns,
};

struct Given
{
    int inCell = 0;
    int32_t fontSize = 1000;
    int32_t listLevel = 0;
};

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
    DWORD key;
    LONG value;
};

struct Case
{
    const char16_t* css;
    Given setup;
    std::vector<Item> items;
};

TEST(CssFormatHandlers, WriteTheirItems)
{
    const Given cell{1, 1000, 0};
    const Case cases[] = {
        {u"font-weight:700", {}, {{Char, 0x502A, kAbsent}}},
        {u"font-weight:BOLD", {}, {{Char, 0x502A, 1}}},
        {u"font-size:10px", {}, {{Char, 0x503F, kAbsent}}},
        {u"font-size:12pt", {}, {{Char, 0x503F, 1200}}},
        {u"font-size:1.5pc", {}, {{Char, 0x503F, 1800}}},
        {u"line-height:normal", {}, {{Para, 0x5005, 0}, {Para, 0x5006, 100}}},
        {u"line-height:150%", {}, {{Para, 0x5005, 0}, {Para, 0x5006, 150}}},
        {u"line-height:18pt", {}, {{Para, 0x5005, 3}, {Para, 0x5006, 3600}}},
        {u"line-height:18pt;mso-line-height-rule:exactly", {}, {{Para, 0x5005, 1}, {Para, 0x5006, 3600}}},
        {u"margin-top:50%", {0, 1200, 0}, {{Para, 0x5003, 1200}}},
        {u"margin-right:10px", {}, {{Para, 0x5001, kAbsent}}},
        {u"margin-left:10px", {}, {{Para, 0x5000, kAbsent}, {Box, 0x500B, kAbsent}}},
        {u"margin-left:10px", cell, {{Box, 0x500B, 750}}}, // 7.5pt
        {u"margin-left:36pt", {0, 1000, 2}, {{List, 0x502F, 7200}, {Para, 0x5000, kAbsent}}},
        {u"mso-font-width:300%", {}, {{Char, 0x5015, 200}, {Char, 0x501B, 200}}},
        {u"mso-font-width:120pt", {}, {{Char, 0x5015, kAbsent}}},
        {u"text-underline:#FF0000 dash",
         {},
         {{Char, 0x5031, 1}, {Char, 0x5036, 2}, {Char, 0x5037, 0x0000FF}}},
        {u"text-underline:black", {}, {{Char, 0x5031, 1}, {Char, 0x5036, 1}, {Char, 0x5037, 0}}},
        {u"color:#00FF00;text-underline:single", {}, {{Char, 0x5036, 1}, {Char, 0x5037, 0x00FF00}}},
        {u"text-underline:dashed", {}, {{Char, 0x5031, 0}, {Char, 0x5036, kAbsent}}},
        {u"text-shadow:none", {}, {{Char, 0x5033, kAbsent}}},
        {u"mso-pagination:none", {}, {{Para, 0x500C, 0}, {Para, 0x500E, 0}}},
        {u"border:1pt solid black",
         {},
         {{Border, 0x5001, 1},
          {Border, 0x5004, 1},
          {Border, 0x5005, 100},
          {Border, 0x5008, 100},
          {Border, 0x500C, 0}}},
        {u"border:1pt solid black", cell, {{Border, 0x5001, 1}, {Border, 0x5005, 0}}},
        {u"border:none", {}, {{Border, 0x5001, kAbsent}, {Border, 0x5005, 0}}},
        {u"border:none", cell, {{Border, 0x5001, 0}, {Border, 0x5005, kAbsent}}},
        {u"border-left-width:2.5pt", {}, {{Border, 0x5005, 250}, {Border, 0x5006, kAbsent}}},
        {u"border-left-width:2", {}, {{Border, 0x5005, 0}}},
        {u"border-top:dotted", cell, {{Border, 0x5003, 3}, {Border, 0x5001, kAbsent}}},
        {u"mso-border-bottom-alt:double red 3pt",
         {},
         {{Border, 0x5004, 8}, {Border, 0x500C, 0x0000FF}, {Border, 0x5008, 300}}},
        {u"mso-diagonal-up-color:red", {}, {{Border, 0x500D, 1}, {Border, 0x5011, 0x0000FF}}},
        {u"mso-pattern:gray-50 auto", {}, {{Fill, 0x5014, 13}, {Fill, 0x5001, 1}}},
        {u"mso-pattern:bogus auto", {}, {{Fill, 0x5014, kAbsent}}},
        {u"background:none", {}, {{Fill, 0x5002, 0xFFFFFF}, {Char, 0x5035, kAbsent}}},
        {u"background:red", {}, {{Fill, 0x5002, 0x0000FF}, {Char, 0x5035, 0x0000FF}}},
        {u"mso-columns:2 even 36pt", {}, {{Columns, 0x5000, 2}, {Columns, 0x5001, 1}}},
        {u"mso-columns:3", {}, {{Columns, 0x5000, 3}, {Columns, 0x5001, kAbsent}}},
        {u"mso-table-left:0pt", {}, {{Box, 0x500E, 0}, {Box, 0x500A, 0}, {Box, 0x500F, kAbsent}}},
        {u"mso-table-left:center", {}, {{Box, 0x500F, 0}, {Box, 0x500A, 1}}},
        {u"mso-table-left:20pt", {}, {{Box, 0x500B, 2000}, {Box, 0x500F, 2}, {Box, 0x500A, 0}}},
        {u"padding:5pt", {}, {{Box, 0x5016, kAbsent}}},
        {u"padding:5pt", cell, {{Box, 0x5016, 500}, {Box, 0x5015, kAbsent}}},
        {u"mso-level-start-at:0", {0, 1000, 1}, {{List, 0x5013, 1}}},
        {u"mso-level-number-format:roman-lower", {0, 1000, 1}, {{List, 0x5009, 11}}},
        {u"mso-level-number-format:lower-roman", {0, 1000, 1}, {{List, 0x5009, 1}}},
        {u"mso-level-number-format:roman-lower", {}, {{List, 0x5009, kAbsent}}},
        {u"mso-list:ignore", {}, {{Para, 0x5012, kAbsent}}},
        {u"text-align:center;vertical-align:super", {}, {{Para, 0x5007, 3}, {Char, 0x502F, 1}}},
    };
    for (const Case& c : cases) {
        CssDeclarationTarget target;
        target.inCell = c.setup.inCell;
        target.fontSize = c.setup.fontSize;
        target.listLevel = c.setup.listLevel;
        ApplyCssStyle(c.css, target);
        for (const Item& item : c.items)
            EXPECT_EQ(HtmlGetInt(NodeOf(target, item.node), item.key, kAbsent), item.value)
                << QelUtf16ToUtf8(c.css) << " item 0x" << std::hex << item.key;
    }
}

TEST(CssFormatHandlers, BorderColoursKeepAllThreeBytes)
{
    CssDeclarationTarget target;
    ApplyCssStyle(u"border-color:#123456", target);
    for (DWORD key = 0x5009; key <= 0x500C; ++key)
        EXPECT_EQ(HtmlGetInt(target.border, key, 0), 0x563412);
}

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
        ASSERT_EQ(stops.size(), c.stops.size()) << QelUtf16ToUtf8(c.value);
        for (size_t i = 0; i < stops.size(); ++i) {
            EXPECT_EQ(stops[i].position, c.stops[i].position) << QelUtf16ToUtf8(c.value);
            EXPECT_EQ(stops[i].leader, c.stops[i].leader) << QelUtf16ToUtf8(c.value);
            EXPECT_EQ(stops[i].alignment, c.stops[i].alignment) << QelUtf16ToUtf8(c.value);
        }
    }
}

TEST(CssFormatHandlers, LongValuesAreCutNotOverrun)
{
    CssDeclarationTarget target;
    const std::u16string longWord(5000, u'9');
    ApplyCssStyle(u"mso-columns:2 even " + longWord + u";tab-stops:" + longWord + u";border:" + longWord +
                      u" solid red;padding:" + longWord + u";mso-list:" + longWord + u" level1 lfo1",
                  target);
    EXPECT_EQ(HtmlGetInt(target.fontFace, 0x5000, 0), 2);
}

} // namespace CssFormatHandlersTest
