// The operations of the shape library on optional rectangles (OptRectF).
#pragma once

#include "shape/core/matrix3.h"
#include "shape/core/optrect.h"

namespace Qel::Shape {

inline OptRectF MakeRect(float x, float y, float width, float height)
{
    return OptRectF{1, x, y, width, height};
}
inline SizeF RectSize(const OptRectF& r)
{
    return {r.width, r.height};
}
inline PointF RectOrigin(const OptRectF& r)
{
    return {r.x, r.y};
}
inline PointF RectCentre(const OptRectF& r)
{
    return OptRectF::Center(r);
}

// Grows the rectangle by dx and dy on each side; a mirrored (negative) side
// grows the other way so that it stays mirrored. Nothing for an empty one.
void InflateRect(OptRectF& r, float dx, float dy);
// The bounding rectangle of both; an empty side takes the other.
OptRectF UnionRect(const OptRectF& a, const OptRectF& b);
// Whether b, its edges sorted, lies within a (edges included); false when
// a is empty. The valid flag of b is not looked at.
bool RectContains(const OptRectF& a, const OptRectF& b);
// Both valid and overlapping (normalised first; touching edges count).
bool RectsIntersect(const OptRect& a, const OptRect& b);
// The target becomes the normalised intersection of both; false, and the
// target unchanged, when either is empty or they do not overlap.
bool IntersectRect(OptRect& target, const OptRect& other);

} // namespace Qel::Shape
