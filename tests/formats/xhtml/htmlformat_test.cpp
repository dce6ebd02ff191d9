// The HTML formatter: the tokenizer on small inputs, styles and their stack,
// the walk over small pages (text boxes, tables, pictures), fetched web
// pictures with a fetcher of the test's own, and a saved web page of the
// tests' data pasted onto a slide of a real deck, saved and read back.
#include "app/startup/engines.h"
#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "document/pages/slidepage.h"
#include "document/shapes/zorshape.h"
#include "formats/ooxml/base/elementreaders.h"
#include "formats/ooxml/drivers/exportdriver.h"
#include "formats/ooxml/drivers/importdriver.h"
#include "formats/xhtml/htmlformatcontext.h"
#include "formats/xhtml/htmlformatpictures.h"
#include "formats/xhtml/htmlformatstyles.h"
#include "formats/xhtml/htmlformattext.h"
#include "formats/xhtml/htmlformattokenizer.h"
#include "formats/xhtml/htmlformatwalk.h"
#include "formats/xhtml/linkedpicturefetch.h"
#include "platform/base/convert.h"
#include "platform/registry/registry.h"
#include "shape/core/units.h"
#include "shape/form/graphicframe.h"
#include "shape/form/picture.h"
#include "shape/style/brush.h"
#include "shape/style/color.h"
#include "shape/style/pen.h"
#include "shape/style/solidbrush.h"
#include "shape/table/table.h"
#include "tests/formats/testengine.h"
#include "tests/support/fixturedecks.h"
#include "text/edit/textchanger.h"
#include "text/fonts/textfont.h"
#include "text/model/textbrush.h"
#include "text/model/textdocument.h"
#include "text/model/textformats.h"
#include "text/model/textobject.h"
#include "text/model/textparagraph.h"
#include "text/model/textstring.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace HtmlFormatTest {

using Qel::Memory::SharePtr;
using Qel::Shape::Form;

constexpr const char* kPng = "\x89PNG\r\n\x1a\n";

// Every tag of the input with the text before it: "text|tag".
std::vector<std::string> Tokens(const std::string& input, bool endTagMode = false)
{
    HtmlFormatReader reader(input);
    CXMLFormatter formatter(reader);
    std::vector<std::string> out;
    std::string tag, text;
    while (formatter.ReadTag(tag, &text, endTagMode))
        out.push_back(text + "|" + tag);
    return out;
}

using TokenCase = std::pair<std::string, std::vector<std::string>>;

TEST(HtmlFormatTokenizer, CutsTagsWithTheTextBeforeThem)
{
    const std::vector<TokenCase> cases = {
        {"a<b>c<i>", {"a|b", "c|i"}},
        // Text after the last tag is never handed out.
        {"<p>tail", {"|p"}},
        // A ">" inside the first quoted value does not end the tag.
        {"<a title=\"x>y\" href=z>\nnext<b>", {"|a title=\"x>y\" href=z", " next|b"}},
        // Inside the second quoted value it does.
        {"<a x=\"1\" y=\"2>3\">", {"|a x=\"1\" y=\"2"}},
        // A CDATA section holding ">" is read whole.
        {"<![CDATA[a>b]]><p>", {"|![CDATA[a>b]]", "|p"}},
        // A comment ends at its first ">".
        {"<!-- a > b --><p>", {"|!-- a", " b -->|p"}},
        // Lines are joined with one blank.
        {"<td\nclass=x>", {"|td class=x"}},
        // Tags are trimmed of blanks and tabs.
        {"< \tb \t>", {"|b"}},
        // An input that ends inside a tag yields nothing more.
        {"<p>x<b", {"|p"}},
        // A last line without a line feed still counts.
        {"<p>", {"|p"}},
        // A lone carriage return ends a line and keeps the byte behind it.
        {"<p>ab\rcd<b>", {"|p", "ab cd|b"}},
        {"<p>ab\r\ncd<b>", {"|p", "ab cd|b"}},
    };
    for (const TokenCase& c : cases)
        EXPECT_EQ(Tokens(c.first), c.second) << c.first;
}

TEST(HtmlFormatTokenizer, LongLinesKeepTheirWordsAndCharacters)
{
    // Lines far longer than any buffer keep every character in place, a
    // multi-byte character included.
    const std::string word = std::string(400, 'w') + "\xC3\xA9" + std::string(400, 'v');
    EXPECT_EQ(Tokens("<p>" + word + "<b>"), (std::vector<std::string>{"|p", word + "|b"}));

    // A minified page on one line: every tag of it comes out.
    std::string line;
    for (int i = 0; i < 50000; ++i)
        line += "<b title=\"t\">x</b>";
    const std::vector<std::string> tokens = Tokens(line);
    ASSERT_EQ(tokens.size(), 100000u);
    EXPECT_EQ(tokens.front(), "|b title=\"t\"");
    EXPECT_EQ(tokens.back(), "x|/b");
}

TEST(HtmlFormatTokenizer, EndTagModeReadsScriptsWhole)
{
    EXPECT_EQ(Tokens("if (a < b) x();</SCRIPT >", true),
              (std::vector<std::string>{"if (a < b) x();|/SCRIPT"}));
    EXPECT_TRUE(IsEndTagOf("/SCRIPT more", "script"));
    EXPECT_FALSE(IsEndTagOf("/", "script"));
    EXPECT_FALSE(IsEndTagOf("SCRIPT", "script"));
    EXPECT_TRUE(IsCommentTag("!-- x"));
    EXPECT_FALSE(IsCommentTag("!--"));
    EXPECT_TRUE(IsCommentTag("// x"));
}

