// The neighbourhood filters on small grey buffers: each filter's window, its
// border and the pixel it picks.
#include "shape/effects/primitives/neighbourhood.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Qel::Shape::Render;

namespace {

uint32_t NeighbourhoodGrey(uint32_t v, uint32_t alpha = 0xFF)
{
    return alpha << 24 | v << 16 | v << 8 | v;
}

std::vector<uint32_t> NeighbourhoodGreys(std::initializer_list<uint32_t> values)
{
    std::vector<uint32_t> out;
    for (uint32_t v : values)
        out.push_back(NeighbourhoodGrey(v));
    return out;
}

const ConvolutionKernel neighbourhoodSharpen{{0, -1, 0, -1, 30, -1, 0, -1, 0}, 26, 0};

} // namespace

TEST(NeighbourhoodFilters, Convolution)
{
    struct
    {
        ConvolutionKernel kernel;
        std::vector<uint32_t> in;
        uint32_t centre;
    } cases[] = {
        // A flat area keeps its value.
        {neighbourhoodSharpen, NeighbourhoodGreys({90, 90, 90, 90, 90, 90, 90, 90, 90}), 90},
        // (30 x 100 - 4 x 50) / 26 = 107.
        {neighbourhoodSharpen, NeighbourhoodGreys({50, 50, 50, 50, 100, 50, 50, 50, 50}), 107},
        // The emboss: flat gives its offset; the difference across the
        // diagonal plus 127, limited to 255.
        {{{-1, 0, 0, 0, 0, 0, 0, 0, 1}, 1, 127}, NeighbourhoodGreys({60, 0, 0, 0, 0, 0, 0, 0, 60}), 127},
        {{{-1, 0, 0, 0, 0, 0, 0, 0, 1}, 1, 127}, NeighbourhoodGreys({0, 0, 0, 0, 0, 0, 0, 0, 200}), 255},
        // Products are cut toward zero one by one: 9 x trunc(0.5 x 3) = 9.
        {{{0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f}, 1, 0},
         NeighbourhoodGreys({3, 3, 3, 3, 3, 3, 3, 3, 3}),
         9},
    };
    for (const auto& c : cases) {
        std::vector<uint32_t> bits = c.in;
        bits[4] = (bits[4] & 0x00FFFFFFu) | 0x80000000u;
        EXPECT_TRUE(Convolve3x3(3, bits.data(), 3, c.kernel));
        EXPECT_EQ(bits[4], 0x80000000u | (NeighbourhoodGrey(c.centre) & 0xFFFFFFu)) << c.centre;
        for (int i : {0, 1, 2, 3, 5, 6, 7, 8})
            EXPECT_EQ(bits[size_t(i)], c.in[size_t(i)]) << "the border stays";
    }
    std::vector<uint32_t> bits(9);
    EXPECT_FALSE(Convolve3x3(3, bits.data(), 3, ConvolutionKernel{{}, 0, 0}));
    EXPECT_FALSE(Convolve3x3(3, nullptr, 3, neighbourhoodSharpen));
}

TEST(NeighbourhoodFilters, EdgesAndMedian)
{
    // A uniform buffer has no edges; alpha stays.
    std::vector<uint32_t> flat(6, 0x80406080u);
    EXPECT_TRUE(DetectEdges(3, flat.data(), 2));
    EXPECT_EQ(flat, std::vector<uint32_t>(6, 0x80000000u));
    // Across a bright middle pixel: neighbours outside count as the pixel itself.
    std::vector<uint32_t> row = NeighbourhoodGreys({0, 255, 0});
    EXPECT_TRUE(DetectEdges(3, row.data(), 1));
    EXPECT_EQ(row, NeighbourhoodGreys({255, 0, 255}));

    // Window 1 leaves the buffer as it is; at a corner a 3 x 3 window holds
    // four pixels and takes the third by luma, alpha included.
    std::vector<uint32_t> square = NeighbourhoodGreys({10, 40, 90, 30, 20, 80, 70, 60, 50});
    square[3] = NeighbourhoodGrey(30, 0x80);
    const std::vector<uint32_t> before = square;
    EXPECT_TRUE(MedianFilter(1, square.data(), 3, 3));
    EXPECT_EQ(square, before);
    EXPECT_TRUE(MedianFilter(3, square.data(), 3, 3));
    EXPECT_EQ(square[0], NeighbourhoodGrey(30, 0x80)); // of 10, 40, 30, 20
    EXPECT_EQ(square[4], NeighbourhoodGrey(50));       // the median of all nine
    // An even window reaches one more row and column before the pixel: at
    // (1, 1) a 2 x 2 window holds 10, 40, 30 and 20.
    std::vector<uint32_t> even = before;
    EXPECT_TRUE(MedianFilter(2, even.data(), 3, 3));
    EXPECT_EQ(even[4], NeighbourhoodGrey(30, 0x80));
    EXPECT_FALSE(MedianFilter(0, even.data(), 3, 3));
}

