/*
 * Tests the RTF tokeniser and the control word tables built on it. NextRtfToken describes the
 * token at a position, and SkipRtfToken then moves past it and keeps the group depth, so the two
 * are called in turn. The table tests take a token, find the row for its word under a record kind
 * and apply that row to a record. The last test turns hex escapes into characters.
 */
#include "formats/rtf/rtftokens.h"

#include <gtest/gtest.h>

#include <string>

namespace RtfTokensTest {

// Splits a text into its tokens. The limit of 100 ends the loop even if the position stopped
// moving forward; the texts used here have far fewer tokens.
std::vector<RtfToken> Tokens(std::string_view text)
{
    std::vector<RtfToken> out;
    RtfPosition position;
    position.text = text;
    RtfToken token;
    while (NextRtfToken(token, position) && out.size() < 100) {
        out.push_back(token);
        SkipRtfToken(token, position);
    }
    return out;
}

// A length covers the backslash, the word, its number and one space after it: \li-360 with its
// space is 1 + 2 + 4 + 1 = 8. Without a number the value depends on the word, 1 for b but 0 for
// cf. A number too large for 32 bits is held at INT32_MAX.
TEST(RtfTokens, ControlWordsTakeTheirParameters)
{
    const struct
    {
        const char* text;
        const char* word;
        int32_t parameter;
        size_t length;
    } cases[] = {
        {"\\fs24 x", "fs", 24, 6}, {"\\b0\\i", "b", 0, 3},       {"\\b x", "b", 1, 3},
        {"\\cf\\b", "cf", 0, 3},   {"\\li-360 ", "li", -360, 8}, {"\\u99999999999 ", "u", INT32_MAX, 14},
    };
    for (const auto& c : cases) {
        const std::vector<RtfToken> tokens = Tokens(c.text);
        ASSERT_FALSE(tokens.empty()) << c.text;
        EXPECT_EQ(tokens[0].kind, kRtfWord) << c.text;
        EXPECT_EQ(tokens[0].word, c.word) << c.text;
        EXPECT_EQ(tokens[0].parameter, c.parameter) << c.text;
        EXPECT_EQ(tokens[0].length, c.length) << c.text;
    }
}

// The lengths add up to the whole text, so no byte is lost between tokens. In the first row
// "Arial;x" is one token of 7, as that text follows a semicolon token and not a word.
TEST(RtfTokens, KindsOfBracesTextSemicolonsAndEscapes)
{
    const struct
    {
        const char* text;
        std::vector<int> kinds;
        std::vector<size_t> lengths;
    } cases[] = {
        // A semicolon right after a word is a token of its own.
        {"{\\red0;Arial;x\\'7b}",
         {kRtfOpen, kRtfWord, kRtfSemicolon, kRtfText, kRtfEscape, kRtfClose},
         {1, 5, 1, 7, 4, 1}},
        // Text after a word ends before a semicolon, which then starts text.
        {"\\f0 Arial;}", {kRtfWord, kRtfText, kRtfText, kRtfClose}, {4, 5, 1, 1}},
    };
    for (const auto& c : cases) {
        std::vector<int> kinds;
        std::vector<size_t> lengths;
        for (const RtfToken& t : Tokens(c.text)) {
            kinds.push_back(t.kind);
            lengths.push_back(t.length);
        }
        EXPECT_EQ(kinds, c.kinds) << c.text;
        EXPECT_EQ(lengths, c.lengths) << c.text;
    }
}

// Two closing braces arrive at depth 0 and leave it there, so the opening brace that follows
// brings the depth to 1 and not to -1.
TEST(RtfTokens, GroupDepthNeverGoesBelowZero)
{
    RtfPosition position;
    position.text = "}}{";
    RtfToken token;
    int answers[3];
    for (int& a : answers) {
        ASSERT_TRUE(NextRtfToken(token, position));
        a = SkipRtfToken(token, position);
    }
    EXPECT_EQ(answers[0], 1);
    EXPECT_EQ(answers[2], 0);
    EXPECT_EQ(position.depth, 1);
    EXPECT_TRUE(position.justOpened);
    EXPECT_FALSE(NextRtfToken(token, position));
}

// The letters beyond kRtfWordMax are dropped from the word but still consumed, so the number after
// them is read as 12. The length is 1 + 300 + 2 + 1 = 304, and "x" is left as the second token.
TEST(RtfTokens, LongControlWordIsCutButCoveredWhole)
{
    const std::string text = "\\" + std::string(300, 'q') + "12 x";
    const std::vector<RtfToken> tokens = Tokens(text);
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[0].word, std::string(kRtfWordMax, 'q'));
    EXPECT_EQ(tokens[0].parameter, 12);
    EXPECT_EQ(tokens[0].length, 304u);
}

