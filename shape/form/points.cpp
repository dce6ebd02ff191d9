/*
 * Bounds arithmetic on optional rectangles, where a negative width or height marks a mirrored
 * side.
 */
#include "shape/form/points.h"

#include <algorithm>

namespace Qel::Shape {

void InflateRect(OptRectF& r, float dx, float dy)
{
    if (!r.valid) return;
    if (r.width >= 0) {
        r.x -= dx;
        r.width += 2 * dx;
    } else {
        // A side at x 10 with width -4, grown by 1, becomes x 11 with width -6, so it spans 5 to
        // 11.
        r.x += dx;
        r.width -= 2 * dx;
    }
    if (r.height >= 0) {
        r.y -= dy;
        r.height += 2 * dy;
    } else {
        r.y += dy;
        r.height -= 2 * dy;
    }
}

OptRectF UnionRect(const OptRectF& a, const OptRectF& b)
{
    if (!a.valid) return b;
    if (!b.valid) return a;
    const float left = std::min(a.x, b.x);
    const float top = std::min(a.y, b.y);
    const float right = std::max(a.x + a.width, b.x + b.width);
    const float bottom = std::max(a.y + a.height, b.y + b.height);
    return {1, left, top, right - left, bottom - top};
}

} // namespace Qel::Shape
