// The two steps of colour resolution that do not depend on colour modifiers:
// the base colour of each colour kind and the colour output mode of a drawing.
#pragma once

#include "shape/core/coloroutputmode.h"
#include "shape/render/rendercolor.h"

namespace Qel::Shape {

class Color;
class ColorContext;

// The base colour of the colour's kind with alpha 255 (a scheme colour takes
// the alpha its scheme entry resolves to). Scheme colours go through the context
// (may be null); whatever cannot be resolved is opaque black.
Render::ResolvedColor ResolveBaseColor(const ColorContext* context, const Color& color);

// Modes 1 to 6 make the colour RGB with red = green = blue and keep its alpha;
// mode 0 and any other value leave it unchanged.
void ApplyColorOutputMode(Render::ResolvedColor& color, ColorOutputMode mode);

} // namespace Qel::Shape
