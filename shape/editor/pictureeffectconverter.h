// A picture's colour effects (the picture effect bag of an image fill,
// keys 800 to 807) as an action parameter set that also names the colour
// mode, and back; read back, a set carries the removal markers that make
// the picture drop the effects the mode excludes.
#pragma once

#include "foundation/property/propertybag.h"
#include "platform/base/wintypes.h"

class CQelParameterSet;
struct IQelParameterSet;

namespace Qel::Shape {

class Duotone;

namespace ParameterSet {
constexpr DWORD PictureEffectsSetId = 0x800E;
constexpr DWORD AlphaModFixSetId = 0x800F;
constexpr DWORD BiLevelSetId = 0x8010;
constexpr DWORD DuotoneSetId = 0x8012;
constexpr DWORD LuminanceSetId = 0x8013;
constexpr DWORD ArtSetId = 0x801D;
} // namespace ParameterSet

// Each writing function gives a new set (one reference, null when it cannot
// be made); each reading function a new shared bag.
IQelParameterSet* PictureEffectsToParameterSet(const Property::PropertyBagPtr& bag);
Property::PropertyBagPtr PictureEffectsFromParameterSet(const CQelParameterSet& set);

IQelParameterSet* AlphaModFixToParameterSet(const Property::PropertyBagPtr& bag);
Property::PropertyBagPtr AlphaModFixFromParameterSet(const CQelParameterSet& set);
IQelParameterSet* BiLevelToParameterSet(const Property::PropertyBagPtr& bag);
Property::PropertyBagPtr BiLevelFromParameterSet(const CQelParameterSet& set);
// Both colours, or nothing when either is missing.
IQelParameterSet* DuotoneToParameterSet(const Property::PropertyBagPtr& bag);
Property::PropertyBagPtr DuotoneFromParameterSet(const CQelParameterSet& set);
IQelParameterSet* LuminanceToParameterSet(const Property::PropertyBagPtr& bag);
Property::PropertyBagPtr LuminanceFromParameterSet(const CQelParameterSet& set);
IQelParameterSet* ArtToParameterSet(const Property::PropertyBagPtr& bag);
// Nothing unless the set names the style.
Property::PropertyBagPtr ArtFromParameterSet(const CQelParameterSet& set);
// The duotone set of an effect's two colours.
IQelParameterSet* DuotoneEffectToParameterSet(const Duotone& effect);

} // namespace Qel::Shape