TEST(HtmlFormatTokenizer, SkipsElementsAndReadsElementText)
{
    {
        HtmlFormatReader reader("<x><y>in</y></x><after>");
        CXMLFormatter formatter(reader);
        std::string tag;
        ASSERT_TRUE(formatter.ReadTag(tag, nullptr));
        EXPECT_TRUE(formatter.SkipElement(tag, "x"));
        ASSERT_TRUE(formatter.ReadTag(tag, nullptr));
        EXPECT_EQ(tag, "after");
    }
    {
        // An element inside that has no end tag makes the skip consume the
        // rest and fail.
        HtmlFormatReader reader("<x><br></x><after>");
        CXMLFormatter formatter(reader);
        std::string tag;
        ASSERT_TRUE(formatter.ReadTag(tag, nullptr));
        EXPECT_FALSE(formatter.SkipElement(tag, "x"));
    }
    {
        // Deep nesting is not followed forever.
        std::string deep;
        for (int i = 0; i < 5000; ++i)
            deep += "<d>";
        deep = "<x>" + deep;
        HtmlFormatReader reader(deep);
        CXMLFormatter formatter(reader);
        std::string tag;
        ASSERT_TRUE(formatter.ReadTag(tag, nullptr));
        EXPECT_FALSE(formatter.SkipElement(tag, "x"));
    }
    {
        HtmlFormatReader reader("a<b>c</b><?x?>d</TITLE>");
        CXMLFormatter formatter(reader);
        std::string text;
        formatter.ReadElementText("TITLE", text);
        EXPECT_EQ(text, "acd");
    }
}

TEST(HtmlFormatStyles, DeclarationsLengthsAndColours)
{
    CTextStyleObj style;
    ApplyStyleDeclarations(style, "font-family: 'Times New Roman'; font-size: 12pt; font-size: 150%; "
                                  "font-weight: 700; text-decoration: underline; color: #FF0000; x: y");
    EXPECT_EQ(style.family, "Times New Roman");
    EXPECT_EQ(style.size, 180);
    // A numeric weight of 600 and more is bold.
    EXPECT_EQ(style.bold, 1);
    EXPECT_EQ(style.underline, 1);
    EXPECT_EQ(style.color, 0x0000FFu);
    EXPECT_EQ(style.flags, HtmlStyleFlag::Family | HtmlStyleFlag::Size | HtmlStyleFlag::Bold |
                               HtmlStyleFlag::Underline | HtmlStyleFlag::Color);

    const std::vector<std::pair<std::string, float>> lengths = {{"12pt", 120.0f}, {"16px", 125.0f},
                                                                {"12", 120.0f},   {"150%", 270.0f},
                                                                {"medium", 0.0f}, {"1.5pt", 15.0f}};
    for (const auto& [text, tenths] : lengths)
        EXPECT_FLOAT_EQ(ParseLength(text, 180.0f), tenths) << text;

    const std::vector<std::pair<std::string, uint32_t>> colours = {
        {"#FF0000", 0x0000FF},   {"#f00", 0xCCCCCC},      {"red", 0x0000FF},
        {"rgb(255,0,0)", 0},     {"LightGrey", 0xD3D3D3}, {"lightgray", 0},
        {"#12345678", 0x563412}, {"Navy", 0x800000},      {"RebeccaPurple", 0}};
    for (const auto& [text, colour] : colours)
        EXPECT_EQ(ParseColor(text), colour) << text;
    // A pair of "#rrggbb" ends at its first character that is no digit, a
    // NUL or a byte of a longer character included; the next pair counts.
    EXPECT_EQ(ParseColor(std::string("#1") + '\0' + "3456"), 0x563401u);
    EXPECT_EQ(ParseColor("#1é2345"), 0x340001u);
}

// A paste starts from the faces and size its caller gives: the East Asian
// family Gulim, the Latin face Arial, 18 pt.
TEST(HtmlFormatStyles, PastesStartFromGulimArialAnd18Points)
{
    HtmlBuildContext context(nullptr);
    SetHtmlFormatDefaults(context);
    EXPECT_EQ(context.style.family, "\xEA\xB5\xB4\xEB\xA6\xBC");
    EXPECT_EQ(context.style.asciiFont, "Arial");
    EXPECT_EQ(context.style.size, 180);
}

TEST(HtmlFormatStyles, SplitsAttributesAsWritten)
{
    std::vector<std::string> items;
    EXPECT_EQ(SplitAttributes(items, "class=\"a b\" style='color: red' width= 10 bare", '='), 3);
    EXPECT_EQ(items, (std::vector<std::string>{"class=a b", "style=color: red", "width= 10"}));
    items.clear();
    // A bare word before the first name is part of that item's name.
    EXPECT_EQ(SplitAttributes(items, "nowrap width=3", '='), 1);
    EXPECT_EQ(items.front(), "nowrap width=3");
    items.clear();
    // An unclosed quote and a separator followed by blanks only end the loop.
    SplitAttributes(items, "a=\"open", '=');
    SplitAttributes(items, "b=   ", '=');
    EXPECT_EQ(items.size(), 2u);
}

TEST(HtmlFormatStyles, StyleStackAndSheetRules)
{
    HtmlBuildContext context(nullptr);
    ParseStyleSheet(context,
                    ".hot { color: red } p.x { color: blue } TD { font-size: 9pt } .open { color: lime");
    ASSERT_EQ(context.styleSheet.size(), 4u);
    EXPECT_EQ(FindStyleRule(context, ".x"), nullptr);
    ASSERT_NE(FindStyleRule(context, "td"), nullptr);

    // A class rule that gives only a colour changes only the colour.
    context.style.size = 140;
    ApplyStyleAttributes(context, "class=hot");
    EXPECT_EQ(context.style.color, 0x0000FFu);
    EXPECT_EQ(context.style.size, 140);
    EXPECT_EQ(context.style.flags, HtmlStyleFlag::Color);

    // A SPAN's bold and italic go with its end tag.
    PushStyle(context);
    ApplyStyleAttributes(context, "style=\"font-weight:bold; font-style: italic; color: lime\"");
    EXPECT_EQ(context.style.bold, 1);
    EXPECT_EQ(context.style.italic, 1);
    EXPECT_NE(context.style.flags & HtmlStyleFlag::Bold, 0u);
    PopStyle(context);
    EXPECT_EQ(context.style.flags, HtmlStyleFlag::Color);
    EXPECT_EQ(context.style.color, 0x0000FFu);
    EXPECT_EQ(context.style.bold, 0);
    EXPECT_EQ(context.style.italic, 0);

    // An empty stack changes nothing.
    PopStyle(context);
    EXPECT_EQ(context.style.color, 0x0000FFu);
}

