// Form lists with their id counter, the holder visitors and the connection
// collector.
#include "shape/form/connectioncollector.h"
#include "shape/form/forms.h"
#include "shape/form/holders.h"
#include "tests/shape/form/formtesthelpers.h"
#include "tests/shape/form/testform.h"
#include "tests/shape/style/themetesthelpers.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace Qel::Shape;
using namespace FormTest;
using Qel::Memory::SharePtr;

namespace {

class FormsTest : public Testing::EngineTest
{};

SharePtr<Form> NewBox(uint32_t id = 0)
{
    SharePtr<Form> box = Box(Frame(0, 0, 10, 10), Solid(1, 2, 3));
    box->SetId(id);
    return box;
}

// Returns the text of the out_of_range error, or an empty string if nothing was thrown. Other
// exception types pass through and fail the test.
template <class F>
std::string ErrorOf(F f)
{
    try {
        f();
    } catch (const std::out_of_range& e) {
        return e.what();
    }
    return "";
}

} // namespace

TEST_F(FormsTest, IdsComeFromTheCounter)
{
    // A list without a counter has no ids to give, so even AssignTree leaves the id at 0.
    Forms plain(false);
    SharePtr<Form> box = NewBox();
    plain.Append(IdPolicy::AssignTree, box);
    EXPECT_EQ(box->GetId(), 0u);

    // A group and its tree: parents before children, children in order.
    auto inner = NewGroup(Frame(0, 0, 10, 10), Frame(0, 0, 10, 10));
    SharePtr<Form> deep = NewBox();
    inner->AppendChild(deep);
    auto group = NewGroup(Frame(0, 0, 10, 10), Frame(0, 0, 10, 10));
    SharePtr<Form> first = NewBox(), last = NewBox();
    group->AppendChild(first);
    group->AppendChild(AsForm(std::move(inner)));
    group->AppendChild(last);
    SharePtr<Form> g = AsForm(std::move(group));
    Forms list(true);
    // A new counter gives 2 as its first id. The walk numbers the group 2, first 3, the inner
    // group 4, its child 5 and last 6, so a subtree is finished before the next sibling.
    list.Append(IdPolicy::AssignTree, g);
    SharePtr<Form> middle;
    g->GetChild(middle, 1);
    EXPECT_EQ(g->GetId(), 2u);
    EXPECT_EQ(first->GetId(), 3u);
    EXPECT_EQ(middle->GetId(), 4u);
    EXPECT_EQ(deep->GetId(), 5u);
    EXPECT_EQ(last->GetId(), 6u);
    SharePtr<Form> top = NewBox(50);
    // AssignTop gives the form a fresh id and drops the 50 it came with; the counter goes on from
    // 6 to 7.
    list.Insert(IdPolicy::AssignTop, 0, top);
    EXPECT_EQ(top->GetId(), 7u);
    EXPECT_EQ(list.GetAt(0).Get(), top.Get());

    // Recounting starts after the largest id of the trees.
    Forms kept(true);
    for (uint32_t id : {5u, 9u, 7u})
        kept.Append(IdPolicy::Keep, NewBox(id));
    // The largest id is 9, though it is not the last in the list, so the next one given is 10.
    kept.RecountIds();
    SharePtr<Form> next = NewBox();
    kept.Append(IdPolicy::AssignTop, next);
    EXPECT_EQ(next->GetId(), 10u);
    Forms empty(true);
    // With no forms to count, the recount goes back to the start, and the form's earlier id of 10
    // is replaced by 2.
    empty.RecountIds();
    empty.Append(IdPolicy::AssignTop, next);
    EXPECT_EQ(next->GetId(), 2u);
}

TEST_F(FormsTest, PositionsRemovalAndEquality)
{
    Forms list(true);
    SharePtr<Form> a = NewBox(1), b = NewBox(2), c = NewBox(3);
    list.Append(IdPolicy::Keep, a);
    list.Append(IdPolicy::Keep, SharePtr<Form>()); // ignored
    list.Insert(IdPolicy::Keep, 1, b);             // past the end: appended
    list.Insert(IdPolicy::Keep, 0, c);
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetAt(0).Get(), c.Get());
    EXPECT_EQ(list.GetAt(2).Get(), b.Get());
    EXPECT_EQ(ErrorOf([&] { list.GetAt(3); }), "GetAt");
    // RemoveAt reports its error as Remove, without the At.
    EXPECT_EQ(ErrorOf([&] { list.RemoveAt(-1); }), "Remove");

    SharePtr<Form> stranger = NewBox(9);
    // Removing a form that isn't in the list hands the same form back and changes nothing, so the
    // return value alone doesn't tell whether it was found.
    EXPECT_EQ(list.Remove(stranger).Get(), stranger.Get());
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_TRUE(list.Contains(a));
    EXPECT_EQ(list.Remove(a).Get(), a.Get());
    EXPECT_FALSE(list.Contains(a));

    // A clone holds equal copies, not the same forms, and the same counter.
    std::unique_ptr<Forms> copy = list.Clone();
    EXPECT_EQ(copy->GetCounterValue(), list.GetCounterValue());
    EXPECT_NE(copy->GetAt(0).Get(), list.GetAt(0).Get());
    EXPECT_TRUE(FormListsEqual(list, *copy));
    // The copy's forms are independent, so a new id there makes the lists unequal without touching
    // the first list.
    copy->GetAt(0)->SetId(77);
    EXPECT_FALSE(FormListsEqual(list, *copy));
    Forms shorter(false);
    shorter.Append(IdPolicy::Keep, c);
    EXPECT_FALSE(FormListsEqual(list, shorter));
    // Clearing removes the forms but not the counter, so the list can still give ids afterwards.
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_TRUE(list.HasCounter());
}

TEST_F(FormsTest, HoldersAreTypedDowncasts)
{
    SharePtr<Form> box = NewBox();
    auto group = NewGroup(Frame(0, 0, 10, 10), Frame(0, 0, 10, 10));
    TestForm widget(Frame(0, 0, 1, 1));

    // A holder made from a form of another type is null instead of throwing, so callers have to
    // test Get before using it.
    EXPECT_EQ(ShapeHolder(*box).Get(), box.Get());
    EXPECT_EQ(GroupHolder(*box).Get(), nullptr);
    EXPECT_EQ(GroupHolder(*group).Get(), group.get());
    EXPECT_EQ(ShapeHolder(*group).Get(), nullptr);
    // A form that is neither a shape nor a group matches no holder here, even though it derives
    // from Form.
    EXPECT_EQ(ShapeHolder(widget).Get(), nullptr);
    EXPECT_EQ(PictureHolder(*box).Get(), nullptr);
    EXPECT_EQ(ConnectionHolder(*box).Get(), nullptr);

    EXPECT_EQ(AsConnectionSitesable(*box), static_cast<Shape*>(box.Get()));
    EXPECT_EQ(AsConnectionSitesable(*group), nullptr);
    EXPECT_EQ(AsConnectionSitesable(widget), nullptr);

    // Shapes hold no connectors: nothing is collected from a tree of them.
    group->AppendChild(box);
    Forms list(false);
    list.Append(IdPolicy::Keep, AsForm(std::move(group)));
    ConnectionCollector collector;
    collector.CollectRange(list.begin(), list.end());
    EXPECT_EQ(collector.GetCount(), 0u);
}
