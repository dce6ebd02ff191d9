#include "shape/render/renderbrush.h"

#include "shape/render/renderengine.h"

namespace Qel::Shape::Render {

namespace {

ImplFactory* factory()
{
    RenderEngine* engine = GetRenderEngine();
    return engine ? engine->GetImplFactory() : nullptr;
}

PointF referenceOf(const std::optional<PointF>& reference, const OptRectF& bounds)
{
    return reference ? *reference : OptRectF::Center(bounds);
}

} // namespace

LinearGradientBrush::LinearGradientBrush(const OptRectF& bounds, float angle, bool scaled,
                                         const OffsetRect& tileRect, int32_t tileStyle,
                                         const RenderGradientStops& stops, float rotation, bool flipX,
                                         bool flipY, std::optional<PointF> reference)
    : Brush(factory() ? factory()->CreateLinearGradientBrushImpl(bounds, angle, scaled, tileRect, tileStyle,
                                                                 stops, rotation,
                                                                 referenceOf(reference, bounds), flipX, flipY)
                      : nullptr)
{}

PathGradientBrush::PathGradientBrush(const Path& path, const RenderGradientStops& stops)
    : Brush(factory() ? factory()->CreatePathGradientBrushImpl(path.GetImpl(), stops) : nullptr)
{}

CircleGradientBrush::CircleGradientBrush(const OptRectF& bounds, const OffsetRect& centreRect,
                                         const OffsetRect& tileRect, int32_t tileStyle,
                                         const RenderGradientStops& stops, float rotation, bool flipX,
                                         bool flipY, std::optional<PointF> reference)
    : Brush(factory() ? factory()->CreateCircleGradientBrushImpl(bounds, centreRect, tileRect, tileStyle,
                                                                 stops, rotation,
                                                                 referenceOf(reference, bounds), flipX, flipY)
                      : nullptr)
{}

RectGradientBrush::RectGradientBrush(const OptRectF& bounds, const OffsetRect& centreRect,
                                     const OffsetRect& tileRect, int32_t tileStyle,
                                     const RenderGradientStops& stops, float rotation, bool flipX, bool flipY,
                                     std::optional<PointF> reference)
    : Brush(factory() ? factory()->CreateRectGradientBrushImpl(bounds, centreRect, tileRect, tileStyle, stops,
                                                               rotation, referenceOf(reference, bounds),
                                                               flipX, flipY)
                      : nullptr)
{}

HatchBrush::HatchBrush(int32_t style, const ResolvedColor& foreground, const ResolvedColor& background)
    : Brush(factory() ? factory()->CreateHatchBrushImpl(style, foreground, background) : nullptr)
{}

ImageBrush::ImageBrush(const Image& image, const OptRectF& bounds, const OffsetRect& fillRect,
                       const OffsetRect& sourceRect, float rotation, bool flipX, bool flipY,
                       std::optional<PointF> reference)
    : Brush(factory()
                ? factory()->CreateImageBrushImpl(image.GetImpl(), bounds, fillRect, sourceRect, rotation,
                                                  referenceOf(reference, bounds), flipX, flipY)
                : nullptr)
{}

ImageBrush::ImageBrush(const Image& image, const OptRectF& bounds, int32_t tileStyle, float offsetX,
                       float offsetY, float scaleX, float scaleY, int32_t alignment, float rotation,
                       bool flipX, bool flipY, std::optional<PointF> reference)
    : Brush(factory() ? factory()->CreateImageBrushImpl(image.GetImpl(), bounds, tileStyle, offsetX, offsetY,
                                                        scaleX, scaleY, alignment, rotation,
                                                        referenceOf(reference, bounds), flipX, flipY)
                      : nullptr)
{}

std::unique_ptr<PenImplBase> CreateSolidPen(const ResolvedColor& color, const LineParameters& line)
{
    ImplFactory* f = factory();
    return std::unique_ptr<PenImplBase>(f ? f->CreatePenImpl(color, line) : nullptr);
}

std::unique_ptr<PenImplBase> CreatePen(const Brush& brush, const LineParameters& line)
{
    ImplFactory* f = factory();
    return std::unique_ptr<PenImplBase>(f ? f->CreatePenImpl(brush.GetImpl(), line) : nullptr);
}

} // namespace Qel::Shape::Render