TEST(RtfTables, WordsApplyByKindToTheirRecord)
{
    // A fresh record already holds defaults, which differ by field: -1 marks a size that has not
    // been set, while b and cf start at 0.
    RtfRecord character;
    InitRtfRecord(kRtfCharacterRecord, character);
    EXPECT_EQ(character.Field("b"), 0);
    EXPECT_EQ(character.Field("fs"), -1);
    EXPECT_EQ(character.Field("cf"), 0);
    const struct
    {
        const char* text;
        const char* word;
        int32_t stored;
    } cases[] = {
        {"\\b0 ", "b", 0}, {"\\b2 ", "b", 0}, {"\\b ", "b", 1}, {"\\fs21 ", "fs", 21}, {"\\ul ", "ul", 1}};
    // All rows apply to the same record, so a value stays until a later row overwrites it. A
    // switch such as b stores 1 only for the parameter 1, so \b2 gives 0, while fs keeps its
    // number as it is.
    for (const auto& c : cases) {
        const RtfToken token = Tokens(c.text)[0];
        const RtfWordRow* row = FindRtfControlWord(kRtfCharacterRecord, token.word);
        ASSERT_NE(row, nullptr) << c.text;
        EXPECT_EQ(ApplyRtfControlWord(*row, token, c.text, character), 1);
        EXPECT_EQ(character.Field(c.word), c.stored) << c.text;
    }
    // "s" is the paragraph's style number in one table, the style's own
    // number in the other.
    const RtfWordRow* paragraphS = FindRtfControlWord(kRtfParagraphRecord, "s");
    const RtfWordRow* styleS = FindRtfControlWord(kRtfStyleRecord, "s");
    ASSERT_TRUE(paragraphS && styleS);
    EXPECT_NE(paragraphS, styleS);
    // The lookup is bound to the record kind: fs is a character word, so asking for it among the
    // paragraph words gives null.
    EXPECT_EQ(FindRtfControlWord(kRtfParagraphRecord, "fs"), nullptr);
    EXPECT_NE(FindRtfControlWord(kRtfDocumentRecord, "_null"), nullptr);
    RtfRecord paragraph;
    InitRtfRecord(kRtfParagraphRecord, paragraph);
    // Border words lead to a nested record with a type of its own; a plain field such as ql has
    // none and gives null.
    ASSERT_NE(paragraph.Border("brdrt"), nullptr);
    EXPECT_EQ(paragraph.Border("brdrt")->type, kRtfBorderRecord);
    EXPECT_EQ(paragraph.Border("ql"), nullptr);
    RtfRecord section;
    InitRtfRecord(kRtfSectionRecord, section);
    EXPECT_EQ(section.Field("headery"), -32768);
}

// A single escape for a syntax character returns that character. A double-byte pair returns '?'
// and puts the real character in c, so c is checked only after pairs. The result 0 means that the
// escape is neither of these, as for \'41.
TEST(RtfTables, EscapesAndDoubleByteCharacters)
{
    char16_t c = 0;
    EXPECT_EQ(RtfEscapeChar("\\'7b", c), '{');
    EXPECT_EQ(RtfEscapeChar("\\'5c", c), '\\');
    EXPECT_EQ(RtfEscapeChar("\\'c9\\'f8", c), '?');
    EXPECT_EQ(c, 0xF53A);
    EXPECT_EQ(RtfEscapeChar("\\'83\\'7d", c), '?');
    EXPECT_EQ(c, 0x30DE);
    EXPECT_EQ(RtfEscapeChar("\\'81\\'5c", c), '?');
    EXPECT_EQ(c, 0x2015);
    EXPECT_EQ(RtfEscapeChar("\\'41", c), 0);
}

} // namespace RtfTokensTest