TEST(HtmlFormatWalk, DecodesCharacterReferences)
{
    const std::vector<std::pair<std::u16string, std::u16string>> cases = {
        {u"&#65;&#x42;&#X43;", u"ABC"},
        {u"&#8217;&#128512;", u"\u2019\U0001F600"},
        {u"&#;&#65&#zz;", u"&#;&#65&#zz;"},
        {u"&lt;&gt;&amp;&apos;&quot;", u"<>&'\""},
        {u"x&nbsp;", u"x "},
        {u"&LT;&eacute;&nosuch;", u"&LT;\u00E9&nosuch;"},
        {u"&#0;&#xD800;&#99999999;", u"\uFFFD\uFFFD\uFFFD"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(DecodeEntities(in), out) << QelUtf16ToUtf8(in);
    EXPECT_EQ(ReadSourceUrl("", "Version:0.9 StartHTML:10 SourceURL:http://example.com/a/b.html"),
              "http://example.com/a/b.html");
    EXPECT_EQ(ReadSourceUrl("kept", "Version:0.9"), "kept");
}

// ---- The walk over small pages ----

// The engines that lay text out and read and write decks, for a test's
// lifetime; the element readers and writers are put back after it.
class HtmlFormatEngines
{
public:
    HtmlFormatEngines() : m_readers(GetPartElementReaders()), m_writers(GetPartElementWriters())
    {
        StartDeckEngines();
    }
    ~HtmlFormatEngines()
    {
        GetPartElementReaders() = m_readers;
        GetPartElementWriters() = m_writers;
    }
    HtmlFormatEngines(const HtmlFormatEngines&) = delete;
    HtmlFormatEngines& operator=(const HtmlFormatEngines&) = delete;

private:
    PartElementReaders m_readers;
    PartElementWriters m_writers;
};

class HtmlFormatBuild : public ::testing::Test
{
protected:
    void Run(const std::string& body, const std::string& head = {})
    {
        SetHtmlFormatDefaults(m_context);
        const std::string page = "<html><head>" + head + "</head><body>" + body + "</body></html>";
        HtmlFormatReader reader(page);
        ParseHtml(reader, m_context);
    }
    int Count() const { return m_context.forms.GetCount(); }
    Form* At(int i) const { return m_context.forms.GetAt(i).Get(); }
    CZorTextObject* TextOf(int i) const
    {
        auto* shape = dynamic_cast<CZorShape*>(At(i));
        if (!shape) return nullptr;
        SharePtr<Qel::Shape::Contents> contents;
        shape->GetContents(contents);
        return dynamic_cast<CZorTextObject*>(contents.Get());
    }
    static std::vector<std::u16string> Paragraphs(const CZorTextObject& text)
    {
        std::vector<std::u16string> out;
        const CQelStringW plain = text.GetPlainText();
        std::u16string all(reinterpret_cast<const char16_t*>(static_cast<const WCHAR*>(plain)),
                           size_t(plain.GetLength()));
        size_t from = 0;
        for (;;) {
            const size_t end = all.find(u'\n', from);
            out.push_back(all.substr(from, end == std::u16string::npos ? std::u16string::npos : end - from));
            if (end == std::u16string::npos) break;
            from = end + 1;
        }
        if (!out.empty() && out.back().empty() && out.size() > 1) out.pop_back();
        return out;
    }
    static const CZorTextFont& FontAt(CZorTextObject& text, int offset)
    {
        return text.GetString()->At(offset).GetRunFormat().GetFont();
    }
    static uint32_t ColourAt(CZorTextObject& text, int offset)
    {
        Qel::Shape::Color colour;
        text.GetString()->At(offset).GetRunFormat().GetBrush().GetSolidColor(colour);
        return ColorToArgbRaw(&colour) & 0xFFFFFF;
    }
    static Qel::Shape::Table::Table* TableOf(Form* form) { return Qel::Shape::Table::TableFromForm(form); }

    HtmlFormatEngines m_engines;
    HtmlBuildContext m_context{nullptr};
};

TEST_F(HtmlFormatBuild, ABreakMakesTwoParagraphsOfOneTextBox)
{
    Run("a<br>b");
    ASSERT_EQ(Count(), 1);
    CZorTextObject* text = TextOf(0);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(Paragraphs(*text), (std::vector<std::u16string>{u"a", u"b"}));
    const Qel::Shape::Transformation& placement = At(0)->GetTransform();
    EXPECT_EQ(placement.frame.x, 0.0f);
    EXPECT_EQ(placement.frame.y, 0.0f);
    EXPECT_GT(placement.frame.width, 0.0f);
    EXPECT_GT(placement.frame.height, 0.0f);
    // The default 18 pt, divided exactly.
    EXPECT_FLOAT_EQ(FontAt(*text, 0).GetSize(), 18.0f);
}

TEST_F(HtmlFormatBuild, RunsKeepTheirStylesAndTheBlanksBetweenThem)
{
    Run("<p>one <b>two</b> <span style=\"color:#0000FF; font-size: 11pt\">three</span>&nbsp;<i>four</i></p>"
        "<p>  <u>five</u>  </p><dl><dt>term<dd>meaning</dl>");
    ASSERT_EQ(Count(), 1);
    CZorTextObject& text = *TextOf(0);
    EXPECT_EQ(Paragraphs(text),
              (std::vector<std::u16string>{u"one two three four", u"five", u"term", u"\tmeaning"}));
    EXPECT_FALSE(FontAt(text, 0).IsBold());
    EXPECT_TRUE(FontAt(text, 4).IsBold());
    EXPECT_FLOAT_EQ(FontAt(text, 8).GetSize(), 11.0f);
    EXPECT_EQ(ColourAt(text, 8), 0x0000FFu);
    EXPECT_EQ(ColourAt(text, 4), 0x000000u);
    EXPECT_TRUE(FontAt(text, 14).IsItalic());
    EXPECT_TRUE(FontAt(text, 19).IsUnderline());
}

// A styled element inside B, I or U gives back their look when it ends: the
// words after it stay bold, italic and underlined, and end with them. An
// empty element changes no look.
TEST_F(HtmlFormatBuild, ElementsInsideBoldItalicOrUnderlineKeepTheirLookAfterThem)
{
    Run("<p><b><i><u>a <span style=\"color:red\">b</span> c <font>d</font> e "
        "<strong>f</strong> g</u></i></b> <span/><b /><span style=\"color:red\" />h</p>");
    ASSERT_EQ(Count(), 1);
    CZorTextObject& text = *TextOf(0);
    EXPECT_EQ(Paragraphs(text), (std::vector<std::u16string>{u"a b c d e f g h"}));
    for (int at : {0, 2, 4, 6, 8, 10, 12}) {
        SCOPED_TRACE(at);
        EXPECT_TRUE(FontAt(text, at).IsBold());
        EXPECT_TRUE(FontAt(text, at).IsItalic());
        EXPECT_TRUE(FontAt(text, at).IsUnderline());
    }
    EXPECT_EQ(ColourAt(text, 2), 0xFF0000u);
    EXPECT_EQ(ColourAt(text, 4), 0x000000u);
    EXPECT_FALSE(FontAt(text, 14).IsBold());
    EXPECT_FALSE(FontAt(text, 14).IsItalic());
    EXPECT_FALSE(FontAt(text, 14).IsUnderline());
    EXPECT_EQ(ColourAt(text, 14), 0x000000u);
}

TEST_F(HtmlFormatBuild, BlocksStackDownTheSlide)
{
    // Headings and list items start paragraphs of their own; a /TD outside
    // a table ends a block, and the next block stands right below it.
    Run("<h1>Title</h1><ul><li>one</li><li>two</li></ul></td>second");
    ASSERT_EQ(Count(), 2);
    // List items start with their bullets.
    EXPECT_EQ(Paragraphs(*TextOf(0)),
              (std::vector<std::u16string>{u"Title", u"\u2022\tone", u"\u2022\ttwo"}));
    EXPECT_EQ(Paragraphs(*TextOf(1)), (std::vector<std::u16string>{u"second"}));
    const Qel::Shape::OptRectF& first = At(0)->GetTransform().frame;
    EXPECT_FLOAT_EQ(At(1)->GetTransform().frame.y, first.y + first.height);
}

TEST_F(HtmlFormatBuild, TextBeyondWhatATextBoxHoldsGoesOnInTheNextOne)
{
    std::string words;
    while (words.size() < 140000)
        words += "word&#13; ";
    Run("<p>" + words + "</p>");
    ASSERT_EQ(Count(), 2);
    size_t characters = 0;
    for (int i = 0; i < 2; ++i) {
        CZorTextObject* text = TextOf(i);
        ASSERT_NE(text, nullptr);
        EXPECT_LE(text->GetString()->Length(), ZorMaxBodyLength);
        for (const std::u16string& paragraph : Paragraphs(*text)) {
            characters += paragraph.size();
            // The carriage return of the reference is left out.
            EXPECT_EQ(paragraph.find(u'\r'), std::u16string::npos);
        }
    }
    // "word " 14000 times, the last blank trimmed.
    EXPECT_EQ(characters, words.size() / 10 * 5 - 1);
}

TEST_F(HtmlFormatBuild, TwoRowsOfTwoCellsMakeATwoByTwoTable)
{
    Run("<p>above</p><table><tr><td width=\"500\" rowspan=\"2\" style=\"border-top-style: dotted\">a</td>"
        "<td colspan=\"2\" style=\"border-bottom-style: none; border-left-width: 3pt\">b</td>"
        "</tr><tr><td bgcolor=\"#FF0000\">c</td><td>d</td></tr></table>");
    ASSERT_EQ(Count(), 2);
    Qel::Shape::Table::Table* table = TableOf(At(1));
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->GetRowCount(), 2u);
    ASSERT_EQ(table->GetColumnCount(), 2u);
    const Qel::Shape::OptRectF& above = At(0)->GetTransform().frame;
    const Qel::Shape::OptRectF& frame = At(1)->GetTransform().frame;
    EXPECT_FLOAT_EQ(frame.y, above.y + above.height);
    // Columns of 40 mm whatever the cells' WIDTH says (of the program's
    // 1600/63 to the inch: 2880360 units for the two).
    EXPECT_NEAR(frame.width, Qel::Shape::MillimetresToUnits(80.0f), 1.0f);
    EXPECT_NEAR(frame.width, 2880360.0f, 1.0f);
    // Rows of 10 mm, grown where the text needs more.
    EXPECT_GE(frame.height, Qel::Shape::MillimetresToUnits(20.0f) - 1.0f);

    // Spans do not reach the grid either: each TD is one cell where it was
    // read, and no cell is merged.
    const char16_t* texts[2][2] = {{u"a", u"b"}, {u"c", u"d"}};
    for (uint32_t r = 0; r < 2; ++r)
        for (uint32_t c = 0; c < 2; ++c) {
            const Qel::Shape::Table::Cell& cell = table->CellAt(r, c);
            auto* text = dynamic_cast<CZorTextObject*>(cell.contents.Get());
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(Paragraphs(*text).front(), texts[r][c]);
            EXPECT_EQ(cell.rowSpan, 1u);
            EXPECT_EQ(cell.gridSpan, 1u);
            EXPECT_FALSE(cell.vMerge);
            EXPECT_FALSE(cell.hMerge);
        }
    // Borders: black 2 pt, the bottom of b without a line, its left 3 pt.
    const Qel::Shape::Table::Cell& a = table->CellAt(0, 0);
    ASSERT_FALSE(a.GetBorderPen(Qel::Shape::Table::kPenBottom).IsEmpty());
    // A dotted border is the system dash.
    EXPECT_EQ(a.GetBorderPen(Qel::Shape::Table::kPenTop)->GetDashStyle(), Qel::Shape::Render::DashSysDash);
    EXPECT_EQ(a.GetBorderPen(Qel::Shape::Table::kPenBottom)->GetDashStyle(), Qel::Shape::Render::DashSolid);
    EXPECT_FLOAT_EQ(a.GetBorderPen(Qel::Shape::Table::kPenBottom)->GetWidth(),
                    Qel::Shape::InchesToUnits(1.0f) / 36.0f);
    const Qel::Shape::Table::Cell& b = table->CellAt(0, 1);
    EXPECT_TRUE(b.GetBorderPen(Qel::Shape::Table::kPenBottom)->DrawsNothing());
    EXPECT_FALSE(b.GetBorderPen(Qel::Shape::Table::kPenTop)->DrawsNothing());
    EXPECT_FLOAT_EQ(b.GetBorderPen(Qel::Shape::Table::kPenLeft)->GetWidth(), Qel::Shape::PointsToUnits(3.0f));
    // The red background of c.
    const auto* fill = dynamic_cast<const Qel::Shape::SolidBrush*>(table->CellAt(1, 0).fill.Get());
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(ColorToArgbRaw(&fill->GetColor()) & 0xFFFFFF, 0xFF0000u);
    EXPECT_TRUE(table->CellAt(0, 0).fill.IsEmpty());
}

TEST_F(HtmlFormatBuild, ShortRowsAndSingleCellTables)
{
    Run("<table><tr><td>only</td></tr></table>"
        "<table><tr><td>a</td><td>b</td><td>c</td></tr><tr><td>d</td></tr></table>");
    ASSERT_EQ(Count(), 2);
    // One cell: a text box.
    EXPECT_EQ(TableOf(At(0)), nullptr);
    ASSERT_NE(TextOf(0), nullptr);
    Qel::Shape::Table::Table* table = TableOf(At(1));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetRowCount(), 2u);
    EXPECT_EQ(table->GetColumnCount(), 3u);
    const auto* empty = dynamic_cast<CZorTextObject*>(table->CellAt(1, 2).contents.Get());
    EXPECT_TRUE(empty == nullptr || empty->IsEmpty());
}

