// Connectors: their ends, locks, equality, narrowed property exchange,
// snapshots and page points; the catalog's connector factory; connectors
// cloned with and without the forms they join.
#include "shape/form/connection.h"
#include "shape/form/formbag.h"
#include "shape/form/forms.h"
#include "shape/form/holders.h"
#include "shape/form/worldtransform.h"
#include "tests/shape/form/catalogtesthelpers.h"
#include "tests/shape/form/formtesthelpers.h"

#include <gtest/gtest.h>

using namespace Qel::Shape;
using namespace FormTest;
using CatalogTest::SitedBox;
using Qel::Memory::SharePtr;
using Qel::Memory::UniquePtr;
using Qel::Property::PropertyBag;
using Qel::Property::PropertyBagPtr;

namespace {

// Takes the engine and the preset catalog from the fixture, so that tests can ask the catalog for
// connectors by number.
class ConnectionTest : public CatalogTest::CatalogFixture
{};

} // namespace

TEST_F(ConnectionTest, EndsKeepTheirFormConsistentWithTheirId)
{
    SharePtr<Form> a = SitedBox(Frame(0, 0, 10, 10), Solid(1, 1, 1), 4);
    SharePtr<Form> b = SitedBox(Frame(0, 0, 10, 10), Solid(1, 1, 1), 5);
    ConnectionEnd end;
    EXPECT_TRUE(end.GetForm().IsEmpty());
    // The arguments are the form's id, the site index and the form. The form is kept because its
    // own id is 4 as well.
    end.Set(4, 2, a);
    EXPECT_EQ(end.GetForm().Get(), a.Get());
    end.SetForm(b); // another id: the form goes, the link stays
    EXPECT_TRUE(end.GetForm().IsEmpty());
    EXPECT_EQ(end.GetFormId(), 4);
    EXPECT_EQ(end.GetSiteIndex(), 2);
    end.Set(5, 1, a); // a form of another id is not kept
    EXPECT_TRUE(end.GetForm().IsEmpty());
    // A negative site index detaches the end even though the id and the form agree: the id reads 0
    // afterwards, not 5.
    end.Set(5, -1, b); // detached
    EXPECT_EQ(end.GetFormId(), 0);
    EXPECT_TRUE(end.GetForm().IsEmpty());
}

TEST_F(ConnectionTest, LocksEqualityAndCopies)
{
    auto c = Connection::Create();
    // Clearing this lock has no effect on a connector, which holds no text to edit; other locks,
    // like LockNoMove below, can be changed.
    c->SetLocked(LockNoTextEdit, false);
    EXPECT_TRUE(c->IsLocked(LockNoTextEdit));
    EXPECT_FALSE(c->IsLocked(14));
    c->SetLocked(LockNoMove, true);
    EXPECT_TRUE(c->IsLocked(LockNoMove));
    EXPECT_EQ(c->GetShapeProperties().geometry.textRect.Get(), nullptr);
    EXPECT_EQ(ConnectionHolder(*c).Get(), c.get());
    // A connector is found both as a connector and as a shape, yet it offers no connection sites
    // of its own.
    EXPECT_EQ(ShapeHolder(*c).Get(), static_cast<Shape*>(c.get()));
    EXPECT_EQ(AsConnectionSitesable(*c), nullptr);

    // Ends differing only in the form object make connectors differ.
    SharePtr<Form> a = SitedBox(Frame(0, 0, 10, 10), Solid(1, 1, 1), 4);
    SharePtr<Form> twin = SitedBox(Frame(0, 0, 10, 10), Solid(1, 1, 1), 4);
    // Attached before cloning, so that the copy refers to the same form object and compares equal.
    c->GetStart().Set(4, 0, a);
    std::unique_ptr<Form> copy = c->Clone();
    EXPECT_TRUE(copy->Equals(*c));
    // The twin has the same id, site and look as the first form. Only the object differs, which
    // shows that ends compare forms by identity.
    static_cast<Connection&>(*copy).GetStart().Set(4, 0, twin);
    EXPECT_FALSE(copy->Equals(*c));
    // A connector never equals a plain shape of the same record.
    EXPECT_FALSE(Shape(static_cast<const Shape&>(*c)).Equals(*c));
}

