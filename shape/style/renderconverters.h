// Model-to-render converters: the render objects that drawing needs, made
// from the shape library's fill, line and effect values with a colour
// context, a colour output mode and the geometry of the form being drawn.
#pragma once

#include "shape/core/coloroutputmode.h"
#include "shape/core/imageeffect.h"
#include "shape/render/gradientstop.h"
#include "shape/render/imagesource.h"
#include "shape/render/renderbrush.h"
#include "shape/render/surface.h"

#include <functional>

class CQelStringW;

namespace Qel::Shape {

class ColorContext;
class ColorMap;
class Effects;
class FillOverlay;
class GradientBrush;
class GradientStops;
class ImageBrush;
class Pen;
struct RenderPenValues;
class Surface;
class Theme;
class Transformation;

namespace Render {

// Fills turn and mirror with their form when a transform is given that is
// rotated or flipped and the fill's rotate-with-shape flag is set; they then
// turn about the centre of the form's frame (in pixels), otherwise not at all
// about the centre of the bounds. Bounds are in 96-dpi pixels.

// The render brush of a gradient fill: linear, circle, rectangle, or a path
// gradient over the path (a centred circle gradient when noOutline is set);
// null for another style. Without stops the gradient runs from black to white.
[[nodiscard]] std::unique_ptr<Brush> ConvertGradientBrush(const GradientBrush& brush, const OptRectF& bounds,
                                                          const Path* path, const ColorContext* context,
                                                          ColorOutputMode outputMode,
                                                          const Transformation* transform, bool noOutline);
// The render brush of a picture fill over the render data's picture (in the
// output mode's rendition): stretched over the fill rectangle (tile style 1)
// or tiled; null when the render data holds no picture.
[[nodiscard]] std::unique_ptr<ImageBrush>
ConvertImageBrush(const RenderDataPtr& data, const Qel::Shape::ImageBrush& brush, const OptRectF& fillBounds,
                  ColorOutputMode outputMode, const Transformation* transform);
// The render pen of a line, filled by the render brush: width in pixels, the
// line's styles, miter limit 10 unless the line has one, the surface's scale
// for the arrowheads. With forceAlignment a line that is not inset strokes
// one side of its outline (the half selector picks which). The form's
// placement (may be null) tells whether the line is drawn mirrored in one
// direction. Null when the line's values cannot be read or the pen cannot be
// made.
[[nodiscard]] std::unique_ptr<PenImplBase> ConvertPen(const Pen& pen, const Brush& brush, bool forceAlignment,
                                                      const Render::Surface& surface, bool half,
                                                      const Transformation* transform = nullptr);
// The line parameters of a line's render values, with the arrowheads scaled
// by the given surface scale.
LineParameters ToLineParameters(const RenderPenValues& values, const SizeF& scale);

// Each stop's colour resolved with the context and the output mode, at its
// position; the list then normalised (sorted, with stops at 0 and 1).
RenderGradientStops ConvertGradientStops(const GradientStops& stops, const ColorContext* context,
                                         ColorOutputMode outputMode);

// A picture read from a file (a regular file that is not empty); empty when
// it cannot be read.
[[nodiscard]] ImagePtr LoadImageFile(const CQelStringW& path);

// Lists of render effects. The effects of a collection are taken in the order
// of the list kind: 1 the soft-edge group (soft edge, alpha modulation), 2 the
// shadow group (glow, outer shadow, reflection), any other the picture group
// of forms (bi-level to inner shadow); the picture fills' own order (alpha
// modulation first, the artistic effect last) has its own function. Each
// effect makes its render effect with the colour context (may be null: opaque
// black) and the output mode; one that makes none is left out.
enum RenderEffectListKind : int
{
    kShapePictureEffects = 0,
    kSoftEdgeEffects = 1,
    kShadowEffects = 2,
};

// Skip-mask bits: 4 leaves out the glow, 8 the outer shadow and reflection.
constexpr int kSkipGlow = 4;
constexpr int kSkipShadowAndReflection = 8;

// A fill overlay makes no render effect of its own: the fill-overlay
// renderer paints its fill at the size the caller knows and blends it.
using FillOverlayRenderer = std::function<std::unique_ptr<ImageEffect>(
    const FillOverlay& overlay, const ColorContext* context, ColorOutputMode outputMode)>;

ImageEffectList BuildRenderEffects(const Effects* effects, const ColorContext* context, int listKind,
                                   ColorOutputMode outputMode, int skipMask,
                                   const FillOverlayRenderer& overlay = {});
// The picture fill's effects in their order (alpha modulation, bi-level to
// inner shadow, artistic effect), colours through the theme's colour scheme
// (inherited) and the colour map.
ImageEffectList BuildPictureRenderEffects(const Effects* effects, const ColorContext* context,
                                          const FillOverlayRenderer& overlay, ColorOutputMode outputMode);
ImageEffectList BuildPictureRenderEffects(const Effects* effects, const Theme* theme,
                                          const ColorMap* colorMap, const FillOverlayRenderer& overlay,
                                          ColorOutputMode outputMode);
// The forms' picture group with the surface's colour context.
ImageEffectList BuildSurfaceRenderEffects(const Effects* effects, const Qel::Shape::Surface& surface,
                                          ColorOutputMode outputMode,
                                          const FillOverlayRenderer& overlay = {});

} // namespace Render
} // namespace Qel::Shape
