/*
 * Checks how CSS inside an HTML page ends up as style and format entries, starting with the
 * splitting of a sheet into lines. ReadSheet wraps rules in a small page, runs the reader over it
 * and returns a Sheet holding the filled context. From there a style is found by name, and the
 * indexes stored in it lead on to its character and paragraph formats.
 */
#include "formats/html/html/htmlreader.h"
#include "platform/base/convert.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace HtmlStyleSheetTest {

// The returned count includes the terminator and the line leaves it out, so a caller can skip that
// many characters and call again: for ab, CR, LF, cd the count is 4 and the line is ab.
TEST(HtmlStyleSheet, LinesEndAtEachTerminatorWithoutLengthLimit)
{
    const std::u16string longLine(400, u'x');
    struct Case
    {
        std::u16string text;
        size_t used;
        std::u16string line;
    };
    const Case cases[] = {
        {u"ab\ncd", 3, u"ab"},
        {u"ab\r\ncd", 4, u"ab"},
        {u"ab\rcd", 3, u"ab"}, // a lone CR takes nothing after it
        {u"\r\nx", 2, u""},
        {u"last", 4, u"last"},
        {longLine + u"\n", 401, longLine},
    };
    for (const Case& c : cases) {
        // Starts non-empty so that the case with an empty first line shows the output being
        // overwritten, not appended to or left as it was.
        std::u16string line = u"stale";
        EXPECT_EQ(NextStyleSheetLine(c.text, line), c.used) << QelUtf16ToUtf8(c.text);
        EXPECT_EQ(line, c.line) << QelUtf16ToUtf8(c.text);
    }
}

struct Sheet
{
    HtmlContext context;
    int result = 0;
    // The index goes to FindEntry unchecked; the tests rely on an unknown name coming out as null.
    const CZorHtmlNode* Style(std::u16string_view name)
    {
        return context.FindEntry(HtmlTable::Style, context.FindStyleIndexByName(name));
    }
    // The style holds, under key, the index of a row in table; -1 stands in when the key is
    // absent. A missing style gives null, so callers assert on the pointer before reading from it.
    const CZorHtmlNode* Format(std::u16string_view name, HtmlTable table, HtmlAnyKey key)
    {
        const CZorHtmlNode* style = Style(name);
        return style ? context.FindEntry(table, HtmlGetInt(*style, key, -1)) : nullptr;
    }
};

// The kind argument is the second namespace declaration on the page, and it changes how rules are
// stored: the spreadsheet test passes another one. The added line breaks put the first selector at
// the start of a line, because line layout matters to the result.
std::unique_ptr<Sheet> ReadSheet(const std::string& css, const std::string& kind = "xmlns:w=\"w\"")
{
    auto s = std::make_unique<Sheet>();
    CZorHtmlReader reader;
    s->result = reader.ReadBytes("<html xmlns:o=\"o\" " + kind + "><head><style>\n<!--\n" + css +
                                     "\n-->\n</style></head><body></body></html>",
                                 s->context);
    return s;
}

TEST(HtmlStyleSheet, SelectorsNameTheirRules)
{
    // Layout is part of the input: a selector line followed by a line with the body. OneLine has
    // both on one line and leaves no style, and neither does Open, whose brace is never closed; it
    // stands last so that no other rule follows the open brace.
    auto s = ReadSheet("p.MsoNormal, li.MsoNormal, div.MsoNormal\n\t{font-size:12pt;}\n"
                       "p.OneLine {font-size:9pt;}\n"
                       "h3\n{color:red;}\n"
                       "/* a comment\n that runs on */\n"
                       "span.Link\n{border:solid red 1pt;background:yellow;}\n"
                       "SPAN.Caps\n{border:solid red 1pt;}\n"
                       "p.Grid\n{layout-grid-mode:line;}\n"
                       "p.Auto\n{layout-grid-mode:auto;}\n"
                       "p.Plain\n{color:red;}\n"
                       "p.Open\n{color:red;");
    ASSERT_EQ(s->result, 1);
    const CZorHtmlNode* normal =
        s->Format(u"MsoNormal", HtmlTable::CharacterFormat, HtmlStyleKey::CharacterFormat);
    ASSERT_NE(normal, nullptr);
    // 12pt is stored as 1200, in hundredths of a point.
    EXPECT_EQ(HtmlGetInt(*normal, HtmlCharKey::Size, 0), 1200);
    EXPECT_EQ(s->Style(u"OneLine"), nullptr);
    EXPECT_EQ(s->Style(u"Open"), nullptr);
    const CZorHtmlNode* h3 = s->Format(u"h3", HtmlTable::CharacterFormat, HtmlStyleKey::CharacterFormat);
    ASSERT_NE(h3, nullptr);
    // The h3 rule sets only a colour, so the bold must come from defaults for the heading.
    EXPECT_EQ(HtmlGetInt(*h3, HtmlCharKey::Bold, 0), 1);

    // A span rule keeps its border and shading on the character format and
    // gets no paragraph defaults; the same in capitals is a paragraph rule.
    const CZorHtmlNode* link = s->Format(u"Link", HtmlTable::CharacterFormat, HtmlStyleKey::CharacterFormat);
    ASSERT_NE(link, nullptr);
    EXPECT_GE(HtmlGetInt(*link, HtmlCharKey::Border, -1), 0);
    EXPECT_GE(HtmlGetInt(*link, HtmlCharKey::Shading, -1), 0);
    const CZorHtmlNode* linkParagraph =
        s->Format(u"Link", HtmlTable::ParagraphFormat, HtmlStyleKey::ParagraphFormat);
    ASSERT_NE(linkParagraph, nullptr);
    EXPECT_EQ(HtmlGetInt(*linkParagraph, HtmlParaFormatKey::Alignment, -1), -1);
    const CZorHtmlNode* caps = s->Format(u"Caps", HtmlTable::ParagraphFormat, HtmlStyleKey::ParagraphFormat);
    ASSERT_NE(caps, nullptr);
    EXPECT_GE(HtmlGetInt(*caps, HtmlParaFormatKey::Border, -1), 0);
    EXPECT_EQ(HtmlGetInt(*caps, HtmlParaFormatKey::Alignment, -1), 1); // text-align:left added

    struct Grid
    {
        const char16_t* name;
        LONG mode;
    };
    // Plain declares no layout-grid-mode and still reads 1, so it must not be confused with auto,
    // which gives 0, or line, which gives -1.
    for (const Grid g : {Grid{u"Grid", -1}, Grid{u"Auto", 0}, Grid{u"Plain", 1}}) {
        const CZorHtmlNode* format =
            s->Format(g.name, HtmlTable::ParagraphFormat, HtmlStyleKey::ParagraphFormat);
        ASSERT_NE(format, nullptr) << QelUtf16ToUtf8(g.name);
        EXPECT_EQ(HtmlGetInt(*format, HtmlParaFormatKey::SnapToGrid, -1), g.mode) << QelUtf16ToUtf8(g.name);
    }
}

