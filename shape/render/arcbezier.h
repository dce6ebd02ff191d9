// Cubic Bezier approximation of elliptical arcs, independent of any render
// surface, with the angle convention of the drawing layer's arcs: angles are
// degrees clockwise (y down) from the x axis, measured as the direction from
// the ellipse's centre to the point (not as the ellipse's parameter).
#pragma once

#include "shape/form/points.h"

#include <cstdint>
#include <vector>

namespace Qel::Shape {

// Point types, as the drawing layer reports them.
constexpr uint8_t kPathPointStart = 0;
constexpr uint8_t kPathPointLine = 1;
constexpr uint8_t kPathPointBezier = 3;

// Appends the arc of the ellipse inscribed in rect from startAngle over
// sweepAngle degrees (negative sweeps run counter-clockwise; at most one full
// turn is drawn): a start point, then three points per curve, each curve
// spanning at most 90 degrees. A zero sweep gives one curve of length 0.
// Nothing is appended for an empty rectangle or non-finite input.
void AppendArcBeziers(const OptRectF& rect, float startAngle, float sweepAngle, std::vector<PointF>& points,
                      std::vector<uint8_t>& types);

} // namespace Qel::Shape
