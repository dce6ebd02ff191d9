/*
 * Checks the arithmetic between a form's own transformation and its placement on the page. The
 * tests build trees of TestForm in which a group's childFrame is the space its children live in
 * and its transform says where that space lands; the ratio of the two gives the scale, and a
 * negative side mirrors. World placements are read and written through the functions under test,
 * which climb the owners. Angles are in degrees, and the lock flags of a form decide which parts
 * of a change reach it.
 */
#include "shape/form/worldtransform.h"

#include "shape/render/pathmodel.h"
#include "testform.h"

#include <gtest/gtest.h>

using namespace Qel::Shape;

namespace {

// eps applies to the frame only; the rotation keeps its fixed tolerance. Angles are compared as
// numbers, so 0 and 360 would not match.
void ExpectFrame(const Transformation& t, float x, float y, float w, float h, float rotation,
                 float eps = 0.01f)
{
    EXPECT_NEAR(t.frame.x, x, eps);
    EXPECT_NEAR(t.frame.y, y, eps);
    EXPECT_NEAR(t.frame.width, w, eps);
    EXPECT_NEAR(t.frame.height, h, eps);
    EXPECT_NEAR(t.rotation, rotation, 0.01f);
}

void WorldTransformExpectNear(PointF a, PointF b, float eps = 0.01f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
}

} // namespace

TEST(WorldTransform, ChildrenOfGroups)
{
    // A group whose child frame equals its world frame: children keep their own placement.
    auto plain = TestForm::Make(MakeRect(100, 100, 200, 100));
    plain->childFrame = MakeRect(100, 100, 200, 100);
    TestForm* c = plain->Add(MakeRect(120, 110, 50, 20), 30);
    ExpectFrame(GetWorldTransform(*c), 120, 110, 50, 20, 30);

    // Scaled 2 in x and 1 in y: a child turned by 90 degrees stretches in its own height.
    auto scaled = TestForm::Make(MakeRect(0, 0, 200, 100));
    scaled->childFrame = MakeRect(0, 0, 100, 100);
    TestForm* turned = scaled->Add(MakeRect(40, 40, 20, 10), 90);
    // The child's centre (50, 45) lands on (100, 45). Turned by 90, its width 20 lies along y and
    // keeps scale 1, while its height 10 lies along x and doubles to 20. Around that centre, 20 x
    // 20 starts at (90, 35).
    ExpectFrame(GetWorldTransform(*turned), 90, 35, 20, 20, 90);

    // A mirrored group mirrors its children.
    auto mirrored = TestForm::Make(MakeRect(100, 0, -100, 100));
    mirrored->childFrame = MakeRect(0, 0, 100, 100);
    TestForm* m = mirrored->Add(MakeRect(10, 10, 20, 20), 30);
    // The centre (20, 20) lands on x = 100 - 20 = 80. With width -20 the frame starts at 80 + 10 =
    // 90, and mirroring turns the rotation of 30 into 360 - 30 = 330.
    ExpectFrame(GetWorldTransform(*m), 90, 10, -20, 20, 330);
}

TEST(WorldTransform, SetThenGetRoundTripsThroughNestedGroups)
{
    // A negative height, uneven scales and a rotation at two levels, so that a step undone in the
    // wrong order shows up in the round trip.
    auto outer = TestForm::Make(MakeRect(50, 60, 400, -300), 20);
    outer->childFrame = MakeRect(0, 0, 200, 100);
    TestForm* inner = outer->Add(MakeRect(20, 10, 100, 50), 100);
    inner->childFrame = MakeRect(0, 0, 50, 50);
    TestForm* leaf = inner->Add(MakeRect(5, 5, 10, 20), 45);

    const Transformation target(MakeRect(300, 200, 80, -40), 200);
    SetWorldTransform(target, *leaf);
    const Transformation back = GetWorldTransform(*leaf);
    // A wider tolerance, since float rounding adds up on the way down through two groups and back.
    ExpectFrame(back, 300, 200, 80, -40, 200, 0.05f);
    EXPECT_EQ(back.flags & 0xFF, 0u);

    // A form without an owner takes the transformation as it is, flags cleared.
    auto alone = TestForm::Make(MakeRect(0, 0, 1, 1));
    Transformation flagged(MakeRect(1, 2, 3, 4), 5);
    // Set on purpose, to see that the low flag bits do not survive being stored.
    flagged.flags = 0xFF;
    SetWorldTransform(flagged, *alone);
    EXPECT_EQ(alone->transform.flags, 0);
    ExpectFrame(alone->transform, 1, 2, 3, 4, 5);
}

