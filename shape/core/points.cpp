#include "shape/core/points.h"

namespace Qel::Shape {

void InflateRect(OptRectF& r, float dx, float dy)
{
    if (!r.valid) return;
    if (r.width >= 0) {
        r.x -= dx;
        r.width += 2 * dx;
    } else {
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
    OptRectF r = a;
    OptRectF::Unite(r, b);
    return r;
}

} // namespace Qel::Shape
