/*
 * Feeds short RTF texts to the reader and checks what lands in the HTML tree. Apart from the
 * header test, each test builds a ShapeText, which reads the RTF into a text box node and then
 * flattens the box's children into paragraphs and spans, with their format numbers already looked
 * up in the context's tables. Many tests wrap their body with Rtf, so they share one font table
 * and colour table. The format pointers lead into the ShapeText's own context, so a ShapeText has
 * to outlive the checks on its spans. The header test drives the reader directly and looks at its
 * parsed tables instead.
 */
#include "formats/rtf/rtfreader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace RtfReaderTest {

// One run of text and the character format entry its number leads to; runs with equal formats can
// point to the same entry.
struct Span
{
    std::u16string text;
    CZorHtmlNode* format = nullptr;
};

struct Paragraph
{
    // Not owned: it is looked up through the context, as are the formats of the spans.
    CZorHtmlNode* format = nullptr;
    std::vector<Span> spans;
};

// The shape text read into a text box: its paragraphs with their formats.
class ShapeText
{
public:
    // Only EXPECT checks fit in here, because the fatal ASSERT forms return from the function and
    // a constructor cannot do that. Reading therefore goes on after a failure, and each test
    // asserts the paragraph and span counts before it indexes.
    explicit ShapeText(std::string_view rtf)
    {
        // The reader needs a parent to hang its paragraphs on, so the tree first gets a root and a
        // text container below it.
        CZorHtmlNode* root = context.Tree().SetRoot(CZorHtmlNode(kHtmlRoot)).Value();
        CZorHtmlNode* box = context.Tree().AppendChild(*root, CZorHtmlNode(kHtmlTextContainer)).Value();
        EXPECT_EQ(ReadMsdoRtfText(rtf, context, *box), 1);
        for (HtmlTreeNode* p = box->place->firstChild; p; p = p->next) {
            EXPECT_EQ(p->value.elementId, kHtmlParagraph);
            Paragraph paragraph;
            // The node holds the number of a table entry, not the format itself; -1 is looked up
            // when the node has no such key.
            paragraph.format = context.FindEntry(HtmlTable::ParagraphFormat,
                                                 HtmlGetInt(p->value, HtmlParagraphKey::ParagraphFormat, -1));
            for (HtmlTreeNode* s = p->firstChild; s; s = s->next)
                paragraph.spans.push_back(
                    {s->value.text,
                     context.FindEntry(HtmlTable::CharacterFormat,
                                       HtmlGetInt(s->value, HtmlRunKey::CharacterFormat, -1))});
            paragraphs.push_back(paragraph);
        }
    }

    HtmlContext context;
    std::vector<Paragraph> paragraphs;
};

// The fonts differ in their character set: none for f0, then 128, 254, 0 and 1. The colour table
// opens with an empty entry, so \cf1 is red and \cf2 is blue. The outer group is left open for the
// body.
constexpr const char* kHead = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}"
                              "{\\f1\\fcharset128 Mincho;}{\\f2\\fcharset254 Term;}{\\f3\\fcharset0 Times;}"
                              "{\\f4\\fcharset1 Any;}}"
                              "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}";

// Puts the body after the shared header and closes the group that the header leaves open.
std::string Rtf(const std::string& body)
{
    return std::string(kHead) + body + "}";
}

TEST(RtfReader, RunsBecomeSpansOfTheirParagraph)
{
    // Of the two spaces after \i, the first ends the control word and the second is text, hence
    // the expected " it".
    ShapeText text(Rtf("\\pard\\plain\\f0\\b Bold\\b0\\i  it\\par\\pard Second"));
    ASSERT_EQ(text.paragraphs.size(), 2u);
    const Paragraph& first = text.paragraphs[0];
    ASSERT_EQ(first.spans.size(), 2u);
    EXPECT_EQ(first.spans[0].text, u"Bold");
    EXPECT_EQ(first.spans[1].text, u" it");
    ASSERT_TRUE(first.spans[0].format && first.spans[1].format);
    EXPECT_EQ(HtmlGetInt(*first.spans[0].format, HtmlCharKey::Bold, -1), 1);
    EXPECT_EQ(HtmlGetInt(*first.spans[0].format, HtmlCharKey::Italic, -1), 0);
    // No \fs is given, so this is the default size of 12 points, in hundredths of a point.
    EXPECT_EQ(HtmlGetInt(*first.spans[0].format, HtmlCharKey::Size, -1), 1200);
    EXPECT_EQ(std::u16string(HtmlGetString(*first.spans[0].format, HtmlCharKey::Face)), u"Arial");
    EXPECT_EQ(HtmlGetInt(*first.spans[1].format, HtmlCharKey::Bold, -1), 0);
    EXPECT_EQ(HtmlGetInt(*first.spans[1].format, HtmlCharKey::Italic, -1), 1);
    // Runs after the last paragraph mark make a last paragraph.
    ASSERT_EQ(text.paragraphs[1].spans.size(), 1u);
    EXPECT_EQ(text.paragraphs[1].spans[0].text, u"Second");
}

