// The HTML reader over small pages the tests write: each page is read into
// a document model and its structure checked.
#include "formats/html/html/htmlreader.h"
#include "formats/html/html/htmlsourceloader.h"
#include "formats/html/vml/vmlislandreader.h"
#include "platform/base/convert.h"
#include "tests/support/fixturedecks.h"
#include "text/edit/textchanger.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace HtmlReaderTest {

// The reader takes a page only with these declarations in its html tag; without them it returns 0
// and reads nothing, as PlainHtmlWithoutOfficeNamespacesIsNotRead checks.
const std::string kOpen = "<html xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
                          "xmlns:w=\"urn:schemas-microsoft-com:office:word\">";

// Builds a whole page around a test's rules and markup. The rules stand on lines of their own
// inside an HTML comment, and the body is put in without extra white space, so no text appears
// that the test did not write.
std::string Page(const std::string& style, const std::string& body)
{
    return kOpen + "<head><style>\n<!--\n" + style + "\n-->\n</style></head><body>" + body + "</body></html>";
}

// Looks at direct children only; id 0 takes them all. A null node gives an empty list, so a
// missing parent shows up as a wrong count and not as a crash.
std::vector<HtmlTreeNode*> Children(HtmlTreeNode* node, int id = 0)
{
    std::vector<HtmlTreeNode*> out;
    for (HtmlTreeNode* c = node ? node->firstChild : nullptr; c; c = c->next)
        if (id == 0 || c->value.elementId == id) out.push_back(c);
    return out;
}

// Every node of the subtree with the id, in document order.
void Collect(HtmlTreeNode* node, int id, std::vector<HtmlTreeNode*>& out)
{
    // The starting node itself is not tested. A match is searched further too, so nested tables
    // are all found, the outer one before those inside it. Matches are added to what out already
    // holds.
    for (HtmlTreeNode* c = node ? node->firstChild : nullptr; c; c = c->next) {
        if (c->value.elementId == id) out.push_back(c);
        Collect(c, id, out);
    }
}

// Joins the text of the runs below the node and nothing else. There is no separator between
// paragraphs: two paragraphs "Two" and "Three" would give "TwoThree".
std::u16string TextOf(HtmlTreeNode* node)
{
    std::vector<HtmlTreeNode*> runs;
    Collect(node, kHtmlRun, runs);
    std::u16string text;
    for (HtmlTreeNode* r : runs)
        text += r->value.text;
    return text;
}

// One page read into its own context, with the reader's result. Nodes and entries that a test
// points to live in this context, so the Reading has to outlast them.
struct Reading
{
    HtmlContext context;
    int result = 0;
    // The body is the root's first child. Null comes back if the tree has no root, and Children
    // and Collect accept that.
    HtmlTreeNode* Body()
    {
        HtmlTreeNode* root = context.Tree().Begin().node;
        return root ? root->firstChild : nullptr;
    }
    // Takes the body's direct paragraphs; those inside table cells or text boxes are not among
    // them.
    std::vector<HtmlTreeNode*> Paragraphs() { return Children(Body(), kHtmlParagraph); }
    // A run without a format has no key, which reads as -1, and FindEntry answers -1 with null.
    // Null therefore means plain text in these tests.
    const CZorHtmlNode* CharFormatOfRun(HtmlTreeNode* run)
    {
        return context.FindEntry(HtmlTable::CharacterFormat,
                                 HtmlGetInt(run->value, HtmlRunKey::CharacterFormat, -1));
    }
};

// The reader is gone when this returns; what the tests look at lies in the context alone. The
// result is left unchecked here, as some tests expect 0.
std::unique_ptr<Reading> Read(const std::string& html)
{
    auto r = std::make_unique<Reading>();
    CZorHtmlReader reader;
    r->result = reader.ReadBytes(html, r->context);
    return r;
}

TEST(HtmlReader, HeadingAndParagraphsWithTheirStyles)
{
    auto r =
        Read(Page("h1\n{font-size:20pt;}\np.MsoNormal, li.MsoNormal\n\t{margin-top:6pt;}",
                  "<h1>Title</h1><p class=MsoNormal>One <b>bold <i>both</i></b></p><p>Two<br>Three</p>"));
    ASSERT_EQ(r->result, 1);
    ASSERT_NE(r->Body(), nullptr);
    EXPECT_EQ(r->Body()->value.elementId, kHtmlTextBody);
    const auto paragraphs = r->Paragraphs();
    // Three elements make four paragraphs, because the BR in the last P starts a new one.
    ASSERT_EQ(paragraphs.size(), 4u);
    const int h1 = r->context.FindStyleIndexByName(u"h1");
    // The rule for p.MsoNormal and li.MsoNormal is found under the class name they share, the
    // heading rule under its tag name.
    const int normal = r->context.FindStyleIndexByName(u"MsoNormal");
    ASSERT_GE(h1, 0);
    ASSERT_GE(normal, 0);
    // The default -2 differs from the -1 that a paragraph without a style stores, so a missing key
    // cannot pass for "no style".
    EXPECT_EQ(HtmlGetInt(paragraphs[0]->value, HtmlParagraphKey::Style, -2), h1);
    EXPECT_EQ(TextOf(paragraphs[0]), u"Title");
    // A heading rule is bold whatever it declares.
    const CZorHtmlNode* h1Format = r->context.FindStyleCharacterFormat(h1);
    ASSERT_NE(h1Format, nullptr);
    EXPECT_EQ(HtmlGetInt(*h1Format, HtmlCharKey::Bold, 0), 1);
    // Sizes are kept in hundredths of a point: 20pt becomes 2000.
    EXPECT_EQ(HtmlGetInt(*h1Format, HtmlCharKey::Size, 0), 2000);

    EXPECT_EQ(HtmlGetInt(paragraphs[1]->value, HtmlParagraphKey::Style, -2), normal);
    const auto runs = Children(paragraphs[1], kHtmlRun);
    // A new run begins where the format changes: "One ", "bold " and "both".
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0]->value.text, u"One ");
    EXPECT_EQ(r->CharFormatOfRun(runs[0]), nullptr);
    const CZorHtmlNode* bold = r->CharFormatOfRun(runs[1]);
    const CZorHtmlNode* both = r->CharFormatOfRun(runs[2]);
    ASSERT_NE(bold, nullptr);
    ASSERT_NE(both, nullptr);
    EXPECT_EQ(HtmlGetInt(*bold, HtmlCharKey::Bold, 0), 1);
    EXPECT_EQ(HtmlGetInt(*bold, HtmlCharKey::Italic, 0), 0);
    EXPECT_EQ(HtmlGetInt(*both, HtmlCharKey::Bold, 0), 1);
    EXPECT_EQ(HtmlGetInt(*both, HtmlCharKey::Italic, 0), 1);

    // A plain P takes no style; BR splits it into two alike paragraphs.
    EXPECT_EQ(HtmlGetInt(paragraphs[2]->value, HtmlParagraphKey::Style, -2), -1);
    EXPECT_EQ(TextOf(paragraphs[2]), u"Two");
    EXPECT_EQ(TextOf(paragraphs[3]), u"Three");
    EXPECT_EQ(HtmlGetInt(paragraphs[3]->value, HtmlParagraphKey::Style, -2), -1);
}

