// Effect groups: the picture effects (type ids 1000 to 1998) change a form's
// own pixels, the soft-edge effects (2000 to 2998) shape its layer and the
// shadow effects (3000 to 3998: glow, outer shadow, reflection) make layers
// around and under it. Here: how the shadow effects' layers are made and
// composited, and the device rectangles they cover.
#pragma once

#include "shape/render/imageeffect.h"
#include "shape/render/surface.h"

namespace Qel::Shape::Render {

// An offscreen layer at an offset in device pixels; an empty image draws
// nothing.
struct CachedRenderImage
{
    LONG x = 0;
    LONG y = 0;
    ImagePtr image;
};

// A layer with its whole device rectangle.
struct PlacedRenderImage
{
    BYTE valid = 0;
    LONG x = 0;
    LONG y = 0;
    LONG width = 0;
    LONG height = 0;
    ImagePtr image;
};

// A reflection, or an outer shadow of scales 1 and skews 0: a shadow that may
// also be cast by a form's 3-D layer.
bool IsSimpleShadowEffect(const ImageEffect& effect);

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
