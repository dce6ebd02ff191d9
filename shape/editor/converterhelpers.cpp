/*
 * Carries single values between a property bag and a parameter set, in pairs of writer and reader.
 * A conversion done by the writer (1 - value for alpha, the shift of a skew) is undone by its
 * reader, so the two must change together. Apart from colours, a key missing from the bag writes
 * nothing, and a missing item leaves the bag's key as it was. The search for malformed colours
 * stands apart from this and walks a whole set recursively.
 */
#include "shape/editor/converterhelpers.h"

#include "shape/editor/brushconverter.h"
#include "shape/style/color.h"

#include <cmath>

namespace Qel::Shape::ParameterSet {

using Property::PropertyBag;

namespace {

// An empty colour set does not count as malformed, because WriteColorKey leaves one for an absent
// key.
bool HelperIsColorSetMalformed(const CQelParameterSet& set)
{
    if (!set.Get() || set->GetSetId() != ColorSetId || set->GetCount() == 0) return false;
    Color color;
    return !ColorFromParameterSet(set, color);
}

} // namespace

CQelParameterSet MakeSet(DWORD setId)
{
    CQelParameterSet holder;
    holder.Attach(CreateParameterSet(setId));
    return holder;
}

CQelParameterSet ResetOrCreateSubSet(const CQelParameterSet& set, DWORD item, DWORD setId)
{
    CQelParameterSet nested;
    if (!set.Get()) return nested;
    if (IQelParameterSet* present = set->GetSubSet(item)) {
        present->Reset(setId);
        nested = present;
    } else {
        nested = set->CreateSubSet(item, setId);
    }
    return nested;
}

bool HasItem(const CQelParameterSet& set, DWORD item)
{
    return set.Get() && set->HasItem(item);
}

void WriteColorKey(const PropertyBag& bag, LONG key, const CQelParameterSet& set, DWORD item)
{
    // The nested set is made or reset before the key is looked up, so an absent key also clears a
    // colour the item held earlier.
    const CQelParameterSet nested = ResetOrCreateSubSet(set, item, ColorSetId);
    if (nested.Get() && bag.HasValue(key)) ColorToParameterSet(bag.GetValue<Color>(key), nested);
}

void ReadColorKey(const CQelParameterSet& set, DWORD item, PropertyBag& bag, LONG key, LONG state)
{
    CQelParameterSet nested;
    if (!ParamGetSubSet(set, item, nested)) return;
    Color color;
    // A colour that does not convert leaves the key's earlier value and state untouched.
    if (ColorFromParameterSet(nested, color)) bag.SetValue<Color>(key, color, state);
}

float NormalizeAngle(float degrees)
{
    return Util::Degree(degrees).Value();
}

float SkewToSet(float degrees)
{
    // For example 350 becomes -10 and 270 becomes -90, while 45 and 360 pass unchanged.
    return degrees >= 270.0f && degrees < 360.0f ? degrees - 360.0f : degrees;
}

float SkewFromSet(float value)
{
    // Undoes SkewToSet: -10 gives 350. A value below -90, such as -120, gets no shift here and is
    // left to NormalizeAngle.
    return NormalizeAngle(value >= -90.0f && value < 0.0f ? value + 360.0f : value);
}

void WriteFloatKey(const PropertyBag& bag, LONG key, const CQelParameterSet& set, DWORD item, bool alpha)
{
    if (!bag.HasValue(key)) return;
    const float value = bag.GetValue<float>(key);
    // An alpha of 0.25 is written as 0.75; ReadFloatKey subtracts again and gets 0.25 back.
    ParamSetFloat(set, item, alpha ? 1.0f - value : value);
}

void ReadFloatKey(const CQelParameterSet& set, DWORD item, PropertyBag& bag, LONG key, bool alpha, LONG state)
{
    if (!HasItem(set, item)) return;
    const float value = ParamGetFloat(set, item);
    bag.SetValue<float>(key, alpha ? 1.0f - value : value, state);
}

void WriteAngleKey(const PropertyBag& bag, LONG key, const CQelParameterSet& set, DWORD item, bool skew)
{
    if (!bag.HasValue(key)) return;
    const float value = bag.GetValue<Util::Degree>(key).Value();
    ParamSetFloat(set, item, skew ? SkewToSet(value) : value);
}

void ReadAngleKey(const CQelParameterSet& set, DWORD item, PropertyBag& bag, LONG key, bool skew)
{
    if (!HasItem(set, item)) return;
    const float value = ParamGetFloat(set, item);
    // Both branches end in NormalizeAngle, since SkewFromSet calls it itself.
    bag.SetValue<Util::Degree>(key, Util::Degree(skew ? SkewFromSet(value) : NormalizeAngle(value)),
                               Property::PropertyStateExplicit);
}

bool HasMalformedColor(const CQelParameterSet& set)
{
    if (!set.Get()) return false;
    if (HelperIsColorSetMalformed(set)) return true;
    // GetNextId advances the position, and the loop ends once that is zero. Items that are neither
    // a nested set nor an array are passed over.
    for (ParamPosition position = set->GetStartPosition(); position;) {
        DWORD id = 0;
        set->GetNextId(position, &id);
        if (IQelParameterSet* nested = set->GetSubSet(id)) {
            if (HasMalformedColor(CQelParameterSet(nested))) return true;
        } else if (IQelParameterArray* array = set->GetArray(id)) {
            for (int i = 0; i < array->GetCount(); ++i)
                if (HasMalformedColor(CQelParameterSet(array->GetSubSetAt(i)))) return true;
        }
    }
    return false;
}

} // namespace Qel::Shape::ParameterSet
