// The point operations: each pixel by itself, through a formula or a table.
#include "shape/effects/primitives/pointops.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Qel::Shape;
using namespace Qel::Shape::Render;

namespace {

using PointOpWords = std::vector<uint32_t>;

// The words come in by value, so one constant input can be run through several operations. They
// are passed as a single row.
PointOpWords PointOpApplied(PointOpWords words, void (*op)(uint32_t*, uint32_t, uint32_t))
{
    op(words.data(), uint32_t(words.size()), 1);
    return words;
}

} // namespace

TEST(PointOps, AlphaOperations)
{
    PointOpWords a = {0xFF102030u, 0x01102030u, 0x80000000u, 0x00FFFFFFu};
    // Halves round up: 255 x 0.5 = 127.5 gives 0x80, and 1 x 0.5 gives 1, so the faintest pixel
    // does not vanish.
    ScaleAlpha(a.data(), 4, 1, 0.5f);
    EXPECT_EQ(a, (PointOpWords{0x80102030u, 0x01102030u, 0x40000000u, 0x00FFFFFFu}));
    // NaN is in the list because it compares false with both bounds: a check for below 0 or above
    // 1 alone would let it through.
    for (float outOfRange : {1.5f, -0.1f, std::nanf("")}) {
        PointOpWords b = {0xFF000000u};
        ScaleAlpha(b.data(), 1, 1, outOfRange);
        EXPECT_EQ(b[0], 0xFF000000u);
    }
    const PointOpWords mixed = {0x00ABCDEFu, 0x01ABCDEFu, 0xFEABCDEFu, 0xFFABCDEFu};
    EXPECT_EQ(PointOpApplied(mixed, SolidifyAlpha),
              (PointOpWords{0x00ABCDEFu, 0xFFABCDEFu, 0xFFABCDEFu, 0xFFABCDEFu}));
    EXPECT_EQ(PointOpApplied(mixed, ClearPartialAlpha),
              (PointOpWords{0x00ABCDEFu, 0x00ABCDEFu, 0x00ABCDEFu, 0xFFABCDEFu}));
    AlphaPlane plane(4, 1);
    plane.bytes = {0x00, 0x01, 0xFE, 0xFF};
    AlphaPlane solid = plane;
    SolidifyAlpha(solid);
    ClearPartialAlpha(plane);
    EXPECT_EQ(std::vector<uint8_t>(solid.bytes.begin(), solid.bytes.end()),
              (std::vector<uint8_t>{0x00, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(std::vector<uint8_t>(plane.bytes.begin(), plane.bytes.end()),
              (std::vector<uint8_t>{0x00, 0x00, 0x00, 0xFF}));
}

TEST(PointOps, ReplaceColourByDistance)
{
    // Without alpha: squared distance 192 replaced, 193 not; alpha kept.
    PointOpWords w = {0xFF080808u, 0xFF0C0700u, 0x00000000u, 0x80FFFFFFu};
    // The third pixel has alpha 0 and the key 255, yet it is replaced: without the flag the alphas
    // are not compared, and the new colour's own alpha is ignored.
    ReplaceColor(w.data(), 4, 1, 0xFF000000u, 0x00ABCDEFu, false);
    EXPECT_EQ(w, (PointOpWords{0xFFABCDEFu, 0xFF0C0700u, 0x00ABCDEFu, 0x80FFFFFFu}));
    // With alpha: the whole word, alpha included, where the alphas are close.
    PointOpWords v = {0xFF102030u, 0xF0102030u, 0xEE102030u, 0xFF112030u};
    // An alpha 15 away (0xF0) still counts as close, one 17 away (0xEE) does not.
    ReplaceColor(v.data(), 4, 1, 0xFF102030u, 0x40ABCDEFu, true);
    EXPECT_EQ(v, (PointOpWords{0x40ABCDEFu, 0x40ABCDEFu, 0xEE102030u, 0x40ABCDEFu}));
}

TEST(PointOps, GreyBlackAndWhiteAndDuotone)
{
    const PointOpWords colours = {0xFF000000u, 0x80FFFFFFu, 0xFFFF0000u, 0x20646496u};
    PointOpWords grey = colours, light = colours;
    // Red gives 0.2126 x 255 = 54, and 0x646496 gives 21.26 + 71.52 + 10.83 = 103.61, cut to 103.
    // The light form is 128 plus half the grey: 54 becomes 155.
    ToGrayscale(grey.data(), 4, 1, false);
    ToGrayscale(light.data(), 4, 1, true);
    EXPECT_EQ(grey, (PointOpWords{0xFF000000u, 0x80FFFFFFu, 0xFF363636u, 0x20676767u}));
    EXPECT_EQ(light, (PointOpWords{0xFF808080u, 0x80FFFFFFu, 0xFF9B9B9Bu, 0x20B3B3B3u}));

    struct Case
    {
        // The share of 255 that the grey must reach to turn white: 0.4 is 102, so grey 103 turns
        // white and 54 black. At 0 even black passes.
        float threshold;
        PointOpWords expected;
    } thresholds[] = {
        {0.0f, {0xFFFFFFFFu, 0x80FFFFFFu, 0xFFFFFFFFu, 0x20FFFFFFu}},
        {1.0f, {0xFF000000u, 0x80FFFFFFu, 0xFF000000u, 0x20000000u}},
        {0.4f, {0xFF000000u, 0x80FFFFFFu, 0xFF000000u, 0x20FFFFFFu}},
        {1.5f, colours}, // out of range: nothing
    };
    for (const Case& c : thresholds) {
        PointOpWords w = colours;
        ThresholdToBlackWhite(w.data(), 4, 1, c.threshold);
        EXPECT_EQ(w, c.expected) << c.threshold;
    }

    // The ramp keeps every pixel's alpha, pure black and white included.
    PointOpWords duo = colours;
    // The grey is the position between the two colours: red has grey 54, so its blue is 128 x 201
    // / 255 = 100.9, rounded to 0x65.
    DuotoneMap(duo.data(), 4, 1, 0x000080u, 0xFFFF00u);
    EXPECT_EQ(duo, (PointOpWords{0xFF000080u, 0x80FFFF00u, 0xFF363665u, 0x2067674Cu}));
}

TEST(PointOps, BrightnessAndContrastTables)
{
    struct Case
    {
        float brightness, contrast;
        uint32_t in, out;
    } cases[] = {
        {0, 0.5f, 0xFF404080u, 0xFF000080u},  // slope 2, offset -128
        {0, 0.5f, 0x80C0C0C0u, 0x80FFFFFFu},  // limited to 255, alpha kept
        {0.1f, 0, 0xFF646464u, 0xFF7D7D7Du},  // 100 + 25.5 cut to 125
        {-1, 0, 0xFF646464u, 0xFF000000u},    // limited to 0
        {0, 1, 0xFF7F8000u, 0xFF00FF00u},     // a threshold at 128
        {0.5f, -1, 0xFF000000u, 0xFFC0C0C0u}, // every entry 128 + 64
        {0, -0.5f, 0xFF00FF80u, 0xFF40BF80u}, // slope 0.5, offset 64
        {1.5f, 0, 0xFF123456u, 0xFF123456u},  // out of range: nothing
    };
    for (const Case& c : cases) {
        uint32_t w = c.in;
        BrightnessContrastTable(&w, 1, 1, c.brightness, c.contrast);
        EXPECT_EQ(w, c.out) << c.brightness << " " << c.contrast;
    }
}

TEST(PointOps, InversionPosterisingOffsetsAndTint)
{
    PointOpWords w = {0x80102030u};
    EXPECT_TRUE(InvertColors(w.data(), 1, 1));
    EXPECT_EQ(w[0], 0x80EFDFCFu);
    EXPECT_FALSE(InvertColors(nullptr, 1, 1));

    // A table has an entry for each byte value, so the array must hold 256. A count of 1 acts as 2
    // levels, split at 128, and 300 acts as 255 levels.
    uint8_t four[256], two[256], most[256];
    PosterizeTable(4, four);
    PosterizeTable(1, two);
    PosterizeTable(300, most);
    EXPECT_EQ(four[63], 0);
    EXPECT_EQ(four[64], 85);
    EXPECT_EQ(four[128], 170);
    EXPECT_EQ(four[191], 170);
    EXPECT_EQ(four[192], 255);
    EXPECT_EQ(two[127], 0);
    EXPECT_EQ(two[128], 255);
    EXPECT_EQ(most[1], 0); // level 0 covers 0 and 1, level k starts at k + 1
    EXPECT_EQ(most[2], 1);
    EXPECT_EQ(most[255], 255);
    PointOpWords p = {0x7F406080u};
    // The counts go red, green, blue: 64 at 4 levels gives 85, 96 at 2 gives 0, and 128 at 255 is
    // level 127, where 127 x 255 / 254 = 127.5 is cut to 127.
    EXPECT_TRUE(Posterize(p.data(), 1, 1, 4, 2, 255));
    EXPECT_EQ(p[0], 0x7F55007Fu);
    EXPECT_FALSE(Posterize(p.data(), 0, 1, 4, 4, 4));

    // Only the part of the rectangle inside the buffer changes.
    PointOpWords area(3 * 2, 0xFF808080u);
    // The rectangle starts at column 2, row 1, so just the last pixel is hit: red 128 + 255 is
    // limited to 255, blue is 128 + 16 - 32 = 112.
    EXPECT_TRUE(OffsetColorsInRect(area.data(), 3, 2, 0x00FF0010u, 0x00000020u, OptRect{1, 2, 1, 5, 5}));
    EXPECT_EQ(area,
              (PointOpWords{0xFF808080u, 0xFF808080u, 0xFF808080u, 0xFF808080u, 0xFF808080u, 0xFFFF8070u}));

    // Grey (luma 142), red x 1.5 and blue x 0.5, the original overlaid.
    PointOpWords tint = {0xFF6496C8u};
    // The tinted grey 213, 142, 71 is the base of the overlay. From 128 up it screens: 255 less 2
    // x 42 x 155 / 256 gives red 205. Below, it multiplies: 2 x 71 x 200 / 256 gives blue 110.
    EXPECT_TRUE(TintChannels(tint.data(), nullptr, 1, 1, 1.5f, 0.5f));
    EXPECT_EQ(tint[0], 0xFFCDA36Eu);
    EXPECT_FALSE(TintChannels(nullptr, nullptr, 1, 1, 1, 1));
}
