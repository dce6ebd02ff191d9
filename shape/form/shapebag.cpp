// A shape's property exchange with the editing services: the export writes
// what the shape looks like (its effective values) into a bag that may
// already hold the merged values of other forms; the import writes what the
// bag holds into the shape's own record and notifies as the setters do.
#include "shape/form/formbag.h"
#include "shape/form/formhelpers.h"
#include "shape/form/formtree.h"
#include "shape/form/shape.h"
#include "shape/style/effect.h"
#include "shape/style/propertykeyshield.h"

namespace Qel::Shape {

using Memory::UniquePtr;
using Property::PropertyBag;
using Property::PropertyBagPtr;
using Property::PropertyStateAttached;
using Property::PropertyStateMixed;

namespace {

// The nested bag under the key when it has a value and is not empty.
PropertyBagPtr FilledNested(const PropertyBag& bag, LONG key)
{
    if (!bag.HasValue(key)) return {};
    PropertyBagPtr nested = bag.GetValue<PropertyBagPtr>(key);
    // A null or empty nested bag counts the same as a missing key, so the import leaves that part
    // of the shape alone and raises no change for it.
    if (nested.IsEmpty() || nested->GetCount() == 0) return {};
    return nested;
}

// Absent and false give the same answer, so a remove or reset key acts only when it is present and
// true.
bool BoolIsTrue(const PropertyBag& bag, LONG key)
{
    return bag.HasValue(key) && bag.GetValue<bool>(key);
}

bool IsGroupFill(const UniquePtr<Brush>& fill)
{
    return fill.Get() && fill->GetType() == Brush::kGroup;
}

// The effective getters hand out interned handles, which other holders may share, so the importers
// get a private copy to edit. An empty handle gives null.
std::unique_ptr<Brush> CopyOf(const UniquePtr<Brush>& value)
{
    return value.Get() ? value->Clone() : nullptr;
}

std::unique_ptr<Effects> CopyOf(const UniquePtr<Effects>& value)
{
    return value.Get() ? value->Clone() : nullptr;
}

// Brushes and effects take the non-template overloads above, which overload resolution prefers;
// the scene and shape 3-D values end up here.
template <class T>
std::unique_ptr<T> CopyOf(const UniquePtr<T>& value)
{
    return value.CloneValue();
}

} // namespace

// Each part is resolved to its effective value first, so a shape that takes its line from a style
// or render source exports the line it shows, not an empty one. Only the locks, a group fill and
// the style come straight from the shape's own state.
void Shape::ExportProperties(PropertyBag& bag, const Theme* theme)
{
    ShapeRecord& record = *m_record;
    bag.MergeValue(FormBagKey::Locks, ExportLocks(*this), PropertyStateAttached);
    // A locked shape writes nothing here rather than false; the other capability flags below work
    // the same way.
    if (!IsLocked(LockNoChangeShapeType)) MergeBool(FormBagKey::CanChangeType, bag, true);
    bag.MergeValue(FormBagKey::Placement, ExportTransformProperties(*this), PropertyStateAttached);

    UniquePtr<Brush> fill = record.shapeProperties.fill;
    // A group fill of the shape's own is exported as it stands; any other fill, including none, is
    // replaced by the effective one.
    if (!IsGroupFill(fill)) GetEffectiveFill(fill, theme);
    ExportFillBag(bag, fill.Get());
    if (fill.Get() && fill->GetType() == Brush::kImage) MergeBool(FormBagKey::ImageFill, bag, true);

    UniquePtr<Pen> line;
    GetEffectiveLine(line, theme);
    ExportLineBag(bag, line.Get());

    UniquePtr<Effects> effects;
    GetEffectiveEffects(effects, theme);
    if (effects.Get()) {
        ExportEffectsBag(effects.Get(), bag);
    } else {
        // Without effects an empty set is exported, so the bag still receives an effects part from
        // this shape.
        const std::unique_ptr<Effects> none = Effects::Create();
        ExportEffectsBag(none.get(), bag);
    }
    MergeBool(FormBagKey::Key114, bag, true);

    UniquePtr<Scene3D> scene;
    GetEffectiveScene3D(scene, theme);
    ExportScene3DBag(bag, scene.Get());
    UniquePtr<Sp3D> sp3D;
    GetEffectiveSp3D(sp3D, theme);
    ExportSp3DBag(bag, sp3D.Get());

    const FormShapeProperties& own = record.shapeProperties;
    // Own fill, line or effects override what the style gives, so the style alone no longer
    // describes the look and is merged as mixed. A shape with a style and its own fill exports
    // mixed; one whose only own value is a 3-D scene still exports attached.
    const bool ownValues = own.fill.Get() || own.line.Get() || own.effects.Get();
    MergeStyle(bag, FormBagKey::Style, record.style, ownValues ? PropertyStateMixed : PropertyStateAttached);

    const ShapeGeometry& geometry = GetEffectiveGeometry();
    const bool threeD = !IsLocked(LockNo3D) && PresetAllowsThreeD(geometry.presetType);
    if (const PathList* paths = geometry.pathList.Get()) {
        // With presetType 0 the arrowhead flag needs only the lock to be open; any other preset
        // also needs paths that are not closed. A closed preset therefore gets no flag even when
        // unlocked.
        if ((geometry.presetType == 0 || !paths->IsClosed()) && !IsLocked(LockNoChangeArrowheads))
            MergeBool(FormBagKey::Arrowheads, bag, true);
        if (paths->AnyExtrusionOk() && threeD) MergeBool(FormBagKey::CanExtrude, bag, true);
    }
    if (threeD) MergeBool(FormBagKey::ThreeDApplies, bag, true);
    bag.SetMerged(true);
}

// Parts are handled in a fixed order, and later ones override earlier ones. A changed part
// generally starts from a copy of the effective value, so a bag holding only some keys keeps the
// rest of the look, and the result becomes the shape's own value.
void Shape::ImportProperties(PropertyBag& bag, const Theme* theme)
{
    ShapeRecord& record = *m_record;
    FormShapeProperties& own = record.shapeProperties;
    // Locks come first because the arrowhead and geometry steps below test them: a bag that both
    // sets the arrowhead lock and brings new arrowheads leaves the arrowheads as they were.
    ImportLocks(bag, *this);

    if (bag.HasValue(FormBagKey::Placement)) {
        ImportTransformProperties(*bag.GetValue<PropertyBagPtr>(FormBagKey::Placement), *this);
        ValueChanged(FormChangeTransform);
    }

    if (PropertyBagPtr fillBag = FilledNested(bag, FormBagKey::Fill); fillBag.Get()) {
        UniquePtr<Brush> effective;
        GetEffectiveFill(effective, theme);
        // A bag with a fill type may change the kind of fill. Without one, only picture
        // adjustments are accepted, and only when the effective fill is an image: image effects
        // sent to a solid fill change nothing.
        if (fillBag->HasValue(BrushKey::Type)) {
            ImportFillBag(bag, FormBagKey::Fill, CopyOf(effective), own.fill);
            ValueChanged(FormChangeFill);
            m_renderData.Release();
        } else if ((fillBag->HasValue(BrushKey::ImageEffects) ||
                    BoolIsTrue(*fillBag, BrushKey::ImageReset)) &&
                   !IsGroupFill(own.fill) && effective.Get() && effective->GetType() == Brush::kImage) {
            // The picture may come from the style or render source, so the clone is edited and
            // stored as the shape's own fill, leaving the source as it was.
            std::unique_ptr<Brush> image = effective->Clone();
            if (image) {
                image->ImportProperties(fillBag);
                own.fill = UniquePtr<Brush>::Adopt(std::move(image));
                ValueChanged(FormChangeFill);
                m_renderData.Release();
            }
        }
    }

    if (PropertyBagPtr lineBag = FilledNested(bag, FormBagKey::Line); lineBag.Get()) {
        std::unique_ptr<Pen> pen = own.line.Get() ? Pen::Clone(own.line.Get()) : Pen::CreateDefault();
        UniquePtr<Pen> effective;
        GetEffectiveLine(effective, theme);
        // The pen starts from the own line or a default, neither of which need carry the colour on
        // show; taking the effective brush keeps that colour when the bag changes, say, only the
        // width.
        if (pen && effective.Get()) pen->SetBrush(effective->GetBrush());
        {
            // The arrowheads stay while they are locked.
            PropertyKeyShield shield(*lineBag);
            if (IsLocked(LockNoChangeArrowheads))
                for (LONG key :
                     {PenKey::HeadArrow, PenKey::HeadArrowSize, PenKey::TailArrow, PenKey::TailArrowSize})
                    shield.Add(key);
            // The shield must still be alive during this call, and the block ends it before the
            // change is announced.
            ImportLineBag(bag, std::move(pen), own.line);
        }
        ValueChanged(FormChangeLine);
    }

    if (FilledNested(bag, FormBagKey::Effects).Get()) {
        UniquePtr<Effects> effective;
        GetEffectiveEffects(effective, theme);
        ImportEffectsBag(bag, CopyOf(effective), own.effects);
        ValueChanged(FormChangeEffects);
    }

    const bool threeD = Allows3D();
    // Removal wins over a scene in the same bag. A shape that does not allow 3-D loses its own
    // scene on every import, even one that brings only a fill.
    if (BoolIsTrue(bag, FormBagKey::RemoveScene3D) || !threeD) {
        SetScene3D(UniquePtr<Scene3D>());
    } else if (FilledNested(bag, FormBagKey::Scene3D).Get()) {
        UniquePtr<Scene3D> effective;
        GetEffectiveScene3D(effective, theme);
        ImportScene3DBag(bag, CopyOf(effective), own.scene3D);
        ValueChanged(FormChangeScene3D);
    }

    Memory::SharePtr<PathList> paths;
    GetGeometryPath(paths);
    const bool extrudable = paths.Get() && paths->AnyExtrusionOk();
    // Stricter than the scene test: at least one laid-out path must also allow extrusion,
    // otherwise the own values are cleared whatever the bag holds.
    if (BoolIsTrue(bag, FormBagKey::RemoveSp3D) || !extrudable || !threeD) {
        SetSp3D(UniquePtr<Sp3D>());
    } else if (FilledNested(bag, FormBagKey::Sp3D).Get()) {
        UniquePtr<Sp3D> effective;
        GetEffectiveSp3D(effective, theme);
        ImportSp3DBag(bag, CopyOf(effective), own.sp3D);
        UniquePtr<Scene3D> scene;
        GetEffectiveScene3D(scene, theme);
        // The 3-D values are given a scene to go with them: a default one is stored when neither
        // the shape nor its sources supply any.
        if (!scene.Get()) own.scene3D = UniquePtr<Scene3D>::Adopt(Scene3D::Create());
        ValueChanged(FormChangeSp3D);
    }

    if (bag.HasValue(FormBagKey::ApplyStyle)) {
        // The line's arrowheads survive the style; its colour and width do not.
        UniquePtr<Pen> effective;
        // The effective line has to be read before the own line and style are replaced below, or
        // the old arrowheads would be lost.
        GetEffectiveLine(effective, theme);
        std::unique_ptr<Pen> arrows = Pen::CreateDefault();
        bool anyArrow = false;
        if (const Pen* line = effective.Get(); line && arrows) {
            // Each arrowhead property is copied only if it was set, so an unset one is not turned
            // into an explicit value.
            if (line->HasValue(PenKey::HeadArrow)) {
                arrows->SetHeadArrowStyle(line->GetHeadArrowStyle());
                anyArrow = true;
            }
            if (line->HasValue(PenKey::HeadArrowSize)) {
                arrows->SetHeadArrowSize(line->GetHeadArrowSize());
                anyArrow = true;
            }
            if (line->HasValue(PenKey::TailArrow)) {
                arrows->SetTailArrowStyle(line->GetTailArrowStyle());
                anyArrow = true;
            }
            if (line->HasValue(PenKey::TailArrowSize)) {
                arrows->SetTailArrowSize(line->GetTailArrowSize());
                anyArrow = true;
            }
        }
        // Fill, line and effects imported above from the same bag are dropped here, so an applied
        // style wins over them. The own 3-D values stay.
        own.line.Release();
        own.fill.Release();
        own.effects.Release();
        record.style = bag.GetValue<UniquePtr<Style>>(FormBagKey::ApplyStyle);
        // Without any arrowhead value the own line stays empty, leaving the line entirely to the
        // new style and the render source.
        if (anyArrow) own.line = UniquePtr<Pen>::Adopt(std::move(arrows));
        ValueChanged(FormChangeStyle);
    }

    if (bag.HasValue(FormBagKey::GeometryFrom) && !IsLocked(LockNoChangeShapeType)) {
        if (Shape* source = bag.GetValue<Shape*>(FormBagKey::GeometryFrom))
            CopyPresetGeometry(*source, *this);
        ValueChanged(Qel::Type::Flag::FromBit(1).Word(0));
    }

    // The placement bag is read a second time, after the geometry may have been swapped, so the
    // scale is applied to the shape in its final form.
    if (bag.HasValue(FormBagKey::Placement))
        ApplyScaleProperties(*bag.GetValue<PropertyBagPtr>(FormBagKey::Placement), *this);
}

} // namespace Qel::Shape
