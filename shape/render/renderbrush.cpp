/*
 * Builds brushes and pens by passing their parameters to the implementation factory of the current
 * render engine. Each brush constructor does its work in the base initialiser, so the Brush base
 * receives either the factory's result or null. The pen makers follow the same pattern but return
 * the implementation itself. The factory is looked up on each use and not stored here.
 */
#include "shape/render/renderbrush.h"

#include "shape/render/renderengine.h"

namespace Qel::Shape::Render {

namespace {

// Null when there is no engine; the callers below test for that before they use the factory.
ImplFactory* renderBrushFactory()
{
    RenderEngine* engine = GetRenderEngine();
    return engine ? engine->GetImplFactory() : nullptr;
}

// The centre is worked out from the bounds only when no reference is set, so a reference of (0,0)
// still counts as given.
PointF referenceOf(const BrushOrientation& orientation, const OptRectF& bounds)
{
    return orientation.reference ? *orientation.reference : OptRectF::Center(bounds);
}

} // namespace

// The gradient's own angle and the rotation of the orientation go to the factory as separate
// values; they are not added up here. The reference point is passed before the mirrors, unlike the
// field order of BrushOrientation.
LinearGradientBrush::LinearGradientBrush(const OptRectF& bounds, float angle, bool scaled,
                                         const OffsetRect& tileRect, int32_t tileStyle,
                                         const RenderGradientStops& stops, const BrushOrientation& o)
    : Brush(renderBrushFactory() ? renderBrushFactory()->CreateLinearGradientBrushImpl(
                                       bounds, angle, scaled, tileRect, tileStyle, stops, o.rotation,
                                       referenceOf(o, bounds), o.flipX, o.flipY)
                                 : nullptr)
{}

PathGradientBrush::PathGradientBrush(const Path& path, const RenderGradientStops& stops)
    : Brush(renderBrushFactory() ? renderBrushFactory()->CreatePathGradientBrushImpl(path.GetImpl(), stops)
                                 : nullptr)
{}

// The centre and tile rectangles have the same type, so swapping them would still compile; the
// factory takes the centre one first.
CircleGradientBrush::CircleGradientBrush(const OptRectF& bounds, const OffsetRect& centreRect,
                                         const OffsetRect& tileRect, int32_t tileStyle,
                                         const RenderGradientStops& stops, const BrushOrientation& o)
    : Brush(renderBrushFactory() ? renderBrushFactory()->CreateCircleGradientBrushImpl(
                                       bounds, centreRect, tileRect, tileStyle, stops, o.rotation,
                                       referenceOf(o, bounds), o.flipX, o.flipY)
                                 : nullptr)
{}

// Takes the same arguments as the circle gradient, so the factory method called is the only thing
// that sets the shape apart.
RectGradientBrush::RectGradientBrush(const OptRectF& bounds, const OffsetRect& centreRect,
                                     const OffsetRect& tileRect, int32_t tileStyle,
                                     const RenderGradientStops& stops, const BrushOrientation& o)
    : Brush(renderBrushFactory() ? renderBrushFactory()->CreateRectGradientBrushImpl(
                                       bounds, centreRect, tileRect, tileStyle, stops, o.rotation,
                                       referenceOf(o, bounds), o.flipX, o.flipY)
                                 : nullptr)
{}

HatchBrush::HatchBrush(int32_t style, const ResolvedColor& foreground, const ResolvedColor& background)
    : Brush(renderBrushFactory() ? renderBrushFactory()->CreateHatchBrushImpl(style, foreground, background)
                                 : nullptr)
{}

ImageBrush::ImageBrush(const Image& image, const OptRectF& bounds, const OffsetRect& fillRect,
                       const OffsetRect& sourceRect, const BrushOrientation& o)
    : Brush(renderBrushFactory() ? renderBrushFactory()->CreateImageBrushImpl(
                                       image.GetImpl(), bounds, fillRect, sourceRect, o.rotation,
                                       referenceOf(o, bounds), o.flipX, o.flipY)
                                 : nullptr)
{}

// The tiling fields are handed over one by one, which selects the other overload of
// CreateImageBrushImpl. The four floats in the middle are told apart by position alone: both
// offsets, then both scales.
ImageBrush::ImageBrush(const Image& image, const OptRectF& bounds, const ImageTiling& t,
                       const BrushOrientation& o)
    : Brush(renderBrushFactory()
                ? renderBrushFactory()->CreateImageBrushImpl(
                      image.GetImpl(), bounds, t.style, t.offsetX, t.offsetY, t.scaleX, t.scaleY, t.alignment,
                      o.rotation, referenceOf(o, bounds), o.flipX, o.flipY)
                : nullptr)
{}

// The caller owns the pen and must test it for null, which is also the result without a factory.
std::unique_ptr<PenImplBase> CreateSolidPen(const ResolvedColor& color, const LineParameters& line)
{
    ImplFactory* f = renderBrushFactory();
    return std::unique_ptr<PenImplBase>(f ? f->CreatePenImpl(color, line) : nullptr);
}

// The brush's implementation is read only when there is a factory.
std::unique_ptr<PenImplBase> CreatePen(const Brush& brush, const LineParameters& line)
{
    ImplFactory* f = renderBrushFactory();
    return std::unique_ptr<PenImplBase>(f ? f->CreatePenImpl(brush.GetImpl(), line) : nullptr);
}

} // namespace Qel::Shape::Render
