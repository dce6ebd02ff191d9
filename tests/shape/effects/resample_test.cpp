// Resampling, affine placement, tiling and sampling of pixel buffers, and
// where effect images land.
#include "shape/effects/primitives/resample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace Qel::Shape;
using namespace Qel::Shape::Render;
namespace Util = Qel::Util;

namespace {
using ResampleWords = std::vector<uint32_t>;
}

TEST(Resample, BoxWhereItShrinksLinearWhereItGrows)
{
    struct Case
    {
        ResampleWords src;
        uint32_t w, h, W, H;
        ResampleWords expected;
    } cases[] = {
        // The truncated means of pixels 0-1 and 2-3, alpha included.
        {{0xFF000000u, 0xFF000002u, 0x00000010u, 0x02000020u}, 4, 1, 2, 1, {0xFF000001u, 0x01000018u}},
        // Samples at 0, 0.5, 1 and 1.5: the mean rounded, the last pixel twice.
        {{0xFF000000u, 0xFF000011u}, 2, 1, 4, 1, {0xFF000000u, 0xFF000009u, 0xFF000011u, 0xFF000011u}},
        // The same down the columns, and both ways at once.
        {{0xFF000000u, 0xFF000002u, 0x00000010u, 0x02000020u}, 1, 4, 1, 2, {0xFF000001u, 0x01000018u}},
        {{0xFF000000u, 0xFF000011u}, 1, 2, 1, 4, {0xFF000000u, 0xFF000009u, 0xFF000011u, 0xFF000011u}},
        {{0x40000004u, 0x80000008u, 0xC000000Cu, 0xFF000010u}, 2, 2, 1, 1, {0x9F00000Au}},
        {{0x10203040u, 0x50607080u}, 2, 1, 2, 1, {0x10203040u, 0x50607080u}},
    };
    for (const Case& c : cases) {
        ResampleWords out(size_t(c.W) * c.H, 0xDEADBEEFu);
        EXPECT_EQ(ResizeImage(c.src.data(), c.w, c.h, out.data(), c.W, c.H), 0);
        EXPECT_EQ(out, c.expected) << c.w << "x" << c.h << " to " << c.W << "x" << c.H;
        // An alpha plane takes the words' alphas.
        AlphaPlane from(int32_t(c.w), int32_t(c.h)), to(int32_t(c.W), int32_t(c.H));
        for (uint32_t y = 0; y < c.h; ++y)
            for (uint32_t x = 0; x < c.w; ++x)
                from.Row(int32_t(y))[x] = uint8_t(c.src[y * c.w + x] >> 24);
        EXPECT_EQ(ResizeImage(from, to), 0);
        for (uint32_t y = 0; y < c.H; ++y)
            for (uint32_t x = 0; x < c.W; ++x)
                EXPECT_EQ(to.Row(int32_t(y))[x], c.expected[y * c.W + x] >> 24);
    }
}

// A resize whose work rows cannot be had says so and leaves the destination.
TEST(Resample, ResizeReportsWorkRowsItCannotHave)
{
    const ResampleWords wide(100000, 0xFF000000u);
    ResampleWords tall(100000, 0x12345678u);
    EXPECT_EQ(ResizeImage(wide.data(), 100000, 1, tall.data(), 1, 100000), -1);
    EXPECT_EQ(tall, ResampleWords(100000, 0x12345678u));
}

TEST(Resample, TransformAboutTheCentres)
{
    const ResampleWords row = {1, 2, 3};
    ResampleWords copy(3), mirror(3), wider(4), stretched(4), fill(4);
    TransformImage(copy.data(), 3, 1, row.data(), 3, 1, 1, 1, Util::Degree(0), Util::Degree(0), 0, false);
    TransformImage(mirror.data(), 3, 1, row.data(), 3, 1, -1, 1, Util::Degree(0), Util::Degree(0), 0, false);
    EXPECT_EQ(copy, row);
    EXPECT_EQ(mirror, (ResampleWords{3, 2, 1}));
    // Half a pixel off: -0.5 is cut toward zero and reads column 0.
    TransformImage(wider.data(), 4, 1, row.data(), 3, 1, 1, 1, Util::Degree(0), Util::Degree(0), 9, false);
    EXPECT_EQ(wider, (ResampleWords{1, 1, 2, 3}));
    TransformImage(stretched.data(), 4, 1, row.data(), 2, 1, 2, 1, Util::Degree(0), Util::Degree(0), 9,
                   false);
    EXPECT_EQ(stretched, (ResampleWords{1, 1, 1, 2}));
    // With the scale taken out first the source keeps its size.
    TransformImage(fill.data(), 4, 1, row.data(), 2, 1, 2, 1, Util::Degree(0), Util::Degree(0), 9, true);
    EXPECT_EQ(fill, (ResampleWords{9, 1, 2, 9}));

    // A quarter turn of a 2 x 1 row into a 1 x 2 column.
    const ResampleWords pair = {5, 6};
    ResampleWords column(2);
    TransformImage(column.data(), 1, 2, pair.data(), 2, 1, 1, 1, Util::Degree(90), Util::Degree(90), 0,
                   false);
    EXPECT_EQ(column, (ResampleWords{5, 6}));

    AlphaPlane plane(3, 1), turned(3, 1);
    plane.bytes = {1, 2, 3, 0};
    TransformImage(turned, plane, -1, 1, Util::Degree(0), Util::Degree(0), false);
    EXPECT_EQ(turned.Row(0)[0], 3);
    EXPECT_EQ(turned.Row(0)[2], 1);
}

