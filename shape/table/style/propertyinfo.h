// Themeable values of table styles: a fill, a border line or a background
// effect given either directly (an interned value) or as a reference into the
// theme's style matrix (an index and the colour that replaces the matrix
// entry's placeholder colour). A value is made with exactly one of the two,
// never changes afterwards and is shared through SharePtr.
#pragma once

#include "foundation/memory/shareptr.h"
#include "foundation/memory/uniqueptr.h"
#include "shape/style/style.h"

#include <memory>

namespace Qel::Shape {
class Brush;
class EffectStyle;
class Effects;
class Pen;
class Theme;
} // namespace Qel::Shape

namespace Qel::Shape::Table {

template <class T>
class PropertyInfo
{
public:
    using ValuePtr = Memory::UniquePtr<T>;

    // A direct value (no reference); an empty handle makes a value that
    // resolves to nothing.
    [[nodiscard]] static std::unique_ptr<PropertyInfo> CreateValue(const ValuePtr& value)
    {
        auto info = std::unique_ptr<PropertyInfo>(new PropertyInfo());
        info->m_value = value;
        return info;
    }
    // A reference (no value); null gives null.
    [[nodiscard]] static std::unique_ptr<PropertyInfo> CreateReference(std::unique_ptr<StyleRef> reference)
    {
        if (!reference) return nullptr;
        auto info = std::unique_ptr<PropertyInfo>(new PropertyInfo());
        info->m_reference = std::move(reference);
        return info;
    }

    const ValuePtr& GetValue() const { return m_value; }
    const StyleRef* GetReference() const { return m_reference.get(); }

    // The pen or fill for drawing: the direct value, else the theme's style
    // matrix entry the reference names in the reference's colour (interned),
    // else empty (no reference or no theme). Pens and fills only.
    ValuePtr Resolve(const Theme* theme) const;
    // The effects of a background: the direct effect style's effects when it
    // has any, else the theme's effect style of the reference in its colour
    // (indexes 0 and 1000 name none), else empty. Effect styles only.
    [[nodiscard]] Memory::UniquePtr<Effects> ResolveEffects(const Theme* theme) const;

    // Equal values and equal references (both none, or equal index and colour).
    bool operator==(const PropertyInfo& other) const;
    // By value (empty first), then by reference (none first, index, colour).
    bool operator<(const PropertyInfo& other) const;

private:
    PropertyInfo() = default;

    ValuePtr m_value;
    std::unique_ptr<StyleRef> m_reference;
};

using PenInfo = PropertyInfo<Pen>;
using BrushInfo = PropertyInfo<Brush>;
using EffectInfo = PropertyInfo<EffectStyle>;
using PenInfoPtr = Memory::SharePtr<PenInfo>;
using BrushInfoPtr = Memory::SharePtr<BrushInfo>;
using EffectInfoPtr = Memory::SharePtr<EffectInfo>;

template <>
Memory::UniquePtr<Pen> PropertyInfo<Pen>::Resolve(const Theme* theme) const;
template <>
Memory::UniquePtr<Brush> PropertyInfo<Brush>::Resolve(const Theme* theme) const;
template <>
Memory::UniquePtr<Effects> PropertyInfo<EffectStyle>::ResolveEffects(const Theme* theme) const;

// Shared handles compare their records: two empty handles are equal, the
// same record is equal without a look at its contents.
template <class T>
bool InfoEquals(const Memory::SharePtr<PropertyInfo<T>>& a, const Memory::SharePtr<PropertyInfo<T>>& b)
{
    const PropertyInfo<T>* x = a.Get();
    const PropertyInfo<T>* y = b.Get();
    if (x == y) return true;
    return x && y && *x == *y;
}
// Empty first, then the record order.
template <class T>
bool InfoLess(const Memory::SharePtr<PropertyInfo<T>>& a, const Memory::SharePtr<PropertyInfo<T>>& b)
{
    const PropertyInfo<T>* x = a.Get();
    const PropertyInfo<T>* y = b.Get();
    if (!x || !y) return !x && y;
    return x != y && *x < *y;
}

// The order of two optional style references: none first, then index, then
// colour.
bool StyleRefLess(const StyleRef* a, const StyleRef* b);

} // namespace Qel::Shape::Table
