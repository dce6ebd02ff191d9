/*
 * Takes properties out of a bag and later restores them, removing whatever was written under a key
 * before reinserting.
 */
#include "shape/style/propertykeyshield.h"

namespace Qel::Shape {

void PropertyKeyShield::Add(const Property::PropertyKey& key)
{
    m_kept.emplace_back(key, m_bag.Take(key));
}

PropertyKeyShield::~PropertyKeyShield()
{
    for (auto& [key, property] : m_kept) {
        m_bag.Remove(key);
        if (!property.IsEmpty()) m_bag.Insert(key, property);
    }
}

} // namespace Qel::Shape
