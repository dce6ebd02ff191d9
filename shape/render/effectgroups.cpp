/*
 * Makes the layers that glows, outer shadows and reflections add around a form, and merges layers
 * into one picture. ApplyShadowEffect picks the route by the effect's dynamic type and runs the
 * effect through ApplyEffectToImage. Where a 3-D layer takes part, rectangles are shifted into the
 * coordinates of the image being processed, and the resulting offsets are shifted back.
 * CompositeLayers does the merging, on a surface just large enough for both images.
 */
#include "shape/render/effectgroups.h"

#include "shape/effects/imageeffect.h"

#include <algorithm>

namespace Qel::Shape::Render {

namespace {

SizeI sizeOf(const ImagePtr& image)
{
    // An image without an implementation counts as 0 x 0, so drawable stops at the size test
    // before it dereferences GetImpl.
    if (image.IsEmpty() || !image->GetImpl()) return SizeI{};
    return SizeI{LONG(image->GetImpl()->GetWidth()), LONG(image->GetImpl()->GetHeight())};
}

bool drawable(const ImagePtr& image)
{
    const SizeI s = sizeOf(image);
    return s.width > 0 && s.height > 0 && image->GetImpl()->IsValid();
}

CachedRenderImage fromPlaced(PlacedRenderImage placed)
{
    if (!placed.valid || placed.image.IsEmpty()) return CachedRenderImage{};
    return CachedRenderImage{placed.x, placed.y, std::move(placed.image)};
}

} // namespace

bool IsSimpleShadowEffect(const ImageEffect& effect)
{
    if (dynamic_cast<const Reflection*>(&effect)) return true;
    const auto* shadow = dynamic_cast<const OuterShadow*>(&effect);
    if (!shadow) return false;
    const OuterShadowParams& p = shadow->GetParams();
    // Compared exactly: a scaleX of 0.99 already keeps the 3-D layer out of the shadow.
    return p.scaleX == 1.0f && p.scaleY == 1.0f && p.skewX.Value() == 0.0f && p.skewY.Value() == 0.0f;
}

CachedRenderImage ApplyEffectToImage(ImageEffect& effect, const ImagePtr& image, const OptRect& rect,
                                     const SizeF& scale)
{
    if (image.IsEmpty()) return CachedRenderImage{};
    Pixels pixels(image);
    const Point offset = effect.Apply(pixels, rect, scale);
    return CachedRenderImage{offset.x, offset.y, pixels.Detach()};
}

CachedRenderImage ApplyShadowEffect(ImageEffect& effect, const ImagePtr& source, const OptRect& rect,
                                    const SizeF& scale, const CachedRenderImage* layer3d)
{
    // A glow is never simple, so it ignores the 3-D layer.
    const bool with3d = layer3d && drawable(layer3d->image) && IsSimpleShadowEffect(effect);
    if (dynamic_cast<Glow*>(&effect)) return ApplyEffectToImage(effect, source, rect, scale);
    if (dynamic_cast<OuterShadow*>(&effect)) {
        CachedRenderImage shadow = ApplyEffectToImage(effect, source, rect, scale);
        if (!with3d) return shadow;
        const SizeI s = sizeOf(layer3d->image);
        // The effect sees the 3-D layer's own pixels, so the rectangle is moved to that layer's
        // origin and takes its size. With rect.x 10 and the layer at -5 it starts at 15; a
        // reported offset of 2 then becomes -3 beside the source.
        CachedRenderImage shadow3d = ApplyEffectToImage(
            effect, layer3d->image, OptRect{1, rect.x - layer3d->x, rect.y - layer3d->y, s.width, s.height},
            scale);
        shadow3d.x += layer3d->x;
        shadow3d.y += layer3d->y;
        // When just one shadow has pixels it is returned as it is, without a composite.
        if (!drawable(shadow.image)) return shadow3d;
        if (!drawable(shadow3d.image)) return shadow;
        return fromPlaced(CompositeLayers(shadow.image, Point{shadow.x, shadow.y}, shadow3d.image,
                                          Point{shadow3d.x, shadow3d.y}));
    }
    if (dynamic_cast<Reflection*>(&effect)) {
        if (!with3d) return ApplyEffectToImage(effect, source, rect, scale);
        // The 3-D layer is reflected together with the form.
        PlacedRenderImage both =
            CompositeLayers(source, Point{}, layer3d->image, Point{layer3d->x, layer3d->y});
        if (!both.valid) return CachedRenderImage{};
        CachedRenderImage r = ApplyEffectToImage(
            effect, both.image, OptRect{1, rect.x - both.x, rect.y - both.y, rect.width, rect.height}, scale);
        r.x += both.x;
        r.y += both.y;
        return r;
    }
    return CachedRenderImage{};
}

PlacedRenderImage CompositeLayers(const ImagePtr& first, const Point& firstOrigin, const ImagePtr& second,
                                  const Point& secondOrigin)
{
    OptRect u;
    const bool hasFirst = drawable(first), hasSecond = drawable(second);
    if (hasFirst) {
        const SizeI s = sizeOf(first);
        UniteDeviceRects(OptRect{1, firstOrigin.x, firstOrigin.y, s.width, s.height}, u);
    }
    if (hasSecond) {
        const SizeI s = sizeOf(second);
        UniteDeviceRects(OptRect{1, secondOrigin.x, secondOrigin.y, s.width, s.height}, u);
    }
    if (!u.valid) return PlacedRenderImage{};
    // Sized to the union, whose corner becomes the surface's origin. A 100 x 50 image at (0, 0)
    // and a 30 x 60 one at (-10, 20) give 110 x 80, with the images drawn at (10, 0) and (0, 20).
    auto surface = std::make_unique<Surface>(SizeI{u.width, u.height});
    if (!surface->GetImpl()) return PlacedRenderImage{};
    if (hasFirst)
        surface->GetImpl()->DrawImage(Point{firstOrigin.x - u.x, firstOrigin.y - u.y}, first->GetImpl(),
                                      1.0f);
    if (hasSecond)
        surface->GetImpl()->DrawImage(Point{secondOrigin.x - u.x, secondOrigin.y - u.y}, second->GetImpl(),
                                      1.0f);
    // Takes the surface over, so all drawing has to be done before this.
    std::unique_ptr<Image> image = Surface::DetachSurfaceImage(std::move(surface));
    if (!image) return PlacedRenderImage{};
    return PlacedRenderImage{1, u.x, u.y, u.width, u.height, ImagePtr::Adopt(std::move(image))};
}

void UniteDeviceRects(const OptRect& rect, OptRect& united)
{
    if (!rect.valid) return;
    if (!united.valid) {
        united = rect;
        return;
    }
    const LONG left = std::min(rect.x, united.x), top = std::min(rect.y, united.y);
    // Right and bottom are compared as edges, since the wider rectangle need not reach furthest.
    // Only the valid flag is tested, so a valid rectangle of zero size still stretches the union
    // to its position.
    const LONG right = std::max(rect.x + rect.width, united.x + united.width);
    const LONG bottom = std::max(rect.y + rect.height, united.y + united.height);
    united = OptRect{1, left, top, right - left, bottom - top};
}

} // namespace Qel::Shape::Render