TEST(WorldTransform, FitGroupKeepsChildrenOnThePage)
{
    auto group = TestForm::Make(MakeRect(0, 0, 200, 200), 0);
    group->childFrame = MakeRect(0, 0, 100, 100);
    TestForm* a = group->Add(MakeRect(10, 10, 20, 20));
    TestForm* b = group->Add(MakeRect(50, 40, 20, 10), 90);
    // The world placements are recorded before the fit, because the fit rewrites both the group's
    // frames and the children's surroundings.
    const Transformation wa = GetWorldTransform(*a);
    const Transformation wb = GetWorldTransform(*b);
    FitGroupToChildren(*group);
    const OptRectF cf = group->childFrame;
    EXPECT_NEAR(cf.x, 10, 1e-3);
    // Child a starts at x = 10 and b, turned about its centre (60, 45), ends at 65: 65 - 10 = 55.
    // The children stay put on the page, so the scale of 2 remains and the group's frame shrinks
    // from 200 to about 110.
    EXPECT_NEAR(cf.width, 55, 1e-3); // b turned by 90 spans x 55..65
    EXPECT_LT(group->transform.frame.width, 200);
    ExpectFrame(GetWorldTransform(*a), wa.frame.x, wa.frame.y, wa.frame.width, wa.frame.height, 0);
    ExpectFrame(GetWorldTransform(*b), wb.frame.x, wb.frame.y, wb.frame.width, wb.frame.height, 90);
    auto leaf = TestForm::Make(MakeRect(1, 2, 3, 4));
    // Without children there is nothing to fit to, and the form stays as it was.
    FitGroupToChildren(*leaf);
    ExpectFrame(leaf->transform, 1, 2, 3, 4, 0);
}

TEST(WorldTransform, ResizeAtAnchorAndLocks)
{
    // Anchor 0 keeps the top-left corner on the page, also when rotated.
    const Transformation w(MakeRect(100, 100, 200, 100), 30);
    // The corner is compared on the page, not as frame.x and frame.y: the frame turns about its
    // centre, so a new size moves the centre, and x and y have to change to hold the corner.
    const PointF corner = LocalToWorldPoint(w, {0, 0});
    const Transformation r = ResizeTransformAtAnchor(w, MakeRect(0, 0, 200, 100), 0, false, {400, 50});
    EXPECT_NEAR(r.frame.width, 400, 1e-3);
    WorldTransformExpectNear(LocalToWorldPoint(r, {0, 0}), corner, 0.05f);
    const Transformation kept = ResizeTransformAtAnchor(w, MakeRect(0, 0, 200, 100), 0, true, {400, 10});
    // With the aspect kept, the width doubles from 200 to 400 and the height follows from 100 to
    // 200; the 10 asked for is dropped.
    EXPECT_NEAR(kept.frame.height, 200, 1e-3);

    auto f = TestForm::Make(MakeRect(0, 0, 100, 50));
    f->SetLocked(LockNoMove, true);
    // Both the current placement and the result: ApplyTransformLocks writes the permitted parts of
    // the new transformation into it.
    Transformation old = f->transform;
    ApplyTransformLocks(*f, old, Transformation(MakeRect(10, 10, 30, 40), 45));
    ExpectFrame(old, 0, 0, 30, 40, 45);
    f->SetLocked(LockNoChangeAspect, true);
    old = Transformation(MakeRect(0, 0, 100, 50), 0);
    ApplyTransformLocks(*f, old, Transformation(MakeRect(10, 10, 200, -7), 0));
    // Width 200 at the old ratio of 100 to 50 gives height 100. The -7 only contributes its sign,
    // so the mirroring is taken and the height becomes -100. The move lock is still on and holds
    // 0, 0.
    ExpectFrame(old, 0, 0, 200, -100, 0);

    SetWorldWidth(*f, 50); // aspect kept: height follows
    EXPECT_NEAR(f->transform.frame.height, 25, 1e-3);
}

