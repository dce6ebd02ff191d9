#include "shape/render/guide.h"
#include "shape/render/pathmodel.h"
#include "shape/render/shapegeometry.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

using namespace Qel::Shape;

namespace {

// A path of its own size 0 by 0 from (l, t) to (r, b) and an arc, all named
// by guides, so that it takes the size it is laid out at.
PathList GuidedPaths()
{
    auto path = PathCommandList::Create(SizeF{0, 0}, 0, true, true);
    path->MoveTo(GuidePoint::FromNames(CQelStringW(u"l"), CQelStringW(u"t")));
    path->LineTo(GuidePoint::FromNames(CQelStringW(u"r"), CQelStringW(u"b")));
    path->ArcTo(Variable::FromName(CQelStringW(u"wd4")), Variable::FromName(CQelStringW(u"hd4")), Variable(0),
                Variable(5400000));
    return PathList(PathCommandListPtr::Adopt(std::move(path)));
}

PointF At(const PathList& list, size_t i)
{
    return list.GetAt(0).GetCommand(i).p1.Evaluate(nullptr);
}

} // namespace

TEST(PathLayout, PathsGoIntoTheFrameWithTheGuidesOfItsSize)
{
    PathList paths = GuidedPaths();
    GuideValueTable guides;
    paths.LayoutInFrame(&guides, OptRectF{1, 10, 20, 100, 50}, 0);
    EXPECT_EQ(guides.width, 100.0f);
    EXPECT_EQ(guides.height, 50.0f);
    const PathCommandList& laid = paths.GetAt(0);
    EXPECT_TRUE(laid.IsLiteral());
    EXPECT_FALSE(laid.HasArc());
    EXPECT_EQ(laid.width, 100.0f);
    EXPECT_EQ(laid.height, 50.0f);
    EXPECT_EQ(At(paths, 0), (PointF{10, 20}));
    EXPECT_EQ(At(paths, 1), (PointF{110, 70}));

    // A flipped frame: guides of the absolute size, points mirrored.
    PathList flipped = GuidedPaths();
    GuideValueTable flippedGuides;
    flipped.LayoutInFrame(&flippedGuides, OptRectF{1, 110, 20, -100, 50}, 0);
    EXPECT_EQ(flippedGuides.width, 100.0f);
    EXPECT_NEAR(At(flipped, 0).x, 110.0f, 1e-3f);
    EXPECT_NEAR(At(flipped, 1).x, 10.0f, 1e-3f);

    // Turned by 90 degrees about the frame's centre (60, 45).
    PathList turned = GuidedPaths();
    GuideValueTable turnedGuides;
    turned.LayoutInFrame(&turnedGuides, OptRectF{1, 10, 20, 100, 50}, 90);
    EXPECT_NEAR(At(turned, 0).x, 85.0f, 1e-3f);
    EXPECT_NEAR(At(turned, 0).y, -5.0f, 1e-3f);
}

TEST(PathLayout, OwnSizeAndMissingGuides)
{
    auto path = PathCommandList::Create(SizeF{40, 30}, 0, true, true);
    path->MoveTo(GuidePoint::FromDocumentUnitsXY(5, 5));
    path->LineTo(GuidePoint::FromNames(CQelStringW(u"r"), CQelStringW(u"b")));
    PathList paths(PathCommandListPtr::Adopt(std::move(path)));
    GuideValueTable guides;
    guides.SetSize(SizeF{40, 30});
    paths.LayoutAtOwnSize(&guides);
    EXPECT_TRUE(paths.IsLiteral());
    EXPECT_EQ(At(paths, 0), (PointF{5, 5}));
    EXPECT_EQ(At(paths, 1), (PointF{40, 30}));
    EXPECT_EQ(paths.GetAt(0).width, 40.0f);

    // A guide name without guides to evaluate it fails the layout.
    PathList guided = GuidedPaths();
    EXPECT_THROW(guided.LayoutInFrame(nullptr, OptRectF{1, 0, 0, 10, 10}, 0), GuideError);
}

// Coordinates the parsers accept (finite floats) can overflow once laid out:
// the layout fails like a guide that overflows, and no infinity reaches a path.
TEST(PathLayout, PointsThatOverflowInTheFrameFailTheLayout)
{
    const float big = std::numeric_limits<float>::max() * 0.6f;
    const float bigger = std::numeric_limits<float>::max() * 0.9f;
    struct Case
    {
        const char* what;
        SizeF size;
        PointF point;
        OptRectF frame;
        float rotation;
    } cases[] = {
        {"scaled up", {1, 1}, {big, 1}, {1, 0, 0, 100, 100}, 0},
        {"tiny own size", {1e-30f, 1e-30f}, {1, 1}, {1, 0, 0, 1e10f, 1e10f}, 0},
        {"moved off the range", {100, 100}, {big, big}, {1, big, big, 100, 100}, 0},
        {"turned", {100, 100}, {bigger, -bigger}, {1, 0, 0, 100, 100}, 45},
    };
    for (const Case& c : cases) {
        auto path = PathCommandList::Create(c.size, 0, true, true);
        path->MoveTo(GuidePoint::FromDocumentUnitsXY(c.point.x, c.point.y));
        PathList paths(PathCommandListPtr::Adopt(std::move(path)));
        GuideValueTable guides;
        EXPECT_THROW(paths.LayoutInFrame(&guides, c.frame, c.rotation), std::invalid_argument) << c.what;
    }
}