TEST(NeighbourhoodFilters, PaintTakesTheCommonestTone)
{
    // Five dark pixels (bin 0 of 10) outnumber four light ones; the centre
    // takes their mean colour and keeps its alpha.
    std::vector<uint32_t> bits = NeighbourhoodGreys({10, 200, 10, 200, 200, 10, 10, 200, 20});
    bits[4] = NeighbourhoodGrey(200, 0x40);
    EXPECT_TRUE(PaintFilter(bits.data(), 3, 3, 3, 3, 10));
    EXPECT_EQ(bits[4], NeighbourhoodGrey(12, 0x40));
    // A tie goes to the lower bin: at a corner, 10 and 200 twice each.
    std::vector<uint32_t> tie = NeighbourhoodGreys({10, 200, 200, 10});
    EXPECT_TRUE(PaintFilter(tie.data(), 2, 2, 3, 3, 10));
    EXPECT_EQ(tie, NeighbourhoodGreys({10, 10, 10, 10}));

    std::vector<uint32_t> one = {0xFF102030u};
    EXPECT_TRUE(PaintFilter(one.data(), 1, 1, 3, 3, 254));
    EXPECT_FALSE(PaintFilter(one.data(), 1, 1, 3, 3, 255));
    EXPECT_FALSE(PaintFilter(one.data(), 1, 1, 16, 16, 10)); // more pixels than a bin can count
}

TEST(NeighbourhoodFilters, MeanShiftKeepsRegionsApart)
{
    // Black and white lie further apart than the colour radius: each side
    // keeps its colour (white comes back through the colour space as
    // 255, 255, 254).
    std::vector<uint32_t> bits = {0xFF000000u, 0xFF000000u, 0x80FFFFFFu, 0xFFFFFFFFu};
    EXPECT_TRUE(MeanShiftFilter(10.0f, bits.data(), 4, 1, 2));
    EXPECT_EQ(bits, (std::vector<uint32_t>{0xFF000000u, 0xFF000000u, 0x80FFFFFEu, 0xFFFFFFFEu}));
    // Within the colour radius the two greys meet at their mean.
    std::vector<uint32_t> near = NeighbourhoodGreys({100, 104});
    EXPECT_TRUE(MeanShiftFilter(10.0f, near.data(), 2, 1, 1));
    EXPECT_EQ(near[0] >> 8 & 255, 102u);
    EXPECT_EQ(near[1] >> 8 & 255, 102u);
    EXPECT_FALSE(MeanShiftFilter(10.0f, nullptr, 2, 1, 1));
}

TEST(NeighbourhoodFilters, MotionBlur)
{
    // Distance 0 samples the pixel itself; a clear pixel becomes 0.
    std::vector<uint32_t> bits = {0xFF102030u, 0x00FFFFFFu, 0x80405060u};
    EXPECT_TRUE(MotionBlur(0, bits.data(), nullptr, 3, 1, 45));
    EXPECT_EQ(bits, (std::vector<uint32_t>{0xFF102030u, 0u, 0x80405060u}));
    // Distance 2 at angle 0 points left: four samples at 0, -2/3, -4/3 and
    // -2 pixels, those inside the row averaged.
    std::vector<uint32_t> row = NeighbourhoodGreys({0, 0, 0, 0, 255});
    const std::vector<uint32_t> source = row;
    EXPECT_TRUE(MotionBlur(2, row.data(), source.data(), 5, 1, 0));
    EXPECT_EQ(row, NeighbourhoodGreys({0, 0, 0, 0, 84}));
    // At 180 it points right: the last pixel keeps itself alone.
    row = source;
    EXPECT_TRUE(MotionBlur(2, row.data(), nullptr, 5, 1, 180));
    EXPECT_EQ(row[4], NeighbourhoodGrey(255));
    // (3, 0) averages 0 and 169 (at 3 2/3); 4 1/3 and 5 lie beyond the last pixel.
    EXPECT_EQ(row[3], NeighbourhoodGrey(84));
    EXPECT_FALSE(MotionBlur(2, nullptr, nullptr, 5, 1, 0));
}
