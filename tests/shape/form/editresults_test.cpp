// The walks of the connector search and the undoable edit results of the
// shape handler.
#include "shape/form/editresults.h"
#include "shape/form/handlersupport.h"
#include "shape/form/holders.h"
#include "tests/shape/form/formtesthelpers.h"
#include "tests/shape/style/themetesthelpers.h"

#include <gtest/gtest.h>

using namespace Qel::Shape;
using namespace FormTest;
using Qel::Memory::SharePtr;
using Qel::Type::Flag;

namespace {

// Undo objects under test keep references to live forms and lists, so the cases hold those forms
// in local pointers and compare them by id or fill colour after an undo or redo.
class EditResultsTest : public Testing::EngineTest
{};

// Records the ids of the forms it visits, groups marked negative.
class IdVisitor final : public HolderVisitor
{
public:
    void VisitShape(Shape* shape) override { ids.push_back(int(shape->GetId())); }
    void VisitGroup(Group* group) override { ids.push_back(-int(group->GetId())); }
    std::vector<int> ids;
};

// The x position follows the id: box 1 covers 10 to 20 and box 2 covers 20 to 30. The checks of
// invalid areas further down depend on this spacing and on the red fill.
SharePtr<Form> box(uint32_t id)
{
    SharePtr<Form> f = Box(Frame(id * 10.0f, 0, 10, 10), Solid(255, 0, 0));
    f->SetId(id);
    return f;
}

// Only the first frame follows side; the second stays 100 by 100. The first is the one saved with
// the group's transformation, so nested groups of different sides can be told apart by their
// width.
SharePtr<Form> group(uint32_t id, std::initializer_list<SharePtr<Form>> children, float side = 100)
{
    SharePtr<Form> g = AsForm(NewGroup(Frame(0, 0, side, side), Frame(0, 0, 100, 100)));
    g->SetId(id);
    for (const SharePtr<Form>& c : children)
        g->AppendChild(c);
    return g;
}

// Returns the visited ids in walk order. The excluded handles go in as a range, and an excluded
// group takes its whole subtree out of the walk.
std::vector<int> leaves(Form& form, const FormHandles& excluded = {})
{
    IdVisitor v;
    VisitLeafForms(v, form, excluded.begin(), excluded.end());
    return v.ids;
}

// The cast is unchecked, so the form must be a Shape; a group passed here would be undefined
// behaviour.
Color fillOf(Form& form)
{
    return static_cast<Shape&>(form).GetShapeProperties().fill->GetRepresentativeColor().color;
}

} // namespace

TEST_F(EditResultsTest, LeafWalksAndIdSearch)
{
    SharePtr<Form> a = box(1), b = box(2);
    SharePtr<Form> pair = group(10, {a, b});
    EXPECT_EQ(leaves(*pair), (std::vector<int>{1, 2}));
    // Excluding the group drops both children with it, while excluding only b below still leaves
    // its sibling 1.
    EXPECT_TRUE(leaves(*pair, {pair}).empty());
    EXPECT_EQ(leaves(*pair, {b}), std::vector<int>{1});
    SharePtr<Form> outer = group(11, {pair});
    // Groups that have children are walked through and not reported, so neither 10 nor 11 shows up
    // as a negative id.
    EXPECT_EQ(leaves(*outer), (std::vector<int>{1, 2}));
    SharePtr<Form> empty = group(12, {});
    EXPECT_EQ(leaves(*empty), std::vector<int>{-12}); // a group without children is a leaf

    const FormHandles none, list{outer};
    // An empty range contains no id. The next check finds 2 two levels down, from outer through
    // pair to b, so the search is not limited to the listed forms.
    EXPECT_FALSE(FormListContainsId(2, none.begin(), none.end()));
    EXPECT_TRUE(FormListContainsId(2, list.begin(), list.end()));
    EXPECT_FALSE(FormListContainsId(3, list.begin(), list.end()));
}

