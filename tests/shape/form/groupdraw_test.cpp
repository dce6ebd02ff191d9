// Groups drawing their children through nested, turned and mirrored
// placements, and casting their own glow and shadow as a whole, probed by
// pixels on bitmap surfaces.
#include "shape/core/drawflags.h"
#include "shape/form/group.h"
#include "shape/style/glow.h"
#include "shape/style/shadow.h"
#include "tests/shape/form/formtesthelpers.h"
#include "tests/shape/style/themetesthelpers.h"
#include "tests/shape/testsupport.h"

#include <gtest/gtest.h>

using namespace Qel::Shape;
using namespace FormTest;
using Qel::Memory::SharePtr;
using Qel::Memory::UniquePtr;
using Qel::Type::Flag;
using ShapeTest::Canvas;

namespace {

class GroupDrawTest : public Testing::EngineTest
{};

constexpr uint32_t kGroupDrawRed = 0xFFFF0000u, kGroupDrawGreen = 0xFF00FF00u, kGroupDrawBlue = 0xFF0000FFu,
                   kMagenta = 0xFFFF00FFu;

Flag GroupDrawFlags(uint32_t f)
{
    return Flag(f, 0);
}

// Three levels: the outer group turned by 90 degrees and showing its
// children at half size, the middle one mirrored vertically at twice the
// size, the inner one turned by 90 degrees again. Each level holds a marker;
// the inner one also a bar. The page positions in the comments were worked
// out by hand from the frames.
struct NestedGroups
{
    NestedGroups()
    {
        auto g3 = NewGroup(Frame(50, 0, 50, 100), Frame(0, 0, 50, 100), 90);
        g3->AppendChild(Box(Frame(0, 0, 10, 10), Solid(0, 0, 255)));    // page 175..185 x 265..275
        g3->AppendChild(Box(Frame(0, 40, 50, 10), Solid(255, 0, 255))); // page 175..225 x 225..235
        inner = g3.get();
        // Mirrored vertically: the frame's y holds its bottom edge.
        auto g2 = NewGroup(OptRectF{1, 200 * kPx, 200 * kPx, 200 * kPx, -200 * kPx}, Frame(0, 0, 100, 100));
        g2->AppendChild(Box(Frame(0, 0, 20, 20), Solid(0, 255, 0))); // page 150..170 x 150..170
        g2->AppendChild(AsForm(std::move(g3)));
        middle = g2.get();
        auto g1 = NewGroup(Frame(100, 100, 200, 100), Frame(0, 0, 400, 200), 90);
        g1->AppendChild(Box(Frame(0, 0, 40, 40), Solid(255, 0, 0))); // page 230..250 x 50..70
        g1->AppendChild(AsForm(std::move(g2)));
        outer = std::move(g1);
    }

    std::unique_ptr<Group> outer;
    Group* middle = nullptr;
    Group* inner = nullptr;
};

// Two boxes side by side with a gap between them.
std::unique_ptr<Group> TwoBoxes(const UniquePtr<Effects>& effects)
{
    auto group = NewGroup(Frame(20, 20, 60, 40), Frame(20, 20, 60, 40));
    group->AppendChild(Box(Frame(20, 20, 25, 40), Solid(255, 0, 0)));
    group->AppendChild(Box(Frame(55, 20, 25, 40), Solid(0, 0, 255)));
    group->SetEffects(effects);
    return group;
}

} // namespace

TEST_F(GroupDrawTest, NestedTurnedAndMirroredGroupsPlaceTheirChildren)
{
    NestedGroups tree;
    Canvas c(300, 300);
    tree.outer->Draw(*c.surface, GroupDrawFlags(0));
    EXPECT_EQ(c.Pixel(240, 60), kGroupDrawRed);
    EXPECT_EQ(c.Pixel(160, 160), kGroupDrawGreen);
    EXPECT_EQ(c.Pixel(180, 270), kGroupDrawBlue);
    // The bar lies across after two quarter turns with a mirror between.
    EXPECT_EQ(c.Pixel(180, 230), kMagenta);
    EXPECT_EQ(c.Pixel(220, 230), kMagenta);
    EXPECT_EQ(c.Pixel(200, 240), 0u);
    EXPECT_EQ(c.Pixel(200, 220), 0u);
    // Where the inner marker would land if the middle group's mirror were lost.
    EXPECT_EQ(c.Pixel(220, 270), 0u);

    // Hits reach through every level; the group's drawn bounds hold all of it.
    const PointF marker{180 * kPx, 270 * kPx}, empty{220 * kPx, 270 * kPx};
    Canvas hits(10, 10);
    EXPECT_TRUE(tree.outer->HitTest(*hits.surface, marker, true));
    EXPECT_FALSE(tree.outer->HitTest(*hits.surface, empty, true));
    OptRectF bounds;
    tree.outer->GetDrawnBounds(bounds, nullptr, GroupDrawFlags(0));
    EXPECT_NEAR(bounds.x / kPx, 150, 0.05);
    EXPECT_NEAR(bounds.y / kPx, 50, 0.05);
    EXPECT_NEAR((bounds.y + bounds.height) / kPx, 275, 0.05);

    // Moving the outer group moves the deepest child with it.
    Transformation t = tree.outer->GetTransform();
    t.frame.y -= 40 * kPx;
    tree.outer->SetTransform(t);
    Canvas d(300, 300);
    tree.outer->Draw(*d.surface, GroupDrawFlags(0));
    EXPECT_EQ(d.Pixel(180, 230), kGroupDrawBlue);
    EXPECT_EQ(d.Pixel(180, 270), 0u);
}

