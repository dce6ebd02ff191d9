// Point snapping to guides, the reference rectangle, other forms' edges and
// centres, and the grid, in that order and within the tolerance.
#include "shape/render/snap.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Qel::Shape;
using namespace Qel::Shape::Render;

namespace {

// A grid of 10 units about its origin that counts its uses.
class GridSnap : public SnapGrid
{
public:
    bool IsEnabled() const override { return enabled; }
    bool SnapX(float& x, float origin) override { return Snap(x, origin); }
    bool SnapY(float& y, float origin) override { return Snap(y, origin); }
    bool Snap(float& c, float origin)
    {
        lastOrigin = origin;
        c = origin + 10 * std::round((c - origin) / 10);
        return true;
    }
    bool enabled = true;
    float lastOrigin = -1;
};

SnapContext Full(GridSnap& grid)
{
    SnapContext context;
    context.guides = SnapGuides{true, {{true, 100}, {false, 200}, {true, 104}}};
    context.reference = SnapReference{true, OptRectF{1, 0, 0, 60, 40}}; // centre (30, 20)
    context.forms = SnapForms{
        true, Qel::Memory::SharePtr<std::vector<OptRectF>>::Adopt(std::make_unique<std::vector<OptRectF>>(
                  std::vector<OptRectF>{OptRectF{1, 300, 300, 20, 20}}))};
    context.grid = &grid;
    return context;
}

} // namespace

TEST(Snap, TargetsInTheirOrder)
{
    struct Case
    {
        PointF in;
        unsigned flags;
        PointF out;
        SnapResult result;
    };
    const Case cases[] = {
        // Equally far from two vertical guides: the later one wins.
        {{102, 198}, 0, {104, 200}, {kSnappedGuide, kSnappedGuide}},
        // The reference rectangle's centre lines, then its far edge.
        {{31, 38}, 0, {30, 40}, {kSnappedRect, kSnappedRect}},
        // Another form's right edge and top edge.
        {{322, 299}, 0, {320, 300}, {kSnappedRect, kSnappedRect}},
        // Nothing near: the grid about the reference centre.
        {{157, 143}, 0, {160, 140}, {kSnappedGrid, kSnappedGrid}},
        // Guides switched off: the grid takes x, the reference rect nothing.
        {{102, 250}, kSnapNoGuides, {100, 250}, {kSnappedGrid, kSnappedGrid}},
        // Everything off: unchanged.
        {{102, 198},
         kSnapNoGuides | kSnapNoReference | kSnapNoForms | kSnapNoGrid,
         {102, 198},
         {kSnappedNothing, kSnappedNothing}},
        // Already on a guide: a guide snap without a move.
        {{100, 77}, kSnapNoGrid, {100, 77}, {kSnappedGuide, kSnappedNothing}},
    };
    for (const Case& c : cases) {
        GridSnap grid;
        SnapContext context = Full(grid);
        SnapResult result;
        PointF p = c.in;
        SnapPoint(c.flags, context, result, p, 3);
        EXPECT_EQ(p, c.out) << c.in.x << "," << c.in.y;
        EXPECT_EQ(result.x, c.result.x) << c.in.x << "," << c.in.y;
        EXPECT_EQ(result.y, c.result.y) << c.in.x << "," << c.in.y;
    }
}

TEST(Snap, DisabledTargetsToleranceAndHelpers)
{
    GridSnap grid;
    SnapContext context = Full(grid);
    // A disabled reference rectangle does not snap but still places the grid.
    context.reference->enabled = false;
    SnapResult result;
    PointF p{31, 38};
    SnapPoint(kSnapNoGuides | kSnapNoForms, context, result, p, 3);
    EXPECT_EQ(result.x, kSnappedGrid);
    EXPECT_EQ(grid.lastOrigin, 20); // the y origin: the reference centre
    EXPECT_EQ(p, (PointF{30, 40}));

    // A tolerance of 0 snaps only what coincides.
    float c = 100.5f;
    EXPECT_FALSE(SnapToGuides({{true, 100}}, c, 0, true));
    c = 100;
    EXPECT_TRUE(SnapToGuides({{true, 100}}, c, 0, true));
    EXPECT_FALSE(SnapToRectEdges({OptRectF{}}, c, 1000, true)); // an empty rectangle has no edges

    // Of equal distances the right line wins over the centre, the centre over the left.
    EXPECT_EQ(NearestRectOffset(true, OptRectF{1, 0, 0, 20, 10}, 15), 5.0f);
    EXPECT_EQ(NearestRectOffset(false, OptRectF{1, 0, 0, 20, 10}, 2.5f), 2.5f);
    EXPECT_EQ(NearerOf(-2, 2), 2.0f);
    EXPECT_TRUE(IsAtMostWithin(1, 2, 0));
    EXPECT_TRUE(IsAtMostWithin(2, 1.99f, 0.05f));
    EXPECT_FALSE(IsAtMostWithin(2, 1, 0.5f));
}