TEST_F(EditResultsTest, FormResultSnapshotsTheFormsAndSwapsThemBack)
{
    SharePtr<Form> a = box(1), b = box(2);
    const FormHandles forms{a, b};
    // With no part flagged, none of the three lists is built. A null list therefore means that
    // nothing was asked for, unlike the empty list at the end of this test, where a part was asked
    // for but no forms were given.
    Api::FormResult empty(Flag(0, 0), forms);
    EXPECT_EQ(empty.first, nullptr);
    EXPECT_EQ(empty.second, nullptr);
    EXPECT_EQ(empty.third, nullptr);

    Api::FormResult result(Flag(SnapshotPart::Values, 0), forms);
    ASSERT_NE(result.first, nullptr);
    EXPECT_EQ(result.first->size(), 2u);
    // The edit has to come after the result is built, because the constructor takes the state that
    // undo returns to.
    static_cast<Shape&>(*a).SetFill(Solid(0, 0, 255));
    OptRectF invalid;
    // Undo exchanges saved and live state, so the result holds the blue fill afterwards and the
    // same object can redo it.
    result.Undo(invalid, nullptr);
    EXPECT_EQ(fillOf(*a), Color::FromRgb(255, 0, 0));
    EXPECT_TRUE(invalid.valid);
    // The two boxes together span 10 to 30. The comparisons are inequalities because the drawn
    // area may reach beyond the frames.
    EXPECT_LE(invalid.x, 10 * kPx);
    EXPECT_GE(invalid.x + invalid.width, 30 * kPx); // both forms' areas
    result.Redo(invalid, nullptr);
    EXPECT_EQ(fillOf(*a), Color::FromRgb(0, 0, 255));

    Api::FormResult noForms(Flag(SnapshotPart::Values, 0), {});
    ASSERT_NE(noForms.first, nullptr); // the list exists, empty
    EXPECT_TRUE(noForms.first->empty());
}

TEST_F(EditResultsTest, SegmentResultKeepsTheOwnerGroupsNearestFirst)
{
    SharePtr<Form> top = box(1);
    // The first flag chooses what is saved of the shape itself, the second what is saved of the
    // related forms. With the second one empty there is no related list, but the list of owner
    // groups exists even for a form without an owner.
    Api::SegmentResult alone(*top, Flag(SnapshotPart::Geometry, 0), Flag(0, 0), {});
    EXPECT_FALSE(alone.shapeData.IsEmpty());
    EXPECT_EQ(alone.relatedForms, nullptr);
    ASSERT_NE(alone.ownerGroups, nullptr);
    EXPECT_TRUE(alone.ownerGroups->empty());

    SharePtr<Form> deep = box(2), other = box(3);
    SharePtr<Form> inner = group(20, {deep}, 50);
    SharePtr<Form> outer = group(21, {inner}, 200);
    // Walking up from deep meets inner and then outer, which gives the two entries checked next.
    Api::SegmentResult nested(*deep, Flag(SnapshotPart::Geometry, 0), Flag(SnapshotPart::Values, 0), {other});
    ASSERT_EQ(nested.ownerGroups->size(), 2u);
    // The cast to a reference throws if the entry is not a group snapshot, so a wrong type fails
    // the test at this point. The width of 50 tells the inner group from the outer one with 200.
    auto& nearest = dynamic_cast<GroupData&>(*(*nested.ownerGroups)[0]);
    EXPECT_EQ(nearest.GetSaved().transformation.frame.width, 50 * kPx); // the inner group first
    ASSERT_EQ(nested.relatedForms->size(), 1u);
    static_cast<Shape&>(*other).SetFill(Solid(0, 255, 0));
    OptRectF invalid;
    // Undoing the segment also restores the related form: other was red, was painted green after
    // the snapshot, and is red again.
    nested.Undo(invalid, nullptr);
    EXPECT_EQ(fillOf(*other), Color::FromRgb(255, 0, 0));
}

namespace {

// The ids of a list's forms in order (groups negative).
std::vector<int> idsOf(const Forms& list)
{
    // The sign comes from the child count and not from the type, so a group without children would
    // be listed with a positive id.
    std::vector<int> ids;
    for (const SharePtr<Form>& form : list)
        ids.push_back(form->GetChildCount() ? -int(form->GetId()) : int(form->GetId()));
    return ids;
}

// Keep leaves the ids as given, so the expected vectors can be written directly in terms of them.
Forms listOf(std::initializer_list<uint32_t> ids)
{
    Forms list;
    for (uint32_t id : ids)
        list.Append(IdPolicy::Keep, box(id));
    return list;
}

} // namespace