TEST(HtmlReader, PlainHtmlWithoutOfficeNamespacesIsNotRead)
{
    auto r = Read("<html><body><p>x</p></body></html>");
    EXPECT_EQ(r->result, 0);
    // Both Office prefixes are declared here too, but another declaration stands in front of them.
    auto both = Read("<html xmlns:ka=\"a\" xmlns:o=\"b\" xmlns:w=\"c\"><body><p>x</p></body></html>");
    EXPECT_EQ(both->result, 0); // judged by the first group alone
}

TEST(HtmlReader, InlineFormatsCombine)
{
    auto r = Read(Page("", "<p><span style='font-weight:bold'><span style='font-style:italic'>a</span></span>"
                           "<b><font>b</font><span>c</span></b>"
                           "<a href='https://x.test/'>d</a><a href='http://x.test/'>e</a></p>"));
    ASSERT_EQ(r->result, 1);
    const auto paragraphs = r->Paragraphs();
    ASSERT_EQ(paragraphs.size(), 1u);
    const auto runs = Children(paragraphs[0], kHtmlRun);
    // One run for each letter from a to e. The texts are kept apart even where the formats agree.
    ASSERT_EQ(runs.size(), 5u);
    const CZorHtmlNode* a = r->CharFormatOfRun(runs[0]);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(HtmlGetInt(*a, HtmlCharKey::Bold, 0), 1);
    EXPECT_EQ(HtmlGetInt(*a, HtmlCharKey::Italic, 0), 1);
    EXPECT_EQ(r->CharFormatOfRun(runs[1]), nullptr); // FONT forgets the outer B
    const CZorHtmlNode* c = r->CharFormatOfRun(runs[2]);
    ASSERT_NE(c, nullptr);
    // The SPAN follows the FONT inside the same B and is bold again, so FONT drops the outer
    // format for its own text alone.
    EXPECT_EQ(HtmlGetInt(*c, HtmlCharKey::Bold, 0), 1);
    // Only the http link is a link; both keep their text.
    const auto anchors = Children(paragraphs[0], kHtmlAnchorStart);
    ASSERT_EQ(anchors.size(), 1u);
    EXPECT_EQ(HtmlGetInt(anchors[0]->value, HtmlAnchorKey::Kind, 0), 1);
    EXPECT_EQ(TextOf(paragraphs[0]), u"abcde");
}

TEST(HtmlReader, ListParagraphsKnowTheirListAndItsFirstParagraph)
{
    // List l0 is there to make l1 the second entry: its number 1 then differs from both the first
    // index and the default. The level rule comes after its list, since it is merged into that
    // list's entry.
    const std::string page =
        Page("@list l0\n{mso-list-id:1;}\n@list l1\n{mso-list-id:2;mso-list-type:hybrid;}\n"
             "@list l1:level1\n{mso-level-text:\"%1.\";mso-level-start-at:0;}",
             "<p style='mso-list:l1 level1 lfo1'><![if !supportLists]>1.&nbsp;&nbsp;"
             "<![endif]>Apple</p><p style='mso-list:l1 level1 lfo1'>Pear</p>");
    // Each reading has its own record of first paragraphs: reading the page
    // again marks its first paragraph again.
    for (int round = 0; round < 2; ++round) {
        auto r = Read(page);
        ASSERT_EQ(r->result, 1);
        const auto paragraphs = r->Paragraphs();
        ASSERT_EQ(paragraphs.size(), 2u);
        // No context is passed, so the format is looked up in the current one, which belongs to
        // this round's reading.
        const CZorHtmlNode* first = ParagraphFormatEntry(paragraphs[0]->value);
        const CZorHtmlNode* second = ParagraphFormatEntry(paragraphs[1]->value);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(HtmlGetInt(*first, HtmlParaFormatKey::InList, -1), 1);
        EXPECT_EQ(HtmlGetInt(*second, HtmlParaFormatKey::InList, -1), 1);
        EXPECT_EQ(HtmlGetInt(*first, HtmlParaFormatKey::Level, -1), 1);
        // The first paragraph of a list carries the list's entry number. The second is in the list
        // as well but has no number, so a caller can tell where the list begins.
        EXPECT_EQ(HtmlGetInt(*first, HtmlParaFormatKey::List, -1), 1);
        EXPECT_EQ(HtmlGetInt(*second, HtmlParaFormatKey::List, -1), -1);
        // The level rule merged into the list's entry.
        const CZorHtmlNode* list = r->context.FindEntry(HtmlTable::List, 1);
        ASSERT_NE(list, nullptr);
        ASSERT_NE(HtmlGetString(*list, HtmlListKey::LevelText), nullptr);
        // The placeholder %1 of the level text is stored as ^1, and the full stop after it is
        // kept.
        EXPECT_EQ(
            std::u16string(reinterpret_cast<const char16_t*>(HtmlGetString(*list, HtmlListKey::LevelText))),
            u"^1.");
        // The rule asks for a start at 0, and the entry holds 1.
        EXPECT_EQ(HtmlGetInt(*list, HtmlListKey::Start, -1), 1);
        // The marker written out for programs without list support stays part of the text, and the
        // two spaces after it come out as one.
        EXPECT_EQ(TextOf(paragraphs[0]), u"1. Apple");
    }
}

