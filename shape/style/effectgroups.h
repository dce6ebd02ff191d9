// Effect groups: the picture effects (type ids 1000 to 1998) change a form's
// own pixels, the soft-edge effects (2000 to 2998) shape its layer and the
// shadow effects (3000 to 3998: glow, outer shadow, reflection) make layers
// around and under it. Here: how the shadow effects' layers are made and
// composited, and the device rectangles they cover.
#pragma once

#include "shape/core/imageeffect.h"
#include "shape/render/renderlayer.h"
#include "shape/render/surface.h"
#include "shape/style/renderconverters.h"

namespace Qel::Shape {
class ColorContext;
class Surface;
class Effects;
} // namespace Qel::Shape

namespace Qel::Shape::Render {

// Whether the collection (may be null) holds an effect of the group.
bool HasPictureEffects(const Effects* effects);
bool HasSoftEdgeEffects(const Effects* effects);
bool HasShadowEffects(const Effects* effects);

// A reflection, or an outer shadow of scales 1 and skews 0: a shadow that may
// also be cast by a form's 3-D layer. The set form asks the model: a
// reflection, or an outer shadow whose scales and skews (where set) are 1 and 0.
bool IsSimpleShadowEffect(const ImageEffect& effect);
bool IsSimpleShadowSet(const Effects* effects);

// Applies the picture group (bi-level to inner shadow) to the pixels in
// place, with the surface's scale; nothing without a picture-group effect.
void ApplyPictureEffects(const Qel::Shape::Surface& surface, const Effects* effects, Pixels& pixels,
                         ColorOutputMode outputMode, const FillOverlayRenderer& overlay = {});
// Applies the soft-edge group (soft edge, then alpha modulation) to the whole
// buffer and returns the offset the effects report; with leaveOutSoftEdge
// only the alpha modulation applies.
Point ApplySoftEdgeEffects(const Effects* effects, Pixels& pixels, const ColorContext* context,
                           ColorOutputMode outputMode, const SizeF& scale, bool leaveOutSoftEdge);
// The rectangle grown by the soft-edge group's output (the rectangle itself
// without such effects).
OptRectF GetSoftEdgeGroupExtents(const OptRectF& rect, const Effects* effects);
// What the shadow group covers around the rectangle (empty without shadow
// effects); each effect starts from the rectangle with the earlier effects
// around it. Drawing flag 4 leaves the glow's area out, flag 8 the outer
// shadow's and the reflection's. A collecting rectangle receives the running
// rectangle at a reflection and at the first simple shadow.
OptRectF GetShadowGroupExtents(const OptRectF& rect, const Effects* effects, const OptRectF& source,
                               OptRectF* collecting, int drawFlags);
// The layer of the shadow group for a source image lying at the source
// rectangle: each later effect works on the source over the layer so far, and
// its result lies under that layer. The offset is relative to the source
// rectangle's origin; empty without effects or source.
CachedRenderImage ApplyShadowEffects(const Effects* effects, const ImagePtr& source,
                                     const OptRect& sourceRect, const ColorContext* context,
                                     ColorOutputMode outputMode, const SizeF& scale,
                                     const CachedRenderImage* layer3d, int skipMask);
// Every effect replaces its colours by their resolved sRGB values.
void ResolveEffectColorsToRgb(Effects& effects, const ColorContext* context);

// Applies the effect to the pixels of the image over the rectangle; the
// layer is the resulting image at the offset the effect reports.
CachedRenderImage ApplyEffectToImage(ImageEffect& effect, const ImagePtr& image, const OptRect& rect,
                                     const SizeF& scale);

// The layer of one shadow-group effect: a glow of the source; an outer
// shadow of the source and, for a simple shadow, of the 3-D layer too; a
// reflection of the source with a simple one taking the 3-D layer in. Any
// other effect gives an empty layer.
CachedRenderImage ApplyShadowEffect(ImageEffect& effect, const ImagePtr& source, const OptRect& rect,
                                    const SizeF& scale, const CachedRenderImage* layer3d);

// The two images drawn into one picture of the union of their device
// rectangles, the second over the first. Empty images take no part; with
// none left the result is not valid.
PlacedRenderImage CompositeLayers(const ImagePtr& first, const Point& firstOrigin, const ImagePtr& second,
                                  const Point& secondOrigin);

// united becomes the smallest rectangle holding both (a copy of rect when
// united is not valid); an invalid rect changes nothing.
void UniteDeviceRects(const OptRect& rect, OptRect& united);

} // namespace Qel::Shape::Render
