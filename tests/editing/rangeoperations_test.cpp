// The range operations over a page's forms: the list and the forms after
// each operation, and undo and redo of its result back to the exact list.
#include "shape/editor/rangeoperations.h"

#include "shape/form/connection.h"
#include "shape/form/form.h"
#include "shape/form/forms.h"
#include "shape/form/group.h"
#include "shape/form/holders.h"
#include "shape/form/shape.h"
#include "shape/form/worldtransform.h"
#include "shape/style/effectlist.h"
#include "shape/style/shadow.h"
#include "tests/shape/form/formtesthelpers.h"

#include <gtest/gtest.h>

namespace {

using namespace Qel::Shape;
using FormTest::Box;
using FormTest::Frame;
using Qel::Memory::SharePtr;

// Each test fills the list, takes a snapshot with Now, runs one operation from Api and compares
// the list with the expected order. Snapshots are compared by pointer, so undo has to bring back
// the very same form objects and not equal copies.
class RangeOperationsTest : public ::testing::Test
{
protected:
    // n boxes side by side, appended with ids.
    void Fill(int n)
    {
        // Form i starts at x = 100 * i, so form 3 is at 300. No two frames are equal, which lets a
        // test tell by its frame that a form stayed in place.
        for (int i = 0; i < n; ++i)
            list.Append(IdPolicy::AssignTree,
                        Box(Frame(100.0f * float(i), 0, 50, 50), FormTest::Solid(1, 2, 3)));
    }
    // The pointers are raw and own nothing; they serve to compare order and identity. A snapshot
    // does not follow later changes of the list.
    std::vector<Form*> Now() const
    {
        std::vector<Form*> out;
        for (const auto& form : list.GetForms())
            out.push_back(form.Get());
        return out;
    }
    // Positions are looked up at the moment of the call. The handles returned keep naming the same
    // forms after an operation has shifted the positions.
    FormHandles At(std::initializer_list<int> positions) const
    {
        FormHandles out;
        for (int p : positions)
            out.push_back(list.GetAt(p));
        return out;
    }
    // Builds the group directly, with no result to undo, so a test takes its "before" snapshot
    // after calling this. Positions count in the list as it stands: after MakeGroup(2, 3) on ten
    // forms, the former position 7 is position 5.
    SharePtr<Form> MakeGroup(int first, int count)
    {
        auto group = FormTest::AsForm(Group::CreateGroup());
        // The children are appended while still in the list, so first + i stays right. Removing
        // them in the same loop would shift the rest down and skip forms.
        for (int i = 0; i < count; ++i)
            group->AppendChild(list.GetAt(first + i));
        // Each removal moves the next child down to the same position, so the index stays at
        // first.
        for (int i = 0; i < count; ++i)
            list.RemoveAt(first);
        FitGroupToChildren(*group);
        list.Insert(IdPolicy::AssignTop, first, group);
        return group;
    }
    // Undo gives back the list before, redo the list after, twice over.
    void ExpectUndoRedo(Api::ActionResult& result, const std::vector<Form*>& before)
    {
        // The state on entry counts as "after", so call this right after the operation. It ends on
        // a redo: a test that needs the old list again must call Undo itself.
        const std::vector<Form*> after = Now();
        OptRectF area;
        // The second round shows that undo and redo leave the result fit to be used again.
        for (int round = 0; round < 2; ++round) {
            result.Undo(area, nullptr);
            EXPECT_EQ(Now(), before);
            result.Redo(area, nullptr);
            EXPECT_EQ(Now(), after);
        }
    }

