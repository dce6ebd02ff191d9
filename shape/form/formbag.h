// The property-bag helpers of forms: the layout of a form's bag, the writers
// and readers of the lock, fill, effects and 3-D sub-bags, the camera
// extraction, the bag queries of the editing commands and the preset types
// that never take 3-D. The typed merges of export bags and the split
// colour/alpha exchange, which the fills, lines and effects of style/ use
// too, are in shape/style/bagmerge.h (included here).
//
// Exporting a selection: each object writes its values into one bag; the first
// value written stays and any disagreement only turns the key mixed (state 3).
#pragma once

#include "foundation/memory/uniqueptr.h"
#include "foundation/property/propertybag.h"
#include "shape/core/style3d.h"
#include "shape/style/bagmerge.h"

#include <memory>
#include <optional>

namespace Qel::Shape {

class Brush;
class Color;
class Effects;
class Form;
class Pen;
class Scene3D;
class Sp3D;
class Style;

namespace Render {
class ImageSource;
} // namespace Render

// Top-level keys of a form's bag.
namespace FormBagKey {
constexpr LONG Locks = 100;         // nested: 300 + i holds lock i (0 to 16), 317 scale to image
constexpr LONG Placement = 101;     // nested: the placement keys 400 to 417
constexpr LONG Fill = 102;          // nested: the fill brush's export
constexpr LONG Line = 103;          // nested: the pen's export
constexpr LONG Effects = 104;       // nested: the effect list's export
constexpr LONG Scene3D = 105;       // nested: the 3-D scene's keys 1100 to 1119
constexpr LONG Sp3D = 106;          // nested: the 3-D shape properties' keys
constexpr LONG Style = 107;         // UniquePtr<Style>: the shape's style references (export)
constexpr LONG GeometryFrom = 108;  // Shape*: a shape whose geometry is taken over (import)
constexpr LONG ApplyStyle = 109;    // UniquePtr<Style>: a style to apply (import)
constexpr LONG RemoveScene3D = 110; // bool: remove the 3-D scene (import)
constexpr LONG RemoveSp3D = 111;    // bool: remove the 3-D shape properties (import)
constexpr LONG CanChangeType = 112; // bool: the shape type may be changed
constexpr LONG ImageFill = 113;     // bool: the fill is an image fill
constexpr LONG Key114 = 114;        // bool: written true by shape, group and table exports
constexpr LONG GroupKey115 = 115;   // bools written true by group exports
constexpr LONG GroupKey116 = 116;
constexpr LONG GroupKey117 = 117;
constexpr LONG Arrowheads = 118;    // bool: arrowheads apply (an open or custom path)
constexpr LONG CanExtrude = 119;    // bool: the shape can be extruded
constexpr LONG ThreeDApplies = 120; // bool: 3-D applies
constexpr LONG FirstLock = 300;
constexpr LONG ScaleToImage = 317;
constexpr LONG PlacementWidth = 402;
constexpr LONG PlacementHeight = 403;
} // namespace FormBagKey

// Stores a camera preset with state 1 (inserted when missing); a property of
// another type fails with BadCast "SetValue".
void SetCameraStyle(const Property::PropertyKey& key, Property::PropertyBag& bag, Render::CameraStyle value);

// Lock flags: a new bag (not waiting for a merge) with 300 + i = lock i for
// i = 0 to 16 (state 1); the forms merge it under 100 with state 5.
Property::PropertyBagPtr ExportLocks(const Form& form);
// Sets every lock 0 to 16 whose key has a value in the nested bag under 100.
void ImportLocks(const Property::PropertyBag& bag, Form& form);

// The fill's export merged under 102 with state 5; without a brush an empty
// bag with state 3 (no fill).
void ExportFillBag(Property::PropertyBag& bag, const Brush* brush);
// Applies the nested bag under key to a copy of the current brush (a new
// default brush when there is none or it is of another type than 626 says),
// interns it and assigns it to target. Nothing changes (and the copy is
// dropped) unless the key has a value whose bag is not empty and has a value
// for 626 naming a brush type 0 to 5.
void ImportFillBag(const Property::PropertyBag& bag, const Property::PropertyKey& key,
                   std::unique_ptr<Brush> brush, Memory::UniquePtr<Brush>& target);
// The same two for the form's effect list under 104.
void ExportEffectsBag(const Effects* effects, Property::PropertyBag& bag);
void ImportEffectsBag(const Property::PropertyBag& bag, std::unique_ptr<Effects> effects,
                      Memory::UniquePtr<Effects>& target);
// Applies the nested bag under 105 (own values only, removals remove) to the
// scene (a new default one when none is given), interns it and assigns it.
void ImportScene3DBag(const Property::PropertyBag& bag, std::unique_ptr<Scene3D> scene,
                      Memory::UniquePtr<Scene3D>& target);
// The line's export (a copy of the 3-D value's bag) merged under 103 (105,
// 106) with state 5; without a value an empty bag with state 3.
void ExportLineBag(Property::PropertyBag& bag, const Pen* line);
void ExportScene3DBag(Property::PropertyBag& bag, const Scene3D* scene);
void ExportSp3DBag(Property::PropertyBag& bag, const Sp3D* sp3D);
// When 103 (106) has a value whose bag is not empty, the pen (a default one
// when none is given) imports it, is interned and assigned to the target;
// otherwise nothing changes.
void ImportLineBag(const Property::PropertyBag& bag, std::unique_ptr<Pen> pen,
                   Memory::UniquePtr<Pen>& target);
void ImportSp3DBag(const Property::PropertyBag& bag, std::unique_ptr<Sp3D> sp3D,
                   Memory::UniquePtr<Sp3D>& target);
// True when 1100, 1101, 1103, 1104 and 1105 all have values.
bool HasCameraStyle(const Property::PropertyBag& bag);
// A new bag (not waiting for a merge) with those five keys copied when the
// bag has them all; empty otherwise.
Property::PropertyBagPtr ExtractCameraStyle(const Property::PropertyBag& bag);

// Queries of the editing commands.
// The nested lock bag under 100 has a value for the key that is false.
bool FormBagFlagIsOff(const Property::PropertyBagPtr& bag, const Property::PropertyKey& key);
bool IsImageFillBag(const Property::PropertyBagPtr& bag);
bool Key114IsSet(const Property::PropertyBagPtr& bag);
// The fill is absent or an empty brush; a mixed fill is not empty.
bool FillBagIsEmpty(const Property::PropertyBagPtr& bag);
bool LineBagIsEmpty(const Property::PropertyBagPtr& bag);
[[nodiscard]] std::optional<float> GetPlacementValue402(const Property::PropertyBagPtr& bag);
std::optional<float> GetPlacementValue403(const Property::PropertyBagPtr& bag);
// (Callers include shape/render/imagesource.h.)
Memory::SharePtr<Render::ImageSource> GetFillImageSource(const Property::PropertyBagPtr& bag);
// 104 is present and its nested bag contains 903 (any state).
bool EffectsBagHasReflection(const Property::PropertyBagPtr& bag);
// The form is a picture, or (deep) some form below it is.
bool ContainsPicture(Form& form, bool deep);

// False for the preset types that never take 3-D.
bool PresetAllowsThreeD(int32_t presetId);

} // namespace Qel::Shape