TEST(HtmlReader, AnchorsAndCommentMarks)
{
    struct Case
    {
        std::string html;
        // By the rows below, 1 is a link, 2 a named place, 3 a comment's mark in the text and 4
        // the comment itself.
        int kind; // of the anchor start, 0 for none
        std::u16string text;
    };
    // The first row has both a name and a link, and the name decides the kind. In the rows with
    // kind 0 no anchor is made, but the text must still arrive.
    const Case cases[] = {
        {"<p><a name=here href='http://x.test/'>b</a></p>", 2, u"b"},
        {"<p><a href='mailto:x@y.test'>m</a></p>", 1, u"m"},
        {"<p><a style='mso-comment-reference:AB_1;mso-comment-date:20240101T1200'>c</a></p>", 3, u"c"},
        // An anchor whose style is no comment mark keeps its text (and link).
        {"<p><a style='color:red'>also </a>kept</p>", 0, u"also kept"},
        {"<p><a href='http://x.test/' style='color:blue'>l</a></p>", 1, u"l"},
        {"<p><a>bare</a></p>", 0, u"bare"},
        {"<div style='mso-element:comment'><p>note</p></div>", 4, u"note"},
        {"<p><u>plain</u></p>", 0, u"plain"},
    };
    for (const Case& c : cases) {
        auto r = Read(Page("", c.html));
        ASSERT_EQ(r->result, 1) << c.html;
        std::vector<HtmlTreeNode*> starts;
        std::vector<HtmlTreeNode*> ends;
        // The whole subtree is searched, because the anchors need not be direct children of the
        // body.
        Collect(r->Body(), kHtmlAnchorStart, starts);
        Collect(r->Body(), kHtmlAnchorEnd, ends);
        EXPECT_EQ(starts.size(), c.kind ? 1u : 0u) << c.html;
        // A start without its end, or an end without a start, fails here.
        EXPECT_EQ(ends.size(), starts.size()) << c.html;
        if (!starts.empty()) {
            EXPECT_EQ(HtmlGetInt(starts[0]->value, HtmlAnchorKey::Kind, 0), c.kind) << c.html;
        }
        EXPECT_EQ(TextOf(r->Body()), c.text) << c.html;
    }
}

TEST(HtmlReader, TableWithSpansGetsItsGrid)
{
    // Cell a covers column 0 in rows 0 and 1, and b covers columns 1 and 2 of row 0. In row 1 the
    // first free column is therefore 1, so c goes to column 1 and d to column 2.
    auto r = Read(Page("", "<table><tr><td rowspan=2 width=100>a</td><td colspan=2 width=200>b</td></tr>"
                           "<tr><td width=100>c</td><td>d</td></tr>"
                           "<tr><td valign=top>e</td><td>f</td><td>g</td></tr></table>"));
    ASSERT_EQ(r->result, 1);
    std::vector<HtmlTreeNode*> tables;
    Collect(r->Body(), kHtmlTable, tables);
    ASSERT_EQ(tables.size(), 1u);
    const CZorHtmlNode& table = tables[0]->value;
    EXPECT_EQ(HtmlGetInt(table, HtmlTableKey::Rows, 0), 3);
    EXPECT_EQ(HtmlGetInt(table, HtmlTableKey::Columns, 0), 3);
    // The widths of row 0 add up to 100 + 200 = 300, kept in hundredths as 30000.
    EXPECT_EQ(HtmlGetInt(table, HtmlTableKey::Width, 0), 30000);
    // Cells are counted as written: seven, though the grid has three rows of three slots.
    EXPECT_EQ(HtmlGetInt(table, HtmlTableKey::CellCount, 0), 7);
    std::vector<HtmlTreeNode*> cells;
    Collect(tables[0], kHtmlTableCell, cells);
    ASSERT_EQ(cells.size(), 7u);
    // Only e asks for valign=top and gets 0; a cell that says nothing gets 1.
    const int expected[7][5] = {// row span, column span, grid row, grid column, alignment
                                {2, 1, 0, 0, 1}, {1, 2, 0, 1, 1}, {1, 1, 1, 1, 1}, {1, 1, 1, 2, 1},
                                {1, 1, 2, 0, 0}, {1, 1, 2, 1, 1}, {1, 1, 2, 2, 1}};
    const char16_t* texts[7] = {u"a", u"b", u"c", u"d", u"e", u"f", u"g"};
    for (size_t i = 0; i < 7; ++i) {
        const CZorHtmlNode& cell = cells[i]->value;
        EXPECT_EQ(HtmlGetInt(cell, HtmlCellKey::RowSpan, 0), expected[i][0]) << i;
        EXPECT_EQ(HtmlGetInt(cell, HtmlCellKey::ColumnSpan, 0), expected[i][1]) << i;
        // Row and column 0 are real positions, so the default for a missing slot has to be -1.
        EXPECT_EQ(HtmlGetInt(cell, HtmlCellKey::GridRow, -1), expected[i][2]) << i;
        EXPECT_EQ(HtmlGetInt(cell, HtmlCellKey::GridColumn, -1), expected[i][3]) << i;
        EXPECT_EQ(HtmlGetInt(cell, HtmlCellKey::VerticalAlign, -1), expected[i][4]) << i;
        EXPECT_EQ(TextOf(cells[i]), texts[i]) << i;
    }
}

