#include "animation/core/clipgeometry.h"
#include "fakeshow.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace Stsa;
using namespace AnimTest;

using Builder = int (*)(const RECT&, double, int, IClipPolyPolygon*);

// The share of the rectangle's pixels (by their centres) that the figures
// cover together: each figure marks the pixels of its bounding box it holds.
double Coverage(const std::vector<Figure>& figures, const RECT& r)
{
    auto inside = [](const Figure& f, double x, double y) {
        if (f.kind == 'r') return true;
        if (f.kind == 'e') {
            const double rx = (f.rect.right - f.rect.left) / 2.0, ry = (f.rect.bottom - f.rect.top) / 2.0;
            if (rx <= 0 || ry <= 0) return false;
            const double dx = (x - (f.rect.left + rx)) / rx, dy = (y - (f.rect.top + ry)) / ry;
            return dx * dx + dy * dy <= 1.0;
        }
        bool in = false;
        const auto& p = f.points;
        for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
            if ((p[i].y > y) != (p[j].y > y) &&
                x < double(p[j].x - p[i].x) * (y - p[i].y) / double(p[j].y - p[i].y) + p[i].x)
                in = !in;
        return in;
    };
    const long width = r.right - r.left + 1, height = r.bottom - r.top + 1;
    std::vector<char> mask(size_t(width * height), 0);
    for (const Figure& f : figures) {
        long l = f.rect.left, t = f.rect.top, rr = f.rect.right, b = f.rect.bottom;
        if (f.kind == 'r') {
            l = std::min(f.rect.left, f.rect.right);
            rr = std::max(f.rect.left, f.rect.right);
            t = std::min(f.rect.top, f.rect.bottom);
            b = std::max(f.rect.top, f.rect.bottom);
        } else if (f.kind == 'p') {
            if (f.points.empty()) continue;
            l = rr = f.points[0].x;
            t = b = f.points[0].y;
            for (const POINT& pt : f.points) {
                l = std::min<long>(l, pt.x);
                rr = std::max<long>(rr, pt.x);
                t = std::min<long>(t, pt.y);
                b = std::max<long>(b, pt.y);
            }
        }
        // Pixels whose centre lies in [l, rr) x [t, b), within the rectangle.
        for (long y = std::max<long>(t, r.top); y < std::min<long>(b, r.bottom + 1); ++y)
            for (long x = std::max<long>(l, r.left); x < std::min<long>(rr, r.right + 1); ++x)
                if (inside(f, x + 0.5, y + 0.5)) mask[size_t((y - r.top) * width + (x - r.left))] = 1;
    }
    long covered = 0;
    for (char c : mask)
        covered += c;
    return double(covered) / double(width * height);
}

struct ClipCase
{
    const char* name;
    Builder build;
    int direction;
    double half; // the share revealed at progress 0.5
};

