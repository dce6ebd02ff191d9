// SchemeColorContext: the colour context of a drawing made of a colour scheme
// (a theme's, inherited up its parent chain) and the page's colour map.
#pragma once

#include "shape/style/colorcontext.h"

namespace Qel::Shape {

class ColorMap;
class ColorScheme;
class Theme;

class SchemeColorContext final : public ColorContext
{
public:
    // Borrows both; either may be null.
    SchemeColorContext(const ColorScheme* scheme, const ColorMap* colorMap);
    // The theme's colour scheme with inheritance (none for a null theme).
    SchemeColorContext(const Theme* theme, const ColorMap* colorMap);

protected:
    bool HasColorScheme() const override { return m_scheme != nullptr; }
    const Color* FindSchemeColor(int index) const override;
    int MapIndex(int index) const override;

private:
    const ColorScheme* m_scheme;
    const ColorMap* m_colorMap;
};

} // namespace Qel::Shape