    Forms list{true};
};

TEST_F(RangeOperationsTest, GroupingPutsTheGroupWhereTheTopmostFormWas)
{
    Fill(6);
    const std::vector<Form*> before = Now();
    const FormHandles range = At({1, 3, 4});
    ASSERT_TRUE(Api::CanGroup(range));
    std::unique_ptr<Api::GroupingResult> result = Api::GroupForms(list, range);
    ASSERT_TRUE(result);
    ASSERT_EQ(list.GetCount(), 4);
    // The topmost form was at 4 and two of the grouped forms lay below it, so once they are gone
    // the group's place is 4 - 2 = 2.
    const SharePtr<Form> group = list.GetAt(2);
    // Here status holds the list position at which the group was put.
    EXPECT_EQ(result->group.status, 2);
    ASSERT_EQ(group->GetChildCount(), 3);
    for (int i = 0; i < 3; ++i) {
        SharePtr<Form> child;
        group->GetChild(child, i);
        EXPECT_EQ(child.Get(), range[size_t(i)].Get());
    }
    EXPECT_EQ(Now(), (std::vector<Form*>{before[0], before[2], group.Get(), before[5]}));
    ExpectUndoRedo(*result, before);

    // One form, or forms inside a group, do not group.
    EXPECT_FALSE(Api::GroupForms(list, At({0})));
    // The helper above ended on a redo, so the group still holds its children. The range below
    // mixes one of them with a top-level form.
    SharePtr<Form> inner;
    group->GetChild(inner, 0);
    EXPECT_FALSE(Api::GroupForms(list, FormHandles{inner, list.GetAt(0)}));
}

TEST_F(RangeOperationsTest, UngroupingPlacesChildrenWhereTheirGroupsWere)
{
    Fill(10);
    // Groups of three at 2 and of two at 5 (positions after the first group).
    const SharePtr<Form> first = MakeGroup(2, 3);
    const SharePtr<Form> second = MakeGroup(5, 2);
    ASSERT_EQ(list.GetCount(), 7);
    const std::vector<Form*> before = Now();
    // Taken while the child is still in its group, to show later that ungrouping does not move it
    // on the page. Child 1 of the group at 2 ends up at list position 3.
    const Transformation placed = GetWorldTransform(*[&] {
        SharePtr<Form> c;
        first->GetChild(c, 1);
        return c;
    }());

    std::unique_ptr<Api::UngroupingResult> result = Api::UngroupForms(list, FormHandles{first, second});
    ASSERT_TRUE(result);
    ASSERT_EQ(list.GetCount(), 10);
    for (int i = 0; i < 3; ++i) {
        SharePtr<Form> child;
        // The group still lists its children after ungrouping, so it can be asked for the expected
        // order. What changes is the child's owner, which must be null for a top-level form.
        first->GetChild(child, i);
        EXPECT_EQ(list.GetAt(2 + i).Get(), child.Get());
        EXPECT_EQ(child->GetOwner(), nullptr);
    }
    for (int i = 0; i < 2; ++i) {
        SharePtr<Form> child;
        second->GetChild(child, i);
        // The second group stood at 5, and the first one, replaced by three children, pushed it up
        // by two: its children start at 7.
        EXPECT_EQ(list.GetAt(7 + i).Get(), child.Get());
    }
    EXPECT_EQ(GetWorldTransform(*list.GetAt(3)).frame, placed.frame);
    ExpectUndoRedo(*result, before);
}

TEST_F(RangeOperationsTest, UngroupingTheTopmostGroupKeepsItsChildrenInOrder)
{
    Fill(4);
    // The group takes in the last three of four forms, so nothing lies above it and its children
    // must land at the very end of the list, at 1, 2 and 3.
    const SharePtr<Form> group = MakeGroup(1, 3);
    ASSERT_EQ(list.GetCount(), 2);
    const std::vector<Form*> before = Now();
    std::unique_ptr<Api::UngroupingResult> result = Api::UngroupForms(list, FormHandles{group});
    ASSERT_TRUE(result);
    for (int i = 0; i < 3; ++i) {
        SharePtr<Form> child;
        group->GetChild(child, i);
        EXPECT_EQ(list.GetAt(1 + i).Get(), child.Get()) << i;
    }
    ExpectUndoRedo(*result, before);
}

TEST_F(RangeOperationsTest, RemovingFromAGroupCollapsesIt)
{
    Fill(4);
    const SharePtr<Form> group = MakeGroup(1, 2);
    const std::vector<Form*> before = Now();
    SharePtr<Form> kept, gone;
    group->GetChild(kept, 0);
    group->GetChild(gone, 1);
    // The frame in page terms, read before the group is dissolved; the child must keep it when it
    // becomes a top-level form.
    const Transformation placed = GetWorldTransform(*kept);

    // All but one child: the child takes the group's place.
    std::unique_ptr<Api::RemoveResult> result = Api::RemoveForms(list, FormHandles{gone}, FormHandles());
    ASSERT_TRUE(result);
    EXPECT_EQ(Now(), (std::vector<Form*>{before[0], kept.Get(), before[2]}));
    EXPECT_EQ(kept->GetOwner(), nullptr);
    EXPECT_EQ(GetWorldTransform(*kept).frame, placed.frame);
    OptRectF area;
    result->Undo(area, nullptr);
    EXPECT_EQ(Now(), before);
    EXPECT_EQ(group->GetChildCount(), 2);
    EXPECT_EQ(kept->GetOwner(), group.Get());
    result->Redo(area, nullptr);
    EXPECT_EQ(Now(), (std::vector<Form*>{before[0], kept.Get(), before[2]}));
    // Puts the group back with both children, which the next removal starts from.
    result->Undo(area, nullptr);

    // Every child: the group goes too.
    std::unique_ptr<Api::RemoveResult> all = Api::RemoveForms(list, FormHandles{kept, gone}, FormHandles());
    ASSERT_TRUE(all);
    EXPECT_EQ(Now(), (std::vector<Form*>{before[0], before[2]}));
    ExpectUndoRedo(*all, before);
    // ExpectUndoRedo left the forms removed. This brings back the three entries, so that positions
    // 0 and 2 below are the plain forms on either side of the group.
    all->Undo(area, nullptr);

    // Top-level forms are removed from the last position down.
    std::unique_ptr<Api::RemoveResult> top = Api::RemoveForms(list, At({0, 2}), FormHandles());
    ASSERT_EQ(top->removed.size(), 2u);
    // Removing 2 first leaves position 0 valid; from the bottom up, the second form would already
    // have slid down to 1. Each status holds the position the form was removed from.
    EXPECT_EQ(top->removed[0].status, 2);
    EXPECT_EQ(top->removed[1].status, 0);
}

TEST_F(RangeOperationsTest, ReorderingComputesPositionsAndUndoesExactly)
{
    struct Case
    {
        std::vector<int> positions;
        int mode, step;
        std::vector<int32_t> targets;
        bool reverse;
    };
    // Mode 0 moves the forms to the end of the list, mode 1 to its start, and mode 2 by step
    // places. A step stops at the ends: {8, 9} by 2 stays at {8, 9} and still gives a result. The
    // flag is true for moves towards the end. There order matters: with {1, 2} by 3, taking 2 to 5
    // first leaves the other form at 1, while taking 1 to 4 first would shift its neighbour.
    const Case cases[] = {
        {{2, 5, 6}, 0, 0, {7, 8, 9}, true}, {{2, 5, 6}, 1, 0, {0, 1, 2}, false},
        {{0, 1}, 2, -1, {0, 1}, false},     {{8, 9}, 2, 2, {8, 9}, true},
        {{3, 4}, 2, -2, {1, 2}, false},     {{1, 2}, 2, 3, {4, 5}, true},
    };
    for (const Case& c : cases) {
        list.Clear();
        Fill(10);
        const std::vector<Form*> before = Now();
        FormHandles range;
        for (int p : c.positions)
            range.push_back(list.GetAt(p));
        std::unique_ptr<Api::OrderResult> result = Api::ReorderForms(range, c.mode, c.step, list);
        ASSERT_TRUE(result);
        // All the forms share one list, and a single entry covers them.
        ASSERT_EQ(result->entries.size(), 1u);
        const Api::OrderEntry& entry = *result->entries[0];
        std::vector<int32_t> targets;
        // An entry keeps start positions and offsets, not targets. For {2, 5, 6} moved to the end,
        // the offsets 5, 3 and 3 give 7, 8 and 9.
        for (size_t i = 0; i < entry.positions.size(); ++i)
            targets.push_back(entry.positions[i] + entry.offsets[i]);
        EXPECT_EQ(targets, c.targets) << c.mode << "/" << c.step;
        EXPECT_EQ(entry.reverse, c.reverse);
        // The moved forms keep their order among themselves: form i of the range is at target i.
        for (size_t i = 0; i < range.size(); ++i)
            EXPECT_EQ(list.GetAt(c.targets[i]).Get(), range[i].Get());
        ExpectUndoRedo(*result, before);
    }
    // A step of zero or an empty range gives no result at all, unlike a step cut short at the end
    // of the list.
    EXPECT_FALSE(Api::ReorderForms(At({1}), 2, 0, list));
    EXPECT_FALSE(Api::ReorderForms(FormHandles(), 0, 0, list));
}

TEST_F(RangeOperationsTest, ReorderingInsideAGroupMovesItsChildren)
{
    Fill(5);
    const SharePtr<Form> group = MakeGroup(1, 3);
    SharePtr<Form> c0, c1, c2;
    group->GetChild(c0, 0);
    group->GetChild(c1, 1);
    group->GetChild(c2, 2);
    // The top-level list is passed, yet the order that changes is that of the group holding the
    // form.
    std::unique_ptr<Api::OrderResult> result = Api::ReorderForms(FormHandles{c0}, 0, 0, list);
    ASSERT_TRUE(result);
    auto children = [&] {
        std::vector<Form*> out;
        for (int i = 0; i < group->GetChildCount(); ++i) {
            SharePtr<Form> c;
            group->GetChild(c, i);
            out.push_back(c.Get());
        }
        return out;
    };
    EXPECT_EQ(children(), (std::vector<Form*>{c1.Get(), c2.Get(), c0.Get()}));
    OptRectF area;
    result->Undo(area, nullptr);
    EXPECT_EQ(children(), (std::vector<Form*>{c0.Get(), c1.Get(), c2.Get()}));
    // Undo has to report the area it touched; ExpectUndoRedo passes an area along but does not
    // check it.
    EXPECT_TRUE(area.valid);
    result->Redo(area, nullptr);
    EXPECT_EQ(children(), (std::vector<Form*>{c1.Get(), c2.Get(), c0.Get()}));
}

TEST_F(RangeOperationsTest, ConnectorsFollowTheFormsTheyJoin)
{
    Fill(2);
    auto line = FormTest::AsForm(Connection::Create());
    list.Append(IdPolicy::AssignTree, line);
    Connection& connection = *ConnectionHolder(line.Get()).Get();
    const SharePtr<Form> a = list.GetAt(0), b = list.GetAt(1);
    // The ends are joined by hand, with the id and the handle of each form, so both forms must
    // already have their ids from the list.
    connection.GetStart().Set(int32_t(a->GetId()), 0, a);
    connection.GetEnd().Set(int32_t(b->GetId()), 0, b);

    // Moved with both forms: still attached; undone: back in place.
    const OptRectF frameBefore = GetWorldTransform(*a).frame;
    SharePtr<Api::FormResult> moved = Api::OffsetForms(FormHandles{a, b, line}, 10, 20, FormHandles{line});
    EXPECT_TRUE(connection.GetStart().IsAttached());
    EXPECT_TRUE(connection.GetEnd().IsAttached());
    EXPECT_FLOAT_EQ(GetWorldTransform(*a).frame.x, frameBefore.x + 10);
    OptRectF area;
    moved->Undo(area, nullptr);
    EXPECT_EQ(GetWorldTransform(*a).frame, frameBefore);

    // Copies of the three added together are joined to each other.
    FormHandles copies;
    // The order of this list fixes the indexes used below: 0 and 1 are the copied boxes, 2 is the
    // copied connector.
    for (const auto& form : {a, b, line})
        copies.push_back(SharePtr<Form>::Adopt(form->Clone()));
    SharePtr<Api::AddResult> added = Api::AddForms(list, copies);
    ASSERT_TRUE(added.Get());
    Connection& copied = *ConnectionHolder(copies[2].Get()).Get();
    EXPECT_EQ(uint32_t(copied.GetStart().GetFormId()), copies[0]->GetId());
    EXPECT_EQ(uint32_t(copied.GetEnd().GetFormId()), copies[1]->GetId());
    // Without this check the two above would also pass if the copies had kept the ids of their
    // originals.
    EXPECT_NE(copies[0]->GetId(), a->GetId());
    // A copied connector alone comes loose.
    FormHandles lone{SharePtr<Form>::Adopt(line->Clone())};
    // Both original boxes are still in the list, but they are not among the forms added, so the
    // copy is not joined to them.
    Api::AddForms(list, lone);
    EXPECT_FALSE(ConnectionHolder(lone[0].Get()).Get()->GetStart().IsAttached());

    // Moved alone: both ends come loose.
    Api::OffsetForms(FormHandles{line}, 5, 5, FormHandles{line});
    EXPECT_FALSE(connection.GetStart().IsAttached());
    EXPECT_FALSE(connection.GetEnd().IsAttached());
}

TEST_F(RangeOperationsTest, RemovingShadowsTakesBothKinds)
{
    Fill(1);
    Shape& shape = *ShapeHolder(list.GetAt(0).Get()).Get();
    shape.SetEffects(FormTest::EffectList(
        {FormTest::ShareEffect(OuterShadow::Create()), FormTest::ShareEffect(InnerShadow::Create())}));
    SharePtr<Api::FormResult> result = Api::RemoveEffects(0, At({0}), nullptr);
    ASSERT_TRUE(result.Get());
    const auto& effects = shape.GetRecord().shapeProperties.effects;
    // A missing effect list and a list with no entries both count as having no shadow.
    EXPECT_TRUE(effects.IsEmpty() || effects->GetCount() == 0);
    OptRectF area;
    result->Undo(area, nullptr);
    ASSERT_FALSE(shape.GetRecord().shapeProperties.effects.IsEmpty());
    EXPECT_EQ(shape.GetRecord().shapeProperties.effects->GetCount(), 2u);
}

} // namespace
