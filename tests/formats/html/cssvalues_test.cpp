/*
 * Checks the parsers that turn CSS value text into numbers: lengths with their unit class, 16.16
 * fixed-point values, measures with a separate kind, and colours. Most tests walk a table of texts
 * and expected results. Output variables are preset to values the parser would not give, so that
 * one left unwritten is noticed. The last test compares the colour parser with the shared keyword
 * table instead of a list of its own.
 */
#include "formats/html/css/cssproperties.h"
#include "formats/html/css/cssvalues.h"
#include "platform/base/csscolours.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace CssValuesTest {

TEST(CssLengths, UnitsGiveHundredthsOfAPointAt72PerInch)
{
    struct Case
    {
        const char16_t* text;
        double value;
        int unit;
    };
    // A bare number is returned unchanged, while units scale to hundredths of a point: 96px is one
    // inch, 7200, and 1cm is 2834.6, rounded to 2835. Rounding matters for 0.29pt too, since 0.29
    // * 100 falls just below 29 in a double. The suffixes f and fd divide by 65536, so -5898240fd
    // is -90. Font-relative units give 0.
    const Case cases[] = {
        {u"0", 0, kCssUnitLength},          {u"12", 12, kCssUnitLength},
        {u"12pt", 1200, kCssUnitLength},    {u"12.5 pt", 1250, kCssUnitLength},
        {u"0.29pt", 29, kCssUnitLength},    {u"1in", 7200, kCssUnitLength},
        {u"1pc", 1200, kCssUnitLength},     {u"2.54cm", 7200, kCssUnitLength},
        {u"1cm", 2835, kCssUnitLength},     {u"25.4mm", 7200, kCssUnitLength},
        {u"10mm", 2835, kCssUnitLength},    {u"96px", 7200, kCssUnitLength},
        {u"-3px", -225, kCssUnitLength},    {u"12PT", 1200, kCssUnitLength},
        {u"1e3pt", 100000, kCssUnitLength}, {u"12700emu", 100, kCssUnitLength},
        {u"50%", 0.5, kCssUnitPercent},     {u"50 %", 0.5, kCssUnitPercent},
        {u"65536f", 1.0, kCssUnitLength},   {u"-65536f", -1.0, kCssUnitLength},
        {u"32768f", 0.5, kCssUnitLength},   {u"-5898240fd", -90.0, kCssUnitLength},
        {u"3gd", 3, kCssUnitGuide},         {u"1.5em", 0, kCssUnitLength},
        {u"2ex", 0, kCssUnitLength},        {u"pt", 0, kCssUnitLength},
    };
    for (const Case& c : cases) {
        int unit = -1;
        const std::u16string text(c.text);
        EXPECT_DOUBLE_EQ(ParseCssLength(text, &unit), c.value) << std::string(text.begin(), text.end());
        EXPECT_EQ(unit, c.unit) << std::string(text.begin(), text.end());
    }
    int unit = 77;
    EXPECT_EQ(ParseCssLength(u"", &unit), 0.0);
    // Empty text returns early and leaves the caller's unit as it was.
    EXPECT_EQ(unit, 77);
    EXPECT_EQ(ParseCssLengthInt(u"7.99pt"), 799);
    EXPECT_EQ(ParseCssLengthInt(u"1e300pt"), 2147483647);
    // Written as a subtraction because 2147483648 does not fit in an int before the minus is
    // applied.
    EXPECT_EQ(ParseCssLengthInt(u"-1e300pt"), -2147483647 - 1);
}

TEST(CssLengths, FixedPointConversions)
{
    EXPECT_EQ(ToFixed16(0.5), 0x8000u);
    EXPECT_EQ(ToFixed16(1.25), 0x14000u);
    EXPECT_EQ(ToFixed16(-1), 0u);
    EXPECT_EQ(ToFixed16(NAN), 0u);
    // The whole part keeps its low 16 bits: 65537.5 wraps to 1.5, which is 0x18000. Negative
    // numbers and NaN give 0 instead.
    EXPECT_EQ(ToFixed16(65537.5), 0x18000u);
    EXPECT_DOUBLE_EQ(Fixed16ToDouble(0x18000), 1.5);
    EXPECT_DOUBLE_EQ(Fixed16ToDouble(0xFFFF0000u), 65535.0);
}

