// OptRectF and OptRect: rectangles that may be empty (valid 0). A negative
// width or height marks a flip where a frame is meant.
#pragma once

#include "platform/win/types.h"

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
};

} // namespace Qel::Shape
