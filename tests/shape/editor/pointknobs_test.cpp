// The point knobs of an outline: which commands get knobs, how closed
// figures are partnered, the checks before a point is deleted, moving a
// point and the area a knob covers.
#include "shape/editor/pointknobs.h"

#include "shape/editor/knobs.h"
#include "shape/render/pathmodel.h"
#include "tests/shape/style/themetesthelpers.h"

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
