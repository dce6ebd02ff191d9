// Undo snapshots of shapes and groups swapping saved and live state, the
// default form factory and the small factories beside it.
#include "shape/form/formdata.h"
#include "shape/form/worldtransform.h"
#include "tests/shape/form/formtesthelpers.h"
#include "tests/shape/style/themetesthelpers.h"

#include <gtest/gtest.h>

using namespace Qel::Shape;
using namespace FormTest;
using Qel::Memory::SharePtr;
using Qel::Memory::UniquePtr;
using Qel::Type::Flag;

namespace {

class FormDataTest : public Testing::EngineTest
{};

// Minimal contents whose one field, words, is copied by Clone, so a test can tell a snapshot's
// copy from the object that was edited later.
class TextBody : public Contents
{
public:
    void Draw(Surface&, const Flag&) override {}
    void Relayout(int) override {}
    OptRectF GetTextBounds() const override { return {}; }
    bool IsFlatText() const override { return true; }
    std::unique_ptr<Contents> Clone() const override { return std::make_unique<TextBody>(*this); }
    int words = 0;
};

// Valid only for forms that are Shapes, since the cast is not checked.
Color FillColour(Form& form)
{
    return static_cast<Shape&>(form).GetShapeProperties().fill->GetRepresentativeColor().color;
}

// Only the parts named in the bits are captured; swapping leaves the others as they are at that
// moment.
SharePtr<Data> Snapshot(Form& form, uint32_t parts)
{
    SharePtr<Data> data;
    form.CreateData(data, Flag(parts, 0));
    return data;
}

} // namespace

TEST_F(FormDataTest, AShapeSnapshotSwapsTheChosenPartsBackAndForth)
{
    SharePtr<Form> form = Box(Frame(10, 10, 40, 20), Solid(255, 0, 0));
    Shape& shape = static_cast<Shape&>(*form);
    SharePtr<Data> data = Snapshot(shape, SnapshotPart::Placement | SnapshotPart::Values);

    shape.SetFill(Solid(0, 0, 255));
    Transformation moved = shape.GetTransform();
    // The frame moves from 10 to 40, the two positions that the swaps below must alternate
    // between.
    moved.frame.x += 30 * kPx;
    shape.SetTransform(moved);
    shape.SetName(CQelStringW(u"edited")); // not captured

    // Swap exchanges saved and live values instead of copying one way, so the same snapshot serves
    // undo here and redo on the next call.
    EXPECT_EQ(data->Swap(), 0);
    EXPECT_EQ(FillColour(shape), Color::FromRgb(255, 0, 0));
    EXPECT_EQ(shape.GetTransform().frame.x, 10 * kPx);
    EXPECT_EQ(shape.GetName(), CQelStringW(u"edited"));
    OptRectF bounds, drawn;
    // The bounds come from the shape in its present state, so after the swap they match what the
    // shape itself reports as drawn.
    data->GetBounds(bounds, nullptr);
    shape.GetDrawnBounds(drawn, nullptr, Flag(0, 0));
    EXPECT_EQ(bounds, drawn);

    data->Swap(); // redo
    EXPECT_EQ(FillColour(shape), Color::FromRgb(0, 0, 255));
    EXPECT_EQ(shape.GetTransform().frame.x, 40 * kPx);

    // Nothing captured: the swap still reports the change (the laid-out
    // paths are dropped) and changes no value.
    SharePtr<Data> none = Snapshot(shape, 0);
    SharePtr<PathList> laid;
    shape.GetGeometryPath(laid);
    // The path must have points before the swap, or the zero count afterwards would prove nothing.
    // The swap empties the very list held here, so a path fetched earlier doesn't stay filled.
    ASSERT_GT(laid->GetAt(0).GetCount(), 0u);
    none->Swap();
    EXPECT_EQ(laid->GetAt(0).GetCount(), 0u);
    EXPECT_EQ(FillColour(shape), Color::FromRgb(0, 0, 255));
}

TEST_F(FormDataTest, TextContentsTravelAsObjects)
{
    SharePtr<Form> form = Box(Frame(10, 10, 40, 20), Solid(255, 0, 0));
    Shape& shape = static_cast<Shape&>(*form);
    auto original = std::make_unique<TextBody>();
    original->words = 3;
    // The plain pointer stays usable after the move: first the shape owns the object, and after
    // the swap the snapshot holds it until the second swap gives it back.
    TextBody* before = original.get();
    shape.SetContents(std::move(original));
    SharePtr<Data> data = Snapshot(shape, SnapshotPart::Contents);

    // The snapshot holds a clone with 3 words, so this change reaches only the live object.
    before->words = 5; // edited in place after the snapshot
    data->Swap();
    SharePtr<Contents> now;
    shape.GetContents(now);
    ASSERT_NE(now.Get(), nullptr);
    // The clone itself becomes the live contents and the original moves into the snapshot. The
    // second swap returns the original object, not another copy, so pointers to it stay good
    // across undo and redo.
    EXPECT_NE(now.Get(), before);
    EXPECT_EQ(static_cast<TextBody*>(now.Get())->words, 3);
    data->Swap();
    shape.GetContents(now);
    EXPECT_EQ(now.Get(), before);
}

