// Coarse copies of smooth alpha masks, checked against a bilinear stretch of
// the copy computed here in floating point.
#include "platform/gdiplus/coarsemask.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace Qel::Gdiplus;

namespace {

// A mask of width x height, rows stride bytes apart, each pixel of the
// function of its centre; the bytes past a row's end are 0xEE (never read).
struct Mask
{
    int width, height, stride;
    std::vector<BYTE> bytes;
};

Mask MakeMask(int width, int height, const std::function<double(double, double)>& alpha)
{
    Mask m{width, height, (width + 3) & ~3, {}};
    m.bytes.assign(size_t(m.stride) * size_t(height), 0xEE);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            m.bytes[size_t(y) * size_t(m.stride) + size_t(x)] =
                BYTE(std::clamp(std::lround(alpha(x + 0.5, y + 0.5)), 0L, 255L));
    return m;
}

// A rectangle inset by margin on every side, blurred over the spread
// (pixels), at the peak: a glow.
std::function<double(double, double)> Glow(int width, int height, double margin, double spread, double peak)
{
    const auto across = [=](double t, int length) {
        return 0.5 * (std::erf((t - margin) / spread) - std::erf((t - (length - margin)) / spread));
    };
    return [=](double x, double y) { return peak * across(x, width) * across(y, height); };
}

// The farthest the copy stretched back over the mask (bilinear between pixel
// centres, edges held) is from a pixel of it.
double Deviation(const Mask& m, const CoarseMask& c)
{
    const auto at = [&](int x, int y) {
        return double(c.bytes[size_t(std::clamp(y, 0, c.height - 1)) * size_t(c.width) +
                              size_t(std::clamp(x, 0, c.width - 1))]);
    };
    double worst = 0;
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x) {
            const double u = std::clamp((x + 0.5) / c.factor - 0.5, 0.0, c.width - 1.0);
            const double v = std::clamp((y + 0.5) / c.factor - 0.5, 0.0, c.height - 1.0);
            const int u0 = int(u), v0 = int(v);
            const double fu = u - u0, fv = v - v0;
            const double top = at(u0, v0) * (1 - fu) + at(u0 + 1, v0) * fu;
            const double bottom = at(u0, v0 + 1) * (1 - fu) + at(u0 + 1, v0 + 1) * fu;
            const double back = top * (1 - fv) + bottom * fv;
            worst = std::max(worst, std::fabs(back - m.bytes[size_t(y) * size_t(m.stride) + size_t(x)]));
        }
    return worst;
}

} // namespace

// Only a mask that comes back from its copy as it was is written coarser,
// and as coarse as it then can be: a wide glow at a quarter, a narrower one
// at half, a sharp glow, a hard edge and a mask of a few pixels not at all.
TEST(CoarseMask, SmoothMasksAloneGetACoarseCopyThatLooksAsTheyDo)
{
    struct Case
    {
        std::string name;
        Mask mask;
        int factor;
    };
    const Case cases[] = {
        {"wide glow", MakeMask(290, 230, Glow(290, 230, 48, 30, 102)), 4},
        {"wide glow, odd sides", MakeMask(181, 97, Glow(181, 97, 40, 30, 200)), 4},
        {"narrower glow", MakeMask(120, 90, Glow(120, 90, 25, 6, 102)), 2},
        {"sharp glow", MakeMask(181, 97, Glow(181, 97, 40, 4, 200)), 1},
        {"one level", MakeMask(64, 40, [](double, double) { return 77.0; }), 4},
        {"hard edge", MakeMask(64, 64, [](double x, double) { return x < 30 ? 255.0 : 0.0; }), 1},
        {"a line of noise",
         MakeMask(64, 64, [](double x, double y) { return x == 40.5 && y > 9 ? 30.0 : 0.0; }), 1},
        {"too small to gain", MakeMask(7, 7, [](double, double) { return 50.0; }), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Mask& m = c.mask;
        const CoarseMask coarse = CoarsenSmoothMask(m.bytes.data(), m.width, m.height, m.stride);
        EXPECT_EQ(coarse.factor, c.factor);
        if (coarse.factor == 1) {
            EXPECT_TRUE(coarse.bytes.empty());
            continue;
        }
        ASSERT_EQ(coarse.width, (m.width + coarse.factor - 1) / coarse.factor);
        ASSERT_EQ(coarse.height, (m.height + coarse.factor - 1) / coarse.factor);
        ASSERT_EQ(coarse.bytes.size(), size_t(coarse.width) * size_t(coarse.height));
        EXPECT_LE(Deviation(m, coarse), kCoarseMaskTolerance + 0.01);
        // The copy at the same factor, made again without looking, is the same.
        const CoarseMask again = CoarsenMask(m.bytes.data(), m.width, m.height, m.stride, coarse.factor);
        EXPECT_EQ(again.bytes, coarse.bytes);
    }
    // The narrower glow strays too far at a quarter.
    const Mask narrow = MakeMask(120, 90, Glow(120, 90, 25, 6, 102));
    EXPECT_GT(Deviation(narrow, CoarsenMask(narrow.bytes.data(), 120, 90, narrow.stride, 4)),
              kCoarseMaskTolerance);
}

TEST(CoarseMask, RefusesWhatItCannotRead)
{
    const std::vector<BYTE> bytes(64 * 64, 9);
    for (const CoarseMask& c :
         {CoarsenSmoothMask(nullptr, 64, 64, 64), CoarsenSmoothMask(bytes.data(), 0, 64, 64),
          CoarsenSmoothMask(bytes.data(), 64, -1, 64), CoarsenSmoothMask(bytes.data(), 64, 64, 63),
          CoarsenMask(bytes.data(), 64, 64, 64, 3), CoarsenMask(bytes.data(), 64, 64, 60, 2)}) {
        EXPECT_EQ(c.factor, 1);
        EXPECT_TRUE(c.bytes.empty());
    }
}
