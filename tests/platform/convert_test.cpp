/*
 * Checks conversion between UTF-8, UTF-16 and legacy code pages. The string functions replace
 * malformed input with U+FFFD and carry on, while the buffer functions return a length, or 0 when
 * the output does not fit. CP_ACP follows a code page that can be set at run time, so the test
 * that changes it has to put UTF-8 back.
 */
#include "platform/base/convert.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

TEST(Convert, Utf8RoundTripIncludingAstralPlane)
{
    const std::string utf8 = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"; // A é € 😀
    const std::u16string wide = QelUtf8ToUtf16(utf8);
    // The last character is U+1F600. Less 0x10000 it is 0xF600, whose upper ten bits 0x3D give
    // 0xD83D and lower ten bits 0x200 give 0xDE00.
    EXPECT_EQ(wide, (std::u16string{u'A', 0xE9, 0x20AC, 0xD83D, 0xDE00}));
    EXPECT_EQ(QelUtf16ToUtf8(wide), utf8);
}

TEST(Convert, InvalidInputIsReplacedNeverFatal)
{
    struct Case
    {
        std::string in;
        std::u16string out;
    };
    // A malformed sequence gives one replacement as a whole: the four bytes F4 90 80 80 become a
    // single U+FFFD. A valid byte after a broken sequence, like the bracket, is kept.
    const Case cases[] = {
        {"\xFF", u"\xFFFD"},                // invalid lead byte
        {"a\xC3", u"a\xFFFD"},              // truncated at the end
        {"\xC3(", u"\xFFFD("},              // broken continuation
        {"\xC0\xAF", u"\xFFFD"},            // overlong
        {"\xED\xA0\x80", u"\xFFFD"},        // encoded surrogate
        {"\xF4\x90\x80\x80", u"\xFFFD"},    // above U+10FFFF
        {std::string("x\0y", 3), u"x\0y"s}, // embedded zero kept
    };
    for (const Case& c : cases)
        EXPECT_EQ(QelUtf8ToUtf16(c.in), c.out);

    // The literal is split because a directly following "a" would be read as another hex digit of
    // \xBD.
    EXPECT_EQ(QelUtf16ToUtf8(std::u16string{0xD800, u'a'}), "\xEF\xBF\xBD"
                                                            "a");             // lone high
    EXPECT_EQ(QelUtf16ToUtf8(std::u16string{u'a', 0xDC00}), "a\xEF\xBF\xBD"); // lone low
}

TEST(Convert, WindowsStyleBufferRules)
{
    // -1: the terminator is converted and counted.
    EXPECT_EQ(QelAnsiToUnicode(CP_ACP, 0, "abc", -1, nullptr, 0), 4);
    WCHAR buf[8];
    ASSERT_EQ(QelAnsiToUnicode(CP_ACP, 0, "abc", -1, buf, 8), 4);
    EXPECT_EQ(std::u16string(buf), u"abc");
    EXPECT_EQ(QelAnsiToUnicode(CP_ACP, 0, "abcdefghij", 10, buf, 8), 0); // too small

    char out[8];
    // The euro sign takes three bytes in UTF-8, so eight are enough and two are not.
    EXPECT_EQ(QelUnicodeToAnsi(CP_UTF8, 0, u"\x20AC", 1, out, 8), 3);
    EXPECT_EQ(QelUnicodeToAnsi(CP_UTF8, 0, u"\x20AC", 1, out, 2), 0);
}

TEST(Convert, LegacyCodePages)
{
    // 0x80 is the euro sign in code page 1252.
    WCHAR w[4] = {};
    ASSERT_EQ(QelAnsiToUnicode(1252, 0, "\x80", 1, w, 4), 1);
    EXPECT_EQ(w[0], 0x20AC);

    char out[8] = {};
    BOOL used = TRUE;
    ASSERT_EQ(QelUnicodeToAnsi(1252, 0, u"\x20AC\x4E2D", 2, out, 8, nullptr, &used), 2);
    EXPECT_EQ(static_cast<unsigned char>(out[0]), 0x80);
    EXPECT_EQ(out[1], '?'); // not in the code page
    EXPECT_TRUE(used);

    EXPECT_FALSE(QelSetAnsiCodePage(4242)); // unsupported: unchanged
    EXPECT_EQ(QelGetAnsiCodePage(), CP_UTF8);
    ASSERT_TRUE(QelSetAnsiCodePage(1252));
    // CP_ACP now means 1252, where the single byte E9 is a whole character; in UTF-8 it would only
    // start a sequence.
    ASSERT_EQ(QelAnsiToUnicode(CP_ACP, 0, "\xE9", 1, w, 4), 1);
    EXPECT_EQ(w[0], 0xE9);
    ASSERT_TRUE(QelSetAnsiCodePage(CP_UTF8));
}
