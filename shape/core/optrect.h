// OptRectF and OptRect: rectangles that may be empty (valid 0). A negative
// width or height marks a flip where a frame is meant.
#pragma once

#include "platform/base/wintypes.h"
#include "shape/core/matrix3.h"

namespace Qel::Shape {

struct OptRectF
{
    BYTE valid = 0;
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    bool operator==(const OptRectF& other) const
    {
        return valid == other.valid && x == other.x && y == other.y && width == other.width &&
               height == other.height;
    }
    bool operator!=(const OptRectF& other) const { return !(*this == other); }

    // target becomes the smallest rectangle holding both; an invalid source
    // changes nothing and an invalid target takes the source.
    static void Unite(OptRectF& target, const OptRectF& source);
    // (x + width / 2, y + height / 2), valid or not.
    static PointF Center(const OptRectF& rect);
    // A valid rectangle of the size centred on the point.
    static OptRectF FromCenter(float width, float height, const PointF& centre);
    // A valid rectangle with a negative width or height gets its origin moved
    // by it and the extent made positive; an invalid one stays as it is.
    OptRectF Normalized() const;
    // Whether the point lies in the half-open rectangle: left and top edges
    // in, right and bottom edges out, whatever the signs of the width and
    // height; false for an invalid rectangle.
    bool Contains(float px, float py) const;
};

struct OptRect
{
    BYTE valid = 0;
    LONG x = 0;
    LONG y = 0;
    LONG width = 0;
    LONG height = 0;

    // A valid float rectangle of the same four values.
    OptRectF ToOptRectF() const
    {
        return OptRectF{1, static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                        static_cast<float>(height)};
    }

    // A valid rectangle with a negative width or height gets its origin moved
    // by it and the extent made positive; an invalid one stays as it is.
    OptRect Normalized() const;
};

// Three-way comparison of two UTF-16 texts by code units (either may be null,
// which sorts first).
int CompareWideText(const WCHAR* a, const WCHAR* b);

} // namespace Qel::Shape
