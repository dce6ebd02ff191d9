// The group form: black-and-white modes and locks over its tree, children
// and their owner, changes travelling down and up, property export and
// import over the children, copies and default names.
#include "platform/win/module.h"
#include "platform/win/resource.h"
#include "shape/form/formbag.h"
#include "shape/form/formsloader.h"
#include "shape/form/group.h"
#include "shape/form/shapeengine.h"
#include "shape/style/effect.h"
#include "shape/style/glow.h"
#include "shape/style/shadow.h"
#include "tests/shape/form/formtesthelpers.h"
#include "tests/shape/form/testform.h"
#include "tests/shape/style/themetesthelpers.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>
#include <vector>

using namespace Qel::Shape;
using namespace FormTest;
using Qel::Memory::SharePtr;
using Qel::Memory::UniquePtr;
using Qel::Property::PropertyBag;
using Qel::Property::PropertyBagPtr;

namespace {

// Exercises a group as the middle of a tree: what it takes from its owners, such as the
// black-and-white mode, what it gathers from its children, such as the rotation lock and the
// exported line, and what it shares out to them on import. A spy form placed below or above a
// group records the change calls that reach it. Bags exported from single boxes are imported into
// groups, so both directions of the exchange are covered. The last test sets up the shared engine
// with a string module, from which the default name is made.
class GroupTest : public Testing::EngineTest
{};

// Records the change calls it receives.
class ChangeSpy : public TestForm
{
public:
    ChangeSpy() : TestForm(Frame(0, 0, 10, 10)) {}
    void Changed(int fromChild, bool dropAll) override { calls.emplace_back(fromChild, dropAll); }
    std::vector<std::pair<int, bool>> calls;
};

Color GroupFillColour(Form& form)
{
    // Reads the fill stored on the shape, not the effective one, so a group brush would not be
    // resolved. The form has to be a Shape with a fill.
    return static_cast<Shape&>(form).GetShapeProperties().fill->GetRepresentativeColor().color;
}

std::unique_ptr<Group> RedAndBlue()
{
    // Frame and child frame are equal, so the children are not scaled. The fills differ but the
    // lines are alike, which gives the export one mixed and one shared value.
    auto group = NewGroup(Frame(0, 0, 100, 50), Frame(0, 0, 100, 50));
    group->AppendChild(Box(Frame(0, 0, 40, 50), Solid(255, 0, 0), Line(0, 0, 0, 1)));
    group->AppendChild(Box(Frame(60, 0, 40, 50), Solid(0, 0, 255), Line(0, 0, 0, 1)));
    return group;
}

} // namespace

TEST_F(GroupTest, BlackWhiteModesAndLocksOverTheTree)
{
    auto outer = NewGroup(Frame(0, 0, 10, 10), Frame(0, 0, 10, 10));
    outer->SetBlackWhiteMode(BlackWhiteAuto);
    auto inner = NewGroup(Frame(0, 0, 10, 10), Frame(0, 0, 10, 10));
    SharePtr<Form> leaf = Box(Frame(0, 0, 5, 5), Solid(1, 1, 1));
    inner->AppendChild(leaf);
    Group* innerRaw = inner.get();
    outer->AppendChild(AsForm(std::move(inner)));
    for (Form* form : {static_cast<Form*>(innerRaw), leaf.Get()}) {
        // Neither form has a mode of its own, so the outer group's Auto is found by climbing, and
        // Auto turns into a mode that depends on the context asked for.
        EXPECT_EQ(form->GetBlackWhiteMode(BlackWhiteContextColor), BlackWhiteColor);
        EXPECT_EQ(form->GetBlackWhiteMode(BlackWhiteContextGray), BlackWhiteBlackGray);
        EXPECT_EQ(form->GetBlackWhiteMode(BlackWhiteContextBlackWhite), BlackWhiteBlackWhite);
    }
    auto alone = NewGroup(Frame(0, 0, 10, 10), Frame(0, 0, 10, 10));
    EXPECT_EQ(alone->GetBlackWhiteMode(BlackWhiteContextGray), BlackWhiteBlackGray);
    outer->SetBlackWhiteMode(BlackWhiteBlack);
    EXPECT_EQ(leaf->GetBlackWhiteMode(BlackWhiteContextGray), BlackWhiteBlack);

    // Locks a group always has, and the turning lock of its whole tree.
    for (unsigned fixed : {0u, 1u, 6u, 7u, 10u, 12u, 13u}) {
        outer->SetLocked(fixed, false);
        EXPECT_TRUE(outer->IsLocked(fixed)) << fixed;
    }
    outer->SetLocked(14, true);
    EXPECT_FALSE(outer->IsLocked(14));
    outer->SetLocked(63, true); // no lock of that index
    EXPECT_FALSE(outer->IsLocked(63));
    outer->SetLocked(62, true);
    EXPECT_TRUE(outer->IsLocked(62));
    EXPECT_FALSE(outer->IsLocked(LockNoRot));
    leaf->SetLocked(LockNoRot, true);
    EXPECT_TRUE(outer->IsLocked(LockNoRot));
    // The answer is worked out from the tree on asking; the leaf's lock two levels down is not
    // written into the group's own record.
    EXPECT_FALSE(outer->GetRecord().locks.Get(LockNoRot));
}