// Every builder in every direction it knows, on a 200 × 100 rectangle.
const ClipCase kCases[] = {
    {"wipe left", ClipWipeGeometry, 1, 0.495},
    {"wipe right", ClipWipeGeometry, 2, 0.495},
    {"wipe top", ClipWipeGeometry, 4, 0.495},
    {"wipe bottom", ClipWipeGeometry, 8, 0.495},
    {"wipe top-left", ClipWipeGeometry, 16, 0.7425},
    {"wipe bottom-right", ClipWipeGeometry, 32, 0.7425},
    {"wipe top-right", ClipWipeGeometry, 64, 0.7425},
    {"wipe bottom-left", ClipWipeGeometry, 128, 0.7425},
    {"vertical split in", ClipVerticalSplitGeometry, 256, 0.495},
    {"vertical split out", ClipVerticalSplitGeometry, 512, 0.495},
    {"horizontal split in", ClipHorzSplitGeometry, 256, 0.4776},
    {"horizontal split out", ClipHorzSplitGeometry, 512, 0.4975},
    {"four boxes in", ClipFourBoxGeometry, 256, 0.245},
    {"cross out", ClipFourBoxGeometry, 512, 0.7425},
    {"blinds across", ClipBlindsGeometry, 1024, 0.4478},
    {"blinds down", ClipBlindsGeometry, 2048, 0.45},
    {"stairs top-left", ClipStairGeometry, 16, 0.5342},
    {"stairs bottom-right", ClipStairGeometry, 32, 0.5342},
    {"stairs top-right", ClipStairGeometry, 64, 0.5342},
    {"stairs bottom-left", ClipStairGeometry, 128, 0.5342},
    {"circle", ClipCircleGeometry, 0, 0.436},
    {"diamond", ClipDiamondGeometry, 0, 0.5},
    {"clockwise", ClipClockwiseGeometry, 0, 0.5},
    {"V", ClipVGeometry, 0, 0.5},
    {"mosaic across", ClipMosaicGeometry, 1024, 0.5},
    {"mosaic down", ClipMosaicGeometry, 2048, 0.5},
    {"clock wipe top-left", ClipClockWipeGeometry, 16, 0.75},
    {"clock wipe bottom-right", ClipClockWipeGeometry, 32, 0.75},
    {"clock wipe top-right", ClipClockWipeGeometry, 64, 0.75},
    {"clock wipe bottom-left", ClipClockWipeGeometry, 128, 0.75},
    {"scatter", ClipScatterGeometry, 0, 0.5},
    {"thread across", ClipThreadGeometry, 1024, 0.4975},
    {"thread down", ClipThreadGeometry, 2048, 0.495},
    {"wave from the top", ClipWaveGeometry, 4, 0.5},
    {"wave from the bottom", ClipWaveGeometry, 8, 0.5},
    {"square in", ClipSquareGeometry, 256, 0.7275},
    {"square out", ClipSquareGeometry, 512, 0.235},
};

TEST(ClipGeometry, EveryFigureGrowsFromAPixelToTheWholeTarget)
{
    const RECT rect{0, 0, 199, 99};
    for (const ClipCase& c : kCases) {
        FakeClipPath start, half, end;
        EXPECT_EQ(c.build(rect, 0.0, c.direction, &start), 1) << c.name;
        c.build(rect, 0.5, c.direction, &half);
        c.build(rect, 1.0, c.direction, &end);
        // At the start something is there, so that the target does not
        // show whole, but hardly anything shows.
        EXPECT_FALSE(start.figures.empty()) << c.name;
        EXPECT_LT(Coverage(start.figures, rect), 0.08) << c.name;
        EXPECT_NEAR(Coverage(half.figures, rect), c.half, 0.02) << c.name;
        // At the end nothing: an empty path does not clip.
        EXPECT_TRUE(end.figures.empty()) << c.name;
        // Progress out of range counts as its nearest end.
        FakeClipPath over;
        c.build(rect, 1.5, c.direction, &over);
        EXPECT_TRUE(over.figures.empty()) << c.name;
    }
}

TEST(ClipGeometry, ExactFiguresOfTheEdgeCases)
{
    FakeClipPath path;
    // A one-pixel strip at the start of a wipe from the left.
    ClipWipeGeometry(RECT{10, 20, 109, 69}, 0.0, 1, &path);
    ASSERT_EQ(path.figures.size(), 1u);
    EXPECT_TRUE(path.figures[0].rect == (RECT{10, 20, 11, 69}));

    // Blinds across 600 pixels: seven slats of 100, the seventh past the edge.
    path.Clear();
    ClipBlindsGeometry(RECT{0, 0, 599, 99}, 0.5, 2048, &path);
    ASSERT_EQ(path.figures.size(), 7u);
    EXPECT_TRUE(path.figures[1].rect == (RECT{100, 0, 149, 99}));
    EXPECT_EQ(path.figures[6].rect.left, 600);

    // The clock wipe from the top-left turns about the top-right corner.
    path.Clear();
    ClipClockWipeGeometry(RECT{0, 0, 199, 99}, 0.5, 16, &path);
    ASSERT_EQ(path.figures.size(), 1u);
    ASSERT_EQ(path.figures[0].points.size(), 11u);
    EXPECT_EQ(path.figures[0].points[10].x, 199);
    EXPECT_EQ(path.figures[0].points[10].y, 0);

    // Scatter shows the same cells on every frame at a progress.
    FakeClipPath a, b;
    ClipScatterGeometry(RECT{0, 0, 400, 400}, 0.5, 0, &a);
    ClipScatterGeometry(RECT{0, 0, 400, 400}, 0.5, 0, &b);
    ASSERT_EQ(a.figures.size(), 800u); // 40 × 40 cells of 10 pixels
    for (size_t i = 0; i < a.figures.size(); ++i)
        ASSERT_TRUE(a.figures[i].rect == b.figures[i].rect);
    EXPECT_EQ(a.figures[0].rect.right - a.figures[0].rect.left, 10);
}