// The collected cells fill the grid row by row from the front of the list:
// one that is not the next place's stays for the next table.
TEST_F(HtmlFormatBuild, ACellOutOfOrderWaitsForTheNextTable)
{
    SetHtmlFormatDefaults(m_context);
    const auto add = [&](int row, int column, const char* attributes) {
        m_context.row = row;
        m_context.column = column;
        ReadCellAttributes(m_context, attributes);
        AddTableCell(m_context, nullptr, CTableCellObj::Frame{});
    };
    add(0, 1, "bgcolor=#00FF00");
    add(0, 0, "bgcolor=#0000FF");
    BuildTable(m_context);
    ASSERT_EQ(Count(), 1);
    Qel::Shape::Table::Table* table = TableOf(At(0));
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->GetColumnCount(), 2u);
    EXPECT_TRUE(table->CellAt(0, 0).fill.IsEmpty());
    const auto* green = dynamic_cast<const Qel::Shape::SolidBrush*>(table->CellAt(0, 1).fill.Get());
    ASSERT_NE(green, nullptr);
    EXPECT_EQ(ColorToArgbRaw(&green->GetColor()) & 0xFFFFFF, 0x00FF00u);
    ASSERT_EQ(m_context.cells.size(), 1u);
    EXPECT_EQ(m_context.cells.front()->row, 0);
    EXPECT_EQ(m_context.cells.front()->column, 0);
    EXPECT_EQ(m_context.cells.front()->background & 0xFFFFFF, 0xFF0000u);
}

