// Random noise and pixel displacement: the fixed sequence of draws, and what
// each operation makes of a few pixels.
#include "shape/effects/primitives/noise.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Qel::Shape::Render;

TEST(EffectNoise, TheSequenceStartsTheSameEveryTime)
{
    EffectRandom random;
    const uint32_t expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    for (uint32_t value : expected)
        EXPECT_EQ(random.Next(), value);
}

TEST(EffectNoise, AddNoiseAndSpeckles)
{
    // Three draws per pixel: 41, 18467 and 6334 move a grey of 128 by -49, 6
    // and -30 at amplitude 100.
    std::vector<uint32_t> grey = {0x80808080u, 0x80808080u};
    EffectRandom random;
    EXPECT_TRUE(AddNoise(1, 1, grey.data(), 100, random));
    EXPECT_EQ(grey[0], 0x804F8662u);
    // Amplitude 0 changes nothing but still draws three times a pixel.
    EffectRandom quiet;
    EXPECT_TRUE(AddNoise(2, 1, grey.data(), 0, quiet));
    EXPECT_EQ(grey, (std::vector<uint32_t>{0x804F8662u, 0x80808080u}));
    EXPECT_EQ(quiet.Next(), 11478u);
    EXPECT_FALSE(AddNoise(0, 1, grey.data(), 100, random));
    EXPECT_FALSE(AddNoise(1, 1, nullptr, 100, random));

    struct
    {
        uint32_t pixel, level1, level2, percentage;
        uint32_t expected;
        uint32_t nextDraw; // what the sequence gives afterwards
    } cases[] = {
        // Draw 41 speckles (41 < 100); equal levels take no draw; opacity
        // 18467 mod 256 = 35 over opaque black.
        {0xFF000000u, 100, 100, 100, 0xFF0D0D0Du, 6334},
        {0xFF000000u, 100, 100, 150, 0xFF0D0D0Du, 6334},
        // Levels 200 and 100: grey 100 + 18467 mod 100 = 167, opacity 6334 mod 256 = 190.
        {0x00000000u, 200, 100, 100, 0xBEA7A7A7u, 26500},
        // Percentage 0: one draw, nothing changed.
        {0xFF123456u, 100, 100, 0, 0xFF123456u, 18467},
        // Draw 41 is not below 41.
        {0xFF123456u, 100, 100, 41, 0xFF123456u, 18467},
        // Levels above 255 are 255.
        {0xFF000000u, 300, 400, 100, 0xFF232323u, 6334},
    };
    for (const auto& c : cases) {
        uint32_t pixel = c.pixel;
        EffectRandom draws;
        EXPECT_TRUE(SpeckleNoise(c.level1, 1, 1, &pixel, c.percentage, c.level2, draws));
        EXPECT_EQ(pixel, c.expected) << c.level1 << " " << c.level2 << " " << c.percentage;
        EXPECT_EQ(draws.Next(), c.nextDraw);
    }
}

TEST(EffectNoise, Displacement)
{
    // The grid: each cell of 4 takes the colour just beyond its lower-right
    // corner, where that lies inside; alpha stays.
    std::vector<uint32_t> grid(100);
    for (uint32_t i = 0; i < 100; ++i)
        grid[i] = (i % 2 ? 0x80000000u : 0xFF000000u) | i;
    EXPECT_TRUE(GridDisplace(grid.data(), 10, 10, 4));
    EXPECT_EQ(grid[5 * 10 + 5], 0x80000000u | 88u); // (5, 5) from (8, 8)
    EXPECT_EQ(grid[0], 0xFF000000u | 44u);          // (0, 0) from (4, 4)
    EXPECT_EQ(grid[9 * 10 + 9], 0x80000000u | 99u); // (9, 9): targets at 12 lie outside
    EXPECT_EQ(grid[1 * 10 + 9], 0x80000000u | 49u); // (9, 1): only down, to (9, 4)
    EXPECT_FALSE(GridDisplace(grid.data(), 10, 10, 0));

    // A jitter window of 1 moves nothing.
    std::vector<uint32_t> still = {1, 2, 3, 4, 5, 6};
    EffectRandom random;
    EXPECT_TRUE(JitterPixels(still.data(), 3, 2, 1, random));
    EXPECT_EQ(still, (std::vector<uint32_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_FALSE(JitterPixels(still.data(), 3, 2, 0, random));

    // A jittered pixel takes a colour from its window only, keeping its alpha.
    std::vector<uint32_t> row(64);
    for (uint32_t i = 0; i < 64; ++i)
        row[i] = 0xFF000000u | i;
    EffectRandom jitter;
    EXPECT_TRUE(JitterPixels(row.data(), 64, 1, 5, jitter));
    bool moved = false;
    for (uint32_t i = 0; i < 64; ++i) {
        const int32_t from = int32_t(row[i] & 0xFFFFFF);
        EXPECT_LE(std::abs(from - int32_t(i)), 2);
        EXPECT_EQ(row[i] >> 24, 0xFFu);
        moved = moved || from != int32_t(i);
    }
    EXPECT_TRUE(moved);

    // A list shorter than the buffer changes nothing.
    std::vector<uint32_t> two = {0xFF000001u, 0x80000002u};
    EXPECT_TRUE(DisplacePixels(two.data(), 2, 1, {{1, 0}}));
    EXPECT_EQ(two[0], 0xFF000001u);
    EXPECT_TRUE(DisplacePixels(two.data(), 2, 1, {{1, 0}, {5, 0}}));
    EXPECT_EQ(two, (std::vector<uint32_t>{0xFF000002u, 0x80000002u}));
}