TEST(RtfReader, TextBeforeAnyFormattingIsKept)
{
    // There is no \pard, \plain or font table here, so the text has to open its paragraph and span
    // by itself.
    ShapeText text("{\\rtf1 Plain words\\par}");
    ASSERT_EQ(text.paragraphs.size(), 1u);
    ASSERT_EQ(text.paragraphs[0].spans.size(), 1u);
    EXPECT_EQ(text.paragraphs[0].spans[0].text, u"Plain words");
}

// Sizes come in half points and go out in hundredths of a point: \fs48 is 24 points, 2400, while
// \fs21 is 10.5 points and loses its half to give 1000. Colours have red in the lowest byte, so
// the blue of \cf2 is 0xFF0000. A number beyond the colour table gives 0 for \cf9 but leaves the
// highlight of \cb9 unset.
TEST(RtfReader, CharacterFormatItems)
{
    const struct
    {
        const char* body;
        HtmlCharKey key;
        LONG expected; // -1: the item is not set
    } cases[] = {
        {"\\fs21 x", HtmlCharKey::Size, 1000},
        {"\\fs48 x", HtmlCharKey::Size, 2400},
        {"\\ul\\ulnone x", HtmlCharKey::Underline, -1},
        {"\\uldb x", HtmlCharKey::UnderlineKind, 8},
        {"\\ulwave x", HtmlCharKey::UnderlineKind, 12},
        {"\\cf1\\ul x", HtmlCharKey::UnderlineColour, 0x0000FF},
        {"\\cf2 x", HtmlCharKey::Colour, 0xFF0000},
        {"\\cf9 x", HtmlCharKey::Colour, 0},
        {"\\strike x", HtmlCharKey::Strike, 3},
        {"\\striked1 x", HtmlCharKey::Strike, 4},
        {"\\accdot x", HtmlCharKey::Emphasis, 1},
        {"\\sub x", HtmlCharKey::Subscript, 1},
        {"\\charscalex150 x", HtmlKeyAt(HtmlCharKey::Width, 6), 150},
        {"\\expndtw-4 x", HtmlKeyAt(HtmlCharKey::LetterSpacing, 4), -4},
        {"\\chcbpat2 x", HtmlCharKey::Highlight, 0xFF0000},
        {"\\chshdng100 x", HtmlCharKey::Highlight, LONG(0xFF000000u)},
        {"\\cb9 x", HtmlCharKey::Highlight, -1},
        {"\\f9 x", HtmlCharKey::Face, -1},
    };
    for (const auto& c : cases) {
        ShapeText text(Rtf(std::string("\\pard\\plain ") + c.body + "\\par"));
        ASSERT_EQ(text.paragraphs.size(), 1u) << c.body;
        ASSERT_EQ(text.paragraphs[0].spans.size(), 1u) << c.body;
        const CZorHtmlNode* format = text.paragraphs[0].spans[0].format;
        ASSERT_NE(format, nullptr);
        // The face is a string item, so its absence shows as a null pointer and not as -1. The one
        // row with this key names font 9, which the header does not define.
        if (c.key == HtmlCharKey::Face)
            EXPECT_EQ(HtmlGetString(*format, c.key), nullptr) << c.body;
        else
            EXPECT_EQ(HtmlGetInt(*format, c.key, -1), c.expected) << c.body;
    }
}