TEST(CssLengths, MeasuresOfTheProperties)
{
    struct Case
    {
        const char16_t* text;
        int kind;
        int32_t value;
    };
    // Stricter than ParseCssLength: a number without a unit is no measure. Pixels are merely
    // multiplied by 100 and keep their own kind, so 10px is 1000 here and not 750, and percentages
    // stay whole numbers.
    const Case cases[] = {
        {u".5pt", kCssMeasureLength, 50},    {u"2.5pt", kCssMeasureLength, 250},
        {u"1.5pc", kCssMeasureLength, 1800}, {u"1in", kCssMeasureLength, 7200},
        {u"1cm", kCssMeasureLength, 2835},   {u"10px", kCssMeasurePixels, 1000},
        {u"50%", kCssMeasurePercent, 50},    {u"12", kCssMeasureNone, 0},
        {u"1em", kCssMeasureNone, 0},        {u"", kCssMeasureNone, 0},
    };
    for (const Case& c : cases) {
        int kind = -1;
        int32_t value = -1;
        ParseCssMeasure(c.text, kind, value);
        EXPECT_EQ(kind, c.kind) << c.value;
        EXPECT_EQ(value, c.value) << c.kind;
    }
}

TEST(CssColors, HexRgbAndNamedColoursGiveRedInTheLowByte)
{
    struct Case
    {
        const char16_t* text;
        bool ok;
        COLORREF color;
    };
    // Three digits are doubled, so #abc is read as AABBCC. Components of rgb() are capped at 255,
    // and 50% rounds up to 0x80. In #GG0000 a G counts 16, so the pair is 16 * 16 + 16 = 272, of
    // which the low byte 0x10 remains.
    const Case cases[] = {
        {u"#FF0000", true, 0x0000FF},
        {u"#f00", true, 0x0000FF},
        {u"#abc", true, 0xCCBBAA},
        {u"#00ff00", true, 0x00FF00},
        {u"#0000FF", true, 0xFF0000},
        {u" #0000FF ", true, 0xFF0000},
        {u"#bbe0e3 [3201]", true, 0xE3E0BB},
        {u"rgb(255, 0, 0)", true, 0x0000FF},
        {u"RGB(255,0,0)", true, 0x0000FF},
        {u"rgb(300,0,0)", true, 0x0000FF},
        {u"rgb(100%, 50%, 0%)", true, 0x0080FF},
        {u"Red", true, 0x0000FF},
        {u"RED", true, 0x0000FF},
        {u" red", true, 0x0000FF},
        {u"black", true, 0x000000},
        {u"grey", true, 0x808080},
        {u"green", true, 0x008000},
        {u"lime", true, 0x00FF00},
        {u"rebeccapurple", false, 0},
        {u"ff8000", true, 0x0080FF},
        {u"dotted", false, 0},
        {u"double", false, 0},
        // Longer values keep their first six characters; characters that are
        // no hex digits still count (letters from 10 on, others 0).
        {u"#ff000080", true, 0x0000FF},
        {u"#12345", true, 0x053412},
        {u"#GG0000", true, 0x000010},
        {u"#ff00", true, 0x0000FF},
        {u"#", true, 0},
        {u"", false, 0},
        {u"windowtext", false, 0},
    };
    for (const Case& c : cases) {
        COLORREF color = 0x123456;
        const std::u16string text(c.text);
        EXPECT_EQ(TryParseCssColor(text, color), c.ok) << std::string(text.begin(), text.end());
        if (c.ok) {
            EXPECT_EQ(color, c.color) << std::string(text.begin(), text.end());
        }
        // This variant reports failure as 0, which can't be told from black.
        EXPECT_EQ(ParseCssColor(text), c.ok ? c.color : 0u);
    }
    EXPECT_EQ(ParseHexPair(u"ff"), 255);
    EXPECT_EQ(ParseHexPair(u"a"), 10);
    // A pair is not cut to a byte here: g counts 16, giving 16 * 16 + 0.
    EXPECT_EQ(ParseHexPair(u"g0"), 256);
    EXPECT_EQ(ParseHexPair(u"-1"), 1);
    EXPECT_EQ(ParseHexPair(u""), 0);
    EXPECT_EQ(SwapRedBlue(0x00112233), 0x00332211u);
}

// The HTML reader knows the 147 keywords of the older list, in any case,
// and not the one the fourth level of CSS colours added.
TEST(CssColors, EveryKeywordOfTheOlderListIsKnown)
{
    int known = 0;
    for (const QelCssColourKeyword& k : QelCssColourKeywords()) {
        std::u16string upper;
        for (char c : k.name)
            upper += char16_t(c - 'a' + 'A');
        for (const std::u16string& text : {std::u16string(k.name.begin(), k.name.end()), upper}) {
            COLORREF color = 0x123456;
            EXPECT_EQ(TryParseCssColor(text, color), !k.level4) << k.name;
            if (!k.level4) {
                // The table keeps red in the high byte, the parser returns it in the low one.
                EXPECT_EQ(color, SwapRedBlue(k.rgb)) << k.name;
            }
        }
        known += k.level4 ? 0 : 1;
    }
    // Without this count the loop would also pass on an empty or shortened table.
    EXPECT_EQ(known, 147);
}

} // namespace CssValuesTest
