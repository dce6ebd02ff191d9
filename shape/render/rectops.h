// Rectangle helpers of the render bridge beside those of shape/form/points.h.
#pragma once

#include "shape/form/points.h"

namespace Qel::Shape {

// A valid rectangle with a negative width or height gets its origin moved by
// it and the extent made positive; an invalid one is returned as it is.
OptRect NormalizeRect(const OptRect& rect);
// A valid rectangle of the size centred on the point.
OptRectF RectFromCentre(float width, float height, PointF centre);
// Three-way comparison of two UTF-16 texts by code units (null sorts first).
int CompareWideText(const WCHAR* a, const WCHAR* b);

} // namespace Qel::Shape
