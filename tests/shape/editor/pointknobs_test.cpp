// The point knobs of an outline: which commands get knobs, how closed
// figures are partnered, the checks before a point is deleted, moving a
// point and the area a knob covers.
#include "shape/editor/pointknobs.h"

#include "shape/editor/knobs.h"
#include "shape/form/shapeengine.h"
#include "shape/render/pathmodel.h"
#include "tests/shape/style/themetesthelpers.h"

#include <cmath>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace Qel::Shape;
using namespace Qel::Shape::Editor;

namespace {

class PointKnobsTest : public Testing::EngineTest
{};

GuidePoint at(float x, float y)
{
    return GuidePoint::FromDocumentUnitsXY(x, y);
}

// One path through the points; closed with a last line to the start when
// asked, or closed where it stands with closeAway.
std::unique_ptr<PathList> polygon(std::initializer_list<PointF> points, bool close, bool closeAway = false)
{
    auto list = std::make_unique<PathCommandList>();
    bool firstPoint = true;
    PointF start{};
    for (PointF p : points) {
        if (firstPoint) {
            list->MoveTo(at(p.x, p.y));
            start = p;
            firstPoint = false;
        } else {
            list->LineTo(at(p.x, p.y));
        }
    }
    if (close && !closeAway) list->LineTo(at(start.x, start.y));
    if (close) list->Close();
    list->width = 100;
    list->height = 100;
    return PathList::CreateWith(PathCommandListPtr::Adopt(std::move(list)));
}

} // namespace

TEST_F(PointKnobsTest, ClosedFiguresEndInAPartneredClosingKnob)
{
    PointKnobs rectangle(polygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}}, true), nullptr);
    ASSERT_EQ(rectangle.GetKnobLists().size(), 1u);
    const PointKnobList& knobs = rectangle.GetKnobLists()[0];
    ASSERT_EQ(knobs.size(), 5u);
    EXPECT_EQ(knobs[4]->closing, 1);
    EXPECT_EQ(knobs[4]->partner, knobs[0].Get());
    EXPECT_EQ(knobs[0]->partner, knobs[4].Get());
    EXPECT_EQ(rectangle.GetClosingKnobs(), std::vector<PointKnob*>{knobs[4].Get()});
    EXPECT_EQ(rectangle.Next(*knobs[4]), knobs[0].Get());
    EXPECT_EQ(rectangle.Next(*knobs[1]), knobs[2].Get());
    EXPECT_TRUE(rectangle.IsInClosedSubpath(0, 2));

    // Closed away from its start: an explicit closing line is added.
    PointKnobs triangle(polygon({{0, 0}, {100, 0}, {50, 80}}, true, true), nullptr);
    const PathCommandList& path = triangle.GetPaths().GetAt(0);
    ASSERT_EQ(path.GetCount(), 4u);
    EXPECT_FALSE(path.GetCommand(2).closesFigure);
    EXPECT_TRUE(path.GetCommand(3).closesFigure);
    EXPECT_EQ(path.GetCommand(3).p1.Evaluate(nullptr).x, 0.0f);
    EXPECT_EQ(triangle.GetKnobLists()[0][3]->partner, triangle.GetKnobLists()[0][0].Get());

    // An open figure: no partners, no next after the last point.
    PointKnobs line(polygon({{0, 0}, {50, 0}, {100, 0}}, false), nullptr);
    EXPECT_EQ(line.Next(*line.GetKnobLists()[0][2]), nullptr);
    EXPECT_EQ(line.Previous(*line.GetKnobLists()[0][0]), nullptr);
    EXPECT_FALSE(line.IsInClosedSubpath(0, 1));
}

