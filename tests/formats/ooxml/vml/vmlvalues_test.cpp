// The values of legacy drawings: lengths in every unit, styles, colours and
// opacities as files write them.
#include "formats/ooxml/vml/vmlvalues.h"

#include <gtest/gtest.h>

using namespace Qel::Shape;
using namespace Qel::Shape::Vml;

// Lengths come out at 12700 units a point and 914400 an inch: 96px is one inch, and 1pc and 1em
// are both 12 points, 12 * 12700 = 152400. The unit may follow a space or be in capitals.
TEST(VmlValues, LengthsConvertEveryUnitToDocumentUnits)
{
    const struct
    {
        const char* text;
        float expected;
    } cases[] = {
        {"10pt", 127000.0f},
        {"1in", 914400.0f},
        {"2.54cm", 914400.0f},
        {"5mm", 180000.0f},
        {"1pc", 152400.0f},
        {"96px", 914400.0f},
        {"1em", 152400.0f},
        {"12700emu", 12700.0f},
        {"1.5 pt", 19050.0f},
        {"-2pt", -25400.0f},
        {"0.75PT", 9525.0f},
        // A bare number is a coordinate of its space and stays as it is.
        {"500", 500.0f},
        {"12.5", 12.5f},
        {"7%", 7.0f},
        // Text without a leading number reads as 0.
        {"pt", 0.0f},
        {"", 0.0f},
        {"auto", 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(ParseVmlLength(c.text), c.expected, 0.5f) << c.text;
}

TEST(VmlValues, StyleGivesTheFrameAndIgnoresOtherKeys)
{
    OptRectF frame{1, 0, 0, 0, 0};
    // margin-left must not pass for left: 99pt would give 1257300 where 10pt gives 127000.
    ParseVmlStyle("position:absolute;left:10pt;top:20pt;width:30pt;height:40pt;z-index:3;rotation:45;"
                  "margin-left:99pt",
                  frame);
    EXPECT_EQ(frame, (OptRectF{1, 127000.0f, 254000.0f, 381000.0f, 508000.0f}));

    OptRectF last{1, 0, 0, 0, 0};
    // Spaces around key and value, an empty declaration and a key without a colon are all
    // tolerated; the width is still read and left stays 0.
    ParseVmlStyle(" width : 1in ;; left", last);
    EXPECT_EQ(last, (OptRectF{1, 0.0f, 0.0f, 914400.0f, 0.0f}));
}

TEST(VmlValues, PairsAndPointLists)
{
    EXPECT_EQ(ParseVmlPair("21600,21600"), (PointF{21600.0f, 21600.0f}));
    // Numbers after the second are ignored, but a lone number gives no pair at all.
    EXPECT_EQ(ParseVmlPair("-5,7,9"), (PointF{-5.0f, 7.0f}));
    EXPECT_FALSE(ParseVmlPair("100"));
    EXPECT_FALSE(ParseVmlPair(""));

    // Commas and spaces separate alike, so these seven numbers make three points and the last 7,
    // without a partner, is dropped.
    const std::vector<PointF> points = ParseVmlPoints("0,0 10pt,20pt,1in 5 7");
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[1], (PointF{127000.0f, 254000.0f}));
    EXPECT_EQ(points[2], (PointF{914400.0f, 5.0f}));
    EXPECT_TRUE(ParseVmlPoints("3").empty());
}

// Three hex digits are each doubled, so #0f8 is 00FF88. The bracketed index after a colour is
// ignored, and text that gives no colour reads as black.
TEST(VmlValues, ColoursByNameAndHex)
{
    const struct
    {
        const char* text;
        unsigned rgb;
    } cases[] = {
        {"red", 0xFF0000},    {"navy", 0x000080},    {"blueviolet", 0x0000FF},     {"#0f8", 0x00FF88},
        {"#00ff8", 0x0000FF}, {"#C0504D", 0xC0504D}, {"#bbe0e3 [3201]", 0xBBE0E3}, {"#zz0000", 0x000000},
        {"", 0x000000},       {"#1", 0x110000},
    };
    for (const auto& c : cases) {
        const Color color = ParseVmlColor(c.text);
        const Rgb rgb = color.GetRgb();
        EXPECT_EQ(color.GetKind(), Color::kSrgb) << c.text;
        EXPECT_EQ(unsigned(rgb.red) << 16 | unsigned(rgb.green) << 8 | rgb.blue, c.rgb) << c.text;
        EXPECT_EQ(color.GetModifiers(), nullptr) << c.text;
    }
}

TEST(VmlValues, OpacityIsTheWrittenFraction)
{
    // The f suffix counts in 65536ths: 21845 / 65536 = 0.333328, about 5e-6 below a third, hence
    // the wider tolerance.
    EXPECT_NEAR(*ParseVmlOpacity("21845f"), 1.0f / 3.0f, 1e-5f);
    EXPECT_NEAR(*ParseVmlOpacity("32768f"), 0.5f, 1e-6f);
    EXPECT_NEAR(*ParseVmlOpacity("45%"), 0.45f, 1e-6f);
    EXPECT_NEAR(*ParseVmlOpacity(".25"), 0.25f, 1e-6f);
    EXPECT_EQ(*ParseVmlOpacity("1"), 1.0f);
    // Values outside 0 to 1 are clamped, not refused.
    EXPECT_EQ(*ParseVmlOpacity("150%"), 1.0f);
    EXPECT_EQ(*ParseVmlOpacity("-3"), 0.0f);
    // Unlike lengths and colours, which fall back to 0 and black, text without a number gives no
    // value.
    EXPECT_FALSE(ParseVmlOpacity("half"));
}
