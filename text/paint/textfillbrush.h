// Text fill brushes: gradient and picture fills of runs turned into brushes
// of the drawing layer laid out over the run's rectangle. A text fill never
// turns with its shape: the gradient is mapped into the run rectangle
// without rotation or flips.
#pragma once

#include "shape/core/coloroutputmode.h"
#include "shape/core/optrect.h"

#include <cstdint>
#include <memory>

namespace Qel::Gdiplus {
class Brush;
enum class WrapMode : int;
} // namespace Qel::Gdiplus

namespace Qel::Shape {
class ColorContext;
class GradientBrush;
class ImageBrush;
} // namespace Qel::Shape

// The gradient over the bounds: linear (style 0) along the line of its angle
// from the corner it leaves, a circle (1) through the corners of the bounds
// inset by the tile rectangle, or a rectangle (2 and 3) of those bounds, the
// centre and focus from the focus rectangle. Stop colours are resolved with
// the context (may be null) and the output mode; fewer than two stops give a
// solid brush of the single stop (opaque black without one). Null for a
// style above 3.
[[nodiscard]] std::unique_ptr<Qel::Gdiplus::Brush>
MakeTextGradientBrush(Qel::Shape::ColorOutputMode outputMode, const Qel::Shape::ColorContext* context,
                      const Qel::Shape::GradientBrush& fill, const Qel::Shape::OptRectF& bounds);

// The picture of the fill at its natural size in the output mode's rendition,
// as a texture: stretched (tile style 1) over the run rectangle once,
// shifted right by the offset when one is given; otherwise tiled from the
// page origin at the percentage of its size. Null without a picture.
[[nodiscard]] std::unique_ptr<Qel::Gdiplus::Brush>
MakeTextPictureBrush(const Qel::Shape::ImageBrush& fill, float x, float y, float width, float height,
                     int32_t percent, const float* offset, Qel::Shape::ColorOutputMode outputMode);

// The drawing layer's wrap mode of a fill's tile style (1 clamp, 2 flip y,
// 3 flip x, 4 flip both, anything else tile).
Qel::Gdiplus::WrapMode TextWrapModeOfTileStyle(int32_t tileStyle);