// The same byte means different characters under different sets, so each row ends in a character
// that a wrong code page would not give. In the first row the second pair has the trail byte 7D, a
// closing brace, which must stay escaped or it would end the group early.
TEST(RtfReader, FontCharacterSetsPickTheCodePage)
{
    const struct
    {
        const char* rtf;
        std::u16string expected;
    } cases[] = {
        {"\\f1 \\'83\\'41\\'83\\'7d", u"\u30A2\u30DE"}, // 932; the kept pair through its escape
        {"\\f3 \\'e9", u"\u00E9"},                      // set 0: 1252
        {"\\f2 \\'82", u"\u00E9"},                      // set 254: 437
        {"\\f0 \\'e9", u"\u00E9"},                      // no set: the text's code page
    };
    for (const auto& c : cases) {
        ShapeText text(Rtf(std::string("\\pard\\plain") + c.rtf + "\\par"));
        ASSERT_EQ(text.paragraphs.size(), 1u) << c.rtf;
        // The spans are joined first, so the check holds however the reader splits the text into
        // runs.
        std::u16string all;
        for (const Span& s : text.paragraphs[0].spans)
            all += s.text;
        EXPECT_EQ(all, c.expected) << c.rtf;
    }
    // Set 1 is the default set: the text's own code page.
    ShapeText cyrillic("{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset1 Any;}}\\pard\\f0 \\'e9\\par}");
    // Byte E9 is U+0439 in code page 1251 but U+00E9 in 1252, which tells the text's own page from
    // the usual one.
    ASSERT_EQ(cyrillic.paragraphs.size(), 1u);
    EXPECT_EQ(cyrillic.paragraphs[0].spans[0].text, u"\u0439");
}

// The list text in front of a paragraph becomes its bullet character: byte 95 gives U+2022 through
// code page 1252, and byte A7 gives 0xF000 + 0xA7. The third paragraph has no list text and must
// not inherit the bullet of the second.
TEST(RtfReader, BulletsBelongToTheirParagraphOnly)
{
    ShapeText text(Rtf("\\pard{\\pntext\\f0\\'95\\tab}\\fi-360\\li360 One\\par"
                       "{\\pntext\\'a7\\tab}Two\\par\\pard Three\\par"));
    ASSERT_EQ(text.paragraphs.size(), 3u);
    const LONG bullets[] = {0x2022, 0xF0A7, 0};
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_NE(text.paragraphs[i].format, nullptr);
        EXPECT_EQ(HtmlGetInt(*text.paragraphs[i].format, HtmlParaFormatKey::Bulleted, -1), bullets[i] ? 1 : 0)
            << i;
        EXPECT_EQ(HtmlGetInt(*text.paragraphs[i].format, HtmlParaFormatKey::BulletChar, -1), bullets[i]) << i;
    }
    // The tab of the list text adds no character.
    ASSERT_EQ(text.paragraphs[0].spans.size(), 1u);
    EXPECT_EQ(text.paragraphs[0].spans[0].text, u"One");
    // Indents go from twips to hundredths of a point, five to the twip: 360 twips are 18 points,
    // so 1800.
    EXPECT_EQ(HtmlGetInt(*text.paragraphs[0].format, HtmlParaFormatKey::MarginLeft, 0), 1800);
    EXPECT_EQ(HtmlGetInt(*text.paragraphs[0].format, HtmlParaFormatKey::FirstLineIndent, 0), -1800);
}

// Zero is a real alignment, that of \qj, so an absent item has to be read as -1 to be told apart.
// With no alignment word the value is 1. The right indent of 200 twips is 10 points, 1000.
TEST(RtfReader, ParagraphFormatItems)
{
    const struct
    {
        const char* words;
        LONG alignment;
        LONG rightIndent;
    } cases[] = {{"\\qc", 3, 0}, {"\\qr\\ri200", 2, 1000}, {"\\qj", 0, 0}, {"\\qd", 5, 0}, {"", 1, 0}};
    for (const auto& c : cases) {
        // Only the first paragraph follows a \pard; the second shows that \par alone does not
        // reset the format.
        ShapeText text(Rtf(std::string("\\pard") + c.words + " A\\par B\\par"));
        ASSERT_EQ(text.paragraphs.size(), 2u) << c.words;
        // The format holds for every paragraph until the next reset.
        for (const Paragraph& p : text.paragraphs) {
            ASSERT_NE(p.format, nullptr);
            EXPECT_EQ(HtmlGetInt(*p.format, HtmlParaFormatKey::Alignment, -1), c.alignment) << c.words;
            EXPECT_EQ(HtmlGetInt(*p.format, HtmlParaFormatKey::MarginRight, -1), c.rightIndent) << c.words;
        }
    }
}

