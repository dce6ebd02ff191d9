/*
 * Converts between document units and 96-dpi pixels with the shape engine's units per inch, and
 * builds the fitting zoom and the scroll area on that conversion.
 */
#include "document/model/pageplacement.h"

#include "shape/core/points.h"
#include "shape/form/shapeengine.h"

#include <algorithm>
#include <cmath>

using Qel::Shape::OptRectF;
using Qel::Shape::PointF;
using Qel::Shape::SizeF;

namespace {

float Resolution()
{
    return Qel::Shape::ShapeEngine::Instance()->unitsPerInch;
}

} // namespace

PointF UnitsToPixelsF(float x, float y, float)
{
    const float resolution = Resolution();
    return PointF{x * 96.0f / resolution, y * 96.0f / resolution};
}

float FitZoom(const PixelPair& available, const PixelPair& offset, const SizeF& page)
{
    const float resolution = Resolution();
    // At 1440 units per inch, 960 available pixels less an offset of 96 leave 14400 - 1440 = 12960
    // units; a page 6480 units wide then allows a zoom of 2 on this axis.
    const float w = float(available.width) * resolution / 96.0f - float(offset.width) * resolution / 96.0f;
    const float h = float(available.height) * resolution / 96.0f - float(offset.height) * resolution / 96.0f;
    // A page without area fits at no zoom.
    if (!(page.width > 0.0f) || !(page.height > 0.0f)) return 0.0f;
    const float zoom = std::min(w / page.width, h / page.height);
    return zoom > 0.0f ? zoom : 0.0f;
}

void PlacePageInView(const SizeF& page, const PixelPair& view, const PixelPair& minimum, OptRectF& out,
                     float zoom, const OptRectF* extra)
{
    const float resolution = Resolution();
    out = OptRectF{1, 0.0f, 0.0f, page.width, page.height};
    // Only the divisions use z. The extents below are multiplied by the given zoom, so at zoom 0
    // they come to 0 pixels and the minimum takes over.
    const float z = zoom == 0.0f ? 1.0f : zoom;
    const float gx = resolution * (float(view.width) / z) / 96.0f * 0.5f;
    const float gy = resolution * (float(view.height) / z) / 96.0f * 0.5f;
    Qel::Shape::InflateRect(out, gx, gy);
    const float k = std::max(std::round(out.width * 96.0f / resolution * zoom), float(minimum.width));
    const float r = std::max(std::round(out.height * 96.0f / resolution * zoom), float(minimum.height));
    // Half the difference goes to each side, which keeps the centre. It can be negative: at zoom 1
    // a width of 100.4 pixels rounds to 100 and loses 0.2 on each side.
    Qel::Shape::InflateRect(out, (resolution * (k / z) / 96.0f - out.width) * 0.5f,
                            (resolution * (r / z) / 96.0f - out.height) * 0.5f);
    if (extra && extra->valid) {
        OptRectF grown = *extra;
        Qel::Shape::InflateRect(grown, gx, gy);
        if (!Qel::Shape::RectContains(out, grown)) OptRectF::Unite(out, grown);
    }
}

PointF SubtractPointF(const PointF& p, const PointF& q)
{
    return PointF{p.x - q.x, p.y - q.y};
}
