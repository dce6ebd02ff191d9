/*
 * Merges typed values into a shared bag and splits or rejoins colour and alpha. Each merge inserts
 * an absent key, and otherwise compares with the stored value and at most marks the key mixed. The
 * bag's merged flag tells whether an earlier object has already been written, which decides the
 * state of a newly inserted key. ExportColorWithAlpha builds on the colour and float merges, while
 * ImportColorWithAlpha writes straight into its target.
 */
#include "shape/style/bagmerge.h"

#include "shape/style/color.h"
#include "shape/style/style.h"

namespace Qel::Shape {

using Property::PropertyBag;
using Property::PropertyKey;
using Property::PropertyStateAttached;
using Property::PropertyStateExplicit;
using Property::PropertyStateMixed;

namespace {

// The stored value of a present key; a value of another type fails as a merge.
template <class T>
const T& StoredValue(PropertyBag& bag, const PropertyKey& key)
{
    try {
        return bag.GetValue<T>(key);
    } catch (const Property::BadCast&) {
        throw Property::BadCast("MergeValue");
    }
}

// The stored value is read before the state is tested, so a type mismatch throws even when the key
// is already mixed. With values 1, 2, 1 the second marks the key mixed and the third changes
// nothing.
template <class T, class Differs>
void MergePresent(PropertyBag& bag, const PropertyKey& key, const T& value, Differs differs)
{
    const T& stored = StoredValue<T>(bag, key);
    if (bag.GetState(key) == PropertyStateMixed) return;
    if (differs(stored, value)) bag.MarkMixed(key);
}

} // namespace

void MergeBool(const PropertyKey& key, PropertyBag& bag, bool value)
{
    if (!bag.Contains(key)) {
        bag.SetValue<bool>(key, value, PropertyStateAttached);
        return;
    }
    MergePresent<bool>(bag, key, value, [](bool a, bool b) { return a != b; });
}

void MergeFloat(PropertyBag& bag, const PropertyKey& key, float value, LONG state)
{
    if (!bag.Contains(key)) {
        // In a merged bag, an absent key means that an earlier object did not supply it, so the
        // objects already disagree. Attached values are exempt from this.
        if (bag.IsMerged() && state != PropertyStateAttached) state = PropertyStateMixed;
        bag.SetValue<float>(key, value, state);
        return;
    }
    if (state == PropertyStateMixed) {
        // Called only for its type check; the result is not needed.
        StoredValue<float>(bag, key);
        bag.MarkMixed(key);
        return;
    }
    // The comparison is exact, without tolerance, and a NaN differs even from another NaN.
    MergePresent<float>(bag, key, value, [](float a, float b) { return a != b; });
}

void MergeColor(PropertyBag& bag, const PropertyKey& key, const Color& color)
{
    if (!bag.Contains(key)) {
        bag.SetValue<Color>(key, color, bag.IsMerged() ? PropertyStateMixed : PropertyStateExplicit);
        return;
    }
    MergePresent<Color>(bag, key, color, [](const Color& a, const Color& b) { return a != b; });
}

void ExportColorWithAlpha(const PropertyBag& source, const PropertyKey& colorKey, PropertyBag& target,
                          const PropertyKey& alphaKey)
{
    if (!source.Contains(colorKey)) return;
    Color color = source.GetValue<Color>(colorKey);
    // The alpha has to be read before the modifiers are removed, or it would be lost. Splitting
    // them means that two objects with the same colour but alphas 0.4 and 1.0 disagree only under
    // the alpha key.
    float alpha = GetModifierListAlpha(color.GetModifiers());
    if (ColorModifierList* list = color.GetModifiers()) RemoveAlphaModifiers(*list);
    MergeColor(target, colorKey, color);
    MergeFloat(target, alphaKey, alpha, PropertyStateExplicit);
}

// The colour is handled before the alpha because the alpha step needs a colour in the target,
// possibly the one just stored. An alpha without any target colour is ignored.
void ImportColorWithAlpha(PropertyBag& target, const PropertyBag& source, const PropertyKey& colorKey,
                          const PropertyKey& alphaKey)
{
    if (source.HasValue(colorKey)) {
        Color color = source.GetValue<Color>(colorKey);
        if (ColorModifierList* list = color.GetModifiers()) RemoveAlphaModifiers(*list);
        // Keeps the target's transparency when only the colour changes: blue imported over a red
        // with alpha 0.4 gives blue with alpha 0.4.
        if (target.Contains(colorKey)) color.CopyAlphaFrom(target.GetValue<Color>(colorKey));
        target.SetValue<Color>(colorKey, color, PropertyStateExplicit);
    }
    if (source.HasValue(alphaKey) && target.Contains(colorKey)) {
        float alpha = source.GetValue<float>(alphaKey);
        Color color = target.GetValue<Color>(colorKey);
        if (ColorModifierList* list = color.GetModifiers()) RemoveAlphaModifiers(*list);
        if (alpha != 1.0f) color.SetAlpha(alpha);
        target.SetValue<Color>(colorKey, color, PropertyStateExplicit);
    }
}

void MergeStyle(PropertyBag& bag, const PropertyKey& key, const Memory::UniquePtr<Style>& style, LONG state)
{
    using StylePtr = Memory::UniquePtr<Style>;
    if (!bag.Contains(key)) {
        if (bag.IsMerged() && state != PropertyStateAttached) state = PropertyStateMixed;
        bag.SetValue<StylePtr>(key, style, state);
        // Style values are stored attached; a mixed state is set afterwards.
        if (state == PropertyStateMixed) bag.MarkMixed(key);
        return;
    }
    // Read before the state is examined, so that a value of another type fails even if the key
    // would only be marked mixed.
    const StylePtr& stored = StoredValue<StylePtr>(bag, key);
    if (state == PropertyStateMixed) {
        bag.MarkMixed(key);
        return;
    }
    if (bag.GetState(key) == PropertyStateMixed) return;
    if (!StylePtr::Equals(stored, style.Get())) bag.MarkMixed(key);
}

} // namespace Qel::Shape
