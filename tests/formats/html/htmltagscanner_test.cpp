/*
 * Pins down the parts that cut HTML source into tags, and the UTF-8 routines beside them. Tag
 * names are looked up in a table ordered by hash, whose records also carry a count of open
 * elements that the stack raises on a push and lowers on a pop. The scanner hands out one tag or
 * comment per call and keeps its place in a state the caller passes back in, until it returns
 * false.
 */
#include "formats/html/html/htmltagscanner.h"
#include "formats/html/htmltext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace HtmlTagScannerTest {

// Cuts each 16-bit unit down to a char, which is good enough for ASCII names in failure messages
// but is no real conversion.
std::string Narrow(const std::u16string& s)
{
    return std::string(s.begin(), s.end());
}

TEST(HtmlTagTable, LooksTagsUpByHashIgnoringCase)
{
    InitHtmlTagTable();
    const HtmlTagRecord* rows = HtmlTagTableRows();
    // Compares neighbours with less-or-equal, so two names may share a hash; the loop after it
    // then asks that each name still finds a record.
    for (size_t i = 1; i < kHtmlTagCount; ++i)
        EXPECT_LE(rows[i - 1].hash, rows[i].hash);
    for (size_t i = 0; i < kHtmlTagCount; ++i)
        EXPECT_NE(FindHtmlTag(rows[i].name), nullptr) << Narrow(rows[i].name);
    ASSERT_NE(FindHtmlTag(u"td"), nullptr);
    EXPECT_EQ(FindHtmlTag(u"TD")->id, 53);
    EXPECT_EQ(FindHtmlTag(u"td")->id, 53);
    EXPECT_EQ(HtmlTagHash(u"td"), HtmlTagHash(u"TD"));
    EXPECT_EQ(FindHtmlTag(u""), nullptr);
    EXPECT_EQ(FindHtmlTag(u"blah"), nullptr);

    // A prefixed name: the prefix alone unless the prefix is a known one.
    const std::vector<std::u16string> prefixes = {u"O"};
    EXPECT_EQ(FindHtmlTag(u"o:p", &prefixes), nullptr);
    // Without a list the name shrinks to its prefix, and o is no tag; b:anything below shrinks to
    // b, which is one.
    EXPECT_EQ(FindHtmlTag(u"o:p"), nullptr);
    ASSERT_NE(FindHtmlTag(u"b:anything"), nullptr);
    EXPECT_EQ(FindHtmlTag(u"b:anything")->id, 4);

    bool end = false;
    ASSERT_NE(FindHtmlTagOrEnd(u"/P", end), nullptr);
    EXPECT_TRUE(end);
    // The flag is still true from the call before, so this also shows that it is written on each
    // call and not only set for end tags.
    EXPECT_EQ(FindHtmlTagOrEnd(u"P", end)->id, 39);
    EXPECT_FALSE(end);
}

TEST(HtmlTagTable, TheOpenElementStackHoldsAHundred)
{
    HtmlOpenElementStack stack;
    HtmlTagRecord* div = FindHtmlTag(u"div");
    int counter = 0;
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(stack.Push(u"DIV", i, counter, div));
    // A refused push must leave the counter alone, or it would drift from the number of elements
    // really on the stack.
    EXPECT_FALSE(stack.Push(u"P", 100, counter));
    EXPECT_EQ(counter, 100);
    EXPECT_EQ(div->openCount, 100);
    EXPECT_EQ(*stack.NameAt(99), u"DIV");
    EXPECT_EQ(stack.NameAt(100), nullptr);
    EXPECT_EQ(stack.ValueAt(42), 42);
    // The last Pop of this loop fails on the empty stack and must not lower the counts below 0.
    // The exact totals also need the div record to start at 0, so whoever pushes with a record has
    // to pop with it again.
    while (stack.Pop(counter, div)) {}
    EXPECT_EQ(counter, 0);
    EXPECT_EQ(div->openCount, 0);
    EXPECT_FALSE(stack.Pop(counter));
}

TEST(HtmlTagScanner, CutsTagsCommentsAndConditionalBlocks)
{
    struct Expected
    {
        const char16_t* name;
        const char16_t* text;
    };
    HtmlTagScanState state;
    state.text = u"text<input type=checkbox CHECKED>more<td style='white-space:nowrap' nowrap>"
                 u"<a title=\"a>b<c\" href=x>"
                 u"<!-- don't stop here --><![if !vml]><img src=\"x>y\"><![endif]>"
                 u"<!!-- bang --><br\n clear=all><p ismap=\"1\" ISMAP>";
    // One row per call. Bare CHECKED, nowrap and ISMAP are dropped and the space before them
    // stays, while the same word inside a quoted value, or with a value of its own, is kept. Angle
    // brackets within quotes become spaces. The conditional block is a single call with empty name
    // and text, so the img inside it is not reported.
    const Expected expected[] = {
        {u"input", u"<input type=checkbox >"},
        {u"td", u"<td style='white-space:nowrap' >"},
        {u"a", u"<a title=\"a b c\" href=x>"},
        {u"", u"<!-- don't stop here -->"},
        {u"", u""},
        {u"", u"<!--- bang -->"},
        {u"br", u"<br\n clear=all>"},
        {u"p", u"<p ismap=\"1\" >"},
    };
    std::u16string name;
    std::u16string text;
    for (const Expected& e : expected) {
        ASSERT_TRUE(ScanNextHtmlTag(state, name, text));
        EXPECT_EQ(name, e.name);
        EXPECT_EQ(text, e.text) << Narrow(text);
    }
    EXPECT_FALSE(ScanNextHtmlTag(state, name, text));

    HtmlTagScanState first;
    first.text = u"abc<b>";
    ASSERT_TRUE(ScanNextHtmlTag(first, name, text));
    // The bracket that opens the tag is at offset 3, and position is one past the closing bracket
    // at 5.
    EXPECT_EQ(first.tagStart, 3u);
    EXPECT_EQ(first.position, 6u);

    HtmlTagScanState open;
    // The quote is never closed, so the bracket after it counts as part of the value and the tag
    // has no end. Position moves to the end of the text, so a repeated call has nothing left to
    // scan.
    open.text = u"<p class=\"never closed>";
    EXPECT_FALSE(ScanNextHtmlTag(open, name, text));
    EXPECT_EQ(open.position, open.text.size());
}

