/*
 * Rectangle and text comparison helpers that keep no state.
 */
#include "shape/render/rectops.h"

#include <algorithm>
#include <cstdint>

namespace Qel::Shape {

OptRect NormalizeRect(const OptRect& rect)
{
    OptRect r = rect;
    if (!r.valid) return r;
    // In 64 bits, limited to the 32-bit range, so no value can overflow.
    auto fix = [](LONG& origin, LONG& extent) {
        if (extent >= 0) return;
        // Both results come from the old values before either is stored: origin 10 with extent -4
        // becomes 6 and 4. An extent of INT32_MIN has no positive 32-bit counterpart and ends as
        // INT32_MAX.
        const int64_t o = int64_t(origin) + extent, e = -int64_t(extent);
        origin = LONG(std::clamp<int64_t>(o, INT32_MIN, INT32_MAX));
        extent = LONG(std::min<int64_t>(e, INT32_MAX));
    };
    fix(r.x, r.width);
    fix(r.y, r.height);
    return r;
}

OptRectF RectFromCentre(float width, float height, PointF c)
{
    return OptRectF{1, c.x - width / 2, c.y - height / 2, width, height};
}

int CompareWideText(const WCHAR* a, const WCHAR* b)
{
    if (!a || !b) return a == b ? 0 : (a ? 1 : -1);
    // Testing *a is enough to stop at either end, since a shorter b differs there: "ab" against
    // "abc" compares 0 with c and gives -1.
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a < *b ? -1 : *a > *b ? 1 : 0;
}

} // namespace Qel::Shape
