// The gradient, hatch and image brush fronts and the pen makers of the
// render bridge. Each brush front asks the implementation factory for its
// implementation; where no reference point is given the rotation turns about
// the centre of the bounds.
#pragma once

#include "shape/render/surface.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace Qel::Shape::Render {

// How a brush turns and mirrors with its form: the rotation in degrees about
// the reference point (the centre of the bounds when none is given), and the
// horizontal and vertical mirrors.
struct BrushOrientation
{
    float rotation = 0.0f;
    bool flipX = false;
    bool flipY = false;
    std::optional<PointF> reference = std::nullopt;
};

// The tiles of a tiled picture brush: the tile style, the offsets of the
// first tile (world units), the scales (fractions of the picture's size) and
// the alignment of the first tile (a RectAlignStyle).
struct ImageTiling
{
    int32_t style = 0;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    int32_t alignment = 0;
};

class LinearGradientBrush : public Brush
{
public:
    LinearGradientBrush(const OptRectF& bounds, float angle, bool scaled, const OffsetRect& tileRect,
                        int32_t tileStyle, const RenderGradientStops& stops,
                        const BrushOrientation& orientation = {});
};

// A gradient from the outline of a path towards its centre.
class PathGradientBrush : public Brush
{
public:
    PathGradientBrush(const Path& path, const RenderGradientStops& stops);
};

// Gradients from a circle through the corners of the tile rectangle (or from
// the tile rectangle) towards the fill-to rectangle.
class CircleGradientBrush : public Brush
{
public:
    CircleGradientBrush(const OptRectF& bounds, const OffsetRect& centreRect, const OffsetRect& tileRect,
                        int32_t tileStyle, const RenderGradientStops& stops,
                        const BrushOrientation& orientation = {});
};

class RectGradientBrush : public Brush
{
public:
    RectGradientBrush(const OptRectF& bounds, const OffsetRect& centreRect, const OffsetRect& tileRect,
                      int32_t tileStyle, const RenderGradientStops& stops,
                      const BrushOrientation& orientation = {});
};

class HatchBrush : public Brush
{
public:
    HatchBrush(int32_t style, const ResolvedColor& foreground, const ResolvedColor& background);
};

class ImageBrush : public Brush
{
public:
    // Stretched over the fill rectangle (a source part of the picture when
    // the source rectangle is not all 0).
    ImageBrush(const Image& image, const OptRectF& bounds, const OffsetRect& fillRect,
               const OffsetRect& sourceRect, const BrushOrientation& orientation = {});
    // Tiled from an aligned origin.
    ImageBrush(const Image& image, const OptRectF& bounds, const ImageTiling& tiling,
               const BrushOrientation& orientation = {});
};

// A pen of one colour, or filled by a brush; null when it could not be made.
[[nodiscard]] std::unique_ptr<PenImplBase> CreateSolidPen(const ResolvedColor& color,
                                                          const LineParameters& line);
std::unique_ptr<PenImplBase> CreatePen(const Brush& brush, const LineParameters& line);

} // namespace Qel::Shape::Render
