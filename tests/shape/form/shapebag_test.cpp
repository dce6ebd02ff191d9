// A shape's property exchange: what its export writes into a selection's bag
// and what its import applies back.
#include "shape/form/formbag.h"
#include "shape/form/formtree.h"
#include "shape/form/shape.h"
#include "shape/style/style.h"
#include "tests/shape/form/formtesthelpers.h"
#include "tests/shape/style/themetesthelpers.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Qel::Shape;
using namespace FormTest;
using Qel::Memory::SharePtr;
using Qel::Memory::UniquePtr;
using Qel::Property::PropertyBag;
using Qel::Property::PropertyBagPtr;

namespace {

// The fixture adds no members, so the tests share no shapes or bags through it. They work on one
// exchange: ExportProperties merges a shape's values into a bag, and ImportProperties applies a
// bag, exported or built by hand, to a shape. Values that belong together, such as those of the
// fill, sit in a nested bag under one key.
class ShapeBagTest : public Testing::EngineTest
{};

// Keeps the first word of each reported mask in order of arrival. Heard compares whole masks, so a
// single notification that combined the fill and line bits would count as neither of them.
class MaskListener : public FormListener
{
public:
    void OnChanged(const Qel::Type::Flag& mask) override { masks.push_back(mask.Word(0)); }
    bool Heard(uint32_t mask) const { return std::find(masks.begin(), masks.end(), mask) != masks.end(); }
    std::vector<uint32_t> masks;
};

// The frame is part of what the tests expect: the exported width of 40 * kPx comes from here. An
// empty fill or line leaves the shape without a value of its own.
std::unique_ptr<Shape> NewShape(const UniquePtr<Brush>& fill, const UniquePtr<Pen>& line = {})
{
    return std::make_unique<Shape>(Frame(10, 10, 40, 20), fill, line, UniquePtr<Effects>(),
                                   UniquePtr<Scene3D>(), UniquePtr<Sp3D>());
}

// The caller edits the nested bag through this pointer and then imports the outer one, so the edit
// has to reach the bag that the outer one holds.
PropertyBagPtr Nested(const PropertyBagPtr& bag, LONG key)
{
    return bag->GetValue<PropertyBagPtr>(key);
}

// Starts from a new bag on every call, so the states are those of a single export. To merge
// shapes, export them into the same bag instead.
PropertyBagPtr Exported(Shape& shape)
{
    PropertyBagPtr bag = PropertyBag::CreateShared(true);
    shape.ExportProperties(*bag, nullptr);
    return bag;
}

// A path through three points, open.
std::unique_ptr<PathList> OpenPath()
{
    // No Close follows the MoveTo and LineTo, so the path stays open, and the arrowhead marker
    // depends on that.
    auto path = PathCommandList::Create(SizeF{100, 100}, 5, true, true);
    path->MoveTo(GuidePoint::FromDocumentUnitsXY(0, 0));
    path->LineTo(GuidePoint::FromDocumentUnitsXY(100, 100));
    return PathList::CreateWith(SharePtr<PathCommandList>::Adopt(std::move(path)));
}

UniquePtr<Pen> Arrowed(BYTE r, float widthPx)
{
    // The temporary from Line lives until the end of this statement, so the raw pointer is valid
    // for the clone but must not be kept. The arrow style is then set on the copy.
    std::unique_ptr<Pen> pen = Pen::Clone(Line(r, 0, 0, widthPx).Get());
    pen->SetTailArrowStyle(Render::ArrowTriangle);
    return UniquePtr<Pen>::Adopt(std::move(pen));
}

} // namespace

