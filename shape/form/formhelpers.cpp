/*
 * Gives the drawing and editing code its small conversions between document units, 96-dpi pixels
 * and device pixels, and its geometry lookups for text bounds and adjust handles. Text bounds are
 * built as a page polygon first, and the rectangle in units is then taken from that polygon.
 * Handle positions depend on guide values, so the geometry is evaluated before they are read.
 */
#include "shape/form/formhelpers.h"

#include "shape/core/drawflags.h"
#include "shape/core/units.h"
#include "shape/form/contents.h"
#include "shape/form/shape.h"
#include "shape/form/worldtransform.h"
#include "shape/render/adjust.h"
#include "shape/render/surface.h"
#include "shape/style/renderpaths.h"
#include "shape/style/shapesurface.h"

#include <cmath>

namespace Qel::Shape {

void KeepScaleAndTranslation(Render::Surface& surface)
{
    Render::SurfaceImplBase* impl = surface.GetImpl();
    if (!impl) return;
    const MatrixParts p = DecomposeMatrix(impl->GetTransform());
    // Only scale and translation are written back; the other entries keep the defaults of Matrix3,
    // which leaves out the rotation and shear that the decomposition split off.
    Matrix3 m;
    m.m[0][0] = p.sx;
    m.m[1][1] = p.sy;
    m.m[0][2] = p.tx;
    m.m[1][2] = p.ty;
    impl->SetTransform(m);
}

OptRect DeviceRectOf(const OptRectF& bounds, const Surface& surface)
{
    const SizeF s = surface.GetScale();
    return UnitsToDeviceRectXY(bounds, surface.GetOffset(), PointF{s.width, s.height});
}

Point DevicePointOf(const PointF& pixels, const Surface& surface)
{
    const SizeF s = surface.GetScale();
    // Scale comes before offset here, the reverse of the order UnitsToDeviceRectXY takes in
    // DeviceRectOf.
    return PixelsToDevicePointXY(pixels, PointF{s.width, s.height}, surface.GetOffset());
}

int BlackWhiteContextOf(uint32_t f)
{
    // Grayscale is tested first and wins when both view flags are set.
    if (f & kDrawFlagGrayscaleView) return BlackWhiteContextGray;
    if (f & kDrawFlagBlackWhiteView) return BlackWhiteContextBlackWhite;
    return BlackWhiteContextColor;
}

bool ToPixelCount(double value, LONG& out)
{
    constexpr double kLargest = 32767.0; // the largest side of a drawing-layer image
    // The range is checked before the cast, since converting NaN or a value too large for LONG is
    // undefined. The fraction is cut off: 12.9 gives 12, while 0.6 and 32767.4 are refused. On
    // failure out keeps its old value.
    if (!std::isfinite(value) || value < 1.0 || value > kLargest) return false;
    out = LONG(value);
    return true;
}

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
        // Mirrors on both axes, which amounts to a half turn inside the text rectangle. With t.x
        // 0, t.width 100, b.x 10 and b.width 30 the new b.x is 100 - 10 - 30 = 60, so the gap of
        // 10 moves from the left side to the right.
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
    // The shape's own geometry is used when it has a path list or when there is no render source
    // to take another from; otherwise the effective geometry supplies the guides.
    ShapeGeometry& geometry =
        own.pathList.Get() || !shape.GetRecord().renderSource ? own : shape.GetEffectiveGeometry();
    Shape::EvaluateGeometryForShape(geometry, shape);
    GuideValueTable* table = geometry.guideValues.Get();
    // Without guide values the handle cannot be evaluated, so the centre of the frame stands in
    // for it.
    if (!table) {
        out = OptRectF::Center(world.frame);
        return;
    }
    out = LocalToWorldPoint(world, handle.GetPosition(*table));
}

void CopyPresetGeometry(Shape& source, Shape& target)
{
    // Either lock alone is enough to leave the target unchanged, and the caller is not told.
    if (target.IsLocked(LockNoChangeShapeType) || target.IsLocked(LockNoEditPoints)) return;
    target.SetGeometry(source.GetEffectiveGeometry());
}

} // namespace Qel::Shape