TEST_F(PointKnobsTest, LookupsAndDeletionChecks)
{
    EXPECT_THROW(PointKnobs(nullptr, nullptr), std::invalid_argument);
    PointKnobs square(polygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}}, true), nullptr);
    EXPECT_THROW(GetPointKnob(square, 1, 0), std::invalid_argument);
    EXPECT_THROW(GetPointKnob(square, 0, 5), std::invalid_argument);
    EXPECT_EQ(GetPointKnob(square, 0, 2).Get(), square.GetKnobLists()[0][2].Get());

    struct Case
    {
        std::initializer_list<PointF> points;
        bool closed;
        bool picture;
        bool deletable;
    };
    const Case cases[] = {
        {{{0, 0}, {100, 0}, {50, 80}}, true, false, true}, // four commands, closed
        {{{0, 0}, {100, 0}}, true, false, false},          // three, closed
        {{{0, 0}, {100, 0}, {50, 80}}, true, true, false}, // a picture's outline needs five
        {{{0, 0}, {50, 0}, {100, 0}}, false, false, true}, // three, open
        {{{0, 0}, {100, 0}}, false, false, false},         // two, open
    };
    for (const Case& c : cases) {
        PointKnobs knobs(polygon(c.points, c.closed), nullptr);
        EXPECT_EQ(knobs.CanDeletePoint(0, 1, c.picture), c.deletable)
            << c.points.size() << c.closed << c.picture;
    }
}

TEST_F(PointKnobsTest, MovingAFiguresFirstPointTakesItsClosingPartnerAlong)
{
    PointKnobs square(polygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}}, true), nullptr);
    const PointKnobList& knobs = square.GetKnobLists()[0];
    knobs[0]->MoveTo(PointF{10, 20});
    EXPECT_EQ(knobs[0]->GetAnchor().x, 10.0f);
    EXPECT_EQ(knobs[4]->GetAnchor().y, 20.0f);
    knobs[2]->MoveTo(PointF{120, 90});
    EXPECT_EQ(knobs[2]->GetAnchor().x, 120.0f);
    EXPECT_EQ(knobs[1]->GetAnchor().x, 100.0f); // the neighbours stay
}

TEST_F(PointKnobsTest, AKnobCoversFiveDevicePixelsAroundItsAnchor)
{
    PointKnobs square(polygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}}, true), nullptr);
    KnobViewContext context;
    context.zoom = 2.0f;
    const PointF anchor{952500.0f, 476250.0f}; // 100 and 50 pixels at 96 dpi
    square.GetKnobLists()[0][2]->MoveTo(anchor);
    const OptRectF box = square.GetKnobLists()[0][2]->GetBounds(context, false);
    const float pixel = 914400.0f / 96.0f / 2.0f; // document units per device pixel
    EXPECT_NEAR(box.width, 5 * pixel, 1.0f);
    EXPECT_NEAR(box.height, 5 * pixel, 1.0f);
    EXPECT_NEAR(anchor.x - box.x, 2 * pixel, 1.0f);
    EXPECT_NEAR(anchor.y - box.y, 2 * pixel, 1.0f);
}

namespace {

PointF anchorOf(const PointKnobs& knobs, int point)
{
    return knobs.GetPaths().GetAt(0).GetCommand(size_t(point)).EndPoint(nullptr);
}

PathCommandType typeOf(const PointKnobs& knobs, int point)
{
    return knobs.GetPaths().GetAt(0).GetCommand(size_t(point)).type;
}

void expectNear(PointF actual, PointF expected)
{
    EXPECT_NEAR(actual.x, expected.x, 0.01f);
    EXPECT_NEAR(actual.y, expected.y, 0.01f);
}

} // namespace

