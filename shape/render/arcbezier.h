// Cubic Bezier approximation of elliptical arcs for the geometry code, with
// point types: the drawing layer's surface-free arc routine (angles are
// degrees clockwise, y down, each naming the direction from the ellipse's
// centre to the point).
#pragma once

#include "shape/core/points.h"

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
// spanning at most a quarter turn. A zero sweep gives one curve of length 0.
// Nothing is appended for non-finite input.
void AppendArcBeziers(const OptRectF& rect, float startAngle, float sweepAngle, std::vector<PointF>& points,
                      std::vector<uint8_t>& types);

} // namespace Qel::Shape
