// Walks of form trees, the sources of group fills and the exchange of a
// form's page placement with a property bag.
#include "shape/form/formtree.h"
#include "shape/form/holders.h"
#include "shape/form/picture.h"
#include "shape/form/worldtransform.h"
#include "shape/style/imagebrush.h"
#include "tests/shape/form/formtesthelpers.h"
#include "tests/shape/style/themetesthelpers.h"

#include <gtest/gtest.h>

using namespace Qel::Shape;
using namespace FormTest;
using Qel::Memory::SharePtr;
using Qel::Memory::UniquePtr;
using Qel::Property::PropertyBag;
using Qel::Property::PropertyBagPtr;

namespace {

// Builds small trees of boxes, pictures and groups and checks the functions that walk them: up
// through owners to a root or to a fill, and down through children to an id or to pictures. Raw
// pointers to groups are taken before a group is moved into its parent and stay valid while the
// tree lives. The placement test sends a form's page position through a property bag and back, so
// it compares world transforms, not local frames.
class FormTreeTest : public Testing::EngineTest
{};

UniquePtr<Brush> GroupFill()
{
    return UniquePtr<Brush>::Adopt(std::make_unique<GroupBrush>());
}

// The tolerance of 1 is one document unit, far below a pixel's 9525, and absorbs float rounding.
// Signs count, so a lost mirroring fails: a width of -40 pixels does not pass for 40.
void ExpectSameFrame(const Transformation& a, const Transformation& b)
{
    EXPECT_NEAR(a.frame.x, b.frame.x, 1);
    EXPECT_NEAR(a.frame.y, b.frame.y, 1);
    EXPECT_NEAR(a.frame.width, b.frame.width, 1);
    EXPECT_NEAR(a.frame.height, b.frame.height, 1);
    EXPECT_NEAR(a.rotation.Value(), b.rotation.Value(), 0.01);
}

} // namespace

TEST_F(FormTreeTest, WalksFindFormsByIdAndIdentity)
{
    // root(1): a(2), b(3): c(4)
    auto b = NewGroup(Frame(0, 0, 10, 10), Frame(0, 0, 10, 10));
    SharePtr<Form> c = Box(Frame(0, 0, 5, 5), Solid(1, 1, 1));
    c->SetId(4);
    b->AppendChild(c);
    b->SetId(3);
    Group* bRaw = b.get();
    auto root = NewGroup(Frame(0, 0, 10, 10), Frame(0, 0, 10, 10));
    SharePtr<Form> a = Box(Frame(0, 0, 5, 5), Solid(1, 1, 1));
    a->SetId(2);
    root->AppendChild(a);
    root->AppendChild(AsForm(std::move(b)));
    root->SetId(1);
    SharePtr<Form> r = AsForm(std::move(root));

    EXPECT_EQ(&FindRootForm(*c), r.Get());
    EXPECT_EQ(&GetRootForm(*r), r.Get());
    EXPECT_EQ(FindFormById(r, 4).Get(), c.Get());
    EXPECT_EQ(FindFormById(r, 1).Get(), r.Get());
    EXPECT_TRUE(FindFormById(r, 99).IsEmpty());
    EXPECT_TRUE(FormTreeContainsId(*r, 4));
    // The search runs downwards from the given form, so b does not see its sibling a, which has id
    // 2.
    EXPECT_FALSE(FormTreeContainsId(*bRaw, 2));
    EXPECT_TRUE(FormTreeContains(*r, *c));
    EXPECT_TRUE(FormTreeContains(*c, *c));
    EXPECT_FALSE(FormTreeContains(*bRaw, *a));
    EXPECT_EQ(IndexOfChild(*r, *bRaw), 1);
    // Just the direct children are counted: c sits one level deeper, inside b, and gives -1.
    EXPECT_EQ(IndexOfChild(*r, *c), -1);

    // Owners are collected nearest first, up to one already known.
    std::vector<Form*> owners{r.Get()};
    // The walk from c meets b, which is added, then the root, which the list already holds, and
    // stops there with two entries.
    CollectOwners(owners, *c);
    ASSERT_EQ(owners.size(), 2u);
    EXPECT_EQ(owners[1], bRaw);

    // The number is the id less one, so id 4 gives 3. It is unsigned: id 0 wraps round to
    // 4294967295 in the check below.
    EXPECT_EQ(MakeDefaultFormName(CQelStringW(u"Box"), *c), CQelStringW(u"Box 3"));
    c->SetId(0);
    EXPECT_EQ(MakeDefaultFormName(CQelStringW(u"Box"), *c), CQelStringW(u"Box 4294967295"));
}