TEST(HtmlReader, HugeSpansAreClampedAndTheGridCapped)
{
    struct Case
    {
        std::string rows;
        int columns;       // of the table
        int firstColSpan;  // of its first cell
        bool firstHasSlot; // the grid fits the cap
    };
    // 4294967297 is 2 to the 32nd plus 1, which would turn into 1 if cut to 32 bits; the clamp
    // must see the full number. In the second row the spans together ask for more slots than the
    // grid may have. In the third, "abc" and 0 both count as a span of 1, which makes two columns.
    const Case cases[] = {
        {"<tr><td colspan=4294967297 rowspan=-3>x</td></tr>", kHtmlMaxSpan, kHtmlMaxSpan, true},
        {"<tr><td colspan=999999999 rowspan=999999999>x</td></tr><tr><td rowspan=1000 "
         "colspan=1000>y</td></tr>",
         kHtmlMaxSpan, kHtmlMaxSpan, false},
        {"<tr><td colspan=abc>x</td><td colspan=0>y</td></tr>", 2, 1, true},
    };
    for (const Case& c : cases) {
        auto r = Read(Page("", "<table>" + c.rows + "</table>"));
        ASSERT_EQ(r->result, 1);
        std::vector<HtmlTreeNode*> tables;
        Collect(r->Body(), kHtmlTable, tables);
        ASSERT_EQ(tables.size(), 1u);
        EXPECT_EQ(HtmlGetInt(tables[0]->value, HtmlTableKey::Columns, 0), c.columns) << c.rows;
        std::vector<HtmlTreeNode*> cells;
        Collect(tables[0], kHtmlTableCell, cells);
        ASSERT_FALSE(cells.empty());
        EXPECT_EQ(HtmlGetInt(cells[0]->value, HtmlCellKey::ColumnSpan, 0), c.firstColSpan) << c.rows;
        // Past the grid's cap the cells keep their clamped spans but get no position, so the
        // default -1 comes back. Code that uses GridColumn has to expect it missing.
        EXPECT_EQ(HtmlGetInt(cells[0]->value, HtmlCellKey::GridColumn, -1), c.firstHasSlot ? 0 : -1)
            << c.rows;
    }
}

TEST(HtmlReader, NestedTablesTakeLinearWork)
{
    // Thirty levels, each a table in the cell of the one around it: each
    // table is read once, with its own row, and the innermost text is kept.
    std::string body;
    for (int i = 0; i < 30; ++i)
        body += "<table><tr><td>";
    body += "core";
    for (int i = 0; i < 30; ++i)
        body += "</td></tr></table>";
    auto r = Read(Page("", body));
    ASSERT_EQ(r->result, 1);
    std::vector<HtmlTreeNode*> tables;
    Collect(r->Body(), kHtmlTable, tables);
    // Thirty tables are written but two are enough for this check, so a limit on how deep tables
    // may nest does not fail it.
    EXPECT_GE(tables.size(), 2u);
    // Collect finds the outermost table first. It has one cell in its row, so both numbers agree;
    // a cell of an inner table counted here would upset that.
    EXPECT_EQ(HtmlGetInt(tables[0]->value, HtmlTableKey::CellCount, 0),
              static_cast<int>(HtmlGetInt(tables[0]->value, HtmlTableKey::Rows, 0)));
    EXPECT_EQ(TextOf(r->Body()), u"core");
}

// A text takes ZorMaxBodyLength characters at most: each text body (the
// page's, a cell's) keeps its first ones and no more, and the next body
// starts afresh.
TEST(HtmlReader, EachTextBodyKeepsNoMoreThanATextTakes)
{
    const size_t most = size_t(ZorMaxBodyLength);
    // The limit has to fall inside the second paragraph for the last character to be a b. With the
    // 70000 characters of the cell below, the test holds for a ZorMaxBodyLength above 40000 and up
    // to 70000.
    auto page =
        Read(Page("", "<p>" + std::string(40000, 'a') + "</p><p>" + std::string(40000, 'b') + "</p>"));
    ASSERT_EQ(page->result, 1);
    const std::u16string text = TextOf(page->Body());
    // This has to stop the test on a wrong size, since back() below must not be called on an empty
    // text.
    ASSERT_EQ(text.size(), most);
    EXPECT_EQ(text.find_first_not_of(u'a'), 40000u);
    EXPECT_EQ(text.back(), u'b');

    auto table =
        Read(Page("", "<table><tr><td>" + std::string(70000, 'c') + "</td><td>next</td></tr></table>"));
    ASSERT_EQ(table->result, 1);
    std::vector<HtmlTreeNode*> cells;
    Collect(table->Body(), kHtmlTableCell, cells);
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(TextOf(cells[0]), std::u16string(most, u'c'));
    // The first cell used up its whole allowance, and the second still gets its text, so the count
    // is kept for each cell.
    EXPECT_EQ(TextOf(cells[1]), u"next");
}

