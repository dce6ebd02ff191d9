#include "shape/form/formhelpers.h"

#include "shape/form/contents.h"
#include "shape/form/renderpaths.h"
#include "shape/form/shape.h"
#include "shape/form/units.h"
#include "shape/form/worldtransform.h"
#include "shape/render/adjust.h"
#include "shape/render/surface.h"

namespace Qel::Shape {

std::unique_ptr<Render::Path> ContentsBoundsPath(ContentsSite& site, const Contents& contents)
{
    Transformation world;
    site.GetWorldTransform(world);
    OptRectF b = contents.GetTextBounds();
    if (!b.valid) return nullptr;
    if (world.frame.height < 0) {
        // Upside-down text: its bounds mirror inside the text rectangle.
        OptRectF t;
        site.GetTextRect(t);
        b.x = (t.x + t.width) - (b.x - t.x) - b.width;
        b.y = (t.y + t.height) - (b.y - t.y) - b.height;
    }
    return FramePolygonPath(b, world);
}

OptRectF ContentsWorldBounds(ContentsSite& site, const Contents& contents)
{
    std::unique_ptr<Render::Path> path = ContentsBoundsPath(site, contents);
    if (!path) return OptRectF{};
    return PixelsToUnitsRect(path->GetBounds());
}

void AdjustHandleWorldPosition(PointF& out, Shape& shape, const Adjust& handle, const Transformation& world)
{
    ShapeGeometry& own = shape.GetShapeProperties().geometry;
    ShapeGeometry& geometry =
        own.pathList.Get() || !shape.GetRecord().renderSource ? own : shape.GetEffectiveGeometry();
    Shape::EvaluateGeometryForShape(geometry, shape);
    GuideValueTable* table = geometry.guideValues.Get();
    if (!table) {
        out = OptRectF::Center(world.frame);
        return;
    }
    out = LocalToWorldPoint(world, handle.GetPosition(*table));
}

} // namespace Qel::Shape
