/*
 * Carries a form's fill, line, effects, 3-D settings and locks to and from property bags nested in
 * one outer bag. The style exports merge into a bag that may already hold other forms' values. The
 * style imports look up the nested bag, start from the object handed in or else a new one, apply
 * the bag and then give the result to the target; an absent or empty nested bag leaves the target
 * as it was. Most of the other functions read a bag to answer a single question and change
 * nothing.
 */
#include "shape/form/formbag.h"

#include "shape/form/form.h"
#include "shape/form/holders.h"
#include "shape/render/imagesource.h"
#include "shape/style/brush.h"
#include "shape/style/color.h"
#include "shape/style/effectlist.h"
#include "shape/style/pen.h"
#include "shape/style/scene3d.h"
#include "shape/style/style.h"

#include <algorithm>
#include <iterator>

namespace Qel::Shape {

using Property::PropertyBag;
using Property::PropertyBagPtr;
using Property::PropertyKey;
using Property::PropertyStateAttached;
using Property::PropertyStateExplicit;
using Property::PropertyStateMixed;

namespace {

// The nested bag under the key when the key has a value; empty otherwise.
PropertyBagPtr Nested(const PropertyBag& bag, const PropertyKey& key)
{
    // Tested first because a key can be held without a value, which reads here the same as an
    // absent key.
    if (!bag.HasValue(key)) return PropertyBagPtr();
    return bag.GetValue<PropertyBagPtr>(key);
}

PropertyBagPtr Nested(const PropertyBagPtr& bag, const PropertyKey& key)
{
    return bag.IsEmpty() ? PropertyBagPtr() : Nested(*bag, key);
}

bool IsEmptyBag(const PropertyBagPtr& bag)
{
    return bag.IsEmpty() || bag->GetCount() == 0;
}

// The stored bag under key with state 5, or an empty bag with state 3 for an
// absent value.
void MergeSubBag(PropertyBag& bag, const PropertyKey& key, const PropertyBagPtr& nested)
{
    if (!nested.IsEmpty()) {
        bag.MergeValue(key, nested, PropertyStateAttached);
    } else {
        bag.MergeValue(key, PropertyBag::CreateShared(false), PropertyStateMixed);
    }
}

// The camera keys that HasCameraStyle tests, in its order.
constexpr LONG kCameraKeys[] = {1100, 1101, 1103, 1104, 1105};

// Preset types without 3-D, ascending.
constexpr int32_t kNoThreeDPresets[] = {0,   100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 325, 326,
                                        341, 342, 343, 344, 345, 346, 347, 348, 607, 800, 801, 803, 804,
                                        805, 806, 807, 808, 809, 810, 811, 812, 813, 814, 815};

} // namespace

void SetCameraStyle(const PropertyKey& key, PropertyBag& bag, Render::CameraStyle value)
{
    bag.SetValue<Render::CameraStyle>(key, value, Property::PropertyStateExplicit);
}

PropertyBagPtr ExportLocks(const Form& form)
{
    PropertyBagPtr bag = PropertyBag::CreateShared(false);
    // Indexes 0 to 16 go out, LockNoRot (5) for example under FirstLock + 5. LockContentsFrozen,
    // LockNo3D and LockSilent (17 to 19) lie beyond the loop and do not reach the bag.
    for (LONG i = 0; i <= 16; ++i)
        bag->SetValue<bool>(FormBagKey::FirstLock + i, form.IsLocked(static_cast<unsigned>(i)),
                            Property::PropertyStateExplicit);
    return bag;
}

void ImportLocks(const PropertyBag& bag, Form& form)
{
    PropertyBagPtr locks = Nested(bag, FormBagKey::Locks);
    if (locks.IsEmpty()) return;
    for (LONG i = 0; i <= 16; ++i) {
        const LONG key = FormBagKey::FirstLock + i;
        // A key without a value leaves that lock as the form has it, so a partly filled bag
        // changes just the locks it gives.
        if (locks->HasValue(key)) form.SetLocked(static_cast<unsigned>(i), locks->GetValue<bool>(key));
    }
}

void ExportFillBag(PropertyBag& bag, const Brush* brush)
{
    // Stays empty for a null brush, which MergeSubBag then records as a mixed key rather than
    // leaving the key out.
    PropertyBagPtr nested;
    if (brush) {
        nested = PropertyBag::CreateShared(true);
        brush->ExportProperties(nested);
    }
    MergeSubBag(bag, FormBagKey::Fill, nested);
}

void ImportFillBag(const PropertyBag& bag, const PropertyKey& key, std::unique_ptr<Brush> brush,
                   Memory::UniquePtr<Brush>& target)
{
    PropertyBagPtr nested = Nested(bag, key);
    // Without a type there is no telling which brush to build, so such a bag is ignored even if it
    // holds other fill values.
    if (IsEmptyBag(nested) || !nested->HasValue(BrushKey::Type)) return;
    const Brush::Type type = nested->GetValue<Brush::Type>(BrushKey::Type);
    if (type < Brush::kEmpty || type > Brush::kGroup) return;
    // A brush of the same type is kept, so its present values are the base for the import; a
    // change of type starts from a new brush and drops the old one.
    if (!brush || brush->GetType() != type) brush = Brush::CreateOfType(type);
    if (!brush) return;
    brush->ImportProperties(nested);
    // The target is assigned last, so each early return above leaves it untouched.
    target = Memory::UniquePtr<Brush>::Adopt(std::move(brush));
}

void ExportEffectsBag(const Effects* effects, PropertyBag& bag)
{
    PropertyBagPtr nested;
    if (effects) {
        nested = PropertyBag::CreateShared(true);
        effects->ExportProperties(nested);
    }
    MergeSubBag(bag, FormBagKey::Effects, nested);
}

void ImportEffectsBag(const PropertyBag& bag, std::unique_ptr<Effects> effects,
                      Memory::UniquePtr<Effects>& target)
{
    PropertyBagPtr nested = Nested(bag, FormBagKey::Effects);
    if (IsEmptyBag(nested)) return;
    if (!effects) effects = Effects::Create();
    if (!effects) return;
    effects->ImportProperties(nested);
    target = Memory::UniquePtr<Effects>::Adopt(std::move(effects));
}

void ImportScene3DBag(const PropertyBag& bag, std::unique_ptr<Scene3D> scene,
                      Memory::UniquePtr<Scene3D>& target)
{
    PropertyBagPtr nested = Nested(bag, FormBagKey::Scene3D);
    if (IsEmptyBag(nested)) return;
    if (!scene) scene = Scene3D::Create();
    if (!scene) return;
    scene->GetProperties()->Apply(*nested, true);
    target = Memory::UniquePtr<Scene3D>::Adopt(std::move(scene));
}

void ExportLineBag(PropertyBag& bag, const Pen* line)
{
    PropertyBagPtr nested;
    if (line) {
        nested = PropertyBag::CreateShared(true);
        line->ExportProperties(nested);
    }
    MergeSubBag(bag, FormBagKey::Line, nested);
}

void ExportScene3DBag(PropertyBag& bag, const Scene3D* scene)
{
    // A clone goes out, so that changing the exported bag does not change the scene.
    MergeSubBag(bag, FormBagKey::Scene3D, scene ? scene->GetProperties()->CloneShared() : PropertyBagPtr());
}

void ExportSp3DBag(PropertyBag& bag, const Sp3D* sp3D)
{
    MergeSubBag(bag, FormBagKey::Sp3D, sp3D ? sp3D->GetProperties()->CloneShared() : PropertyBagPtr());
}

void ImportLineBag(const PropertyBag& bag, std::unique_ptr<Pen> pen, Memory::UniquePtr<Pen>& target)
{
    PropertyBagPtr nested = Nested(bag, FormBagKey::Line);
    if (IsEmptyBag(nested)) return;
    // A form without a line gets a default pen first, so that a bag with a single pen value has a
    // pen to be applied to.
    if (!pen) pen = Pen::CreateDefault();
    if (!pen) return;
    pen->ImportProperties(nested);
    target = Memory::UniquePtr<Pen>::Adopt(std::move(pen));
}

void ImportSp3DBag(const PropertyBag& bag, std::unique_ptr<Sp3D> sp3D, Memory::UniquePtr<Sp3D>& target)
{
    PropertyBagPtr nested = Nested(bag, FormBagKey::Sp3D);
    if (IsEmptyBag(nested)) return;
    if (!sp3D) sp3D = std::make_unique<Sp3D>();
    // A top bevel that carries only a preset changes the preset of the
    // form's bevel and keeps a size of its own.
    Sp3D::ApplyBagTo(*nested, *sp3D);
    target = Memory::UniquePtr<Sp3D>::Adopt(std::move(sp3D));
}

bool HasCameraStyle(const PropertyBag& bag)
{
    return std::all_of(std::begin(kCameraKeys), std::end(kCameraKeys),
                       [&](LONG key) { return bag.HasValue(key); });
}

PropertyBagPtr ExtractCameraStyle(const PropertyBag& bag)
{
    PropertyBagPtr camera = PropertyBag::CreateShared(false);
    // All five camera keys are needed: with four of them the result is an empty bag, not a null
    // handle, so callers can use it without a null test.
    if (!HasCameraStyle(bag)) return camera;
    SetCameraStyle(Key3D::CameraStyle, *camera, bag.GetValue<Render::CameraStyle>(Key3D::CameraStyle));
    for (LONG key :
         {Key3D::CameraFov, Key3D::CameraLatitude, Key3D::CameraLongitude, Key3D::CameraRevolution})
        camera->SetValue<Util::Degree>(key, bag.GetValue<Util::Degree>(key), Property::PropertyStateExplicit);
    return camera;
}

bool FormBagFlagIsOff(const PropertyBagPtr& bag, const PropertyKey& key)
{
    PropertyBagPtr locks = Nested(bag, FormBagKey::Locks);
    // True for a flag stored as false. A missing bag and a key without a value give false, just as
    // a set flag does, so a false answer does not prove that the flag is on.
    return !locks.IsEmpty() && locks->HasValue(key) && !locks->GetValue<bool>(key);
}

bool IsImageFillBag(const PropertyBagPtr& bag)
{
    if (IsEmptyBag(bag) || !bag->HasValue(FormBagKey::ImageFill)) return false;
    return bag->GetValue<bool>(FormBagKey::ImageFill);
}

bool Key114IsSet(const PropertyBagPtr& bag)
{
    if (IsEmptyBag(bag) || !bag->HasValue(FormBagKey::Key114)) return false;
    return bag->GetValue<bool>(FormBagKey::Key114);
}

bool FillBagIsEmpty(const PropertyBagPtr& bag)
{
    if (bag.IsEmpty()) return true;
    // A key held without a value means an undetermined fill, so the answer is false; a key that is
    // not there at all counts as no fill and gives true.
    if (!bag->HasValue(FormBagKey::Fill)) return !bag->Contains(FormBagKey::Fill);
    PropertyBagPtr fill = bag->GetValue<PropertyBagPtr>(FormBagKey::Fill);
    return !fill.IsEmpty() && fill->HasValue(BrushKey::Type) &&
           fill->GetValue<Brush::Type>(BrushKey::Type) == Brush::kEmpty;
}

bool LineBagIsEmpty(const PropertyBagPtr& bag)
{
    // The line's bag carries its own fill under the same key, so the fill test serves for it.
    // Unlike a missing fill, a missing line gives false, while a line bag with no fill key gives
    // true.
    PropertyBagPtr line = Nested(bag, FormBagKey::Line);
    return !line.IsEmpty() && FillBagIsEmpty(line);
}

namespace {

// An empty result sets a missing value apart from a stored 0.
std::optional<float> PlacementValue(const PropertyBagPtr& bag, LONG key)
{
    PropertyBagPtr placement = Nested(bag, FormBagKey::Placement);
    if (placement.IsEmpty() || !placement->HasValue(key)) return std::nullopt;
    return placement->GetValue<float>(key);
}

} // namespace

std::optional<float> GetPlacementValue402(const PropertyBagPtr& bag)
{
    return PlacementValue(bag, FormBagKey::PlacementWidth);
}

std::optional<float> GetPlacementValue403(const PropertyBagPtr& bag)
{
    return PlacementValue(bag, FormBagKey::PlacementHeight);
}

Memory::SharePtr<Render::ImageSource> GetFillImageSource(const PropertyBagPtr& bag)
{
    PropertyBagPtr fill = Nested(bag, FormBagKey::Fill);
    if (fill.IsEmpty() || !fill->HasValue(BrushKey::ImageSource)) return {};
    return fill->GetValue<Render::ImageSourcePtr>(BrushKey::ImageSource);
}

bool EffectsBagHasReflection(const PropertyBagPtr& bag)
{
    if (bag.IsEmpty() || !bag->Contains(FormBagKey::Effects)) return false;
    const PropertyBagPtr& effects = bag->GetValue<PropertyBagPtr>(FormBagKey::Effects);
    // Asks for the key, not for a value, so a reflection slot held without a value counts too.
    return !effects.IsEmpty() && effects->Contains(EffectKey::ReflectionSlot);
}

// Without deep the form alone is tested, not its children. With it the search goes down through
// every level, as the recursion passes true on, and stops at the first picture found; empty child
// handles are skipped.
bool ContainsPicture(Form& form, bool deep)
{
    if (PictureHolder(form).Get()) return true;
    if (!deep) return false;
    const int count = form.GetChildCount();
    for (int i = 0; i < count; ++i) {
        Memory::SharePtr<Form> child;
        form.GetChild(child, i);
        if (child.Get() && ContainsPicture(*child, true)) return true;
    }
    return false;
}

bool PresetAllowsThreeD(int32_t presetId)
{
    // The binary search needs the table in ascending order, so a new id must go in at its sorted
    // place. Id 105 is found and gives false; 200 is not in the table and gives true, as does an
    // id unknown to the library.
    return !std::binary_search(std::begin(kNoThreeDPresets), std::end(kNoThreeDPresets), presetId);
}

} // namespace Qel::Shape
