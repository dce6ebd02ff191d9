// Hue, lightness and saturation to RGB on an integer scale: the drawing
// formats give HLS colours on 0 to 240, the bullet pictures on 0 to 100.
// The rounding is the one those formats' own conversions use, so that a
// colour made from HLS comes out the same wherever it is made.
#pragma once

#include "platform/base/wintypes.h"

namespace Qel::Shape {

// The RGB colour (red in the low byte) of hue, lightness and saturation on
// 0 to scale. A saturation of 0 is the grey of the lightness; the hue wraps
// at scale. Each channel is limited to 0 to 255.
COLORREF HlsToRgb(int hue, int lightness, int saturation, int scale);

} // namespace Qel::Shape