TEST(HtmlStyleSheet, SpreadsheetRulesKeepTheirBorderOnTheStyle)
{
    // The other namespace moves the border to the style entry itself, while the paragraph format
    // stays without one; in ReadSheet's default page the Caps rule puts it on the paragraph
    // format.
    auto s = ReadSheet("td.Cell\n{border:solid red 1pt;}", "xmlns:x=\"x\"");
    ASSERT_EQ(s->result, 1);
    const CZorHtmlNode* style = s->Style(u"Cell");
    ASSERT_NE(style, nullptr);
    EXPECT_GE(HtmlGetInt(*style, HtmlStyleKey::Border, -1), 0);
    const CZorHtmlNode* paragraph =
        s->Format(u"Cell", HtmlTable::ParagraphFormat, HtmlStyleKey::ParagraphFormat);
    ASSERT_NE(paragraph, nullptr);
    EXPECT_EQ(HtmlGetInt(*paragraph, HtmlParaFormatKey::Border, -1), -1);
}

TEST(HtmlStyleSheet, CellClassBecomesAChildOfTd)
{
    HtmlContext context;
    CZorHtmlReader reader;
    ASSERT_EQ(reader.ReadBytes("<html xmlns:o=\"o\" xmlns:w=\"w\"><head><style>\n<!--\ntd\n{color:blue;}\n"
                               "td.x\n{font-size:8pt;}\n-->\n</style></head><body><table><tr><td class=x "
                               "style='color:red'>t</td></tr></table></body></html>",
                               context),
              1);
    const int td = context.FindStyleIndexByName(u"td");
    const CZorHtmlNode* x = context.FindEntry(HtmlTable::Style, context.FindStyleIndexByName(u"x"));
    ASSERT_NE(x, nullptr);
    // The fallback is -2 and not -1, so a missing Parent key cannot pass as equal to a td index of
    // -1.
    EXPECT_EQ(HtmlGetInt(*x, HtmlStyleKey::Parent, -2), td);
    // The cell's loose text takes the class style and the cell's format.
    HtmlTreeNode* n = context.Tree().Begin().node;
    // Goes down whenever there is a child and sideways otherwise, never back up, so the run has to
    // lie on that path. Running off the end leaves null, which the assertion below catches.
    while (n && n->value.elementId != kHtmlRun)
        n = n->firstChild ? n->firstChild : n->next;
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->value.text, u"t");
    const CZorHtmlNode* paragraph = &n->parent->value;
    EXPECT_EQ(HtmlGetInt(*paragraph, HtmlParagraphKey::Style, -2), context.FindStyleIndexByName(u"x"));
    const CZorHtmlNode* format =
        context.FindEntry(HtmlTable::CharacterFormat, HtmlGetInt(n->value, HtmlRunKey::CharacterFormat, -1));
    ASSERT_NE(format, nullptr);
    // Red sits in the low byte, so 0x0000FF is the cell's inline colour; the blue of the td rule
    // would be 0xFF0000.
    EXPECT_EQ(HtmlGetInt(*format, HtmlCharKey::Colour, 0), 0x0000FF);
}

} // namespace HtmlStyleSheetTest
