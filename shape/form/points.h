// Points and sizes of the shape library, and the operations it performs on
// optional rectangles (OptRectF).
#pragma once

#include "shape/render/optrect.h"

#include <cstdint>

namespace Qel::Shape {

struct PointF
{
    float x = 0.0f;
    float y = 0.0f;
};

struct PointI
{
    int32_t x = 0;
    int32_t y = 0;
};

struct SizeF
{
    float width = 0.0f;
    float height = 0.0f;
};

inline bool operator==(const PointF& a, const PointF& b)
{
    return a.x == b.x && a.y == b.y;
}
inline bool operator==(const PointI& a, const PointI& b)
{
    return a.x == b.x && a.y == b.y;
}
inline bool operator==(const SizeF& a, const SizeF& b)
{
    return a.width == b.width && a.height == b.height;
}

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
    return {r.x + r.width / 2, r.y + r.height / 2};
}

// Grows the rectangle by dx and dy on each side; a mirrored (negative) side
// grows the other way so that it stays mirrored. Nothing for an empty one.
void InflateRect(OptRectF& r, float dx, float dy);
// The bounding rectangle of both; an empty side takes the other.
OptRectF UnionRect(const OptRectF& a, const OptRectF& b);

} // namespace Qel::Shape