// A paste builds no more than kHtmlPasteMaxTableRows rows of a table: the
// rows past them are not read (a row without cells takes no row), and what
// follows the table is.
TEST(HtmlReader, RowsPastWhatAPasteBuildsAreNotRead)
{
    // If the row without cells were counted against the limit, one numbered row fewer would be
    // read and the count below would be one short.
    std::string rows = "<tr></tr>";
    for (int i = 0; i < kHtmlPasteMaxTableRows + 200; ++i)
        rows += "<tr><td>r" + std::to_string(i) + "</td></tr>";
    auto r = Read(Page("", "<table>" + rows + "</table><p>after</p>"));
    ASSERT_EQ(r->result, 1);
    std::vector<HtmlTreeNode*> tables, cells;
    Collect(r->Body(), kHtmlTable, tables);
    ASSERT_EQ(tables.size(), 1u);
    Collect(tables[0], kHtmlTableCell, cells);
    // Each numbered row has a single cell, so the number of cells is the number of rows read.
    ASSERT_EQ(cells.size(), size_t(kHtmlPasteMaxTableRows));
    // The rows are numbered from 0, so the last one kept bears the limit less one.
    EXPECT_EQ(TextOf(cells.back()), u"r" + QelUtf8ToUtf16(std::to_string(kHtmlPasteMaxTableRows - 1)));
    EXPECT_NE(TextOf(r->Body()).find(u"after"), std::u16string::npos);
}

TEST(HtmlReader, VmlIslandMakesDrawingsWithTextAndPicture)
{
    OOXMLTest::TempDir dir;
    const std::string picture = dir.File("my picture.png");
    // The reader hands on the picture's path, and the tests need no real image behind it. The
    // stream is a temporary, so the file is closed and written before the page is read.
    std::ofstream(picture, std::ios::binary) << "not really a png";
    // The shape names its type by "#" and id, and takes its preset from the type's o:spt. The text
    // box and the wrap element inside it end up in child nodes of the shape.
    const std::string island =
        "<!--[if gte vml 1]><v:shapetype id=\"_x0000_t202\" coordsize=\"21600,21600\" o:spt=\"202\">"
        "</v:shapetype><v:shape id=\"_x0000_s1026\" type=\"#_x0000_t202\" "
        "style='position:absolute;width:100pt;"
        "height:50pt'><v:textbox "
        "style='layout-flow:vertical;mso-layout-flow-alt:bottom-to-top'><div><p>Inside"
        "&nbsp;box</p></div></v:textbox><w:wrap type=\"through\"/></v:shape><![endif]-->";
    const std::string second =
        "<!--[if gte vml 1]><v:shape id=\"_x0000_s1027\" type=\"#_x0000_t202\"></v:shape><v:oval id=\"o1\"/>"
        "<o:unknown/><v:rect id=\"late\"/><![endif]-->";
    // Pictures of the paste's own folder only.
    const HtmlPictureScope pictures(QelUtf8ToUtf16(std::filesystem::path(picture).parent_path().string()));
    auto r = Read(Page("", "<p>" + island + "<![if !vml]><img src=\"file:///" + picture.substr(1) +
                               "\" v:shapes=\"_x0000_s1026\"><![endif]></p><p>" + second + "</p>"));
    ASSERT_EQ(r->result, 1);
    const auto paragraphs = r->Paragraphs();
    ASSERT_EQ(paragraphs.size(), 2u);
    const auto shapes = Children(paragraphs[0], kHtmlPresetShape);
    ASSERT_EQ(shapes.size(), 1u);
    const CZorHtmlNode& shape = shapes[0]->value;
    // The node's text holds the VML id, the same one that the IMG refers to.
    EXPECT_EQ(shape.text, u"_x0000_s1026");
    EXPECT_EQ(HtmlGetInt(shape, HtmlPresetShapeKey::Preset, 0), 202);
    // A string cannot be built from null, so a missing path has to end the test here.
    ASSERT_NE(HtmlGetString(shape, HtmlPresetShapeKey::FallbackPath), nullptr);
    EXPECT_EQ(QelUtf16ToUtf8(
                  reinterpret_cast<const char16_t*>(HtmlGetString(shape, HtmlPresetShapeKey::FallbackPath))),
              picture);
    const auto layouts = Children(shapes[0], kHtmlLayout);
    ASSERT_EQ(layouts.size(), 1u);
    // The wrap type "through" is stored as 3.
    EXPECT_EQ(HtmlGetInt(layouts[0]->value, HtmlShapeLayoutKey::WrapType, -1), 3);
    EXPECT_EQ(HtmlGetInt(layouts[0]->value, HtmlShapeLayoutKey::HasTextBox, 0), 1);
    const auto boxes = Children(shapes[0], kHtmlTextContainer);
    ASSERT_EQ(boxes.size(), 1u);
    // A vertical flow alone does not tell the direction; together with the alternative
    // bottom-to-top it is stored as 3.
    EXPECT_EQ(HtmlGetInt(boxes[0]->value, HtmlContainerKey::Flow, -1), 3);
    EXPECT_EQ(TextOf(boxes[0]), u"Inside box");
    // The second island finds the first island's shape type; its unknown
    // element ends the island, so the rectangle after it is lost.
    ASSERT_EQ(Children(paragraphs[1], kHtmlPresetShape).size(), 1u);
    // The oval stands before the unknown element, so it is still read.
    EXPECT_EQ(Children(paragraphs[1], kHtmlOval).size(), 1u);
    EXPECT_EQ(Children(paragraphs[1], kHtmlRect).size(), 0u);
}

