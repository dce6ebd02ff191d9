// The 25 built-in looks of word art: fills, lines and effects made in code
// from fixed colours, theme colours, gradient stop lists, line widths and
// shadow, reflection and glow effects.
#pragma once

#include "shape/style/color.h"

#include <memory>

class CZorGlyphora;

namespace Qel::Shape {
class GradientStops;
}

namespace ZorGlyphoraPresets {

// A theme colour (kind 2) of the scheme index with the modifiers that are
// not zero: shade, tint and satMod in that order, then alpha.
Qel::Shape::Color MakeSchemeColor(int schemeIndex, float shade, float tint, float satMod, float alpha);
// The stop list of a preset (1 to 24); none for 7, 11 and other numbers.
[[nodiscard]] std::unique_ptr<Qel::Shape::GradientStops> MakePresetGradientStops(int list);
// Gives the word art the fill, line and effects of the preset (0 to 24). The
// word art's own effects go whatever the number; a number outside 0 to 24
// leaves its fill and line as they are. The settings are not touched.
void ApplyPresetStyle(CZorGlyphora& glyphora, int templateIndex);

} // namespace ZorGlyphoraPresets