// The inner group switches to Times and bold, and its closing brace brings back the Arial format.
// The \tab adds no character, so the last span is just "back".
TEST(RtfReader, TwoFontsBeforeOneMarkAndGroupsRestoreFormats)
{
    ShapeText text(Rtf("\\pard\\plain\\f0 Arial {\\f3\\b Times}\\tab back\\par"));
    ASSERT_EQ(text.paragraphs.size(), 1u);
    const std::vector<Span>& spans = text.paragraphs[0].spans;
    ASSERT_EQ(spans.size(), 3u);
    EXPECT_EQ(spans[0].text, u"Arial ");
    EXPECT_EQ(spans[1].text, u"Times");
    EXPECT_EQ(spans[2].text, u"back");
    EXPECT_EQ(std::u16string(HtmlGetString(*spans[1].format, HtmlCharKey::Face)), u"Times");
    EXPECT_EQ(HtmlGetInt(*spans[1].format, HtmlCharKey::Bold, -1), 1);
    // Comparing the pointers shows that the restored format is the very same table entry, not an
    // equal copy.
    EXPECT_EQ(spans[0].format, spans[2].format);
}

TEST(RtfReader, HeaderTables)
{
    // Longer than the 40 characters a font name keeps, so the check below sees it cut.
    const std::string longName(60, 'N');
    const std::string rtf = "{\\rtf1\\ansi\\ansicpg1250{\\fonttbl{\\f5\\fcharset238\\fprq2 " + longName +
                            ";}}{\\colortbl;\\red1\\green2\\blue3;}{\\stylesheet{\\s0\\qc Normal;}{\\s2\\b "
                            "Heading;}}\\pard x\\par}";
    HtmlContext context;
    const std::string normalised = rtf;
    CMSDORtfReader reader(normalised, context);
    // Fills the code page, fonts, colours and styles that the checks below read; the body after
    // the tables plays no part in them.
    reader.ReadRtfHeader();
    EXPECT_EQ(reader.CodePage(), 1250u);
    ASSERT_EQ(reader.Fonts().size(), 1u);
    EXPECT_EQ(reader.Fonts()[0].number, 5);
    EXPECT_EQ(reader.Fonts()[0].charset, 238);
    EXPECT_EQ(reader.Fonts()[0].pitch, 2);
    EXPECT_EQ(reader.Fonts()[0].name, std::string(40, 'N'));
    EXPECT_EQ(reader.RtfCharsetCodePage(238), 852u);
    // The empty entry before the first semicolon counts, so the one colour written out has index
    // 1.
    ASSERT_EQ(reader.Colors().size(), 2u);
    EXPECT_EQ(reader.Colors()[1].blue, 3);
    ASSERT_EQ(reader.Styles().size(), 2u);
    EXPECT_EQ(reader.Styles()[0].style.text, "Normal");
    // One style definition is spread over several records: \qc goes to its paragraph record, \b to
    // its character record and \s to the style record itself.
    EXPECT_EQ(reader.Styles()[0].paragraph.Field("qc"), 1);
    EXPECT_EQ(reader.Styles()[1].style.Field("s"), 2);
    EXPECT_EQ(reader.Styles()[1].character.Field("b"), 1);
}

// The 5000 closing braces match the inner groups, so " after" is back in the outer group: its \b
// still holds and the inner \i is gone. Of the four braces at the end, one closes the outer group
// and three are surplus, which must neither fail the read nor drop the text.
TEST(RtfReader, DeepGroupsAndStrayBracesStayBounded)
{
    std::string rtf = "{\\rtf1\\pard\\b ";
    for (int i = 0; i < 5000; ++i)
        rtf += "{\\i ";
    rtf += "deep";
    for (int i = 0; i < 5000; ++i)
        rtf += "}";
    rtf += " after}}}}";
    ShapeText text(rtf);
    ASSERT_EQ(text.paragraphs.size(), 1u);
    ASSERT_EQ(text.paragraphs[0].spans.size(), 2u);
    EXPECT_EQ(HtmlGetInt(*text.paragraphs[0].spans[0].format, HtmlCharKey::Italic, -1), 1);
    EXPECT_EQ(HtmlGetInt(*text.paragraphs[0].spans[1].format, HtmlCharKey::Italic, -1), 0);
    EXPECT_EQ(HtmlGetInt(*text.paragraphs[0].spans[1].format, HtmlCharKey::Bold, -1), 1);
}

} // namespace RtfReaderTest