TEST(ClipGeometry, DirectionsABuilderDoesNotKnowAddNothing)
{
    const RECT rect{0, 0, 199, 99};
    const struct
    {
        Builder build;
        int direction;
        size_t figures; // the clock wipe and the wave add an empty polygon
    } cases[] = {
        {ClipWipeGeometry, 256, 0},    {ClipVerticalSplitGeometry, 1, 0}, {ClipBlindsGeometry, 4, 0},
        {ClipCircleGeometry, 1, 0},    {ClipDiamondGeometry, 2, 0},       {ClipClockwiseGeometry, 4, 0},
        {ClipVGeometry, 8, 0},         {ClipScatterGeometry, 1, 0},       {ClipStairGeometry, 1, 0},
        {ClipClockWipeGeometry, 1, 1}, {ClipWaveGeometry, 1, 1},          {ClipSquareGeometry, 1, 0}};
    for (const auto& c : cases) {
        FakeClipPath path;
        EXPECT_EQ(c.build(rect, 0.5, c.direction, &path), 1);
        ASSERT_EQ(path.figures.size(), c.figures);
        if (c.figures) {
            EXPECT_TRUE(path.figures[0].points.empty());
        }
    }
}

TEST(ClipGeometry, NarrowAndEmptyRectanglesDoNotBreakTheBuilders)
{
    // Rectangles of a pixel or two, inverted ones and a null path.
    const RECT rects[] = {{5, 5, 5, 5}, {0, 0, 3, 200}, {0, 0, 300, 2}, {10, 10, 4, 4}};
    for (const RECT& rect : rects)
        for (const ClipCase& c : kCases)
            for (double p : {0.0, 0.3, 0.999}) {
                FakeClipPath path;
                EXPECT_EQ(c.build(rect, p, c.direction, &path), 1) << c.name;
                EXPECT_EQ(c.build(rect, p, c.direction, nullptr), 1) << c.name;
            }
    FakeClipPath path;
    EXPECT_EQ(ClipBrushGeometry(RECT{0, 0, 4, 4}, 0.5, 2048, &path), 1);
    EXPECT_EQ(ClipBrushGeometry(RECT{0, 0, 4, 4}, std::nan(""), 1024, &path), 1);
}

TEST(ClipGeometry, TheBrushAlternatesItsStrokesAndPaintsAtTheEnd)
{
    const RECT rect{0, 0, 199, 99};
    SetClipBrushToggle(true);
    FakeClipPath rising, falling, last;
    ClipBrushGeometry(rect, 0.5, 2048, &rising);
    ClipBrushGeometry(rect, 0.5, 2048, &falling);
    ASSERT_EQ(rising.figures.size(), 11u); // columns of 20 pixels
    // Strokes rise from the bottom in the first half of each column, then
    // fall from the top in the second half; the rectangle moves by 6.
    EXPECT_TRUE(rising.figures[1].rect == (RECT{20, 49, 30, 99}));
    EXPECT_TRUE(falling.figures[1].rect == (RECT{30, 6, 40, 56}));
    ClipBrushGeometry(rect, 1.0, 1024, &last);
    EXPECT_FALSE(last.figures.empty());
    SetClipBrushToggle(true);
}

} // namespace