TEST_F(ShapeBagTest, ASelectionExportsItsCommonValues)
{
    auto red = NewShape(Solid(255, 0, 0));
    auto blue = NewShape(Solid(0, 0, 255));
    PropertyBagPtr bag = PropertyBag::CreateShared(true);
    red->ExportProperties(*bag, nullptr);
    // The second export meets a different colour already in the bag, which turns the key from
    // attached to mixed.
    blue->ExportProperties(*bag, nullptr);
    EXPECT_EQ(Nested(bag, FormBagKey::Fill)->GetState(BrushKey::SolidColor),
              Qel::Property::PropertyStateMixed);
    EXPECT_TRUE(bag->IsMerged());

    // One shape twice: no key changes its state, down into the nested bags;
    // the style says less than the shape's own fill, so it counts as mixed.
    auto lined = NewShape(Solid(255, 0, 0), Line(0, 0, 0, 2));
    PropertyBagPtr once = Exported(*lined), twice = Exported(*lined);
    lined->ExportProperties(*twice, nullptr);
    // The loop below walks only the keys of the first bag, so an extra key in the second would go
    // unnoticed without this count.
    ASSERT_EQ(once->GetCount(), twice->GetCount());
    for (const auto& [key, property] : once->GetEntries())
        EXPECT_EQ(twice->GetState(key), property->GetState()) << key.GetId();
    for (LONG key : {FormBagKey::Fill, FormBagKey::Line})
        for (const auto& [nestedKey, property] : Nested(once, key)->GetEntries())
            EXPECT_EQ(Nested(twice, key)->GetState(nestedKey), property->GetState()) << nestedKey.GetId();
    EXPECT_TRUE(twice->HasValue(FormBagKey::Line));
    EXPECT_EQ(twice->GetState(FormBagKey::Style), Qel::Property::PropertyStateMixed);
    // Without a fill or line of its own the shape departs from its style in nothing, so the key is
    // attached.
    EXPECT_EQ(Exported(*NewShape({}))->GetState(FormBagKey::Style), Qel::Property::PropertyStateAttached);
    EXPECT_TRUE(twice->GetValue<bool>(FormBagKey::Key114));
    EXPECT_EQ(Nested(twice, FormBagKey::Placement)->GetValue<float>(PlacementKey::Width), 40 * kPx);
}

TEST_F(ShapeBagTest, MarkersFollowTheGeometryAndTheLocks)
{
    // Exports afresh on each call, so a lock set between two checks shows in the next one. A
    // marker counts as present when its key has a value.
    auto has = [](Shape& shape, LONG key) { return Exported(shape)->HasValue(key); };
    // A closed preset rectangle takes no arrowheads; it can be extruded.
    auto rect = NewShape(Solid(1, 1, 1));
    rect->GetShapeProperties().geometry.presetType = 300;
    EXPECT_TRUE(has(*rect, FormBagKey::CanChangeType));
    EXPECT_FALSE(has(*rect, FormBagKey::Arrowheads));
    EXPECT_TRUE(has(*rect, FormBagKey::CanExtrude));
    EXPECT_TRUE(has(*rect, FormBagKey::ThreeDApplies));
    rect->SetLocked(LockNoChangeShapeType, true);
    rect->SetLocked(LockNo3D, true);
    EXPECT_FALSE(has(*rect, FormBagKey::CanChangeType));
    EXPECT_FALSE(has(*rect, FormBagKey::CanExtrude));
    EXPECT_FALSE(has(*rect, FormBagKey::ThreeDApplies));

    // An open path takes arrowheads unless they are locked.
    auto line = NewShape({}, Line(0, 0, 0, 1));
    line->SetGeometry(ShapeGeometry(OpenPath()));
    // Set after SetGeometry, because the preset type is part of the geometry handed over there and
    // an earlier value could be replaced with it.
    line->GetShapeProperties().geometry.presetType = 300;
    EXPECT_TRUE(has(*line, FormBagKey::Arrowheads));
    line->SetLocked(LockNoChangeArrowheads, true);
    EXPECT_FALSE(has(*line, FormBagKey::Arrowheads));
}

