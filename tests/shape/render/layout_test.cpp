#include "shape/core/transformgeometry.h"
#include "shape/render/guide.h"
#include "shape/render/pathmodel.h"
#include "shape/render/shapegeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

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

namespace {

// Two paths of a shared geometry: lines and a curve named by a guide of the
// table, arcs both ways, an arc of no radius and an arc that closes; and a
// path without arcs holding an empty entry.
PathList SharedPaths()
{
    const Variable half = Variable::FromName(CQelStringW(u"half"));
    auto curved = PathCommandList::Create(SizeF{0, 0}, 0, true, true);
    curved->MoveTo(GuidePoint(half, Variable::FromName(CQelStringW(u"t"))));
    curved->ArcTo(half, Variable::FromName(CQelStringW(u"hd4")), Variable(0), Variable(5400000));
    curved->LineTo(GuidePoint::FromNames(CQelStringW(u"r"), CQelStringW(u"vc")));
    curved->ArcTo(Variable::FromName(CQelStringW(u"wd8")), Variable(0), Variable(5400000),
                  Variable(-8100000));
    curved->ArcTo(Variable(0), Variable(0), Variable(0), Variable(5400000));
    curved->CubicBezTo(GuidePoint::FromNames(CQelStringW(u"l"), CQelStringW(u"b")), GuidePoint(half, half),
                       GuidePoint::FromDocumentUnitsXY(3, 4));
    curved->ArcTo(Variable::FromName(CQelStringW(u"ssd8")), half, Variable(10800000), Variable(5400000));
    curved->Close();
    auto plain = PathCommandList::Create(SizeF{20, 10}, 0, false, false);
    plain->MoveTo(GuidePoint::FromDocumentUnitsXY(1, 2));
    plain->commands.emplace_back();
    plain->LineTo(GuidePoint(half, Variable::FromName(CQelStringW(u"b"))));
    PathList list(PathCommandListPtr::Adopt(std::move(curved)));
    list.paths.push_back(PathCommandListPtr::Adopt(std::move(plain)));
    return list;
}

// A table holding "half" (half the width) after as many other guides.
std::unique_ptr<GuideValueTable> GuidesWithHalfAt(int position)
{
    auto table = GuideValueTable::Create();
    for (int i = 0; i < position; ++i)
        table->Append(
            GuidePtr::Adopt(Guide::Create(GuideKindFormula, CQelStringW(u"other"), CQelStringW(u"val 7"))));
    table->Append(
        GuidePtr::Adopt(Guide::Create(GuideKindFormula, CQelStringW(u"half"), CQelStringW(u"*/ w 1 2"))));
    return table;
}

// The layout done step by step on a copy: arcs converted, then points mapped.
PathList LaidOutStepByStep(const PathList& source, GuideValueTable& guides, const OptRectF& frame,
                           float rotation)
{
    PathList copy(source);
    const float w = std::fabs(frame.width), h = std::fabs(frame.height);
    guides.SetSize(SizeF{w, h});
    for (const PathCommandListPtr& p : copy.paths) {
        Matrix3 m;
        MatrixFromSizeToRect(p->GetSize(w, h), m, frame, rotation);
        p->ConvertArcs(&guides);
        p->Transform(m, &guides);
        p->width = w;
        p->height = h;
    }
    return copy;
}

void ExpectSamePaths(const PathList& a, const PathList& b, const char* what)
{
    ASSERT_EQ(a.GetCount(), b.GetCount()) << what;
    for (size_t i = 0; i < a.GetCount(); ++i) {
        const PathCommandList& p = *a.paths[i];
        const PathCommandList& q = *b.paths[i];
        EXPECT_EQ(p.width, q.width) << what;
        EXPECT_EQ(p.height, q.height) << what;
        EXPECT_EQ(p.fillMode, q.fillMode) << what;
        EXPECT_EQ(p.stroke, q.stroke) << what;
        EXPECT_EQ(p.extrusionOk, q.extrusionOk) << what;
        ASSERT_EQ(p.commands.size(), q.commands.size()) << what << " path " << i;
        for (size_t k = 0; k < p.commands.size(); ++k) {
            const PathCommand* c = p.commands[k].Get();
            const PathCommand* d = q.commands[k].Get();
            ASSERT_EQ(!c, !d) << what << " path " << i << " command " << k;
            if (c) {
                // Literal points compare by their exact values.
                EXPECT_TRUE(*c == *d) << what << " path " << i << " command " << k;
            }
        }
    }
}

} // namespace

// The layout of a shared geometry into a shape's own paths gives exactly what
// laying out a copy step by step gives, for frames turned and flipped, and
// leaves the shared paths as they were: a guide's position looked up in one
// shape's table must not be used with another table.
TEST(PathLayout, LayoutOfASharedGeometryMatchesTheStepByStepLayout)
{
    const PathList source = SharedPaths();
    const PathList untouched(source);
    struct Case
    {
        const char* what;
        int halfAt;
        OptRectF frame;
        float rotation;
    } cases[] = {
        {"plain", 0, {1, 10, 20, 100, 50}, 0},
        {"guide further on", 2, {1, 10, 20, 100, 50}, 0},
        {"turned", 1, {1, 5, 7, 80, 30}, 30},
        {"flipped", 0, {1, 110, 70, -100, -50}, 0},
        {"flipped and turned", 3, {1, 0, 0, -64, 48}, 250},
    };
    PathList target;
    std::vector<PathCommandList*> kept;
    for (const Case& c : cases) {
        auto guides = GuidesWithHalfAt(c.halfAt);
        auto expectedGuides = GuidesWithHalfAt(c.halfAt);
        const PathList expected = LaidOutStepByStep(source, *expectedGuides, c.frame, c.rotation);
        source.LayoutCopyInFrame(target, guides.get(), c.frame, c.rotation);
        ExpectSamePaths(target, expected, c.what);
        EXPECT_EQ(guides->width, std::fabs(c.frame.width)) << c.what;
        // The target's path objects stay (their holders see the new layout).
        if (kept.empty()) {
            for (const PathCommandListPtr& p : target.paths)
                kept.push_back(p.Get());
        }
        for (size_t i = 0; i < kept.size(); ++i)
            EXPECT_EQ(target.paths[i].Get(), kept[i]) << c.what;

        // The in-place layout of a copy gives the same.
        PathList copy(source);
        auto copyGuides = GuidesWithHalfAt(c.halfAt);
        copy.LayoutInFrame(copyGuides.get(), c.frame, c.rotation);
        ExpectSamePaths(copy, expected, c.what);
    }
    ExpectSamePaths(source, untouched, "source");
    for (const PathCommandListPtr& p : source.paths)
        for (const PathCommandPtr& c : p->commands)
            if (c.Get() && c->p1.x.guide && !c->p1.x.guide->builtIn) {
                EXPECT_EQ(c->p1.x.guide->index, -1);
            }

    // A failing guide leaves the error to the caller, the source still intact.
    PathList failing = SharedPaths();
    EXPECT_THROW(failing.LayoutCopyInFrame(target, nullptr, OptRectF{1, 0, 0, 10, 10}, 0), GuideError);
    ExpectSamePaths(failing, untouched, "failing source");
}
