// The values of legacy VML drawings: lengths with their units, the CSS-like
// style of a shape, coordinate pairs and point lists, colours and opacities.
//
// Lengths with a unit (pt, in, cm, mm, pc, px, em, emu) come back in document
// units (the shape engine's units per inch); a bare number is a coordinate
// of the space it stands in (inside a group the group's coordinate space; at
// the top level it is taken as document units) and comes back unchanged.
// Numbers are read as far as their digits go; a text without a leading number
// reads as 0.
#pragma once

#include "shape/core/points.h"
#include "shape/style/color.h"

#include <optional>
#include <string_view>
#include <vector>

namespace Qel::Shape::Vml {

// A length: see above.
float ParseVmlLength(std::string_view text);

// left, top, width and height of a style ("position:absolute;left:10pt;...")
// into the frame's x, y, width and height; keys that are missing leave the
// frame's value. Every other key is ignored.
void ParseVmlStyle(std::string_view text, OptRectF& frame);

// Two plain numbers separated by a comma ("0,0", "21600,21600"); nullopt
// when there is no comma.
std::optional<PointF> ParseVmlPair(std::string_view text);

// The points of a polyline ("10pt,20pt 30pt,40pt" or "0,0,100,100"): numbers
// separated by blanks and commas, taken in pairs as lengths; an odd last
// number is dropped.
std::vector<PointF> ParseVmlPoints(std::string_view text);

// A colour: one of the sixteen HTML names ("red", "navy" ...; a name that
// begins the text counts), "#rrggbb" or "#rgb"; an empty text is black.
// Text after the colour (a palette index such as " [12]") is ignored. The
// result is an sRGB colour without modifiers.
Color ParseVmlColor(std::string_view text);

// An opacity: a fixed-point fraction of 65536 ("21845f"), a percentage
// ("50%") or a plain fraction ("0.5"), clamped to [0, 1]; nullopt for a text
// without a number.
std::optional<float> ParseVmlOpacity(std::string_view text);

} // namespace Qel::Shape::Vml
