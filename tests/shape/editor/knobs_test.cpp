// The selection handles of a form: which knobs each kind gets, where they
// stand at different zooms, and the area the selection covers.
#include "shape/editor/knobs.h"

#include "shape/form/connection.h"
#include "shape/form/holders.h"
#include "shape/form/shape.h"
#include "shape/form/worldtransform.h"
#include "shape/render/adjust.h"
#include "tests/shape/form/formtesthelpers.h"
#include "tests/shape/style/themetesthelpers.h"

#include <cmath>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace Qel::Shape;
using namespace FormTest;
using Qel::Memory::SharePtr;

namespace {

class KnobsTest : public Testing::EngineTest
{};

// Flattens the flags in knob order, so that one vector comparison checks both how many size knobs
// there are and which of them are active.
std::vector<bool> activeFlags(const Editor::Knobs& knobs)
{
    std::vector<bool> out;
    for (const auto& knob : knobs.GetSizeKnobs())
        out.push_back(knob->active);
    return out;
}

} // namespace

TEST_F(KnobsTest, EachKindOfFormGetsItsKnobs)
{
    // A null form is refused at construction and does not give an empty set of knobs.
    EXPECT_THROW(Editor::Knobs(SharePtr<Form>(), nullptr), std::invalid_argument);

    Editor::Knobs shape(Box(Frame(0, 0, 100, 50), Solid(1, 2, 3)), nullptr);
    EXPECT_EQ(shape.GetSizeKnobs().size(), 9u); // eight and the rotation knob
    EXPECT_EQ(shape.GetMargin(), 0);
    EXPECT_EQ(shape.GetLineMode(), 0);

    Editor::Knobs group(AsForm(NewGroup(Frame(0, 0, 100, 100), Frame(0, 0, 100, 100))), nullptr);
    EXPECT_EQ(group.GetMargin(), 8);
    EXPECT_EQ(group.GetSizeKnobs().size(), 9u);

    SharePtr<Form> connector = AsForm(std::make_unique<Connection>());
    Editor::Knobs line(connector, nullptr);
    EXPECT_EQ(line.GetLineMode(), 1);
    // The expected vector has eight entries, so this also checks that a connector gets no ninth
    // knob for rotation. Just knobs 0 and 4 are active.
    EXPECT_EQ(activeFlags(line), (std::vector<bool>{true, false, false, false, true, false, false, false}));
    EXPECT_EQ(line.GetSizeKnobs()[0]->connection, connector.Get());
}

TEST_F(KnobsTest, KnobsStandTheSamePixelsOutsideTheFrameAtEveryZoom)
{
    Editor::Knobs group(AsForm(NewGroup(Frame(100, 100, 200, 100), Frame(0, 0, 100, 100))), nullptr);
    for (float zoom : {1.0f, 2.0f, 0.5f}) {
        KnobViewContext context;
        context.zoom = zoom;
        const PointF topLeft = group.GetSizeKnobs()[0]->GetPosition(context);
        // The margin of a group is in screen pixels, so its distance in the document shrinks as
        // the zoom grows. At zoom 2 the knob stands 4 document pixels outside the frame, at 96,
        // and (100 - 96) * 2 gives 8 again; at zoom 0.5 it stands 16 outside.
        EXPECT_NEAR((100 * kPx - topLeft.x) / kPx * zoom, 8.0f, 1e-3) << zoom;
        EXPECT_NEAR((100 * kPx - topLeft.y) / kPx * zoom, 8.0f, 1e-3) << zoom;
    }
    // The tolerance is ten screen pixels, which at zoom 2 cover five document pixels.
    EXPECT_NEAR(EditorHitTolerance(2.0f), 5 * kPx, 1e-2);
    EXPECT_NEAR(EditorHitTolerance(0.0f), 10 * kPx, 1e-2); // zoom 0 counts as 1
}