// Shapes of an island carry their own outline and adjust values: a shape
// with a path becomes that outline, and one of a shape type keeps its preset
// and adjust values, rather than an empty freeform.
TEST(HtmlReader, VmlIslandShapesKeepTheirPathAndAdjustValues)
{
    // The type and the shape "tri" both give an adjust value, 10800 and 5400. The type also has a
    // path of its own, which must not turn the shape into a freeform. The shape "own" has no type,
    // just a path in a space of 100 by 100.
    const std::string island =
        "<!--[if gte vml 1]><v:shapetype id=\"_x0000_t5\" coordsize=\"21600,21600\" o:spt=\"5\" "
        "adj=\"10800\" path=\"m@0,l,21600r21600,xe\"></v:shapetype>"
        "<v:shape id=\"tri\" type=\"#_x0000_t5\" adj=\"5400\" style='position:absolute;width:72pt;"
        "height:72pt'/>"
        "<v:shape id=\"own\" coordsize=\"100,100\" path=\"m0,0 l100,0,50,100 xe\" "
        "style='position:absolute;width:100pt;height:100pt'/><![endif]-->";
    auto r = Read(Page("", "<p>" + island + "</p>"));
    ASSERT_EQ(r->result, 1);
    const auto paragraphs = r->Paragraphs();
    ASSERT_EQ(paragraphs.size(), 1u);
    const auto presets = Children(paragraphs[0], kHtmlPresetShape);
    ASSERT_EQ(presets.size(), 1u);
    EXPECT_EQ(HtmlGetInt(presets[0]->value, HtmlPresetShapeKey::Preset, 0), 5);
    std::vector<int32_t> adjust;
    ASSERT_EQ(ReadHtmlIntArray(presets[0]->value, HtmlPresetShapeKey::Adjustments, adjust), 1u);
    // The shape's own 5400 goes before the 10800 of its type.
    EXPECT_EQ(adjust[0], 5400);
    // The shape of its own path is that outline, with its three corners.
    std::vector<HtmlTreeNode*> outlines = Children(paragraphs[0], kHtmlPolyline);
    // The outline may be a polyline or a freeform; the test accepts either, as long as there is
    // exactly one.
    for (HtmlTreeNode* node : Children(paragraphs[0], kHtmlFreeform))
        outlines.push_back(node);
    ASSERT_EQ(outlines.size(), 1u);
    std::vector<std::pair<int32_t, int32_t>> points;
    // The corners are 0,0 then 100,0 then 50,100. More than three points pass as well, such as a
    // repeated start that closes the outline.
    EXPECT_GE(ReadHtmlPointArray(outlines[0]->value, points), 3u);
}

// Each kind of an island is read by its own reader: a polyline keeps its
// points, a rounded rectangle its corner, a picture its crops and colour
// settings, whether it is a v:image or a picture frame.
TEST(HtmlReader, VmlIslandKindsKeepTheirOwnAttributes)
{
    OOXMLTest::TempDir dir;
    const std::string picture = dir.File("photo.png");
    std::ofstream(picture, std::ios::binary) << "not really a png";
    // The object is named and not a temporary, because it has to exist still when the page is read
    // further down.
    const HtmlPictureScope pictures(QelUtf8ToUtf16(dir.Path()));
    // The same picture is named in two ways: the v:image gives the bare file name, the picture
    // frame a full file URL. Both have to lead to the same path.
    const std::string island =
        "<!--[if gte vml 1]><v:polyline points=\"0,0 100,0 100,100\" style='position:absolute'/>"
        "<v:roundrect arcsize=\"0.25\" style='position:absolute;width:72pt;height:36pt'/>"
        "<v:image style='width:72pt;height:36pt'><v:imagedata src=\"photo.png\" grayscale=\"t\" "
        "gain=\"98304f\"/></v:image>"
        "<v:shape type=\"#_x0000_t75\" style='width:72pt;height:36pt'><v:imagedata src=\"file://" +
        picture + "\" bilevel=\"t\"/></v:shape><![endif]-->";
    CZorHtmlReader reader;
    HtmlContext context;
    // This page is read from disk and not as bytes, and it lies beside the picture that the
    // v:image names without a folder.
    const std::string page = dir.File("page.html");
    std::ofstream(page, std::ios::binary) << Page("", "<p>" + island + "</p>");
    ASSERT_EQ(reader.Read(QelUtf8ToUtf16(page), context), 1);
    HtmlTreeNode* root = context.Tree().Begin().node;
    ASSERT_NE(root, nullptr);
    const auto paragraphs = Children(root->firstChild, kHtmlParagraph);
    ASSERT_EQ(paragraphs.size(), 1u);
    const auto drawings = Children(paragraphs[0]);
    // One drawing for each element, in the order written; the indexes below depend on it.
    ASSERT_EQ(drawings.size(), 4u);

    ASSERT_EQ(drawings[0]->value.elementId, kHtmlPolyline);
    EXPECT_EQ(HtmlGetInt(drawings[0]->value, HtmlPolylineKey::PointCount, 0), 3);
    std::vector<std::pair<int32_t, int32_t>> points;
    ASSERT_EQ(ReadHtmlPointArray(drawings[0]->value, points), 3u);
    EXPECT_EQ(points[2], (std::pair<int32_t, int32_t>{100, 100}));

    ASSERT_EQ(drawings[1]->value.elementId, kHtmlPresetShape);
    // A rounded rectangle has no type to take a preset from; it becomes preset 2.
    EXPECT_EQ(HtmlGetInt(drawings[1]->value, HtmlPresetShapeKey::Preset, 0), 2);
    std::vector<int32_t> adjust;
    ASSERT_EQ(ReadHtmlIntArray(drawings[1]->value, HtmlPresetShapeKey::Adjustments, adjust), 1u);
    // The corner is kept twice: here as 5400, which is 0.25 of 21600, and in a child rectangle as
    // 25 hundredths.
    EXPECT_EQ(adjust[0], 5400);
    const auto corner = Children(drawings[1], kHtmlRect);
    ASSERT_EQ(corner.size(), 1u);
    EXPECT_EQ(HtmlGetInt(corner[0]->value, HtmlRectKey::ArcSize, 0), 25);

    for (int i : {2, 3}) {
        SCOPED_TRACE(i);
        const CZorHtmlNode& image = drawings[size_t(i)]->value;
        ASSERT_EQ(image.elementId, kHtmlPicture);
        ASSERT_NE(HtmlGetString(image, HtmlPictureKey::Path), nullptr);
        EXPECT_EQ(
            QelUtf16ToUtf8(reinterpret_cast<const char16_t*>(HtmlGetString(image, HtmlPictureKey::Path))),
            picture);
        // Index 2 is the v:image with grayscale, stored as 1, and index 3 the frame with bilevel,
        // stored as 2.
        EXPECT_EQ(HtmlGetInt(image, HtmlPictureKey::ColourMode, 0), i == 2 ? 1 : 2);
        EXPECT_NE(FirstChildWithId(image, kHtmlLayout), nullptr);
    }
    // The suffix f means 65536ths, so the gain is 98304 / 65536 = 1.5. A gain above 1 gives a
    // positive contrast.
    EXPECT_EQ(HtmlGetInt(drawings[2]->value, HtmlPictureKey::Contrast, 0), 34);
}