TEST_F(EditResultsTest, AddAndRemoveResultsPutFormsBackAtTheirPlaces)
{
    // Three forms appended to five; the list is reordered in between, and
    // undo still takes out the added forms themselves.
    Forms list = listOf({1, 2, 3, 4, 5});
    // The extra list shares its forms with the main list once they are appended, so its iterators
    // name the very objects that the result has to take out again.
    Forms extra = listOf({6, 7, 8});
    list.AppendRange(IdPolicy::Keep, extra.begin(), extra.end());
    Api::AddResult added(&list, extra.begin(), extra.end());
    SharePtr<Form> two = list.GetAt(1);
    list.Remove(two);
    list.Append(IdPolicy::Keep, two); // 1 3 4 5 6 7 8 2
    OptRectF invalid;
    // Had undo gone by the original positions 5 to 7, it would now remove 7, 8 and 2. It looks for
    // the forms themselves, so 2 stays at its new place.
    added.Undo(invalid, nullptr);
    EXPECT_EQ(idsOf(list), (std::vector<int>{1, 3, 4, 5, 2}));
    EXPECT_TRUE(invalid.valid);
    // Redo appends at the end of the list as it is now, which puts 6, 7 and 8 after the moved form
    // 2.
    added.Redo(invalid, nullptr);
    EXPECT_EQ(idsOf(list), (std::vector<int>{1, 3, 4, 5, 2, 6, 7, 8}));

    // Forms taken at positions 4 and then 2 come back at 2 and then 4.
    Forms page = listOf({1, 2, 3, 4, 5, 6});
    Api::RemoveResult removed(&page);
    // Position 4 holds form 5, and position 2 then holds form 3. Undo has to replay the records
    // backwards: putting form 5 back first would end in 1 2 3 4 6 5.
    removed.removed.emplace_back(4, page.RemoveAt(4));
    removed.removed.emplace_back(2, page.RemoveAt(2));
    EXPECT_EQ(idsOf(page), (std::vector<int>{1, 2, 4, 6}));
    removed.Undo(invalid, nullptr);
    EXPECT_EQ(idsOf(page), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    removed.Redo(invalid, nullptr);
    EXPECT_EQ(idsOf(page), (std::vector<int>{1, 2, 4, 6}));
    removed.Undo(invalid, nullptr);
    EXPECT_EQ(idsOf(page), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST_F(EditResultsTest, GroupingAndUngroupingResultsSwapGroupsAndChildren)
{
    // Children at 1, 3 and 4 of six forms were grouped; the group stands at 1.
    Forms list = listOf({1, 2, 3, 4, 5, 6});
    SharePtr<Form> g = group(30, {});
    Api::GroupingResult grouping(&list);
    // All positions are read before anything is removed, so they refer to the full list and name
    // forms 2, 4 and 5.
    for (int position : {1, 3, 4})
        grouping.children.emplace_back(position, list.GetAt(position));
    // Going backwards while inserting at the front leaves the group's children in list order: 5,
    // then 4 before it, then 2 before both.
    for (auto it = grouping.children.rbegin(); it != grouping.children.rend(); ++it) {
        list.Remove(it->form);
        g->InsertChild(0, it->form);
        it->form->SetOwner(g.Get());
    }
    // The removals leave 1 3 6, so inserting at 1 puts the group where its first child stood.
    list.Insert(IdPolicy::Keep, 1, g);
    grouping.group = FormWithStatus(1, g);
    ASSERT_EQ(idsOf(list), (std::vector<int>{1, -30, 3, 6}));

    OptRectF invalid;
    grouping.Undo(invalid, nullptr);
    EXPECT_EQ(idsOf(list), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    // Undo also clears the owner, since the form is back at the top level and must not point to a
    // group outside the list.
    EXPECT_EQ(list.GetAt(1)->GetOwner(), nullptr);
    grouping.Redo(invalid, nullptr);
    EXPECT_EQ(idsOf(list), (std::vector<int>{1, -30, 3, 6}));
    EXPECT_EQ(list.GetAt(1)->GetChildCount(), 3); // the group kept its children
    EXPECT_EQ(g->GetChildCount(), 3);

    // Dissolving it again: redo's area covers the children, undo's the group.
    Api::UngroupingResult ungrouping(&list);
    // The before list holds the group with its place, the after list the children with theirs.
    // Undo and redo exchange one set for the other.
    ungrouping.before.emplace_back(1, g);
    list.Remove(g);
    for (int i = 0; i < 3; ++i) {
        SharePtr<Form> child;
        g->GetChild(child, i);
        // The children go in side by side at 1, 2 and 3, so form 3 ends up behind them and not
        // back between 2 and 4. GetChild only hands them out; the group keeps them, which lets
        // undo show it filled again.
        list.Insert(IdPolicy::Keep, 1 + i, child);
        ungrouping.after.emplace_back(1 + i, child);
    }
    ASSERT_EQ(idsOf(list), (std::vector<int>{1, 2, 4, 5, 3, 6}));
    // Two separate rectangles keep the areas of undo and redo apart, so that they can be compared.
    OptRectF groupArea, childrenArea;
    ungrouping.Undo(groupArea, nullptr);
    EXPECT_EQ(idsOf(list), (std::vector<int>{1, -30, 3, 6}));
    ungrouping.Redo(childrenArea, nullptr);
    EXPECT_EQ(idsOf(list), (std::vector<int>{1, 2, 4, 5, 3, 6}));
    EXPECT_TRUE(groupArea.valid);
    EXPECT_TRUE(childrenArea.valid);
    // The children reach from 20 to 60, within the group's frame of 100, so their area can't be
    // wider than the group's.
    EXPECT_LE(childrenArea.width, groupArea.width);
}
