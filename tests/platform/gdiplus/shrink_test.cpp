// The box-filter shrink: each result pixel the mean of the source area it
// covers, the source's edge pixels held beyond its span.
#include "platform/gdiplus/shrink.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace Qel::Gdiplus;

namespace {

// A row of pixels with one value in all four channels.
std::vector<uint8_t> GreyRow(const std::vector<int>& values)
{
    std::vector<uint8_t> bytes;
    for (const int v : values)
        bytes.insert(bytes.end(), 4, uint8_t(v));
    return bytes;
}

} // namespace

TEST(ShrinkPixels, EachPixelIsTheMeanOfTheAreaItCovers)
{
    struct Case
    {
        std::string what;
        std::vector<int> source; // one row
        int width;
        ShrinkAxis x;
        std::vector<int> want;
    };
    const Case cases[] = {
        {"halved", {0, 100, 200, 40}, 2, {0, 2, 0, 4}, {50, 120}},
        {"by one and a half", {0, 150, 30}, 2, {0, 1.5, 0, 3}, {50, 70}},
        {"the same size a half pixel on", {0, 100, 200}, 2, {0.5, 1, 0, 3}, {50, 150}},
        {"outside the source: its edge pixels", {10, 20, 30, 40}, 4, {-3, 2, 0, 4}, {10, 10, 25, 40}},
        {"a span of the source", {255, 0, 100, 255}, 1, {0, 3, 1, 3}, {50}},
        {"the whole row into one pixel", {0, 64, 128, 192, 255}, 1, {0, 5, 0, 5}, {128}},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> source = GreyRow(c.source);
        const int n = int(c.source.size());
        std::vector<uint8_t> out(size_t(c.width) * 4, 0xEE);
        ASSERT_TRUE(ShrinkPixels(source.data(), n, 1, n * 4, out.data(), c.width, 1, c.width * 4, c.x,
                                 ShrinkAxis{0, 1, 0, 1}))
            << c.what;
        for (int i = 0; i < c.width; ++i)
            for (int ch = 0; ch < 4; ++ch)
                EXPECT_EQ(int(out[size_t(i) * 4 + size_t(ch)]), c.want[size_t(i)])
                    << c.what << ", pixel " << i << ", channel " << ch;
    }
}

TEST(ShrinkPixels, ShrinksBothWaysAndKeepsColoursWithinTheirAlpha)
{
    // 6 x 4 premultiplied pixels, the colours at most their alpha, into 2 x 2:
    // each result pixel the mean of a 3 x 2 block.
    const int w = 6, h = 4;
    std::vector<uint8_t> source(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &source[(size_t(y) * w + size_t(x)) * 4];
            const int alpha = 15 + 40 * ((x * 7 + y * 3) % 6);
            p[3] = uint8_t(alpha);
            p[2] = uint8_t(alpha * ((x + y) % 3) / 2);
            p[1] = uint8_t(alpha);
            p[0] = uint8_t(alpha * (x % 2));
        }
    std::vector<uint8_t> out(2 * 2 * 4);
    ASSERT_TRUE(ShrinkPixels(source.data(), w, h, w * 4, out.data(), 2, 2, 8, ShrinkAxis{0, 3, 0, 6},
                             ShrinkAxis{0, 2, 0, 4}));
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i)
            for (int ch = 0; ch < 4; ++ch) {
                int sum = 0;
                for (int y = 2 * j; y < 2 * j + 2; ++y)
                    for (int x = 3 * i; x < 3 * i + 3; ++x)
                        sum += source[(size_t(y) * w + size_t(x)) * 4 + size_t(ch)];
                const int got = out[(size_t(j) * 2 + size_t(i)) * 4 + size_t(ch)];
                EXPECT_LE(std::abs(got - (sum + 3) / 6), 1) << i << "," << j << " channel " << ch;
                EXPECT_LE(got, int(out[(size_t(j) * 2 + size_t(i)) * 4 + 3]));
            }
}

TEST(ShrinkPixels, RefusesWhatItCannotDoAndWritesNothing)
{
    const std::vector<uint8_t> source = GreyRow({1, 2, 3, 4});
    struct Case
    {
        std::string what;
        ShrinkAxis x;
        int width;
        int srcStride;
    };
    const Case cases[] = {
        {"an empty span", {0, 2, 2, 2}, 2, 16},     {"a span past the source", {0, 2, 0, 5}, 2, 16},
        {"a span before it", {0, 2, -1, 4}, 2, 16}, {"a growth", {0, 0.5, 0, 4}, 2, 16},
        {"no result pixels", {0, 2, 0, 4}, 0, 16},  {"rows shorter than the pixels", {0, 2, 0, 4}, 2, 12},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> out(8, 0xEE);
        EXPECT_FALSE(ShrinkPixels(source.data(), 4, 1, c.srcStride, out.data(), c.width, 1, 8, c.x,
                                  ShrinkAxis{0, 1, 0, 1}))
            << c.what;
        EXPECT_EQ(out, std::vector<uint8_t>(8, 0xEE)) << c.what;
    }
}