TEST(WorldTransform, LockGuardLiftsAndRestores)
{
    auto f = TestForm::Make(MakeRect(0, 0, 10, 10));
    f->SetLocked(LockNoMove, true);
    f->SetLocked(LockNoRot, true);
    {
        // Lifts the locks until the end of the block. With them on, ApplyTransformLocks would have
        // kept the position at 0, 0.
        LockGuard guard(*f);
        EXPECT_FALSE(f->IsLocked(LockNoMove));
        EXPECT_FALSE(f->IsLocked(LockNoRot));
        Transformation t = f->transform;
        ApplyTransformLocks(*f, t, Transformation(MakeRect(5, 5, 10, 10), 90));
        f->SetTransform(t);
        f->SetLocked(LockContentsFrozen, true);
        f->SetLocked(LockNoSelect, true);
    }
    // The locks are back, but the placement made under the guard stays.
    ExpectFrame(f->transform, 5, 5, 10, 10, 90);
    EXPECT_TRUE(f->IsLocked(LockNoMove));
    EXPECT_TRUE(f->IsLocked(LockNoRot));
    EXPECT_TRUE(f->IsLocked(LockContentsFrozen)); // left as the guarded code set it
    EXPECT_FALSE(f->IsLocked(LockNoSelect));      // put back
}

TEST(WorldTransform, FlipsRotationsAndPoints)
{
    auto f = TestForm::Make(MakeRect(0, 0, 100, 50), 30);
    FlipWorldHorizontally(*f);
    // The frame starts at the other side with a negative width, so it covers the same area about
    // the same centre; the rotation becomes 360 - 30 = 330. The vertical flip below turns it back
    // to 30.
    ExpectFrame(f->transform, 100, 0, -100, 50, 330);
    FlipWorldVertically(*f);
    ExpectFrame(f->transform, 100, 50, -100, -50, 30);
    RotateWorldBy(*f, 333, false);
    // 30 + 333 = 363, brought back into the circle as 3.
    EXPECT_NEAR(f->transform.rotation, 3, 1e-3);
    RotateWorldBy(*f, 5, true);
    // The true argument snaps the result to steps of 15: 3 + 5 = 8 goes to 15. The next call gives
    // 15 - 15 = 0.
    EXPECT_EQ(f->transform.rotation.Value(), 15.0f);
    RotateWorldBy(*f, -15, true);
    EXPECT_EQ(f->transform.rotation.Value(), 0.0f);
    MoveWorldBy({5, 5}, *f);
    EXPECT_NEAR(f->transform.frame.x, 105, 1e-3);

    const PolarPoint left = SideHandleDirection(7, *f); // width negative: flipped
    EXPECT_EQ(left.angle, 360.0f);                      // 180 + 180, normalised (360 stays 360)
    // Not flipped: side 1 points to 270, and the rotation of 10 is added.
    EXPECT_EQ(SideHandleDirection(1, *TestForm::Make(MakeRect(0, 0, 1, 1), 10)).angle, 280.0f);

    // Turned about its centre (50, 25), the 100 x 50 frame covers x 25 to 75 and y -25 to 75.
    const OptRectF bounds = GetRotatedBounds(Transformation(MakeRect(0, 0, 100, 50), 90));
    EXPECT_NEAR(bounds.x, 25, 1e-3);
    EXPECT_NEAR(bounds.y, -25, 1e-3);
    EXPECT_NEAR(bounds.width, 50, 1e-3);
    EXPECT_NEAR(bounds.height, 100, 1e-3);

    const Transformation t(MakeRect(10, 20, -100, 50), 60);
    const PointF world = LocalToWorldPoint(t, {25, 10});
    WorldTransformExpectNear(WorldToLocalPoint(t, world), {25, 10});
    // The local x of 25 is scaled from the frame's width 100 to 200 and gives 50. A size of 0
    // means no scaling on that axis, so y stays 10.
    WorldTransformExpectNear(WorldToGeometryPoint(t, world, {200, 0}), {50, 10});

    OptRectF q = MakeRect(0, 0, 10, 10);
    // A half turn about the centre (50, 50) of the large frame takes the span 0 to 10 to 90 to
    // 100; only the position changes, not the size.
    AlignRectWithFrame(MakeRect(0, 0, 100, 100), 180, q);
    EXPECT_NEAR(q.x, 90, 1e-3);
    EXPECT_NEAR(q.y, 90, 1e-3);
    EXPECT_EQ(q.width, 10);

    auto path = RotatedFramePath(Transformation(MakeRect(0, 0, 914400, 457200), 0));
    ASSERT_EQ(path->GetCount(), 4u);
    // There is no separate closing command: the fourth command carries the flag itself.
    EXPECT_TRUE(path->GetCommand(3).closesFigure);
    EXPECT_EQ(path->GetCommand(2).p1.x.value, 914400.0f);
    // An anchor outside the known ones gives 0, 0. The rectangle starts at 1, 1, so this cannot be
    // one of its own points.
    EXPECT_EQ(AnchorPoint(9, MakeRect(1, 1, 1, 1)), (PointF{0, 0}));
}
