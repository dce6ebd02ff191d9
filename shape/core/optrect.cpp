/*
 * Does the arithmetic of rectangles that carry a validity flag, and compares UTF-16 texts. An
 * invalid rectangle passes through normalizing unchanged and contains no point. The float hit test
 * normalizes first, so flipped frames are tested by the area they cover.
 */
#include "shape/core/optrect.h"

#include <algorithm>
#include <cstdint>

namespace Qel::Shape {

void OptRectF::Unite(OptRectF& target, const OptRectF& source)
{
    if (!source.valid) return;
    if (!target.valid) {
        target = source;
        return;
    }
    const float x0 = std::min(target.x, source.x), y0 = std::min(target.y, source.y);
    // The far edges are compared, not the widths: x 0 width 10 with x 5 width 20 gives edges 0 and
    // 25, so width 25.
    const float x1 = std::max(target.x + target.width, source.x + source.width);
    const float y1 = std::max(target.y + target.height, source.y + source.height);
    target = OptRectF{1, x0, y0, x1 - x0, y1 - y0};
}

PointF OptRectF::Center(const OptRectF& r)
{
    return PointF{r.x + r.width / 2, r.y + r.height / 2};
}

OptRectF OptRectF::FromCenter(float width, float height, const PointF& c)
{
    return OptRectF{1, c.x - width / 2, c.y - height / 2, width, height};
}

bool OptRectF::Contains(float px, float py) const
{
    if (!valid) return false;
    // With x 10 and width -4 the area runs from 6 up to, but not including, 10.
    const OptRectF r = Normalized();
    return r.x <= px && px < r.x + r.width && r.y <= py && py < r.y + r.height;
}

OptRectF OptRectF::Normalized() const
{
    OptRectF r = *this;
    if (!r.valid) return r;
    if (r.width < 0) {
        r.x += r.width;
        r.width = -r.width;
    }
    if (r.height < 0) {
        r.y += r.height;
        r.height = -r.height;
    }
    return r;
}

OptRect OptRect::Normalized() const
{
    OptRect r = *this;
    if (!r.valid) return r;
    // In 64 bits, limited to the 32-bit range, so no value can overflow.
    auto fix = [](LONG& origin, LONG& extent) {
        if (extent >= 0) return;
        // The negative of the smallest 32-bit value does not fit in 32 bits, so such an extent
        // ends as INT32_MAX.
        const int64_t o = int64_t(origin) + extent, e = -int64_t(extent);
        origin = LONG(std::clamp<int64_t>(o, INT32_MIN, INT32_MAX));
        extent = LONG(std::min<int64_t>(e, INT32_MAX));
    };
    fix(r.x, r.width);
    fix(r.y, r.height);
    return r;
}

int CompareWideText(const WCHAR* a, const WCHAR* b)
{
    // Two nulls are equal, and null sorts before even an empty text.
    if (!a || !b) return a == b ? 0 : (a ? 1 : -1);
    // Stops at the first difference or the common end. The terminator is the lowest unit, so "ab"
    // sorts before "abc".
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a < *b ? -1 : *a > *b ? 1 : 0;
}

} // namespace Qel::Shape
