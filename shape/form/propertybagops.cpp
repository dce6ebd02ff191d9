/*
 * Makes and deep-copies property bags and forwards single-key operations through a shared handle.
 * The handle forms test for an empty handle first, so a read answers as for an empty bag and a
 * write does nothing.
 */
#include "shape/form/propertybagops.h"

#include <new>

namespace Qel::Property {

std::unique_ptr<PropertyBag> CreateBag(bool collect)
{
    // The constructor takes the merged flag, the opposite of collect. The nothrow form gives null
    // when there is no memory for the bag, so the caller has to test the result.
    return std::unique_ptr<PropertyBag>(new (std::nothrow) PropertyBag(!collect));
}

std::unique_ptr<PropertyBag> CloneOwned(const PropertyBag& bag)
{
    auto copy = std::make_unique<PropertyBag>(bag.IsMerged());
    for (const PropertyBag::Entry& e : bag.GetEntries()) {
        Memory::SharePtr<Property> p;
        // An entry with an empty handle has nothing to clone and is passed on as empty.
        if (e.second.Get()) p = Memory::SharePtr<Property>::Adopt(e.second->Clone());
        copy->Insert(e.first, p);
    }
    return copy;
}

bool IsFresh(const PropertyBagPtr& bag)
{
    return bag.Get() && !bag->IsMerged();
}

void ClearOwnValue(PropertyBag& bag, const PropertyKey& key)
{
    bag.MarkMixed(key);
}

std::unique_ptr<Property> CloneProperty(const Memory::SharePtr<Property>& property)
{
    return property.Get() ? property->Clone() : nullptr;
}

LONG GetState(const PropertyBagPtr& bag, const PropertyKey& key)
{
    return bag.Get() ? bag->GetState(key) : 0;
}

bool HasValue(const PropertyBagPtr& bag, const PropertyKey& key)
{
    return bag.Get() && bag->HasValue(key);
}

bool Contains(const PropertyBagPtr& bag, const PropertyKey& key)
{
    return bag.Get() && bag->Contains(key);
}

Memory::SharePtr<Property> Take(const PropertyBagPtr& bag, const PropertyKey& key)
{
    return bag.Get() ? bag->Take(key) : Memory::SharePtr<Property>();
}

Memory::SharePtr<Property> Replace(const PropertyBagPtr& bag, const PropertyKey& key,
                                   Memory::SharePtr<Property> property)
{
    // Without a bag to hold it, the property goes back to the caller.
    if (!bag.Get()) return property;
    return bag->Exchange(key, std::move(property));
}

void Erase(const PropertyBagPtr& bag, const PropertyKey& key)
{
    if (bag.Get()) bag->Remove(key);
}

void Clear(const PropertyBagPtr& bag)
{
    if (bag.Get()) bag->Clear();
}

} // namespace Qel::Property