TEST_F(GroupTest, ChildrenKnowTheirGroup)
{
    auto group = NewGroup(Frame(0, 0, 10, 10), Frame(0, 0, 10, 10));
    SharePtr<Form> a = Box(Frame(0, 0, 5, 5), Solid(1, 1, 1)), b = Box(Frame(0, 0, 5, 5), Solid(1, 1, 1));
    SharePtr<Form> ungroupable = Box(Frame(0, 0, 5, 5), Solid(1, 1, 1));
    ungroupable->SetLocked(LockNoGrp, true);
    group->AppendChild(a);
    group->AppendChild(SharePtr<Form>());
    group->AppendChild(ungroupable);
    group->InsertChild(0, b);
    // The empty handle and the locked form are dropped silently, and b is inserted in front,
    // leaving b, a.
    ASSERT_EQ(group->GetChildCount(), 2);
    EXPECT_EQ(b->GetOwner(), group.get());
    EXPECT_EQ(ungroupable->GetOwner(), nullptr);
    SharePtr<Form> out;
    group->GetChild(out, 0);
    EXPECT_EQ(out.Get(), b.Get());
    group->RemoveChild(out, 1);
    EXPECT_EQ(out.Get(), a.Get());
    EXPECT_EQ(a->GetOwner(), nullptr);
    EXPECT_THROW(group->GetChild(out, 1), std::out_of_range);
    EXPECT_THROW(group->RemoveChild(out, 5), std::out_of_range);
}

TEST_F(GroupTest, ChangesGoDownToTheChildrenAndUpToTheOwner)
{
    auto group = NewGroup(Frame(0, 0, 10, 10), Frame(0, 0, 10, 10));
    auto spyChild = std::make_unique<ChangeSpy>();
    ChangeSpy* child = spyChild.get();
    group->AppendChild(SharePtr<Form>::Adopt(std::unique_ptr<Form>(std::move(spyChild))));
    ChangeSpy owner;
    group->SetOwner(&owner);

    // A pure move keeps the children's images; a resize does not.
    Transformation t = group->GetTransform();
    t.frame.x += kPx;
    group->SetTransform(t);
    ASSERT_FALSE(child->calls.empty());
    EXPECT_EQ(child->calls.back(), std::make_pair(0, false));
    // The variable already holds the moved x, so the second call differs from the group's state in
    // the width alone.
    t.frame.width *= 2;
    group->SetTransform(t);
    EXPECT_EQ(child->calls.back(), std::make_pair(0, true));
    // The child sees 0 because the change comes from above it; the owner sees 1 because it comes
    // from its child.
    EXPECT_EQ(owner.calls.back(), std::make_pair(1, true));

    // A change from a child travels up only.
    child->calls.clear();
    owner.calls.clear();
    group->Changed(1, true);
    EXPECT_TRUE(child->calls.empty());
    EXPECT_EQ(owner.calls.size(), 1u);
    // The owner is declared after the group and so is destroyed first; detaching keeps the group
    // from holding a dangling pointer.
    group->SetOwner(nullptr);
}

TEST_F(GroupTest, ExportKeepsTheGroupsOwnFillAndPlacement)
{
    auto group = RedAndBlue();
    PropertyBagPtr bag = PropertyBag::CreateShared(true);
    group->ExportProperties(*bag, nullptr);
    // No group fill: an empty fill, never the children's mixed colours.
    EXPECT_EQ(bag->GetState(FormBagKey::Fill), Qel::Property::PropertyStateMixed);
    EXPECT_EQ(bag->GetValue<PropertyBagPtr>(FormBagKey::Fill)->GetCount(), 0u);
    EXPECT_TRUE(bag->HasValue(FormBagKey::Line)); // the children's line, which they share
    EXPECT_TRUE(bag->GetValue<bool>(FormBagKey::GroupKey115));
    EXPECT_NEAR(bag->GetValue<PropertyBagPtr>(FormBagKey::Placement)->GetValue<float>(402), 100 * kPx, 1);

    group->SetFill(Solid(0, 255, 0));
    PropertyBagPtr filled = PropertyBag::CreateShared(true);
    group->ExportProperties(*filled, nullptr);
    EXPECT_EQ(filled->GetValue<PropertyBagPtr>(FormBagKey::Fill)->GetValue<Color>(BrushKey::SolidColor),
              Color::FromRgb(0, 255, 0));
}

