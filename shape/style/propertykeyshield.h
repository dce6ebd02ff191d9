// Keeps chosen keys of a bag out of a nested operation: Add takes a key's
// property out of the bag (or notes that the key is absent); when the shield
// goes, every kept property is put back under its key and a key that was
// absent is erased again, whatever was written under them meanwhile.
#pragma once

#include "foundation/property/propertybag.h"

#include <utility>
#include <vector>

namespace Qel::Shape {

class PropertyKeyShield
{
public:
    // The bag must outlive the shield.
    explicit PropertyKeyShield(Property::PropertyBag& bag) : m_bag(bag) {}
    ~PropertyKeyShield();
    PropertyKeyShield(const PropertyKeyShield&) = delete;
    PropertyKeyShield& operator=(const PropertyKeyShield&) = delete;

    void Add(const Property::PropertyKey& key);

private:
    Property::PropertyBag& m_bag;
    std::vector<std::pair<Property::PropertyKey, Memory::SharePtr<Property::Property>>> m_kept;
};

} // namespace Qel::Shape
