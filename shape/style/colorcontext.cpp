/*
 * Answers scheme colour queries by mapping the index first and looking up only the mapped one,
 * through the lookups a derived context supplies.
 */
#include "shape/style/colorcontext.h"

#include "shape/style/color.h"

#include <stdexcept>

namespace Qel::Shape {

bool ColorContext::HasColor(int index) const
{
    if (!HasColorScheme()) return false;
    return FindSchemeColor(MapIndex(index)) != nullptr;
}

void ColorContext::GetColor(int index, Render::ResolvedColor& out) const
{
    const Color* color = HasColorScheme() ? FindSchemeColor(MapIndex(index)) : nullptr;
    if (!color) throw std::out_of_range("GetColor");
    // The null context keeps a scheme entry from being resolved through this context again.
    out = color->Resolve(nullptr, kColorOutputAsIs);
}

} // namespace Qel::Shape
