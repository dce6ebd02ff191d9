#include "shape/render/arcbezier.h"

#include "platform/gdiplus/path.h"

namespace Qel::Shape {

void AppendArcBeziers(const OptRectF& rect, float startAngle, float sweepAngle, std::vector<PointF>& points,
                      std::vector<uint8_t>& types)
{
    // The drawing layer's routine does the geometry; this adds the point types.
    // The routine's points, kept for the next arc (the geometry code turns
    // every arc of every shape it lays out).
    thread_local std::vector<Gdiplus::PointF> arc;
    arc.clear();
    Gdiplus::AppendArcBeziers(arc, Gdiplus::RectF{rect.x, rect.y, rect.width, rect.height}, startAngle,
                              sweepAngle);
    if (arc.empty()) return;
    for (size_t i = 0; i < arc.size(); ++i) {
        points.push_back(PointF{arc[i].X, arc[i].Y});
        types.push_back(i == 0 ? kPathPointStart : kPathPointBezier);
    }
}

} // namespace Qel::Shape
