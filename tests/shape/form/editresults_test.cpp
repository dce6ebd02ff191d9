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

SharePtr<Form> box(uint32_t id)
{
    SharePtr<Form> f = Box(Frame(id * 10.0f, 0, 10, 10), Solid(255, 0, 0));
    f->SetId(id);
    return f;
}

SharePtr<Form> group(uint32_t id, std::initializer_list<SharePtr<Form>> children, float side = 100)
{
    SharePtr<Form> g = AsForm(NewGroup(Frame(0, 0, side, side), Frame(0, 0, 100, 100)));
    g->SetId(id);
    for (const SharePtr<Form>& c : children)
        g->AppendChild(c);
    return g;
}

std::vector<int> leaves(Form& form, const FormHandles& excluded = {})
{
    IdVisitor v;
    VisitLeafForms(v, form, excluded.begin(), excluded.end());
    return v.ids;
}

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
    EXPECT_TRUE(leaves(*pair, {pair}).empty());
    EXPECT_EQ(leaves(*pair, {b}), std::vector<int>{1});
    SharePtr<Form> outer = group(11, {pair});
    EXPECT_EQ(leaves(*outer), (std::vector<int>{1, 2}));
    SharePtr<Form> empty = group(12, {});
    EXPECT_EQ(leaves(*empty), std::vector<int>{-12}); // a group without children is a leaf

    const FormHandles none, list{outer};
    EXPECT_FALSE(FormListContainsId(2, none.begin(), none.end()));
    EXPECT_TRUE(FormListContainsId(2, list.begin(), list.end()));
    EXPECT_FALSE(FormListContainsId(3, list.begin(), list.end()));
}

TEST_F(EditResultsTest, FormResultSnapshotsTheFormsAndSwapsThemBack)
{
    SharePtr<Form> a = box(1), b = box(2);
    const FormHandles forms{a, b};
    Api::FormResult empty(Flag(0, 0), forms);
    EXPECT_EQ(empty.first, nullptr);
    EXPECT_EQ(empty.second, nullptr);
    EXPECT_EQ(empty.third, nullptr);

    Api::FormResult result(Flag(SnapshotPart::Values, 0), forms);
    ASSERT_NE(result.first, nullptr);
    EXPECT_EQ(result.first->size(), 2u);
    static_cast<Shape&>(*a).SetFill(Solid(0, 0, 255));
    OptRectF invalid;
    result.Undo(invalid);
    EXPECT_EQ(fillOf(*a), Color::FromRgb(255, 0, 0));
    EXPECT_TRUE(invalid.valid);
    EXPECT_LE(invalid.x, 10 * kPx);
    EXPECT_GE(invalid.x + invalid.width, 30 * kPx); // both forms' areas
    result.Redo(invalid);
    EXPECT_EQ(fillOf(*a), Color::FromRgb(0, 0, 255));

    Api::FormResult noForms(Flag(SnapshotPart::Values, 0), {});
    ASSERT_NE(noForms.first, nullptr); // the list exists, empty
    EXPECT_TRUE(noForms.first->empty());
}

TEST_F(EditResultsTest, SegmentResultKeepsTheOwnerGroupsNearestFirst)
{
    SharePtr<Form> top = box(1);
    Api::SegmentResult alone(*top, Flag(SnapshotPart::Geometry, 0), Flag(0, 0), {});
    EXPECT_FALSE(alone.shapeData.IsEmpty());
    EXPECT_EQ(alone.relatedForms, nullptr);
    ASSERT_NE(alone.ownerGroups, nullptr);
    EXPECT_TRUE(alone.ownerGroups->empty());

    SharePtr<Form> deep = box(2), other = box(3);
    SharePtr<Form> inner = group(20, {deep}, 50);
    SharePtr<Form> outer = group(21, {inner}, 200);
    Api::SegmentResult nested(*deep, Flag(SnapshotPart::Geometry, 0), Flag(SnapshotPart::Values, 0), {other});
    ASSERT_EQ(nested.ownerGroups->size(), 2u);
    auto& nearest = dynamic_cast<GroupData&>(*(*nested.ownerGroups)[0]);
    EXPECT_EQ(nearest.GetSaved().transformation.frame.width, 50 * kPx); // the inner group first
    ASSERT_EQ(nested.relatedForms->size(), 1u);
    static_cast<Shape&>(*other).SetFill(Solid(0, 255, 0));
    OptRectF invalid;
    nested.Undo(invalid);
    EXPECT_EQ(fillOf(*other), Color::FromRgb(255, 0, 0));
}