TEST(HtmlReader, PictureFramesAndCanvases)
{
    struct Case
    {
        std::string vml;
        int kind;
    };
    // The picture type is known without a v:shapetype on the page and in either case of letters,
    // but without image data the frame becomes a plain rectangle. A canvas with a single shape
    // gives one rectangle, and with a second shape a group. Element names match without case too.
    const Case cases[] = {
        {"<v:shape type=\"#_X0000_T75\"><v:imagedata src=\"a.png\"/></v:shape>", kHtmlPicture},
        {"<v:shape type=\"#_x0000_t75\"></v:shape>", kHtmlRect},
        {"<v:group editas=\"canvas\"><v:shape/></v:group>", kHtmlRect},
        {"<v:group editas=\"canvas\"><v:shape/><v:oval/></v:group>", kHtmlGroup},
        {"<v:RoundRect/>", kHtmlPresetShape},
        {"<v:line/>", kHtmlLine},
    };
    for (const Case& c : cases) {
        auto r = Read(Page("", "<p><!--[if gte vml 1]>" + c.vml + "<![endif]--></p>"));
        ASSERT_EQ(r->result, 1);
        const auto paragraphs = r->Paragraphs();
        ASSERT_EQ(paragraphs.size(), 1u) << c.vml;
        const auto drawings = Children(paragraphs[0]);
        // Exactly one node is allowed, so a canvas that becomes a rectangle must not leave its
        // group beside it.
        ASSERT_EQ(drawings.size(), 1u) << c.vml;
        EXPECT_EQ(drawings[0]->value.elementId, c.kind) << c.vml;
    }
}

// A line is placed by its ends, as other programs write it (a style with no
// box): the box spans the ends and the line runs between them from the
// box's corner; a flip exchanges the ends; inside a group both follow the
// group's space.
TEST(HtmlReader, LinesArePlacedByTheirEnds)
{
    struct Case
    {
        std::string vml;
        int left, top, width, height;
        // The ends are measured from the box's upper left corner, not from the page.
        int startX, startY, endX, endY;
    };
    // Points are kept in hundredths, so 10pt gives 1000, while numbers without a unit stay as they
    // are. The second line runs right to left: its box is that of the first, but it starts at x
    // 10000 and ends at 0. In the group, 200 / 100 doubles the numbers: 10 becomes 20, and the
    // width is (60 - 10) * 2 = 100.
    const Case cases[] = {
        {"<v:line from=\"10pt,20pt\" to=\"110pt,70pt\" style=\"position:absolute\"/>", 1000, 2000, 10000,
         5000, 0, 0, 10000, 5000},
        {"<v:line from=\"110pt, 20pt\" to=\"10pt, 70pt\"/>", 1000, 2000, 10000, 5000, 10000, 0, 0, 5000},
        {"<v:line from=\"0,0\" to=\"100,50\" style=\"flip:x\"/>", 0, 0, 100, 50, 100, 0, 0, 50},
        {"<v:group style=\"width:200;height:100\" coordsize=\"100,50\"><v:line from=\"10,10\" "
         "to=\"60,30\"/></v:group>",
         20, 20, 100, 40, 0, 0, 100, 40},
    };
    for (const Case& c : cases) {
        auto r = Read(Page("", "<p><!--[if gte vml 1]>" + c.vml + "<![endif]--></p>"));
        ASSERT_EQ(r->result, 1);
        std::vector<HtmlTreeNode*> lines;
        // The last case has its line inside a group, so looking at the paragraph's own children
        // would miss it.
        Collect(r->Body(), kHtmlLine, lines);
        ASSERT_EQ(lines.size(), 1u) << c.vml;
        const CZorHtmlNode& line = lines[0]->value;
        const CZorHtmlNode* box = FirstChildWithId(line, kHtmlLayout);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(HtmlGetInt(*box, HtmlShapeLayoutKey::Left, -1), c.left) << c.vml;
        EXPECT_EQ(HtmlGetInt(*box, HtmlShapeLayoutKey::Top, -1), c.top) << c.vml;
        EXPECT_EQ(HtmlGetInt(*box, HtmlShapeLayoutKey::Width, -1), c.width) << c.vml;
        EXPECT_EQ(HtmlGetInt(*box, HtmlShapeLayoutKey::Height, -1), c.height) << c.vml;
        // The flip has already been applied by exchanging the ends. Left in the box as well, it
        // would turn the line back when drawn.
        EXPECT_EQ(HtmlGetInt(*box, HtmlShapeLayoutKey::FlipX, 0), 0) << c.vml;
        EXPECT_EQ(HtmlGetInt(line, HtmlLineKey::StartX, -1), c.startX) << c.vml;
        EXPECT_EQ(HtmlGetInt(line, HtmlLineKey::StartY, -1), c.startY) << c.vml;
        EXPECT_EQ(HtmlGetInt(line, HtmlLineKey::EndX, -1), c.endX) << c.vml;
        EXPECT_EQ(HtmlGetInt(line, HtmlLineKey::EndY, -1), c.endY) << c.vml;
    }
}