TEST_F(PointKnobsTest, AddingAPointSplitsTheSegmentBeforeIt)
{
    // On a line: a line command to the target.
    PointKnobs square(polygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}}, true), nullptr);
    PointKnob* added = square.AddPoint(0, 1, PointF{50, -10});
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->pointIndex, 1);
    EXPECT_EQ(typeOf(square, 1), PathCommandType::LineTo);
    expectNear(anchorOf(square, 1), {50, -10});
    expectNear(anchorOf(square, 2), {100, 0});

    // On a curve: the new point's handles lie on the chord of its
    // neighbours, a sixth of their distance from it, and the halves keep the
    // outer handles.
    auto list = std::make_unique<PathCommandList>();
    list->MoveTo(at(0, 0));
    list->CubicBezTo(at(10, 30), at(50, 30), at(60, 0));
    list->width = list->height = 100;
    PointKnobs curve(PathList::CreateWith(PathCommandListPtr::Adopt(std::move(list))), nullptr);
    PointKnob* middle = curve.AddPoint(0, 1, PointF{30, 20});
    ASSERT_NE(middle, nullptr);
    ASSERT_EQ(typeOf(curve, 1), PathCommandType::CubicBezTo);
    expectNear(*middle->GetOutgoingHandle(), {40, 20});
    expectNear(*middle->GetIncomingHandle(), {20, 20});
    expectNear(curve.GetPaths().GetAt(0).GetCommand(1).p2.Evaluate(nullptr), {10, 30});
    expectNear(curve.GetPaths().GetAt(0).GetCommand(2).p3.Evaluate(nullptr), {50, 30});
}

TEST_F(PointKnobsTest, DeletingPointsKeepsFiguresWhole)
{
    // Either point of a two-point open figure takes the figure along.
    for (int point : {0, 1}) {
        PointKnobs line(polygon({{0, 0}, {100, 0}, {0, 50}, {50, 50}, {100, 50}}, false), nullptr);
        PathCommandList& path = line.GetPaths().GetAt(0);
        path.GetCommand(2).type = PathCommandType::MoveTo; // figures {0, 1} and {2, 3, 4}
        line.Rebuild(nullptr);
        EXPECT_TRUE(line.DeletePoint(0, point, false));
        ASSERT_EQ(path.GetCount(), 3u) << point;
        EXPECT_EQ(typeOf(line, 0), PathCommandType::MoveTo);
        expectNear(anchorOf(line, 0), {0, 50});
    }

    // A triangle loses a point and stays closed; what is left cannot.
    PointKnobs triangle(polygon({{0, 0}, {100, 0}, {50, 80}}, true), nullptr);
    EXPECT_TRUE(triangle.DeletePoint(0, 1, false));
    EXPECT_EQ(triangle.GetPaths().GetAt(0).GetCount(), 3u);
    EXPECT_TRUE(triangle.GetPaths().GetAt(0).IsClosed());
    EXPECT_FALSE(triangle.DeletePoint(0, 1, false));

    // A curve point of a closed figure of five segments: the handles facing
    // the gap point along the chords of the neighbours.
    PointKnobs pentagon(polygon({{0, 0}, {60, 0}, {120, 0}, {120, 60}, {0, 60}}, true), nullptr);
    pentagon.GetKnobLists()[0][2]->SetIncomingHandle(PointF{100, -20});
    ASSERT_EQ(typeOf(pentagon, 2), PathCommandType::CubicBezTo);
    EXPECT_TRUE(pentagon.DeletePoint(0, 2, false));
    ASSERT_EQ(pentagon.GetPaths().GetAt(0).GetCount(), 5u);
    PointKnob* before = pentagon.GetKnobLists()[0][1].Get();
    PointKnob* after = pentagon.GetKnobLists()[0][2].Get();
    // B (60, 0): from BB (0, 0) towards F (120, 60), a sixth of their distance.
    const float sixth = std::hypot(120.0f, 60.0f) / 6;
    expectNear(*before->GetOutgoingHandle(),
               {60 + 120 / std::hypot(120.0f, 60.0f) * sixth, 60 / std::hypot(120.0f, 60.0f) * sixth});
    ASSERT_TRUE(after->GetIncomingHandle().has_value());
}