TEST(Resample, TilingAndSampling)
{
    const ResampleWords texture = {0xFF0000FFu, 0xFF00FF00u};
    ResampleWords tiled;
    EXPECT_TRUE(TileTexture(tiled, 5, 2, texture.data(), 2, 1, 1, 1));
    EXPECT_EQ(tiled, (ResampleWords{0xFF0000FFu, 0xFF00FF00u, 0xFF0000FFu, 0xFF00FF00u, 0xFF0000FFu,
                                    0xFF0000FFu, 0xFF00FF00u, 0xFF0000FFu, 0xFF00FF00u, 0xFF0000FFu}));
    // A scale that leaves no pixel of the tile is refused; nothing is written.
    ResampleWords untouched = {7};
    EXPECT_FALSE(TileTexture(untouched, 5, 2, texture.data(), 2, 1, 0.4f, 1));
    EXPECT_FALSE(TileTexture(untouched, 5, 2, nullptr, 2, 1, 1, 1));
    EXPECT_FALSE(TileTexture(untouched, 0, 2, texture.data(), 2, 1, 1, 1));
    EXPECT_FALSE(TileTexture(untouched, 5, 2, texture.data(), 2, 1, 1e9f, 1e9f));
    EXPECT_EQ(untouched, (ResampleWords{7}));

    const ResampleWords pair = {0xFF000000u, 0xFF0000FFu};
    EXPECT_EQ(SampleBilinear(PointF{0.5f, 0}, pair.data(), 2, 1), 0xFF00007Fu);
    EXPECT_EQ(SampleBilinear(PointF{1, 0}, pair.data(), 2, 1), 0xFF0000FFu); // the last column twice
    EXPECT_EQ(SampleBilinear(PointF{2, 0}, pair.data(), 2, 1), 0u);
    EXPECT_EQ(SampleBilinear(PointF{-0.1f, 0}, pair.data(), 2, 1), 0u);
    EXPECT_EQ(SampleBilinear(PointF{0, 0}, nullptr, 2, 1), 0u);

    const uint32_t clear[4] = {0x00FFFFFFu, 0x00FF0000u, 0x000000FFu, 0x00123456u};
    const uint32_t weights[4] = {16384, 16384, 16384, 16384};
    EXPECT_EQ(BlendFourPixels(clear, weights), 0u);

    const ResampleWords mixed = {0x80FF0000u, 0xFF0000FFu};
    EXPECT_EQ(AlphaWeightedAverage(mixed.data(), 2), 0xBF5500A9u);
    EXPECT_EQ(AlphaWeightedAverage(mixed.data(), 0), 0x00FFFFFFu);
    EXPECT_EQ(AlphaWeightedAverage(nullptr, 2), 0u);
    EXPECT_EQ(AlphaWeightedAverage(clear, 4), 0u);
}

TEST(Resample, WhereEffectImagesLand)
{
    const OptRectF frame{1, 0, 0, 10, 10};
    EXPECT_EQ(TransformedBounds(PointF{0, 0}, frame, -1, 1, Util::Degree(0), Util::Degree(0)),
              (OptRectF{1, -10, 0, 10, 10}));
    // Alignment 9 is the centre.
    EXPECT_EQ(PlaceEffectImage(frame, 9, frame, 0, Util::Degree(0), 0, 0.5f, 0.5f, Util::Degree(0),
                               Util::Degree(0), 1, 1),
              PlaceEffectImage(frame, 4, frame, 0, Util::Degree(0), 0, 0.5f, 0.5f, Util::Degree(0),
                               Util::Degree(0), 1, 1));
    // Half size about the bottom-right corner, moved down by 5, grown by 2.
    const OptRectF moved = PlaceEffectImage(frame, 8, frame, 2, Util::Degree(90), 5, 0.5f, 0.5f,
                                            Util::Degree(0), Util::Degree(0), 1, 1);
    EXPECT_NEAR(moved.x, 3, 1e-4);
    EXPECT_NEAR(moved.y, 8, 1e-4);
    EXPECT_NEAR(moved.width, 9, 1e-4);
    EXPECT_NEAR(moved.height, 9, 1e-4);
    // Lengths times the pixel scale.
    const OptRectF scaled = PlaceEffectImage(frame, 4, frame, 2, Util::Degree(0), 5, 1, 1, Util::Degree(0),
                                             Util::Degree(0), 2, 2);
    EXPECT_NEAR(scaled.x, 6, 1e-4);
    EXPECT_NEAR(scaled.width, 18, 1e-4);
}

TEST(Resample, APlaneLeftUnclearedIsWrittenWhole)
{
    // A source with a different value at every pixel, resized each way into a
    // plane left uncleared (filled with a stray value here) and into a clear
    // one: the same pixels, and the gaps at the rows' ends stay clear.
    AlphaPlane src(7, 5);
    for (int32_t y = 0; y < src.height; ++y)
        for (int32_t x = 0; x < src.width; ++x)
            src.Row(y)[x] = uint8_t(1 + 7 * y + x);
    const int32_t sizes[][2] = {{7, 5}, {3, 5}, {13, 5}, {7, 2}, {7, 11}, {3, 11}, {13, 2}, {1, 1}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size[0] << " x " << size[1]);
        AlphaPlane clear(size[0], size[1]), left(size[0], size[1], AlphaPlane::WrittenWhole{});
        for (int32_t y = 0; y < left.height; ++y) {
            for (int32_t x = left.width; x < left.stride; ++x)
                EXPECT_EQ(left.Row(y)[x], 0);
            std::fill(left.Row(y), left.Row(y) + left.width, uint8_t(0xAB));
        }
        ASSERT_EQ(ResizeImage(src, clear), 0);
        ASSERT_EQ(ResizeImage(src, left), 0);
        EXPECT_TRUE(std::equal(clear.bytes.begin(), clear.bytes.end(), left.bytes.begin(), left.bytes.end()));
    }
}