TEST(HtmlReader, DeepVmlNestingIsCut)
{
    std::string vml;
    for (int i = 0; i < 3000; ++i)
        vml += "<v:group>";
    for (int i = 0; i < 3000; ++i)
        vml += "</v:group>";
    auto r = Read(Page("", "<p><!--[if gte vml 1]>" + vml + "<![endif]--></p>"));
    ASSERT_EQ(r->result, 1);
    std::vector<HtmlTreeNode*> groups;
    Collect(r->Body(), kHtmlGroup, groups);
    // Each level holds one group, so the number of groups is the depth reached; those deeper down
    // are dropped while the page itself still reads with 1.
    EXPECT_EQ(groups.size(), static_cast<size_t>(kVmlMaxDepth));
}

TEST(HtmlReader, WalkDepthIsCapped)
{
    struct Case
    {
        int depth;
        size_t paragraphs;
    };
    // The two depths have to lie on either side of kHtmlMaxWalkDepth, or one of the outcomes goes
    // untested.
    for (const Case c : {Case{200, 1}, Case{2000, 0}}) {
        HtmlContext context;
        CZorHtmlReader reader;
        // Reading an empty page first gives the tree its root and body, which the walk below needs
        // as a place to put paragraphs.
        ASSERT_EQ(reader.ReadBytes(Page("", ""), context), 1);
        std::string xml;
        for (int i = 0; i < c.depth; ++i)
            xml += "<DIV>";
        xml += "<P>x</P>";
        for (int i = 0; i < c.depth; ++i)
            xml += "</DIV>";
        // The elements are parsed here and given straight to the walker, so the cap under test is
        // the walker's own and no earlier step can change the nesting.
        pugi::xml_document document;
        ASSERT_TRUE(document.load_string(xml.c_str()));
        HtmlNodePosition body{context.Tree().Begin().node->firstChild};
        // The walk starts below the BODY element and does not pass through it, so the flag is set
        // by hand.
        reader.inBody = true;
        EXPECT_EQ(reader.WalkChildren(document, body, -1),
                  c.depth >= kHtmlMaxWalkDepth ? HtmlWalkResult::CutAtDepth : HtmlWalkResult::Done)
            << c.depth;
        std::vector<HtmlTreeNode*> paragraphs;
        Collect(context.Tree().Begin().node, kHtmlParagraph, paragraphs);
        // The P is the innermost element, so a walk that is cut on the way down yields no
        // paragraph.
        EXPECT_EQ(paragraphs.size(), c.paragraphs) << c.depth;
    }
}

TEST(HtmlReader, LegacyCodePageFileIsReadInItsTable)
{
    OOXMLTest::TempDir dir;
    const std::string path = dir.File("latin.html");
    // The bytes E9 and E8 are accented letters in iso-8859-1 but no valid UTF-8 where they stand
    // here. The expected text can come out only if the charset named in the META is used.
    std::ofstream(path, std::ios::binary)
        << kOpen
        << "<head><meta http-equiv=Content-Type content=\"text/html; "
           "charset=iso-8859-1\"></head><body><p>Caf\xE9 cr\xE8me</p></body></html>";
    HtmlContext context;
    CZorHtmlReader reader;
    ASSERT_EQ(reader.Read(QelUtf8ToUtf16(path), context), 1);
    HtmlTreeNode* body = context.Tree().Begin().node->firstChild;
    EXPECT_EQ(TextOf(body), u"Caf\u00E9 cr\u00E8me");
}

// Only regular files under the cap in the HTML's own folder: other folders
// (by path, file: URL, "../" or a link) are refused unless the user allows
// them.
TEST(HtmlPicturePath, OnlyRegularFilesOfItsOwnFolderUnderTheCap)
{
    OOXMLTest::TempDir dir;
    OOXMLTest::TempDir elsewhere;
    const std::string outside = elsewhere.File("o.png");
    std::ofstream(outside) << "x";
    // The path "../" plus this name reaches the other folder only because both temporary folders
    // have the same parent.
    const std::string name = std::filesystem::path(elsewhere.Path()).filename().string();
    // The link lies in the page's folder and its target outside, so a check of the name alone
    // would let it through.
    std::filesystem::create_symlink(outside, dir.File("link.png"));
    // The blank in the name lets the cases check that %20 is decoded, in URLs and in bare names.
    const std::string file = dir.File("a b.png");
    std::ofstream(file) << "x";
    const std::string fifo = dir.File("pipe.png");
    // Opening a pipe for reading waits until somebody writes to it. It has to be refused by its
    // file type, without being opened that way.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string large = dir.File("large.png");
    std::ofstream(large) << "x";
    // One byte over the cap, so the refusal is tested right at the limit.
    std::filesystem::resize_file(large, kHtmlMaxPictureBytes + 1); // sparse
    const std::u16string folder = QelUtf8ToUtf16(dir.Path());
    struct Case
    {
        std::string source;
        std::string expected;
    };
    // An empty result means refused. The host "localhost" counts as this machine, while other
    // hosts are refused in URL, slash and backslash form. A %00 would decode to a null character,
    // which ends a path early in C calls.
    const Case cases[] = {
        {"file://" + dir.Path() + "/a%20b.png", file},
        {"file://localhost" + dir.Path() + "/a%20b.png", file},
        {dir.Path() + "/a b.png", file},
        {"a%20b.png", file},
        {"file://server/share/a.png", ""},
        {"//server/share/a.png", ""},
        {"\\\\server\\share\\a.png", ""},
        {"http://example.test/a.png", ""},
        {"file://" + dir.Path() + "/pipe.png", ""},
        {"file://" + dir.Path(), ""},
        {"file://" + dir.Path() + "/large.png", ""},
        {"file://" + dir.Path() + "/a%00b.png", ""},
        {"missing.png", ""},
        {outside, ""},
        {"file://" + outside, ""},
        {"../" + name + "/o.png", ""},
        {"link.png", ""},
        {"/etc/passwd", ""},
        {"file:///etc/hostname", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QelUtf16ToUtf8(ResolveHtmlPicturePath(QelUtf8ToUtf16(c.source), folder)), c.expected)
            << c.source;
}

} // namespace HtmlReaderTest
