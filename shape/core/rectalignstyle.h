// Qel::Shape::Render::RectAlignStyle: an anchor relative to a box (shadows,
// reflections, picture-fill tiles).
#pragma once

#include <cstdint>

namespace Qel::Shape::Render {

enum RectAlignStyle : int32_t
{
    kRectAlignTopLeft = 0,
    kRectAlignTop = 1,
    kRectAlignTopRight = 2,
    kRectAlignLeft = 3,
    kRectAlignCenter = 4,
    kRectAlignRight = 5,
    kRectAlignBottomLeft = 6,
    kRectAlignBottom = 7,
    kRectAlignBottomRight = 8,
};

} // namespace Qel::Shape::Render