TEST_F(PointKnobsTest, OpeningAndClosingFigures)
{
    // Opening a closed triangle moves the end a tenth of an inch right of and
    // below the start (the path's size is the frame's).
    const Transformation frame(OptRectF{1, 0, 0, 100, 100}, Qel::Util::Degree(0.0f));
    PointKnobs triangle(polygon({{0, 0}, {100, 0}, {50, 80}}, true), &frame);
    ASSERT_TRUE(triangle.IsInClosedSubpath(0, 1));
    triangle.OpenPath(0, 1);
    const PathCommandList& path = triangle.GetPaths().GetAt(0);
    const float tenth = 0.1f * ShapeEngine::Instance()->unitsPerInch;
    EXPECT_FALSE(path.IsClosed());
    expectNear(path.GetCommand(3).EndPoint(nullptr), {tenth, tenth});
    EXPECT_EQ(typeOf(triangle, 1), PathCommandType::LineTo);

    // Closing it again appends a closing line to the start.
    triangle.Rebuild(nullptr);
    triangle.ClosePath(0, 2);
    ASSERT_EQ(path.GetCount(), 5u);
    EXPECT_TRUE(path.GetCommand(4).closesFigure);
    expectNear(anchorOf(triangle, 4), {0, 0});

    // An open path without a start cannot be closed.
    PointKnobs headless(polygon({{0, 0}, {50, 0}, {100, 0}}, false), nullptr);
    headless.GetPaths().GetAt(0).GetCommand(0).type = PathCommandType::LineTo;
    EXPECT_THROW(headless.ClosePath(0, 2), std::invalid_argument);
}

TEST_F(PointKnobsTest, PointTypesAndSegmentKinds)
{
    // A corner between two lines made symmetric: both segments become
    // curves, its handles parallel to the chord of its neighbours at a sixth
    // of the chord's length.
    PointKnobs zigzag(polygon({{0, 0}, {60, 60}, {120, 0}, {180, 60}}, false), nullptr);
    zigzag.SetPointType(0, 1, 1);
    EXPECT_EQ(typeOf(zigzag, 1), PathCommandType::CubicBezTo);
    EXPECT_EQ(typeOf(zigzag, 2), PathCommandType::CubicBezTo);
    PointKnob* corner = zigzag.GetKnobLists()[0][1].Get();
    expectNear(*corner->GetOutgoingHandle(), {80, 60});
    expectNear(*corner->GetIncomingHandle(), {40, 60});
    EXPECT_EQ(corner->GetPointType(), 1);

    // The ends of an open figure keep everything, the type too.
    zigzag.SetPointType(0, 3, 2);
    EXPECT_EQ(zigzag.GetKnobLists()[0][3]->GetPointType(), 0);
    EXPECT_EQ(typeOf(zigzag, 3), PathCommandType::LineTo);

    // Straight again, and curved back.
    zigzag.MakeSegmentStraight(0, 1);
    EXPECT_EQ(typeOf(zigzag, 1), PathCommandType::LineTo);
    zigzag.MakeSegmentCurved(0, 1);
    EXPECT_EQ(typeOf(zigzag, 1), PathCommandType::CubicBezTo);
}