TEST_F(HtmlFormatBuild, HeadStylesScriptsAndUnknownElements)
{
    Run("<p class=\"big\">styled</p><script>var x = '<b>';</script> <span class=big>big</span>"
        " <style>p { color: red }</style>",
        "<title>t</title><style>.big { font-size: 30pt; color: green }</style><script>if (a<b) {}</script>");
    ASSERT_EQ(Count(), 1);
    CZorTextObject& text = *TextOf(0);
    // The script's text and a STYLE in the body are left out; a P's class
    // reaches its text.
    EXPECT_EQ(Paragraphs(text), (std::vector<std::u16string>{u"styled", u"big"}));
    EXPECT_FLOAT_EQ(FontAt(text, 0).GetSize(), 30.0f);
    EXPECT_FLOAT_EQ(FontAt(text, 7).GetSize(), 30.0f);
    EXPECT_EQ(ColourAt(text, 7), 0x008000u);

    // Without an html element nothing is made.
    HtmlBuildContext bare(nullptr);
    HtmlFormatReader reader("<body>text</body>");
    ParseHtml(reader, bare);
    EXPECT_EQ(bare.forms.GetCount(), 0);
}

// ---- Pictures ----

class HtmlFormatPictures : public HtmlFormatBuild
{
protected:
    void SetUp() override
    {
        m_png = OOXMLTest::ReadFile(std::string(QEL_TEST_DATA_DIR) + "/htmlformat/page_files/picture.png");
        ASSERT_FALSE(m_png.empty());
    }
    std::string m_png;
};

TEST_F(HtmlFormatPictures, LocalPicturesTakeTheirAttributesOrTheirOwnSize)
{
    m_context.baseFolder = QelUtf8ToUtf16(std::string(QEL_TEST_DATA_DIR) + "/htmlformat");
    Run("<p>text</p><img src=\"page_files/picture.png\" width=72 height=36>"
        "<img src=page_files/picture.png><img src=missing.png><img src=\"page.html\">");
    ASSERT_EQ(Count(), 3);
    const Qel::Shape::OptRectF& text = At(0)->GetTransform().frame;
    const Qel::Shape::OptRectF& sized = At(1)->GetTransform().frame;
    EXPECT_FLOAT_EQ(sized.x, 0.0f);
    EXPECT_FLOAT_EQ(sized.y, text.y + text.height);
    EXPECT_FLOAT_EQ(sized.width, Qel::Shape::InchesToUnits(1.0f));
    EXPECT_FLOAT_EQ(sized.height, Qel::Shape::InchesToUnits(0.5f));
    const Qel::Shape::OptRectF& natural = At(2)->GetTransform().frame;
    EXPECT_FLOAT_EQ(natural.y, sized.y + sized.height);
    EXPECT_NEAR(natural.width, Qel::Shape::InchesToUnits(1.5625f), 1.0f);
    EXPECT_NEAR(natural.height, Qel::Shape::InchesToUnits(0.78125f), 1.0f);
}