TEST_F(GroupDrawTest, HiddenGroupsDrawNothing)
{
    NestedGroups tree;
    tree.outer->SetHidden(true);
    Canvas c(300, 300);
    tree.outer->Draw(*c.surface, GroupDrawFlags(0));
    EXPECT_EQ(c.Pixel(240, 60), 0u);

    // Hidden in the black-and-white views only: the children inherit it.
    tree.outer->SetHidden(false);
    tree.outer->SetBlackWhiteMode(BlackWhiteHidden);
    Canvas gray(300, 300), colour(300, 300);
    tree.outer->Draw(*gray.surface, GroupDrawFlags(kDrawFlagGrayscaleView));
    tree.outer->Draw(*colour.surface, GroupDrawFlags(0));
    EXPECT_EQ(gray.Pixel(180, 270), 0u);
    EXPECT_EQ(colour.Pixel(180, 270), kGroupDrawBlue);
}

TEST_F(GroupDrawTest, AGroupGlowsAroundAllItsChildren)
{
    auto group = TwoBoxes(EffectList({ShareEffect(Glow::Create(Color::FromRgb(0, 255, 0), 6 * kPx))}));
    Canvas c(100, 80);
    group->Draw(*c.surface, GroupDrawFlags(0));
    EXPECT_EQ(c.Pixel(32, 40), kGroupDrawRed); // the children over the glow
    EXPECT_EQ(c.Pixel(70, 40), kGroupDrawBlue);
    EXPECT_EQ(c.Pixel(17, 40) & 0xFFFFFFu, 0x00FF00u);
    EXPECT_GT(c.Pixel(17, 40) >> 24, 0x40u);
    EXPECT_EQ(c.Pixel(50, 40) & 0xFFFFFFu, 0x00FF00u); // the gap between them glows too
    EXPECT_EQ(c.Pixel(5, 40), 0u);

    for (uint32_t flag : {uint32_t(kDrawFlagPlain), uint32_t(kDrawNoGlow)}) {
        Canvas d(100, 80);
        group->Draw(*d.surface, GroupDrawFlags(flag));
        EXPECT_EQ(d.Pixel(32, 40), kGroupDrawRed) << flag;
        EXPECT_EQ(d.Pixel(17, 40), 0u) << flag;
        EXPECT_EQ(d.Pixel(50, 40), 0u) << flag;
    }

    OptRectF all, noGlow;
    group->GetDrawnBounds(all, nullptr, GroupDrawFlags(0));
    group->GetDrawnBounds(noGlow, nullptr, GroupDrawFlags(kDrawNoGlow));
    EXPECT_LT(all.x, noGlow.x);
    EXPECT_NEAR(noGlow.x / kPx, 20, 0.01);
}

TEST_F(GroupDrawTest, AGroupShadowFallsUnderTheChildrenAndTheirGaps)
{
    // A hard half-black shadow 10 pixels to the right.
    auto group = TwoBoxes(EffectList(
        {ShareEffect(OuterShadow::Create(Color(0, 0, 0, 0.5f), 0, Qel::Util::Degree(0), 10 * kPx, false))}));
    Canvas c(100, 80);
    group->Draw(*c.surface, GroupDrawFlags(0));
    EXPECT_EQ(c.Pixel(70, 40), kGroupDrawBlue);
    EXPECT_NEAR(double(c.Pixel(85, 40) >> 24), 127, 2);
    EXPECT_EQ(c.Pixel(85, 40) & 0xFFFFFFu, 0u);
    EXPECT_NEAR(double(c.Pixel(50, 40) >> 24), 127, 2); // the red box's shadow in the gap
    EXPECT_EQ(c.Pixel(93, 40), 0u);

    OptRectF bounds;
    group->GetDrawnBounds(bounds, nullptr, GroupDrawFlags(0));
    EXPECT_NEAR((bounds.x + bounds.width) / kPx, 90, 0.01);
    group->GetDrawnBounds(bounds, nullptr, GroupDrawFlags(kDrawNoShadow));
    EXPECT_NEAR((bounds.x + bounds.width) / kPx, 80, 0.01);

    // A change of a child reaches the group: the shadow follows the moved box.
    SharePtr<Form> blue;
    group->GetChild(blue, 1);
    Transformation t = blue->GetTransform();
    t.frame.y += 10 * kPx;
    blue->SetTransform(t);
    group->GetDrawnBounds(bounds, nullptr, GroupDrawFlags(0));
    EXPECT_NEAR((bounds.y + bounds.height) / kPx, 70, 0.01);
}

TEST_F(GroupDrawTest, AVeryWideGroupRendersReducedAndPlacesItsLayersAtFullSize)
{
    // 4000 device pixels wide: the source image is made at a smaller scale.
    auto group = NewGroup(Frame(10, 10, 4000, 10), Frame(10, 10, 4000, 10));
    group->AppendChild(Box(Frame(10, 10, 4000, 10), Solid(255, 0, 0)));
    group->SetEffects(EffectList({ShareEffect(Glow::Create(Color::FromRgb(0, 255, 0), 5 * kPx))}));
    Canvas c(4030, 30);
    group->Draw(*c.surface, GroupDrawFlags(0));
    EXPECT_EQ(c.Pixel(2000, 15), kGroupDrawRed);
    EXPECT_EQ(c.Pixel(7, 15) & 0xFFFFFFu, 0x00FF00u);
    EXPECT_EQ(c.Pixel(4012, 15) & 0xFFFFFFu, 0x00FF00u);
    EXPECT_EQ(c.Pixel(4025, 15), 0u);
}