TEST_F(ShapeBagTest, AnEditedBagComesBackIntoTheShape)
{
    auto shape = NewShape(Solid(255, 0, 0), Line(0, 0, 0, 2));
    MaskListener listener;
    shape->SetListener(&listener);
    PropertyBagPtr bag = Exported(*shape);
    // Only the fill colour and the left edge are edited. The line returns as exported, so its
    // width must still be 2 * kPx afterwards.
    Nested(bag, FormBagKey::Fill)->SetValue<Color>(BrushKey::SolidColor, Color::FromRgb(0, 255, 0), 1);
    Nested(bag, FormBagKey::Placement)->SetValue<float>(PlacementKey::Left, 30 * kPx, 1);
    shape->ImportProperties(*bag, nullptr);
    EXPECT_EQ(shape->GetShapeProperties().fill->GetRepresentativeColor().color, Color::FromRgb(0, 255, 0));
    EXPECT_NEAR(shape->GetTransform().frame.x, 30 * kPx, 1);
    EXPECT_EQ(shape->GetShapeProperties().line->GetWidth(), 2 * kPx);
    // The line mask is expected too, although its width did not change. As Heard matches whole
    // masks, the three changes must arrive as separate notifications.
    for (uint32_t mask : {FormChangeTransform, FormChangeFill, FormChangeLine})
        EXPECT_TRUE(listener.Heard(mask)) << mask;

    // Keys without values leave the shape alone.
    const Transformation before = shape->GetTransform();
    shape->ImportProperties(*PropertyBag::CreateShared(true), nullptr);
    EXPECT_EQ(shape->GetTransform(), before);
}

TEST_F(ShapeBagTest, ThreeDValuesAreRemovedAndCompleted)
{
    auto shape = NewShape(Solid(1, 1, 1));
    shape->GetShapeProperties().geometry.presetType = 300;
    shape->SetScene3D(UniquePtr<Scene3D>::Adopt(Scene3D::Create()));
    PropertyBagPtr bag = Exported(*shape);
    ASSERT_FALSE(Nested(bag, FormBagKey::Scene3D)->GetCount() == 0);
    // The bag still carries the exported scene, so the removal key has to win over the scene
    // values beside it.
    bag->SetValue<bool>(FormBagKey::RemoveScene3D, true, 1);
    shape->ImportProperties(*bag, nullptr);
    EXPECT_TRUE(shape->GetShapeProperties().scene3D.IsEmpty());

    // 3-D shape properties bring a default scene along.
    PropertyBagPtr sp = PropertyBag::CreateShared(true);
    const std::unique_ptr<Sp3D> extrusion = Sp3D::Create(0, 5 * kPx, 0);
    // The bag gets a clone of the properties, separate from those of the extrusion object. It
    // holds no scene key, and the scene was removed above, so the scene found below can only come
    // from this import.
    sp->SetValue<PropertyBagPtr>(FormBagKey::Sp3D, extrusion->GetProperties()->CloneShared(), 5);
    shape->ImportProperties(*sp, nullptr);
    ASSERT_FALSE(shape->GetShapeProperties().sp3D.IsEmpty());
    EXPECT_FLOAT_EQ(shape->GetShapeProperties().sp3D->GetExtrusionHeight(), 5 * kPx);
    EXPECT_FALSE(shape->GetShapeProperties().scene3D.IsEmpty());

    // A shape that takes no 3-D drops them.
    shape->SetLocked(LockNo3D, true);
    // The shape still holds the 3-D properties of the previous import. The same bag must now clear
    // them, not merely be ignored.
    shape->ImportProperties(*sp, nullptr);
    EXPECT_TRUE(shape->GetShapeProperties().sp3D.IsEmpty());
}