TEST_F(HtmlFormatPictures, WebPicturesComeOnlyFromWhatWasFetched)
{
    const std::string page = "Version:0.9\r\nSourceURL:http://pictures.test/dir/page.html\r\n"
                             "<html><body><img src=a.png><img src=\"/b.gif\"><img src='https://other.test/c'>"
                             "<img src=\"ftp://pictures.test/d.png\"><img src=a.png></body></html>";
    const std::vector<std::string> urls = CollectRemotePictures(page);
    EXPECT_EQ(urls, (std::vector<std::string>{"http://pictures.test/dir/a.png", "http://pictures.test/b.gif",
                                              "https://other.test/c", "ftp://pictures.test/d.png"}));

    // Without fetching, web pictures make nothing.
    {
        HtmlBuildContext context(nullptr);
        HtmlFormatReader reader(page);
        ParseHtml(reader, context);
        EXPECT_EQ(context.forms.GetCount(), 0);
    }

    // The fetcher's answers: a picture, HTML named as a picture (refused by
    // its bytes), a failure. The kept file is named by the bytes' kind.
    std::vector<std::string> asked;
    const HtmlFetcher fetcher = [&](const std::string& url, const HtmlFetchLimits&, long timeout,
                                    std::string& bytes) {
        asked.push_back(url);
        EXPECT_GT(timeout, 0);
        if (url.ends_with("a.png")) bytes = m_png;
        if (url.ends_with("b.gif")) bytes = "<html>not a picture</html>";
        return !url.ends_with("/c");
    };
    std::string kept;
    {
        HtmlPictureDownloads downloads;
        EXPECT_EQ(downloads.Fetch(urls, HtmlFetchLimits(), fetcher), 1u);
        EXPECT_EQ(asked, urls);
        ASSERT_EQ(downloads.files.size(), 1u);
        kept = downloads.files.begin()->second;
        EXPECT_TRUE(kept.ends_with(".png"));
        EXPECT_TRUE(std::filesystem::exists(kept));

        HtmlBuildContext context(nullptr);
        context.fetched = &downloads;
        HtmlFormatReader reader(page);
        ParseHtml(reader, context);
        // a.png twice; b.gif and c were not kept.
        ASSERT_EQ(context.forms.GetCount(), 2);
        EXPECT_NEAR(context.forms.GetAt(0)->GetTransform().frame.width, Qel::Shape::InchesToUnits(1.5625f),
                    1.0f);
    }
    // The temporary files go with the downloads.
    EXPECT_FALSE(std::filesystem::exists(kept));

    // The limits: no more pictures than allowed, nothing over the size cap.
    HtmlFetchLimits limits;
    limits.maxPictures = 1;
    limits.maxBytes = 100;
    asked.clear();
    HtmlPictureDownloads capped;
    EXPECT_EQ(capped.Fetch(urls, limits, fetcher), 0u);
    EXPECT_EQ(asked.size(), 1u);
}

TEST(HtmlFormatPictureSetting, WebPicturesAreFetchedOnlyWhenTheUserAllowsIt)
{
    OOXMLTest::TempDir dir;
    QelRegistrySetFiles(dir.File("user"), dir.File("machine"));
    EXPECT_FALSE(HtmlRemotePicturesAllowed());
    {
        CQelRegistry registry(kHtmlPictureSettingsKey, HKEY_CURRENT_USER);
        ASSERT_TRUE(registry.WriteDwordValue(nullptr, kHtmlFetchPicturesValue, 1));
    }
    EXPECT_TRUE(HtmlRemotePicturesAllowed());
    {
        CQelRegistry registry(kHtmlPictureSettingsKey, HKEY_CURRENT_USER);
        ASSERT_TRUE(registry.WriteDwordValue(nullptr, kHtmlFetchPicturesValue, 0));
    }
    EXPECT_FALSE(HtmlRemotePicturesAllowed());
    QelRegistrySetFiles({}, {});
}

TEST(HtmlFormatPictureKinds, AreToldByTheBytes)
{
    EXPECT_EQ(SniffPictureKind(std::string(kPng) + "rest"), "png");
    EXPECT_EQ(SniffPictureKind("\xFF\xD8\xFF\xE0"), "jpg");
    EXPECT_EQ(SniffPictureKind("GIF89a..."), "gif");
    EXPECT_EQ(SniffPictureKind("BM" + std::string(30, '\0')), "bmp");
    EXPECT_EQ(SniffPictureKind("<svg/>"), "");
    EXPECT_EQ(SniffPictureKind(""), "");
    // Only http, https and ftp addresses are remote pictures.
    EXPECT_EQ(ResolveRemotePicture("", "http://a.test/x.png"), "http://a.test/x.png");
    EXPECT_EQ(ResolveRemotePicture("ftp://a.test/d/", "x.png"), "ftp://a.test/d/x.png");
    EXPECT_EQ(ResolveRemotePicture("https://a.test/d/p.html", "../x.png"), "https://a.test/x.png");
    EXPECT_EQ(ResolveRemotePicture("file:///tmp/p.html", "x.png"), "");
    EXPECT_EQ(ResolveRemotePicture("", "x.png"), "");
    EXPECT_EQ(ResolveRemotePicture("", "javascript:alert(1)"), "");
    EXPECT_EQ(ResolveRemotePicture("", "http://a.test/x.png?w=1&amp;h=2&amp;amp;"),
              "http://a.test/x.png?w=1&h=2&amp;");
    EXPECT_EQ(ResolveRemotePicture("http://a.test/d/", "'x.png\""), "http://a.test/d/x.png");
}

// A one-shot web server on the loopback address: it answers each of the
// given number of requests with the same response.
class LoopbackServer
{
public:
    LoopbackServer(std::string response, int requests) : m_response(std::move(response))
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_socket, 4) != 0 ||
            ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this, requests] {
            for (int i = 0; i < requests; ++i) {
                const int client = ::accept(m_socket, nullptr, nullptr);
                if (client < 0) return;
                // The request's head, then the response.
                std::string request;
                char buffer[1024];
                while (request.find("\r\n\r\n") == std::string::npos) {
                    const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
                    if (n <= 0) break;
                    request.append(buffer, size_t(n));
                }
                size_t sent = 0;
                while (sent < m_response.size()) {
                    const ssize_t n =
                        ::send(client, m_response.data() + sent, m_response.size() - sent, MSG_NOSIGNAL);
                    if (n <= 0) break;
                    sent += size_t(n);
                }
                ::close(client);
            }
        });
    }
    ~LoopbackServer()
    {
        // A request that never came does not keep the server waiting.
        if (m_socket >= 0) ::shutdown(m_socket, SHUT_RDWR);
        if (m_thread.joinable()) m_thread.join();
        if (m_socket >= 0) ::close(m_socket);
    }
    std::string Url(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }
    bool Listening() const { return m_port != 0; }

private:
    std::string m_response;
    int m_socket = -1;
    int m_port = 0;
    std::thread m_thread;
};