TEST_F(ConnectionTest, PropertyExchangeLeavesTheShapeTypeAlone)
{
    auto c = Connection::Create();
    // Two bags are needed: an empty one shows that the export adds no entry, and one already
    // holding false shows that it leaves an existing entry as it was.
    PropertyBagPtr bag = PropertyBag::CreateShared(true);
    c->ExportProperties(*bag, nullptr);
    EXPECT_FALSE(bag->Contains(FormBagKey::CanChangeType));
    PropertyBagPtr held = PropertyBag::CreateShared(true);
    held->SetValue<bool>(FormBagKey::CanChangeType, false, 5);
    c->ExportProperties(*held, nullptr);
    EXPECT_FALSE(held->GetValue<bool>(FormBagKey::CanChangeType));

    // No property import gives a connector another shape's geometry.
    auto other = Shape::CreateInFrame(Frame(0, 0, 10, 10), 0);
    other->GetShapeProperties().geometry.presetType = 301;
    PropertyBagPtr take = PropertyBag::CreateShared(true);
    // The bag holds a plain pointer, so the other shape has to outlive the import.
    take->SetValue<Shape*>(FormBagKey::GeometryFrom, other.get(), 5);
    c->ImportProperties(*take, nullptr);
    EXPECT_EQ(c->GetEffectiveGeometry().presetType, 0);
    // The entry is still in the bag after the import: the connector passes over it and does not
    // use it up.
    EXPECT_TRUE(take->Contains(FormBagKey::GeometryFrom));
}

TEST_F(ConnectionTest, SnapshotsSwapTheEndsOnlyWhenAsked)
{
    SharePtr<Form> a = SitedBox(Frame(0, 0, 10, 10), Solid(1, 1, 1), 4);
    auto c = Connection::Create();
    SharePtr<Data> withEnds, withoutEnds;
    // Both snapshots are taken while the connector is detached and has no line, and that is the
    // state a first swap brings back.
    c->CreateData(withEnds, Qel::Type::Flag(SnapshotPart::Ends | SnapshotPart::Values, 0));
    c->CreateData(withoutEnds, Qel::Type::Flag(SnapshotPart::Values, 0));
    c->GetStart().Set(4, 3, a);
    c->SetLine(Line(255, 0, 0, 2));

    // A swap exchanges the stored state with the current one. Without the Ends part only the line
    // goes back, and the attachment to the form stays.
    withoutEnds->Swap();
    EXPECT_TRUE(c->GetShapeProperties().line.IsEmpty());
    EXPECT_EQ(c->GetStart().GetForm().Get(), a.Get());
    // The second swap puts the red line back. Without it the line would already be empty, and the
    // check after the next swap would prove nothing.
    withoutEnds->Swap();
    withEnds->Swap();
    EXPECT_TRUE(c->GetShapeProperties().line.IsEmpty());
    EXPECT_FALSE(c->GetStart().IsAttached());
    // Swapping again brings back the attached end with its site index 3.
    withEnds->Swap();
    EXPECT_EQ(c->GetStart().GetSiteIndex(), 3);
}

TEST_F(ConnectionTest, EndPointsFollowFlipsTurnsAndGroups)
{
    auto c = Connection::Create();
    // Mirrored horizontally: the start is the right-hand corner.
    c->SetTransform(Transformation(0, OptRectF{1, 50 * kPx, 10 * kPx, -40 * kPx, 20 * kPx}, 0));
    // The frame starts at x = 50 with a width of -40, so the end lies at 50 - 40 = 10; its y is 10
    // + 20 = 30.
    EXPECT_NEAR(c->GetStartPoint().x / kPx, 50, 1e-3);
    EXPECT_NEAR(c->GetEndPoint().x / kPx, 10, 1e-3);
    EXPECT_NEAR(c->GetEndPoint().y / kPx, 30, 1e-3);
    // In a group turned by 90 degrees about (30, 20).
    auto group = NewGroup(Frame(10, 10, 40, 20), Frame(10, 10, 40, 20), 90);
    // The group takes over the connector below and empties the unique pointer, so the plain
    // pointer is kept for the checks. It is valid as long as the group lives.
    Connection* raw = c.get();
    group->AppendChild(AsForm(std::move(c)));
    // The group's inner and outer frames are equal, so nothing is scaled. The start (50, 10) lies
    // (20, -10) from the centre; a clockwise quarter turn makes that (10, 20), which gives (40,
    // 40).
    EXPECT_NEAR(raw->GetStartPoint().x / kPx, 40, 1e-3);
    EXPECT_NEAR(raw->GetStartPoint().y / kPx, 40, 1e-3);
}