TEST_F(ShapeBagTest, StylesGeometriesAndLockedArrowheads)
{
    // Applying a style keeps the line's arrowheads and drops its colour and width.
    auto line = NewShape(Solid(1, 1, 1), Arrowed(255, 4));
    PropertyBagPtr styled = PropertyBag::CreateShared(true);
    const UniquePtr<Style> style = UniquePtr<Style>::Adopt(
        Style::Create(StyleRef::Create(1, Color::FromRgb(0, 0, 0)),
                      StyleRef::Create(2, Color::FromRgb(0, 0, 0)), nullptr, nullptr));
    styled->SetValue<UniquePtr<Style>>(FormBagKey::ApplyStyle, style, 5);
    line->ImportProperties(*styled, nullptr);
    const FormShapeProperties& own = line->GetShapeProperties();
    // Compares pointers: the shape takes the very style object from the bag, not an equal copy.
    EXPECT_EQ(line->GetStyle().Get(), style.Get());
    EXPECT_TRUE(own.fill.IsEmpty());
    ASSERT_FALSE(own.line.IsEmpty());
    EXPECT_EQ(own.line->GetTailArrowStyle(), Render::ArrowTriangle);
    EXPECT_TRUE(own.line->GetBrush().IsEmpty());
    // Asks whether the width is set at all, since a width read from the pen would not show whether
    // it is the pen's own value.
    EXPECT_FALSE(own.line->IsSet(PenKey::Width));

    // Locked arrowheads survive a line import that has none.
    auto locked = NewShape(Solid(1, 1, 1), Arrowed(255, 4));
    locked->SetLocked(LockNoChangeArrowheads, true);
    auto plain = NewShape(Solid(1, 1, 1), Line(0, 0, 255, 1));
    PropertyBagPtr bag = Exported(*plain);
    // The export also carries the locks of the plain shape. Left in, they could lift the arrowhead
    // lock on the target, and the check below would no longer test it.
    bag->Remove(FormBagKey::Locks);
    locked->ImportProperties(*bag, nullptr);
    EXPECT_EQ(locked->GetShapeProperties().line->GetTailArrowStyle(), Render::ArrowTriangle);
    // The rest of the line does come from the bag: the width falls from 4 to 1 pixel while the
    // arrowhead stays.
    EXPECT_FLOAT_EQ(locked->GetShapeProperties().line->GetWidth(), 1 * kPx);

    // A template shape's geometry is taken over unless the shape type is locked.
    auto source = NewShape(Solid(1, 1, 1));
    source->GetShapeProperties().geometry.presetType = 301;
    PropertyBagPtr geometry = PropertyBag::CreateShared(true);
    // The bag holds a raw pointer and the local variable keeps ownership, so the source must
    // outlive both imports.
    geometry->SetValue<Shape*>(FormBagKey::GeometryFrom, source.get(), 5);
    auto target = NewShape(Solid(1, 1, 1));
    target->SetLocked(LockNoChangeShapeType, true);
    target->ImportProperties(*geometry, nullptr);
    EXPECT_EQ(target->GetShapeProperties().geometry.presetType, 0);
    target->SetLocked(LockNoChangeShapeType, false);
    // The same bag again, with only the lock changed: the preset type stays 0 under the lock and
    // becomes 301 without it.
    target->ImportProperties(*geometry, nullptr);
    EXPECT_EQ(target->GetShapeProperties().geometry.presetType, 301);

    // Picture effects alone leave a group fill alone.
    auto grouped = NewShape(UniquePtr<Brush>::Adopt(std::make_unique<GroupBrush>()));
    PropertyBagPtr effectsOnly = PropertyBag::CreateShared(true);
    PropertyBagPtr fill = PropertyBag::CreateShared(false);
    // The fill bag names nothing but picture effects, and even those are an empty bag. With no
    // other fill value present, the import has no reason to replace the group brush.
    fill->SetValue<PropertyBagPtr>(BrushKey::ImageEffects, PropertyBag::CreateShared(false), 1);
    effectsOnly->SetValue<PropertyBagPtr>(FormBagKey::Fill, fill, 5);
    grouped->ImportProperties(*effectsOnly, nullptr);
    EXPECT_EQ(grouped->GetShapeProperties().fill->GetType(), Brush::kGroup);
}
