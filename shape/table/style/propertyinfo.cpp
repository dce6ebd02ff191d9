/*
 * Compares values that are held directly or by reference, and turns them into something drawable
 * against a theme. Both comparisons look at the value first and at the reference only on a tie.
 * Resolving prefers the direct value; falling back needs a reference and a theme together,
 * otherwise the result is empty.
 */
#include "shape/table/style/propertyinfo.h"

#include "shape/style/brush.h"
#include "shape/style/effectlist.h"
#include "shape/style/effectstyle.h"
#include "shape/style/pen.h"
#include "shape/style/theme.h"

namespace Qel::Shape::Table {

using Memory::UniquePtr;

bool StyleRefLess(const StyleRef* a, const StyleRef* b)
{
    // Two nulls give false, so neither sorts before the other and the order stays strict.
    if (!a || !b) return !a && b;
    if (a == b) return false;
    if (a->idx != b->idx) return a->idx < b->idx;
    return a->color < b->color;
}

template <class T>
bool PropertyInfo<T>::operator==(const PropertyInfo& other) const
{
    if (this == &other) return true;
    return ValuePtr::Equals(m_value, other.m_value.Get()) &&
           StyleRefsEqual(m_reference.get(), other.m_reference.get());
}

template <class T>
bool PropertyInfo<T>::operator<(const PropertyInfo& other) const
{
    if (this == &other) return false;
    if (ValuePtr::Less(m_value, other.m_value)) return true;
    // Without this reverse test a greater value would go on to be ranked by its reference, and
    // both a < b and b < a could hold.
    if (ValuePtr::Less(other.m_value, m_value)) return false;
    return StyleRefLess(m_reference.get(), other.m_reference.get());
}

template <>
UniquePtr<Pen> PropertyInfo<Pen>::Resolve(const Theme* theme) const
{
    if (m_value.Get()) return m_value;
    if (!m_reference || !theme) return UniquePtr<Pen>();
    return ResolveStyleLine(theme, *m_reference);
}

template <>
UniquePtr<Brush> PropertyInfo<Brush>::Resolve(const Theme* theme) const
{
    if (m_value.Get()) return m_value;
    if (!m_reference || !theme) return UniquePtr<Brush>();
    return ResolveStyleFill(theme, *m_reference);
}

template <>
UniquePtr<Effects> PropertyInfo<EffectStyle>::ResolveEffects(const Theme* theme) const
{
    if (const EffectStyle* style = m_value.Get()) {
        const UniquePtr<Effects>& effects = style->GetEffects();
        // An effect style with an empty list falls through to the reference instead of hiding it.
        if (effects.Get() && effects->GetCount() != 0) return effects;
    }
    if (!m_reference || !theme) return UniquePtr<Effects>();
    if (m_reference->idx == kStyleRefNone || m_reference->idx == kStyleRefNoneAlt)
        return UniquePtr<Effects>();
    return ResolveStyleEffects(theme, *m_reference);
}

template class PropertyInfo<Pen>;
template class PropertyInfo<Brush>;
template class PropertyInfo<EffectStyle>;

} // namespace Qel::Shape::Table