TEST(HtmlUtf8, ConversionReplacesEveryBadSequence)
{
    struct Case
    {
        std::vector<uint8_t> bytes;
        std::u16string units;
        Utf8Result result;
    };
    // A bad byte is replaced alone and reading goes on at the next one, so 0xE2 0x28 0xA1 keeps
    // its parenthesis. A sequence that is only cut short at the end gets no replacement: what came
    // before it is written and the result reports the truncation.
    const Case cases[] = {
        {{'a', 0xC3, 0xA9}, u"a\u00E9", kUtf8Done},
        {{0xF0, 0x9F, 0x98, 0x80}, u"\U0001F600", kUtf8Done},
        {{0xE2, 0x82, 0xAC}, u"\u20AC", kUtf8Done},
        {{'x', 0xE2}, u"x", kUtf8SourceTruncated},
        {{0xE2, 0x82}, u"", kUtf8SourceTruncated},
        {{0xC0, 0x80, 'a'}, u"\uFFFD\uFFFDa", kUtf8Done},                   // overlong NUL
        {{0xE0, 0x80, 0xAF}, u"\uFFFD\uFFFD\uFFFD", kUtf8Done},             // overlong slash
        {{0xED, 0xA0, 0x80}, u"\uFFFD\uFFFD\uFFFD", kUtf8Done},             // a lone high surrogate
        {{0xF4, 0x90, 0x80, 0x80}, u"\uFFFD\uFFFD\uFFFD\uFFFD", kUtf8Done}, // above U+10FFFF
        {{0xF8, 0x88, 0x80, 0x80, 0x80}, u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD", kUtf8Done},
        {{0x80, 'b'}, u"\uFFFDb", kUtf8Done},
        {{0xE2, 0x28, 0xA1}, u"\uFFFD(\uFFFD", kUtf8Done},
    };
    for (const Case& c : cases) {
        char16_t out[16] = {};
        const uint8_t* src = c.bytes.data();
        char16_t* dst = out;
        size_t written = 0;
        EXPECT_EQ(ConvertUtf8ToUtf16(src, c.bytes.data() + c.bytes.size(), dst, out + 16, written), c.result);
        EXPECT_EQ(std::u16string(out, written), c.units);
    }
    const uint8_t smile[] = {0xF0, 0x9F, 0x98, 0x80};
    const uint8_t* src = smile;
    // U+1F600 needs two units and there is room for one. The source pointer has to stay at the
    // first byte, so that the call can be repeated with a larger target without losing the
    // character.
    char16_t one[1];
    char16_t* dst = one;
    size_t written = 0;
    EXPECT_EQ(ConvertUtf8ToUtf16(src, smile + 4, dst, one + 1, written), kUtf8TargetFull);
    EXPECT_EQ(src, smile);
}

TEST(HtmlUtf8, TestsOfSequencesAndWholeTexts)
{
    struct Case
    {
        std::vector<uint8_t> bytes;
        bool legal;
    };
    // The rows sit at the limits of the second byte: after 0xE0 it must be at least 0xA0, so 0x9F
    // is overlong and 0xA0 is legal. 0xED 0xA0 would be a surrogate, and 0xF4 0x90 lies above
    // U+10FFFF.
    const Case sequences[] = {
        {{'a'}, true},
        {{0xC3, 0xA9}, true},
        {{0xC1, 0xBF}, false},
        {{0xE0, 0x9F, 0x80}, false},
        {{0xE0, 0xA0, 0x80}, true},
        {{0xED, 0xA0, 0x80}, false},
        {{0xF0, 0x8F, 0x80, 0x80}, false},
        {{0xF4, 0x90, 0x80, 0x80}, false},
        {{0xF5, 0x80, 0x80, 0x80}, false},
        {{0xC3, 0x28}, false},
        {{}, false},
    };
    for (const Case& c : sequences)
        EXPECT_EQ(IsLegalUtf8Sequence(c.bytes.data(), c.bytes.size()), c.legal) << c.bytes.size();

    const std::string ascii = "plain text";
    const std::string utf8 = "caf\xC3\xA9 cr\xC3\xA8me";
    const std::string latin1 = "caf\xE9 au lait";
    auto looks = [](const std::string& s) {
        const auto* b = reinterpret_cast<const uint8_t*>(s.data());
        return LooksLikeUtf8(b, b + s.size());
    };
    EXPECT_TRUE(looks(ascii));
    EXPECT_TRUE(looks(utf8));
    EXPECT_FALSE(looks(latin1));
    EXPECT_FALSE(looks("\xC3"));
    // Empty input does not look like UTF-8 here, whereas IsMostlyUtf8 accepts it.
    EXPECT_FALSE(looks(""));
}

} // namespace HtmlTagScannerTest
