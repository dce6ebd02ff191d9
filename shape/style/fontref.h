// The font values of table styles: a reference into the theme's font scheme
// (major or minor fonts, with the colour the text takes) and a set of
// explicit typefaces (the latin, east-Asian and complex-script fonts of a
// DrawingML font collection). Both are interned through UniquePtr.
#pragma once

#include "shape/style/color.h"
#include "shape/style/fontscheme.h"

#include <memory>

namespace Qel::Shape {

// Explicit typefaces of a table style part (a:font).
using FontSet = FontCollection;

// A theme font reference: index 0 none, 1 major, 2 minor (FontRefIndex), and
// the colour of the text.
struct FontRef
{
    int32_t idx = 0;
    Color color;

    [[nodiscard]] static std::unique_ptr<FontRef> Create(int32_t idx, const Color& color);

    bool operator==(const FontRef& other) const { return idx == other.idx && color == other.color; }
    bool operator!=(const FontRef& other) const { return !(*this == other); }
    // By index, then colour.
    bool operator<(const FontRef& other) const
    {
        if (idx != other.idx) return idx < other.idx;
        return color < other.color;
    }
};

} // namespace Qel::Shape