TEST_F(FormTreeTest, GroupFillsPaintWithTheNearestOwnFill)
{
    SharePtr<Form> leaf = Box(Frame(0, 0, 10, 10), GroupFill());
    auto middle = NewGroup(Frame(0, 0, 10, 10), Frame(0, 0, 10, 10));
    middle->AppendChild(leaf);
    // The middle group has a fill, but it is itself a group fill, so the search has to pass it and
    // go on to the top.
    middle->SetFill(GroupFill());
    auto top = NewGroup(Frame(5, 5, 20, 20), Frame(0, 0, 10, 10), 30);
    top->SetFill(Solid(255, 0, 0));
    Group* topRaw = top.get();
    top->AppendChild(AsForm(std::move(middle)));

    EXPECT_EQ(FindGroupFillSource(*leaf), topRaw);
    EXPECT_EQ(GetGroupFillSourceFill(*leaf)->GetRepresentativeColor().color, Color::FromRgb(255, 0, 0));
    UniquePtr<Brush> effective;
    static_cast<Shape&>(*leaf).GetEffectiveFill(effective, nullptr);
    EXPECT_EQ(effective->GetRepresentativeColor().color, Color::FromRgb(255, 0, 0));
    ExpectSameFrame(GetGroupFillPlacement(*leaf).worldTransform, GetWorldTransform(*topRaw));

    OptionalColor colour;
    GetFormFillColor(*leaf, colour, nullptr);
    EXPECT_TRUE(colour.set);
    // The same variable still holds the fill's colour, so the call must clear it for a group that
    // has no line.
    GetFormLineColor(*topRaw, colour, nullptr);
    EXPECT_FALSE(colour.set);

    // Without a source: no fill, and the placement of a one-inch square.
    SharePtr<Form> alone = Box(Frame(0, 0, 10, 10), GroupFill());
    EXPECT_EQ(FindGroupFillSource(*alone), nullptr);
    EXPECT_TRUE(GetGroupFillSourceFill(*alone).IsEmpty());
    EXPECT_EQ(GetGroupFillPlacement(*alone).worldTransform.frame, (OptRectF{1, 0, 0, 914400, 914400}));

    // A fill set on a group reaches its children's drawing.
    SetFormFill(Solid(0, 0, 255), *topRaw);
    // The leaf was not touched: its group brush is resolved when the fill is asked for, so it now
    // finds the blue and overwrites the old red handle.
    static_cast<Shape&>(*leaf).GetEffectiveFill(effective, nullptr);
    EXPECT_EQ(effective->GetRepresentativeColor().color, Color::FromRgb(0, 0, 255));
}