// A point beside a line has a handle a third of the way along it, written
// into the line (which stays a line); curving and smoothing use those
// handles, and the knob's area takes them in.
TEST_F(PointKnobsTest, LineSegmentsHaveHandlesAtTheirThirds)
{
    PointKnobs open(polygon({{0, 0}, {30, 0}, {60, 0}, {90, 30}}, false), nullptr);
    const PointKnobList& knobs = open.GetKnobLists()[0];
    const PathCommandList& path = open.GetPaths().GetAt(0);
    expectNear(*knobs[1]->GetIncomingHandle(), {20, 0});
    expectNear(*knobs[1]->GetOutgoingHandle(), {40, 0});
    expectNear(path.GetCommand(1).p2.Evaluate(nullptr), {10, 0});
    expectNear(path.GetCommand(2).p3.Evaluate(nullptr), {50, 0});
    EXPECT_EQ(typeOf(open, 1), PathCommandType::LineTo);
    EXPECT_EQ(typeOf(open, 2), PathCommandType::LineTo);
    // Where there is no segment there is no handle.
    EXPECT_FALSE(knobs[0]->GetIncomingHandle().has_value());
    expectNear(*knobs[0]->GetOutgoingHandle(), {10, 0});
    EXPECT_FALSE(knobs[3]->GetOutgoingHandle().has_value());

    // With the handles, the knob's area spans them (an inch between points).
    PointKnobs wide(polygon({{0, 0}, {914400, 0}, {1828800, 0}}, false), nullptr);
    KnobViewContext context;
    const OptRectF anchorOnly = wide.GetKnobLists()[0][1]->GetBounds(context, false);
    const OptRectF withHandles = wide.GetKnobLists()[0][1]->GetBounds(context, true);
    EXPECT_NEAR(withHandles.x, anchorOnly.x - 914400.0f / 3, 1.0f);
    EXPECT_NEAR(withHandles.x + withHandles.width, anchorOnly.x + anchorOnly.width + 914400.0f / 3, 1.0f);

    // Curving the segment into a point also turns the previous point's
    // outgoing handle (its own segment a line) along the chord from the
    // point before it: a sixth of that chord from it.
    PointKnobs longer(polygon({{0, 0}, {30, 0}, {60, 0}, {90, 30}, {120, 30}}, false), nullptr);
    longer.MakeSegmentCurved(0, 3);
    EXPECT_EQ(typeOf(longer, 3), PathCommandType::CubicBezTo);
    expectNear(longer.GetPaths().GetAt(0).GetCommand(3).p2.Evaluate(nullptr), {70, 5});

    // A smooth point with a curve in and a line out: the outgoing handle goes
    // opposite the incoming one at its own length, a third of the line.
    PointKnobs bend(polygon({{0, 0}, {60, 0}, {120, 0}}, false), nullptr);
    PointKnob* middle = bend.GetKnobLists()[0][1].Get();
    middle->SetIncomingHandle(PointF{40, -20});
    bend.SetPointType(0, 1, 2);
    const PointF out = bend.GetPaths().GetAt(0).GetCommand(2).p2.Evaluate(nullptr);
    EXPECT_NEAR(std::hypot(out.x - 60, out.y), 20.0f, 0.01f);
    EXPECT_NEAR((out.y - 0) / (out.x - 60), (0 - -20) / (60 - 40.0f), 0.01f);
}

TEST_F(PointKnobsTest, TheFrameFollowsTheOutline)
{
    struct Case
    {
        const char* name;
        PointF moved;   // the new place of the square's point 1 (100, 0)
        OptRectF frame; // expected
        float firstX;   // where the path's first point ends up
    };
    const Case cases[] = {
        {"beyond the right edge", {130, 0}, {1, 0, 0, 130, 100}, 0},
        {"beyond the left edge", {-20, 0}, {1, -20, 0, 120, 100}, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Transformation frame(OptRectF{1, 0, 0, 100, 100}, Qel::Util::Degree(0.0f));
        PointKnobs square(polygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}}, true), &frame);
        square.GetKnobLists()[0][1]->MoveTo(c.moved);
        const Transformation fitted = square.ComputeFrame();
        EXPECT_NEAR(fitted.frame.x, c.frame.x, 0.01f);
        EXPECT_NEAR(fitted.frame.y, c.frame.y, 0.01f);
        EXPECT_NEAR(fitted.frame.width, c.frame.width, 0.01f);
        EXPECT_NEAR(fitted.frame.height, c.frame.height, 0.01f);
        EXPECT_NEAR(anchorOf(square, 0).x, c.firstX, 0.01f);
        EXPECT_NEAR(square.GetPaths().GetAt(0).width, c.frame.width, 0.01f);
    }

    // A horizontal line stays flat.
    const Transformation flat(OptRectF{1, 10, 40, 100, 0}, Qel::Util::Degree(0.0f));
    PointKnobs line(polygon({{0, 0}, {100, 0}}, false), &flat);
    line.GetPaths().GetAt(0).height = 0;
    line.GetKnobLists()[0][1]->MoveTo(PointF{150, 0});
    const Transformation fitted = line.ComputeFrame();
    EXPECT_EQ(fitted.frame.height, 0.0f);
    EXPECT_EQ(fitted.frame.y, 40.0f);
    EXPECT_NEAR(fitted.frame.width, 150.0f, 0.01f);
}
