/*
 * Grows, unites, compares and intersects rectangles that carry a valid flag and may have negative
 * sides. The comparisons sort the edges on normalised copies first, while InflateRect works on the
 * signed sides directly. IntersectRect relies on RectsIntersect to reject empty or separate inputs
 * before it computes anything.
 */
#include "shape/core/points.h"

#include <algorithm>
#include <cstdint>

namespace Qel::Shape {

void InflateRect(OptRectF& r, float dx, float dy)
{
    if (!r.valid) return;
    if (r.width >= 0) {
        r.x -= dx;
        r.width += 2 * dx;
    } else {
        // A mirrored side starts at its far edge: x 10 with width -4 covers 6 to 10, and dx 1
        // makes it x 11 with width -6, covering 5 to 11.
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

bool RectContains(const OptRectF& a, const OptRectF& b)
{
    if (!a.valid) return false;
    const OptRectF outer = a.Normalized();
    OptRectF inner = b;
    inner.valid = 1;
    inner = inner.Normalized();
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

bool RectsIntersect(const OptRect& a, const OptRect& b)
{
    if (!a.valid || !b.valid) return false;
    const OptRect p = a.Normalized(), q = b.Normalized();
    // Edges are summed in 64 bits, as 2147483000 + 1000 would overflow a 32-bit sum.
    return int64_t(p.x) <= int64_t(q.x) + q.width && int64_t(q.x) <= int64_t(p.x) + p.width &&
           int64_t(p.y) <= int64_t(q.y) + q.height && int64_t(q.y) <= int64_t(p.y) + p.height;
}

bool IntersectRect(OptRect& target, const OptRect& other)
{
    if (!RectsIntersect(target, other)) return false;
    const OptRect p = target.Normalized(), q = other.Normalized();
    const int64_t x0 = std::max<int64_t>(p.x, q.x), y0 = std::max<int64_t>(p.y, q.y);
    const int64_t x1 = std::min<int64_t>(int64_t(p.x) + p.width, int64_t(q.x) + q.width);
    const int64_t y1 = std::min<int64_t>(int64_t(p.y) + p.height, int64_t(q.y) + q.height);
    // Rectangles that only touch give a valid result with a zero side: 0 to 10 and 10 to 20 meet
    // at x 10, width 0.
    target = OptRect{1, LONG(x0), LONG(y0), LONG(x1 - x0), LONG(y1 - y0)};
    return true;
}

} // namespace Qel::Shape