TEST_F(FormTreeTest, PlacementGoesOutAndComesBackOnThePage)
{
    // Mirrored horizontally: the frame's x holds its right edge.
    auto group = NewGroup(Frame(0, 0, 200, 200), Frame(0, 0, 100, 100), 90);
    SharePtr<Form> box = Box(OptRectF{1, 100 * kPx, 10 * kPx, -40 * kPx, 20 * kPx}, Solid(1, 1, 1));
    group->AppendChild(box);
    for (Form* form : {static_cast<Form*>(group.get()), box.Get()}) {
        const Transformation before = GetWorldTransform(*form);
        PropertyBagPtr bag = ExportTransformProperties(*form);
        EXPECT_TRUE(bag->IsMerged()); // not waiting for a first merge
        const float width = bag->GetValue<float>(PlacementKey::Width);
        EXPECT_GT(width, 0);
        // Left is the smaller edge whatever the mirroring: x = 200 with a width of -80 gives 120.
        // The sign travels separately as FlipH.
        EXPECT_NEAR(bag->GetValue<float>(PlacementKey::Left),
                    std::min(before.frame.x, before.frame.x + before.frame.width), 1);
        EXPECT_EQ(bag->GetValue<bool>(PlacementKey::FlipH), before.frame.width < 0);
        ImportTransformProperties(*bag, *form);
        ExpectSameFrame(GetWorldTransform(*form), before);
    }
    const Transformation before = GetWorldTransform(*box);
    EXPECT_LT(before.frame.width, 0);

    // Moves by an offset; a bag without placement keys changes nothing.
    PropertyBagPtr move = PropertyBag::CreateShared(false);
    move->SetValue<float>(PlacementKey::MoveX, 10 * kPx, 1);
    ImportTransformProperties(*move, *box);
    // The offset is measured on the page, so world x grows by the full 10 pixels although the
    // group scales and turns its children.
    EXPECT_NEAR(GetWorldTransform(*box).frame.x, before.frame.x + 10 * kPx, 1);
    ImportTransformProperties(*PropertyBag::CreateShared(false), *box);
    EXPECT_NEAR(GetWorldTransform(*box).frame.x, before.frame.x + 10 * kPx, 1);

    // Scale factors: the width alone, unless the aspect is locked.
    SharePtr<Form> plain = Box(Frame(0, 0, 40, 20), Solid(1, 1, 1));
    PropertyBagPtr scale = PropertyBag::CreateShared(false);
    scale->SetValue<float>(PlacementKey::ScaleX, 2.0f, 1);
    ApplyScaleProperties(*scale, *plain);
    EXPECT_NEAR(GetWorldTransform(*plain).frame.width, 80 * kPx, 1);
    EXPECT_NEAR(GetWorldTransform(*plain).frame.height, 20 * kPx, 1);
    plain->SetLocked(LockNoChangeAspect, true);
    // The factor applies to the present size, which the first call already doubled: the width goes
    // from 80 to 160, and the lock makes the height follow from 20 to 40.
    ApplyScaleProperties(*scale, *plain);
    EXPECT_NEAR(GetWorldTransform(*plain).frame.width, 160 * kPx, 1);
    EXPECT_NEAR(GetWorldTransform(*plain).frame.height, 40 * kPx, 1);
}

TEST_F(FormTreeTest, CollectPicturesWalksGroupsDepthFirst)
{
    auto picture = [] {
        return SharePtr<Form>::Adopt(std::unique_ptr<Form>(Picture::CreatePicture(nullptr, false)));
    };
    // group: p1, box, inner(p2, p3); then a lone picture and a lone box.
    SharePtr<Form> p1 = picture(), p2 = picture(), p3 = picture(), lone = picture();
    ASSERT_NE(p1.Get(), nullptr);
    auto inner = NewGroup(Frame(0, 0, 10, 10), Frame(0, 0, 10, 10));
    inner->AppendChild(p2);
    inner->AppendChild(p3);
    auto outer = NewGroup(Frame(0, 0, 10, 10), Frame(0, 0, 10, 10));
    outer->AppendChild(p1);
    outer->AppendChild(Box(Frame(0, 0, 5, 5), Solid(1, 1, 1)));
    outer->AppendChild(AsForm(std::move(inner)));
    SharePtr<Form> group = AsForm(std::move(outer));

    std::vector<Picture*> list;
    CollectPictures(list, *group);
    // Depth first means p2 and p3 come after p1 in child order, with the box between them passed
    // over.
    const std::vector<Picture*> expected{PictureHolder(*p1).Get(), PictureHolder(*p2).Get(),
                                         PictureHolder(*p3).Get()};
    EXPECT_EQ(list, expected);

    // Later calls append; a form without pictures adds nothing.
    CollectPictures(list, *Box(Frame(0, 0, 5, 5), Solid(1, 1, 1)));
    // The starting form counts too, so a picture outside a group is added as the fourth entry.
    CollectPictures(list, *lone);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0], expected[0]);
    EXPECT_EQ(list[3], PictureHolder(*lone).Get());
}