TEST_F(ConnectionTest, TheCatalogMakesOnlyConnectors)
{
    PresetCatalog& catalog = *ShapeEngine::Instance()->catalog;
    std::unique_ptr<Form> elbow = catalog.CreateConnection(103, nullptr);
    ASSERT_TRUE(elbow);
    EXPECT_EQ(static_cast<Connection&>(*elbow).GetConnectorFamily(), 1);
    // 110 and 99 lie just outside the connector presets on either side, and both give null instead
    // of a form.
    EXPECT_EQ(catalog.CreateConnection(110, nullptr), nullptr);
    EXPECT_EQ(catalog.CreateConnection(99, nullptr), nullptr);
    // Preset 200 is in the catalog but is a rectangle, so the holder finds no connector in it. The
    // temporary form lives until the end of the statement.
    EXPECT_EQ(ConnectionHolder(catalog.CreateForm(200, nullptr).get()).Get(), nullptr);
}

TEST_F(ConnectionTest, ClonedListsReattachTheirConnectors)
{
    Forms list(true);
    SharePtr<Form> a = SitedBox(Frame(0, 0, 10, 10), Solid(1, 1, 1), 2);
    SharePtr<Form> b = SitedBox(Frame(50, 0, 10, 10), Solid(1, 1, 1), 3);
    auto c = Connection::Create();
    // The ids 2 and 3 match those of the forms, and IdPolicy::Keep below preserves them in the
    // list; the links would not hold otherwise.
    c->GetStart().Set(2, 3, a);
    c->GetEnd().Set(3, 1, b);
    Connection* raw = c.get();
    SharePtr<Form> connector = AsForm(std::move(c));
    list.Append(IdPolicy::Keep, a);
    list.Append(IdPolicy::Keep, b);
    list.Append(IdPolicy::Keep, connector);

    std::unique_ptr<Forms> copy = list.Clone();
    Connection* cloned = ConnectionHolder(copy->GetAt(2).Get()).Get();
    ASSERT_NE(cloned, nullptr);
    // The ends must point at the copies in the new list, not at the source forms, although the ids
    // are the same in both.
    EXPECT_EQ(cloned->GetStart().GetForm().Get(), copy->GetAt(0).Get());
    EXPECT_EQ(cloned->GetEnd().GetForm().Get(), copy->GetAt(1).Get());

    // Cloned alone, the connector keeps the forms of the source list.
    Forms alone(false);
    // This list lacks the forms 2 and 3, so the clone has nothing to re-attach to.
    alone.Append(IdPolicy::Keep, connector);
    std::unique_ptr<Forms> single = alone.Clone();
    Connection* lone = ConnectionHolder(single->GetAt(0).Get()).Get();
    EXPECT_EQ(lone->GetStart().GetForm().Get(), a.Get());
    // Cloning leaves the source connector's own ends untouched.
    EXPECT_EQ(raw->GetStart().GetForm().Get(), a.Get());

    // A cloned group holding all three re-attaches inside the copy.
    auto group = NewGroup(Frame(0, 0, 60, 10), Frame(0, 0, 60, 10));
    // Children go in by list order, which puts the first form at index 0 and the connector at
    // index 2 in the copy as well.
    for (const SharePtr<Form>& f : list)
        group->AppendChild(f);
    std::unique_ptr<Form> groupCopy = group->Clone();
    SharePtr<Form> first, last;
    groupCopy->GetChild(first, 0);
    groupCopy->GetChild(last, 2);
    EXPECT_EQ(ConnectionHolder(last.Get()).Get()->GetStart().GetForm().Get(), first.Get());
}