TEST_F(HtmlFormatPictures, TheWebFetcherKeepsToItsCapsAndProtocols)
{
    const std::string response =
        "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " + std::to_string(m_png.size()) +
        "\r\nConnection: close\r\n\r\n" + m_png;
    LoopbackServer server(response, 2);
    ASSERT_TRUE(server.Listening());
    HtmlFetchLimits limits;
    std::string bytes;
    ASSERT_TRUE(HtmlCurlFetch(server.Url("/map.png"), limits, 30, bytes));
    EXPECT_EQ(bytes, m_png);
    // A picture larger than the cap is refused.
    limits.maxBytes = m_png.size() - 1;
    EXPECT_FALSE(HtmlCurlFetch(server.Url("/map.png"), limits, 30, bytes));
    // Only http and https are fetched.
    EXPECT_FALSE(
        HtmlCurlFetch("file://" + std::string(QEL_TEST_DATA_DIR) + "/htmlformat/page_files/picture.png",
                      HtmlFetchLimits(), 30, bytes));
}

// A one-shot FTP server on the loopback address: a session of the commands
// a download sends, in passive mode, handing out one file.
class LoopbackFtpServer
{
public:
    explicit LoopbackFtpServer(std::string file) : m_file(std::move(file))
    {
        m_socket = Listen(m_port);
        m_data = Listen(m_dataPort);
        if (m_socket < 0 || m_data < 0) return;
        m_thread = std::thread([this] { Serve(); });
    }
    ~LoopbackFtpServer()
    {
        for (int s : {m_socket, m_data})
            if (s >= 0) ::shutdown(s, SHUT_RDWR);
        if (m_thread.joinable()) m_thread.join();
        for (int s : {m_socket, m_data})
            if (s >= 0) ::close(s);
    }
    std::string Url(const std::string& path) const
    {
        return "ftp://127.0.0.1:" + std::to_string(m_port) + path;
    }
    bool Listening() const { return m_port != 0 && m_dataPort != 0; }

private:
    static int Listen(int& port)
    {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(s, 2) != 0 || ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return -1;
        port = ntohs(address.sin_port);
        return s;
    }
    static void Send(int client, const std::string& text)
    {
        size_t sent = 0;
        while (sent < text.size()) {
            const ssize_t n = ::send(client, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += size_t(n);
        }
    }
    void Serve()
    {
        const int client = ::accept(m_socket, nullptr, nullptr);
        if (client < 0) return;
        Send(client, "220 ready\r\n");
        std::string pending;
        char buffer[512];
        for (;;) {
            const size_t end = pending.find("\r\n");
            if (end == std::string::npos) {
                const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                pending.append(buffer, size_t(n));
                continue;
            }
            const std::string command = pending.substr(0, end);
            pending.erase(0, end + 2);
            const std::string verb = command.substr(0, command.find(' '));
            if (verb == "USER") {
                Send(client, "331 password\r\n");
            } else if (verb == "PASS") {
                Send(client, "230 in\r\n");
            } else if (verb == "PWD") {
                Send(client, "257 \"/\"\r\n");
            } else if (verb == "CWD" || verb == "TYPE") {
                Send(client, "200 ok\r\n");
            } else if (verb == "EPSV") {
                Send(client, "229 passive (|||" + std::to_string(m_dataPort) + "|)\r\n");
            } else if (verb == "SIZE") {
                Send(client, "213 " + std::to_string(m_file.size()) + "\r\n");
            } else if (verb == "RETR") {
                Send(client, "150 sending\r\n");
                const int data = ::accept(m_data, nullptr, nullptr);
                if (data >= 0) {
                    Send(data, m_file);
                    ::close(data);
                }
                Send(client, "226 done\r\n");
            } else if (verb == "QUIT") {
                Send(client, "221 bye\r\n");
                break;
            } else {
                Send(client, "502 not here\r\n");
            }
        }
        ::close(client);
    }

    std::string m_file;
    int m_socket = -1, m_data = -1;
    int m_port = 0, m_dataPort = 0;
    std::thread m_thread;
};

// Pictures on an FTP server come as web pictures do, under the same caps.
TEST_F(HtmlFormatPictures, TheWebFetcherTakesPicturesFromFtpServers)
{
    std::string bytes;
    {
        LoopbackFtpServer server(m_png);
        ASSERT_TRUE(server.Listening());
        ASSERT_TRUE(HtmlCurlFetch(server.Url("/picture.png"), HtmlFetchLimits(), 30, bytes));
        EXPECT_EQ(bytes, m_png);
    }
    {
        LoopbackFtpServer server(m_png);
        ASSERT_TRUE(server.Listening());
        HtmlFetchLimits small;
        small.maxBytes = m_png.size() - 1;
        EXPECT_FALSE(HtmlCurlFetch(server.Url("/picture.png"), small, 30, bytes));
    }
}

// The fetcher of pictures a deck links on the web: nothing without the
// user's leave; with it, a picture from the loopback server, and nothing
// for bytes that are no picture, a picture over the cap or another scheme.
TEST_F(HtmlFormatPictures, LinkedWebPicturesAreFetchedOnlyWithTheUsersLeave)
{
    OOXMLTest::TempDir dir;
    QelRegistrySetFiles(dir.File("user"), dir.File("machine"));
    const std::string response =
        "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " + std::to_string(m_png.size()) +
        "\r\nConnection: close\r\n\r\n" + m_png;
    int calls = 0;
    const HtmlFetcher counting = [&calls](const std::string& url, const HtmlFetchLimits& limits, long seconds,
                                          std::string& bytes) {
        ++calls;
        return HtmlCurlFetch(url, limits, seconds, bytes);
    };
    std::string bytes;
    EXPECT_FALSE(FetchLinkedWebPicture("http://127.0.0.1:1/p.png", bytes, counting)); // off by default
    EXPECT_EQ(calls, 0);
    {
        CQelRegistry registry(kHtmlPictureSettingsKey, HKEY_CURRENT_USER);
        ASSERT_TRUE(registry.WriteDwordValue(nullptr, kHtmlFetchPicturesValue, 1));
    }
    {
        LoopbackServer server(response, 1);
        ASSERT_TRUE(server.Listening());
        ASSERT_TRUE(FetchLinkedWebPicture(server.Url("/linked.png"), bytes, counting));
        EXPECT_EQ(bytes, m_png);
    }
    {
        LoopbackServer server("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello", 1);
        EXPECT_FALSE(FetchLinkedWebPicture(server.Url("/page"), bytes, counting));
        EXPECT_TRUE(bytes.empty());
    }
    {
        LoopbackServer server(response, 1);
        HtmlFetchLimits small;
        small.maxBytes = m_png.size() - 1;
        EXPECT_FALSE(FetchLinkedWebPicture(server.Url("/linked.png"), bytes, small, counting));
    }
    calls = 0;
    EXPECT_FALSE(FetchLinkedWebPicture("ftp://127.0.0.1/p.png", bytes, counting));
    EXPECT_EQ(calls, 0);
    QelRegistrySetFiles({}, {});
}

// ---- A saved web page pasted onto a slide of a deck ----

struct HtmlFormatBuildAccess : HtmlFormatBuild
{
    using HtmlFormatBuild::Paragraphs;
};

TEST(HtmlFormatPaste, ASavedWebPageBecomesShapesOnTheSlide)
{
    FormatsTest::TestEngine engine;
    HtmlFormatEngines engines;
    OOXMLTest::TempDir dir;
    const std::string deck = dir.File("deck.pptx");
    ASSERT_TRUE(OOXMLTest::WriteZip(deck, OOXMLTest::MinimalPresentation(1, 0)));
    CZorDocumentPtr document = CreateDocument();
    ASSERT_TRUE(ImportPresentationPackage(QelUtf8ToUtf16(deck).c_str(), document.get(), &engine));
    CZorSlidePage* slide = document->GetPresentation()->GetSlides().GetAt(0).Get();
    ASSERT_NE(slide, nullptr);
    slide->EnsureLoaded();
    const int before = slide->GetContent().GetForms().GetCount();

    const std::string folder = std::string(QEL_TEST_DATA_DIR) + "/htmlformat";
    const std::string html = OOXMLTest::ReadFile(folder + "/page.html");
    ASSERT_FALSE(html.empty());
    HtmlBuildContext context(nullptr);
    SetHtmlFormatDefaults(context);
    context.baseFolder = QelUtf8ToUtf16(folder);
    context.pageType = slide->GetPageType();
    HtmlFormatReader reader(html);
    ParseHtml(reader, context);
    ASSERT_EQ(PlaceFormattedShapes(*slide, context), 3);

    const Qel::Shape::Forms& forms = slide->GetContent().GetForms();
    ASSERT_EQ(forms.GetCount(), before + 3);
    // The text box: the heading, the paragraphs and the list items.
    auto* box = dynamic_cast<CZorShape*>(forms.GetAt(before).Get());
    ASSERT_NE(box, nullptr);
    SharePtr<Qel::Shape::Contents> contents;
    box->GetContents(contents);
    auto* text = dynamic_cast<CZorTextObject*>(contents.Get());
    ASSERT_NE(text, nullptr);
    std::string plain;
    for (const std::u16string& paragraph : HtmlFormatBuildAccess::Paragraphs(*text))
        plain += (plain.empty() ? "" : "\n") + QelUtf16ToUtf8(paragraph);
    EXPECT_EQ(plain,
              "Harbour report\nThe harbour opened in spring and handled more ships than the year before.\n"
              "Caf\xC3\xA9 prices rose \xE2\x80\x93 see the table.\n\xE2\x80\xA2\tNorth "
              "pier\n\xE2\x80\xA2\tSouth pier");
    // The table: two rows of two cells, the yellow cell filled.
    auto* tableShape = dynamic_cast<CZorShape*>(forms.GetAt(before + 1).Get());
    ASSERT_NE(tableShape, nullptr);
    Qel::Shape::Table::Table* table = Qel::Shape::Table::TableFromForm(tableShape);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetRowCount(), 2u);
    EXPECT_EQ(table->GetColumnCount(), 2u);
    EXPECT_FALSE(table->CellAt(1, 1).fill.IsEmpty());
    // The page's rule for TD cells gives their text 12 pt.
    auto* cellText = dynamic_cast<CZorTextObject*>(table->CellAt(0, 0).contents.Get());
    ASSERT_NE(cellText, nullptr);
    EXPECT_FLOAT_EQ(cellText->GetString()->At(0).GetRunFormat().GetFont().GetSize(), 12.0f);
    // The picture beside the page, at its own size, below the table.
    Form* picture = forms.GetAt(before + 2).Get();
    EXPECT_NEAR(picture->GetTransform().frame.width, Qel::Shape::InchesToUnits(1.5625f), 1.0f);
    const Qel::Shape::OptRectF& tableFrame = tableShape->GetTransform().frame;
    EXPECT_FLOAT_EQ(picture->GetTransform().frame.y, tableFrame.y + tableFrame.height);
    // Distinct ids on the page.
    EXPECT_NE(box->GetId(), tableShape->GetId());
    EXPECT_NE(tableShape->GetId(), picture->GetId());