TEST_F(KnobsTest, TheRotationKnobStandsAboveTheVisualTopEdge)
{
    struct Case
    {
        float rotation;
        bool flipped;
        float dx, dy; // pixels from the top-middle knob
    };
    // The offset turns with the form. Unturned, the rotation knob is 23 pixels above knob 1; after
    // a quarter turn clockwise the top edge faces right, so the offset becomes +23 in x. A flip
    // puts the form's own top at the bottom, and the knob goes below it.
    const Case cases[] = {{0, false, 0, -23}, {90, false, 23, 0}, {0, true, 0, 23}};
    for (const Case& c : cases) {
        SharePtr<Form> shape = Box(Frame(100, 100, 80, 40), Solid(1, 2, 3));
        Transformation t = shape->GetTransform();
        t.rotation = c.rotation;
        if (c.flipped) {
            // y has to move while the height is still positive: 100 + 40 gives 140, and the height
            // of -40 then spans the same area from the bottom up. Negating first would put y at
            // 60.
            t.frame.y += t.frame.height;
            t.frame.height = -t.frame.height;
        }
        shape->SetTransform(t);
        Editor::Knobs knobs(shape, nullptr);
        KnobViewContext context;
        const PointF edge = knobs.GetSizeKnobs()[1]->GetPosition(context);
        const PointF rotation = knobs.GetSizeKnobs()[8]->GetPosition(context);
        EXPECT_NEAR((rotation.x - edge.x) / kPx, c.dx, 0.6f) << c.rotation << c.flipped;
        EXPECT_NEAR((rotation.y - edge.y) / kPx, c.dy, 0.6f) << c.rotation << c.flipped;
    }
}

TEST_F(KnobsTest, TheBoundsReachFromTheDrawnFormToEveryKnob)
{
    // The top edge is at 40 pixels and the rotation knob 23 above it, which gives the 17 expected
    // below.
    SharePtr<Form> shape = Box(Frame(10, 40, 30, 30), Solid(1, 2, 3));
    Editor::Knobs knobs(shape, nullptr);
    OptRectF drawn;
    shape->GetDrawnBounds(drawn, nullptr, Qel::Type::Flag());
    const OptRectF bounds = knobs.GetBounds(KnobViewContext{}, false);
    // Without handle images the squares have no side: the rotation knob's
    // point is the top.
    EXPECT_NEAR(bounds.y, 17 * kPx, 0.6f * kPx);
    // No knob reaches lower than the drawn form here, so the bottom edge comes from the drawing
    // alone.
    EXPECT_NEAR(bounds.y + bounds.height, drawn.y + drawn.height, 1e-3);
    EXPECT_LE(bounds.x, drawn.x);
}

TEST_F(KnobsTest, AdjustKnobsStandAtTheirHandlesOnThePageAndTurnWithTheForm)
{
    // A quarter of the way across and halfway down a shape at (100, 200),
    // turned a quarter about its centre (140, 220): the handle turns with it.
    SharePtr<Form> form = Box(Frame(100, 200, 80, 40), Solid(1, 2, 3));
    auto handles = AdjustList::Create();
    handles->handles.push_back(Qel::Memory::SharePtr<Adjust>::Adopt(
        XYAdjust::Create(GuidePoint::FromNames(CQelStringW(u"wd4"), CQelStringW(u"vc")))));
    ShapeHolder(form.Get()).Get()->SetAdjustHandles(std::move(handles));
    Editor::Knobs knobs(form, nullptr);
    ASSERT_EQ(knobs.GetAdjustKnobs().size(), 1u);
    const PointF quarter = knobs.GetAdjustKnobs()[0]->GetPosition();
    EXPECT_NEAR(quarter.x / kPx, 120, 0.01);
    EXPECT_NEAR(quarter.y / kPx, 220, 0.01);
    Transformation turned = form->GetTransform();
    turned.rotation = Qel::Util::Degree(90);
    form->SetTransform(turned);
    // The knobs are not rebuilt after the turn, so the position has to come from the form's
    // current transform. The handle was 20 pixels left of the centre (140, 220); a quarter turn
    // clockwise puts it 20 above, at (140, 200).
    const PointF below = knobs.GetAdjustKnobs()[0]->GetPosition();
    EXPECT_NEAR(below.x / kPx, 140, 0.01);
    EXPECT_NEAR(below.y / kPx, 200, 0.01);
}
