// What the colour, fill, pen, effect and picture converters share: making
// sets, nested colour and rectangle items, the transparency, angle and skew
// rules, and reading and writing bag keys of a given value type as set
// items only when they are present.
#pragma once

#include "foundation/params/qelparameterset.h"
#include "foundation/property/propertybag.h"
#include "shape/core/degree.h"

namespace Qel::Shape {

class Color;

namespace ParameterSet {

constexpr WORD kItemValue = PARAM_UINT8; // plain values and flags
constexpr WORD kItemUnsigned = PARAM_ULONG;

// A new set held by the holder; an empty holder (error 2 recorded) when it
// cannot be made.
CQelParameterSet MakeSet(DWORD setId);
// The nested set under the item, reset to the id when present, else made.
CQelParameterSet ResetOrCreateSubSet(const CQelParameterSet& set, DWORD item, DWORD setId);
bool HasItem(const CQelParameterSet& set, DWORD item);

// Whether some non-empty colour set inside the set (at any depth, the set
// itself included) does not convert into a colour.
bool HasMalformedColor(const CQelParameterSet& set);

// A colour set under the item; with an absent key, an empty colour set.
void WriteColorKey(const Property::PropertyBag& bag, LONG key, const CQelParameterSet& set, DWORD item);
// The key is set only when the item converts.
void ReadColorKey(const CQelParameterSet& set, DWORD item, Property::PropertyBag& bag, LONG key,
                  LONG state = Property::PropertyStateExplicit);

// An angle normalised into [0, 360].
float NormalizeAngle(float degrees);
// A skew in [270, 360) travels as value - 360; read back, [-90, 0) gets
// 360 added.
float SkewToSet(float degrees);
float SkewFromSet(float value);

// Float keys; alpha keys travel as 1 - value.
void WriteFloatKey(const Property::PropertyBag& bag, LONG key, const CQelParameterSet& set, DWORD item,
                   bool alpha = false);
void ReadFloatKey(const CQelParameterSet& set, DWORD item, Property::PropertyBag& bag, LONG key,
                  bool alpha = false, LONG state = Property::PropertyStateExplicit);
// Angle keys (Util::Degree) by the angle rule, or by the skew rule.
void WriteAngleKey(const Property::PropertyBag& bag, LONG key, const CQelParameterSet& set, DWORD item,
                   bool skew = false);
void ReadAngleKey(const CQelParameterSet& set, DWORD item, Property::PropertyBag& bag, LONG key,
                  bool skew = false);

// Integer keys stored as the value type T (an enum, an integer or bool).
template <class T>
void WriteIntKey(const Property::PropertyBag& bag, LONG key, const CQelParameterSet& set, DWORD item,
                 WORD type = kItemValue)
{
    if (bag.HasValue(key)) ParamSetInt(set, item, LONG(bag.GetValue<T>(key)), type);
}
template <class T>
void ReadIntKey(const CQelParameterSet& set, DWORD item, Property::PropertyBag& bag, LONG key,
                LONG state = Property::PropertyStateExplicit)
{
    if (!HasItem(set, item)) return;
    if constexpr (std::is_same_v<T, bool>)
        bag.SetValue<bool>(key, ParamGetInt(set, item) != 0, state);
    else
        bag.SetValue<T>(key, T(ParamGetInt(set, item)), state);
}

} // namespace ParameterSet
} // namespace Qel::Shape
