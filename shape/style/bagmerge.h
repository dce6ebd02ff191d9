// Typed merges of export bags: each object of a selection writes its values
// into one bag; the first value written stays and any disagreement only
// turns the key mixed (state 3). Also the split colour/alpha exchange used by
// the exports and imports of fills, lines and effects.
#pragma once

#include "foundation/memory/uniqueptr.h"
#include "foundation/property/propertybag.h"

namespace Qel::Shape {

class Color;
class Style;

// A missing key is inserted with state 5 whatever the bag's merged flag; a
// present key that is not mixed and holds another value becomes mixed.
void MergeBool(const Property::PropertyKey& key, Property::PropertyBag& bag, bool value);
// A missing key is inserted with the state (3 once the bag is merged, unless
// the state is 5); a given state 3 makes a present key mixed; otherwise a
// present key that is not mixed and holds another value becomes mixed.
void MergeFloat(Property::PropertyBag& bag, const Property::PropertyKey& key, float value, LONG state);
// A missing key is inserted with state 1 (3 once the bag is merged); a present
// key that is not mixed and holds another colour becomes mixed.
void MergeColor(Property::PropertyBag& bag, const Property::PropertyKey& key, const Color& color);

// When the source contains the colour key (any state): the colour without its
// alpha modifiers is merged under the colour key and its alpha fraction (1.0
// without modifiers) under the alpha key.
void ExportColorWithAlpha(const Property::PropertyBag& source, const Property::PropertyKey& colorKey,
                          Property::PropertyBag& target, const Property::PropertyKey& alphaKey);
// Joins a split colour again: a colour of the source (without its alpha
// modifiers) takes over the alpha modifiers of the target's colour; an alpha
// of the source becomes the target colour's only alpha modifier (none for
// exactly 1.0). Each change is stored with state 1.
void ImportColorWithAlpha(Property::PropertyBag& target, const Property::PropertyBag& source,
                          const Property::PropertyKey& colorKey, const Property::PropertyKey& alphaKey);
// A missing key is inserted with the state (3 once the bag is merged, unless
// the state is 5); a present key becomes mixed when the state is 3 or the
// style differs.
void MergeStyle(Property::PropertyBag& bag, const Property::PropertyKey& key,
                const Memory::UniquePtr<Style>& style, LONG state);

} // namespace Qel::Shape