TEST_F(FormDataTest, AGroupSnapshotBringsBackItsChildrenAndTheirOwner)
{
    auto group = NewGroup(Frame(0, 0, 100, 100), Frame(0, 0, 100, 100));
    SharePtr<Form> a = Box(Frame(0, 0, 10, 10), Solid(255, 0, 0));
    SharePtr<Form> b = Box(Frame(20, 0, 10, 10), Solid(0, 255, 0));
    group->AppendChild(a);
    group->AppendChild(b);
    b->SetId(7);
    // Without the owner bit: the child snapshots take the owner anyway.
    SharePtr<Data> data = Snapshot(*group, SnapshotPart::Children | SnapshotPart::Values);

    SharePtr<Form> removed;
    // Removing a child clears its owner. The undo therefore has to restore both the list of
    // children and the link from the child to the group.
    group->RemoveChild(removed, 0);
    EXPECT_EQ(a->GetOwner(), nullptr);
    static_cast<Shape&>(*b).SetFill(Solid(0, 0, 0));
    group->SetFill(Solid(1, 2, 3));

    data->Swap();
    ASSERT_EQ(group->GetChildCount(), 2);
    SharePtr<Form> first;
    group->GetChild(first, 0);
    EXPECT_EQ(first.Get(), a.Get());
    EXPECT_EQ(a->GetOwner(), group.get());
    // The child that never left the group gets its old fill back too, because the snapshot covers
    // the children's own values and not just the list.
    EXPECT_EQ(FillColour(*b), Color::FromRgb(0, 255, 0));
    EXPECT_EQ(b->GetId(), 7u);
    // The group had no fill when the snapshot was taken, so undo has to empty it again.
    EXPECT_TRUE(group->GetFill().IsEmpty());

    // Swapping back returns to the edited state in full: one child, no owner on the removed form,
    // and the black fill.
    data->Swap();
    EXPECT_EQ(group->GetChildCount(), 1);
    EXPECT_EQ(a->GetOwner(), nullptr);
    EXPECT_EQ(FillColour(*b), Color::FromRgb(0, 0, 0));
}

TEST_F(FormDataTest, FactoriesAndRecordEquality)
{
    std::unique_ptr<FormFactory> factory = FormFactory::Create();
    SharePtr<Form> form = Box(Frame(0, 0, 10, 10), Solid(1, 1, 1));
    SharePtr<Form> out;
    factory->Wrap(out, form);
    EXPECT_EQ(out.Get(), form.Get());
    // The default factory makes no form for this kind and clears the output, which still held the
    // form from the call above.
    factory->CreateOfKind(out, 0xA000202);
    EXPECT_TRUE(out.IsEmpty());

    // The types form one run without gaps, and each has a brush that reports the same type.
    // Numbers outside the run give null, not an exception.
    for (int type = Brush::kEmpty; type <= Brush::kGroup; ++type) {
        std::unique_ptr<Brush> brush = Brush::CreateOfType(type);
        ASSERT_TRUE(brush) << type;
        EXPECT_EQ(brush->GetType(), type);
    }
    EXPECT_EQ(Brush::CreateOfType(6), nullptr);
    EXPECT_EQ(Brush::CreateOfType(-1), nullptr);

    std::unique_ptr<GuideRect> whole = GuideRect::Create();
    EXPECT_TRUE(*whole == GuideRect());
    EXPECT_EQ(whole->right.guide->name, CQelStringW(u"r"));

    // Records that differ only in their owner are equal; a group compares
    // its children form by form.
    auto owner = NewGroup(Frame(0, 0, 10, 10), Frame(0, 0, 10, 10));
    std::unique_ptr<Form> copy = form->Clone();
    // An owner is set on the copy only, so equality has to leave owners out; otherwise no cloned
    // child could equal its source.
    copy->SetOwner(owner.get());
    EXPECT_TRUE(copy->Equals(*form));
    auto g1 = NewGroup(Frame(0, 0, 10, 10), Frame(0, 0, 10, 10));
    g1->AppendChild(form);
    std::unique_ptr<Form> g2 = g1->Clone();
    EXPECT_TRUE(g2->Equals(*g1));
    SharePtr<Form> child;
    g2->GetChild(child, 0);
    // Cloning a group copies its children and makes the new group their owner. Changing the id of
    // a cloned child therefore leaves the first group alone and makes the two unequal.
    EXPECT_NE(child.Get(), form.Get());
    EXPECT_EQ(child->GetOwner(), g2.get());
    child->SetId(99);
    EXPECT_FALSE(g2->Equals(*g1));
}
