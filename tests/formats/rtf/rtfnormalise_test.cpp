#include "formats/rtf/rtfnormalise.h"

#include <gtest/gtest.h>

#include <string>

namespace RtfNormaliseTest {

TEST(RtfNormalise, RewritesEscapesLineBreaksAndDestinations)
{
    const struct
    {
        const char* input;
        std::string expected;
    } cases[] = {
        // A control word in front of a hex escape ends with a space; the
        // next escape has none in front.
        {"{\\rtf1\\b\\'e9t\\'e9}", std::string("{\\rtf1\\b \xE9t\xE9}")},
        {"a\\\\b\\{c\\}", "a\\'5cb\\'7bc\\'7d"},
        // Kept double-byte pairs stay escaped; others become their bytes.
        {"\\'83\\'7dx", "\\'83\\'7dx"},
        {"\\'81\\'5cx", "\\'81\\'5cx"},
        {"\\'83\\'41", "\x83\x41"},
        {"t\\'5c", "t \\'5c"},
        {"\\b\nold", "\\b{}old"},
        {"\\b\r\n  old", "\\b{}old"},
        {"a\\\nb", "a\\parb"},
        {"a\t   b", "ab"},
        {"  \r\n{x}", "{x}"},
        {"{\\*\\generator Tool 1.0;}x", "{}x"},
        {"{\\*\\shpinst {\\sp x}}", "{\\shpinst {\\sp x}}"},
        {"{\\*\\shpinst{\\sp x}}y", "{}y"},
        // Escapes that would put a zero byte into the text are skipped.
        {"a\\'!!b", "ab"},
        {"a\\'00b", "ab"},
        {"a\\'4", "a"},
        // A line break inside a picture id becomes a space.
        {"{\\blipuid 12\n34}", "{\\blipuid 12 34}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormaliseRtf(c.input), c.expected) << c.input;
}

TEST(RtfNormalise, OutputGrowsBeyondTheInputWithoutLosingIt)
{
    // Every escaped brace doubles: more than a mebibyte of growth.
    std::string input;
    for (int i = 0; i < 600000; ++i)
        input += "\\{";
    input += "end";
    const std::string out = NormaliseRtf(input);
    ASSERT_EQ(out.size(), 600000u * 4 + 3);
    EXPECT_EQ(out.substr(0, 8), "\\'7b\\'7b");
    EXPECT_EQ(out.substr(out.size() - 7), "\\'7bend");
}

TEST(RtfNormalise, HexDigitsAndKeptPairs)
{
    EXPECT_EQ(RtfHexByte('4', '1'), 0x41);
    EXPECT_EQ(RtfHexByte('e', 'F'), 0xEF);
    EXPECT_EQ(RtfHexByte('G', '0'), 0x100); // letters count on beyond F
    EXPECT_EQ(RtfHexByte('!', '0'), -1);
    EXPECT_TRUE(IsKeptRtfPair("\\'97\\'7b"));
    EXPECT_TRUE(IsKeptRtfPair("\\'9f\\'5c"));
    EXPECT_FALSE(IsKeptRtfPair("\\'c9\\'f8"));
    EXPECT_FALSE(IsKeptRtfPair("\\'82\\'5c"));
    EXPECT_FALSE(IsKeptRtfPair("\\'9F\\'5c")); // lower-case digits only
    EXPECT_TRUE(IsKeptRtfDestination("{\\*\\shpinst\\x"));
    EXPECT_FALSE(IsKeptRtfDestination("{\\*\\shpinstx"));
}

} // namespace RtfNormaliseTest