    // The deck keeps the pasted shapes through a save and a new reading.
    const std::string saved = dir.File("pasted.pptx");
    ASSERT_TRUE(WritePresentationPackage(document.get(), QelUtf8ToUtf16(saved).c_str(), kExportPresentation,
                                         false, 0.0f, &engine));
    CZorDocumentPtr reopened = CreateDocument();
    ASSERT_TRUE(ImportPresentationPackage(QelUtf8ToUtf16(saved).c_str(), reopened.get(), &engine));
    CZorSlidePage* again = reopened->GetPresentation()->GetSlides().GetAt(0).Get();
    again->EnsureLoaded();
    ASSERT_EQ(again->GetContent().GetForms().GetCount(), before + 3);
    Qel::Shape::Table::Table* savedTable =
        Qel::Shape::Table::TableFromForm(again->GetContent().GetForms().GetAt(before + 1).Get());
    ASSERT_NE(savedTable, nullptr);
    auto* savedCell = dynamic_cast<CZorTextObject*>(savedTable->CellAt(0, 0).contents.Get());
    ASSERT_NE(savedCell, nullptr);
    EXPECT_FLOAT_EQ(savedCell->GetString()->At(0).GetRunFormat().GetFont().GetSize(), 12.0f);
}

} // namespace HtmlFormatTest
