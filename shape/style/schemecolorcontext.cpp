/*
 * Answers scheme colour lookups from a borrowed scheme and translates indices through a borrowed
 * colour map, with a plain fallback for a null pointer in either place.
 */
#include "shape/style/schemecolorcontext.h"

#include "shape/form/colormap.h"
#include "shape/style/colorscheme.h"
#include "shape/style/theme.h"

namespace Qel::Shape {

SchemeColorContext::SchemeColorContext(const ColorScheme* scheme, const ColorMap* colorMap)
    : m_scheme(scheme), m_colorMap(colorMap)
{}

SchemeColorContext::SchemeColorContext(const Theme* theme, const ColorMap* colorMap)
    : SchemeColorContext(theme ? theme->GetColorScheme(true) : nullptr, colorMap)
{}

// Null covers both a missing scheme and an index the scheme has no entry for.
const Color* SchemeColorContext::FindSchemeColor(int index) const
{
    if (!m_scheme) return nullptr;
    const ColorScheme::Map& colors = m_scheme->GetColors();
    auto it = colors.find(index);
    return it == colors.end() ? nullptr : &it->second;
}

int SchemeColorContext::MapIndex(int index) const
{
    return m_colorMap ? m_colorMap->Map(index) : index;
}

} // namespace Qel::Shape
