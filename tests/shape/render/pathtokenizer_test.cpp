/*
 * Checks the text splitting and number reading that path parsing rests on. One tokenizer drops
 * separators but returns delimiter letters as tokens of their own, and can report empty fields as
 * a chosen text; a simpler splitter cuts at runs of spaces. The number readers take the longest
 * valid start of a text and tell how much they used, so a token with trailing letters still gives
 * a value.
 */
#include "shape/render/pathtokenizer.h"

#include "shape/core/numbertext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

std::vector<std::u16string> Tokens(const char16_t* text, const char16_t* seps, const char16_t* delims,
                                   bool emitEmpty, const char16_t* empty = u"0")
{
    CQelStringW source(text);
    // The text in empty is what the tokenizer hands out for a missing field, which matters only
    // when emitEmpty is set.
    PathStringTokenizer t(CQelStringW(empty), seps, delims, source, emitEmpty);
    std::vector<std::u16string> out;
    CQelStringW tok;
    while (t.Next(tok))
        out.emplace_back(tok.GetString(), tok.GetLength());
    return out;
}

using V = std::vector<std::u16string>;

} // namespace

TEST(PathStringTokenizer, SplitsNumbersAndLetters)
{
    EXPECT_EQ(Tokens(u"M10,20L30 40", u", ", u"MLZ", false), (V{u"M", u"10", u"20", u"L", u"30", u"40"}));
    EXPECT_EQ(Tokens(u" ,,M 1;2  ", u",; ", u"MLCZmlcz", false), (V{u"M", u"1", u"2"}));
    EXPECT_EQ(Tokens(u"", u",", u"L", true), V{});
    // E is not a split character: it stays in its token.
    EXPECT_EQ(Tokens(u"L 1 1E", u",; ", u"MLCZmlcz", false), (V{u"L", u"1", u"1E"}));
}

TEST(PathStringTokenizer, EmptyFields)
{
    EXPECT_EQ(Tokens(u"1,,2", u",", u"L", true, u"e"), (V{u"1", u"e", u"2"}));
    EXPECT_EQ(Tokens(u"1,L", u",", u"L", true, u"e"), (V{u"1", u"e", u"L"}));
    // The comma has an empty field on both sides, one before it and one between it and the letter.
    EXPECT_EQ(Tokens(u",L", u",", u"L", true, u"e"), (V{u"e", u"e", u"L"}));
    EXPECT_EQ(Tokens(u"m,5", u",", u"mlcxev", true), (V{u"m", u"0", u"5"}));
    // A comma after the last number yields nothing more.
    EXPECT_EQ(Tokens(u"l1,2,", u",", u"mlcxev", true), (V{u"l", u"1", u"2"}));
    EXPECT_EQ(Tokens(u"m0,0t10,10", u",", u"mlcxev", true), (V{u"m", u"0", u"0t10", u"10"}));
}

TEST(SpaceSplitter, RunsOfSpaces)
{
    const std::u16string text = u"  */ w  adj1 100000 ";
    SpaceSplitter s(text.data(), static_cast<int>(text.size()));
    std::vector<std::u16string> out;
    int n = 0;
    // The splitter returns a pointer into the text with the length in n, so the token must be
    // built from both; a null pointer ends the loop.
    while (const WCHAR* p = s.Next(&n))
        out.emplace_back(p, n);
    EXPECT_EQ(out, (V{u"*/", u"w", u"adj1", u"100000"}));
}

TEST(NumberText, LeadingNumberLikeTheCLibrary)
{
    using Qel::Util::ParseLeadingDouble;
    struct Case
    {
        const char16_t* text;
        double value;
        int consumed;
    } cases[] = {
        {u"12.5", 12.5, 4},
        {u"  -3", -3, 4},
        {u"+.5x", 0.5, 3},
        {u"1e3", 1000, 3},
        {u"1e", 1, 1},
        {u"1e+", 1, 1},
        {u".", 0, 0},
        {u"abc", 0, 0},
        {u"0t10", 0, 1},
        {u"5 6", 5, 1},
        {u"inf", 0, 0},
        {u"nan", 0, 0},
        {u"1e999", 0, 5},
        {u"\uFF11", 0, 0},
        {u"-", 0, 0},
        {u"7.", 7, 2},
        // Whole numbers, up to and past the digits a double holds exactly.
        {u"0012 w", 12, 4},
        {u"-16200000", -16200000, 9},
        {u"999999999999999", 999999999999999.0, 15},
        {u"12345678901234567", 12345678901234567.0, 17},
        {u"1234567890123456.5", 1234567890123456.5, 18},
    };
    for (const Case& c : cases) {
        // Starting at -1 shows up a parser that leaves the count unset, as 0 is a valid result.
        // The count includes leading blanks, 4 for "  -3", and stops before an incomplete
        // exponent, 1 for "1e+". An overflowing "1e999" gives 0 yet uses all five characters.
        int consumed = -1;
        EXPECT_EQ(ParseLeadingDouble(c.text, -1, &consumed), c.value) << std::string(c.text, c.text + 3);
        EXPECT_EQ(consumed, c.consumed);
    }
    // -0.0 equals 0.0 in a comparison, so the sign bit has to be tested itself.
    EXPECT_TRUE(std::signbit(ParseLeadingDouble(u"-0", -1)));
    // 1e300 fits a double but not a float, and the overflow gives 0.
    EXPECT_EQ(Qel::Util::ParseLeadingFloat(u"1e300"), 0.0f);
    EXPECT_EQ(Qel::Util::ParseLeadingDouble(u"12345", 2), 12.0);
    EXPECT_EQ(Qel::Util::ParseHexPrefix(u"1aG0", 4), 0x1Au);
}
