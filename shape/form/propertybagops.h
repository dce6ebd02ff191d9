// The shape library's small operations on property bags, beside the bag's
// own merge, apply, compare and order: the operations on a bag's shared
// handle (an empty handle reads as an empty bag), owned bags and clones.
#pragma once

#include "foundation/property/propertybag.h"

#include <memory>

namespace Qel::Property {

// A bag made with collect true waits for its first merge (merged false).
[[nodiscard]] std::unique_ptr<PropertyBag> CreateBag(bool collect);
// A deep copy through an owning pointer (every property cloned).
[[nodiscard]] std::unique_ptr<PropertyBag> CloneOwned(const PropertyBag& bag);
// True when the bag still waits for its first merge.
bool IsFresh(const PropertyBagPtr& bag);
// The state of a present key becomes 3 (no own value).
void ClearOwnValue(PropertyBag& bag, const PropertyKey& key);
// An owned clone of the property, or null for an empty handle.
[[nodiscard]] std::unique_ptr<Property> CloneProperty(const Memory::SharePtr<Property>& property);

LONG GetState(const PropertyBagPtr& bag, const PropertyKey& key);
bool HasValue(const PropertyBagPtr& bag, const PropertyKey& key);
bool Contains(const PropertyBagPtr& bag, const PropertyKey& key);
Memory::SharePtr<Property> Take(const PropertyBagPtr& bag, const PropertyKey& key);
// Puts a non-empty property in and returns the old one (or empty); an empty
// property changes nothing and is returned.
Memory::SharePtr<Property> Replace(const PropertyBagPtr& bag, const PropertyKey& key,
                                   Memory::SharePtr<Property> property);
void Erase(const PropertyBagPtr& bag, const PropertyKey& key);
void Clear(const PropertyBagPtr& bag);

} // namespace Qel::Property