TEST_F(GroupTest, ImportSharesOutWhatTheChildrenTake)
{
    // A fill with its type: the group takes it, the children paint with it.
    auto group = RedAndBlue();
    auto yellow = Box(Frame(0, 0, 5, 5), Solid(255, 255, 0), Line(0, 200, 0, 3));
    PropertyBagPtr bag = PropertyBag::CreateShared(true);
    yellow->ExportProperties(*bag, nullptr);
    // The box's 5 by 5 pixel placement is not meant for the group, so it is taken out and just the
    // style is imported.
    bag->Remove(FormBagKey::Placement);
    group->ImportProperties(*bag, nullptr);
    EXPECT_EQ(group->GetFill()->GetRepresentativeColor().color, Color::FromRgb(255, 255, 0));
    SharePtr<Form> child;
    group->GetChild(child, 1);
    Shape& blue = static_cast<Shape&>(*child);
    // The yellow is stored once, on the group; the child's fill becomes a group brush that refers
    // to it. The line has no such indirection and is written to the child itself.
    EXPECT_EQ(blue.GetShapeProperties().fill->GetType(), Brush::kGroup);
    EXPECT_FLOAT_EQ(blue.GetShapeProperties().line->GetWidth(), 3 * kPx);
    EXPECT_NEAR(group->GetTransform().frame.width, 100 * kPx, 1); // the placement stays the group's

    // A line alone reaches every child and leaves the group's values alone.
    auto other = RedAndBlue();
    PropertyBagPtr lineOnly = PropertyBag::CreateShared(true);
    lineOnly->SetValue<PropertyBagPtr>(FormBagKey::Line, bag->GetValue<PropertyBagPtr>(FormBagKey::Line), 5);
    other->ImportProperties(*lineOnly, nullptr);
    other->GetChild(child, 0);
    EXPECT_FLOAT_EQ(static_cast<Shape&>(*child).GetShapeProperties().line->GetWidth(), 3 * kPx);
    // Without a fill in the bag the child keeps its red instead of getting a group brush, and the
    // group gains no fill.
    EXPECT_EQ(GroupFillColour(*child), Color::FromRgb(255, 0, 0));
    EXPECT_TRUE(other->GetFill().IsEmpty());

    // A group takes neither a soft edge nor an inner shadow.
    auto soft = SoftEdge::Create();
    soft->SetRadius(5 * kPx);
    SharePtr<Form> effected = Box(Frame(0, 0, 5, 5), Solid(1, 1, 1));
    static_cast<Shape&>(*effected).SetEffects(
        EffectList({ShareEffect(std::move(soft)),
                    ShareEffect(InnerShadow::Create(Color::FromRgb(0, 0, 0), 0, {}, 3 * kPx)),
                    ShareEffect(Glow::Create(Color::FromRgb(0, 255, 0), 4 * kPx))}));
    PropertyBagPtr effects = PropertyBag::CreateShared(true);
    effected->ExportProperties(*effects, nullptr);
    auto third = RedAndBlue();
    // Of the three effects just the glow arrives; the group drops the other two without refusing
    // the list as a whole.
    third->ImportProperties(*effects, nullptr);
    ASSERT_FALSE(third->GetEffects().IsEmpty());
    EXPECT_TRUE(third->GetEffects()->Contains(EffectType::Glow));
    EXPECT_FALSE(third->GetEffects()->Contains(EffectType::SoftEdge));
    EXPECT_FALSE(third->GetEffects()->Contains(EffectType::InnerShadow));
}

TEST_F(GroupTest, CopiesAndDefaultNames)
{
    ShapeEngine* engine = ShapeEngine::Instance();
    HMODULE names = QelRegisterModule(u"groupnames.dll");
    QelRegisterStringResource(names, 24766, u"Group");
    engine->Initialize(SharePtr<FormsLoader>(), 914400, CQelStringW(u"/nowhere"), names);
    auto group = RedAndBlue();
    group->SetId(3);
    // No name was set, so one is made from the module's string and the id less one: 3 gives 2.
    EXPECT_EQ(group->GetName(), CQelStringW(u"Group 2"));

    std::unique_ptr<Form> copy = group->Clone();
    EXPECT_TRUE(copy->Equals(*group));
    SharePtr<Form> original, copied;
    group->GetChild(original, 0);
    copy->GetChild(copied, 0);
    EXPECT_NE(copied.Get(), original.Get());
    // The copied child must point at the new group; keeping the old owner would send its changes
    // up the wrong tree.
    EXPECT_EQ(copied->GetOwner(), copy.get());
    EXPECT_EQ(original->GetOwner(), group.get());
    QelUnregisterStringResources(names);
}
