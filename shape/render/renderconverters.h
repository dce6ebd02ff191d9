// Model-to-render converters: the render objects that drawing needs, made
// from the shape library's fill, line and effect values with a colour
// context, a colour output mode and the geometry of the form being drawn.
#pragma once

#include "shape/render/gradientstop.h"
#include "shape/render/surface.h"

class CQelStringW;

namespace Qel::Shape {

class ColorContext;
class GradientStops;

namespace Render {

// Each stop's colour resolved with the context and the output mode, at its
// position; the list then normalised (sorted, with stops at 0 and 1).
RenderGradientStops ConvertGradientStops(const GradientStops& stops, const ColorContext* context,
                                         int outputMode);

// A picture read from a file (a regular file that is not empty); empty when
// it cannot be read.
ImagePtr LoadImageFile(const CQelStringW& path);

} // namespace Render
} // namespace Qel::Shape
