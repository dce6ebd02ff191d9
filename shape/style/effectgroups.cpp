/*
 * Applies the effects of a form to pixels in three groups, told apart by ranges of the type id,
 * and computes how far the soft-edge and shadow groups reach. For each group the effects are
 * turned into raster effects, which are then run. The picture and soft-edge groups work on the
 * caller's pixel buffer, while the shadow group builds a separate layer, positioned relative to
 * the form, by feeding each effect the source composited over the earlier results. Images without
 * pixels and rectangles without the valid flag stand for nothing to draw.
 */
#include "shape/style/effectgroups.h"

#include "shape/effects/imageeffect.h"
#include "shape/render/imagesource.h"
#include "shape/style/effectlist.h"
#include "shape/style/shadow.h"
#include "shape/style/shapesurface.h"

#include <algorithm>

namespace Qel::Shape::Render {

namespace {

SizeI sizeOf(const ImagePtr& image)
{
    // A missing image counts as 0 by 0, which makes drawable refuse it before it touches the
    // implementation.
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

bool hasInRange(const Effects* effects, int32_t first, int32_t last)
{
    if (!effects) return false;
    // Both ends of the range are included, and an id that holds an empty handle does not count.
    for (const auto& [id, effect] : effects->GetEffects())
        if (id >= first && id <= last && !effect.IsEmpty()) return true;
    return false;
}

} // namespace

bool HasPictureEffects(const Effects* effects)
{
    // The id, not the name, decides the group: InnerShadow is 1006 and so belongs here and not
    // with the shadows, which start at 3000.
    return hasInRange(effects, 1000, 1998);
}

bool HasSoftEdgeEffects(const Effects* effects)
{
    return hasInRange(effects, 2000, 2998);
}

bool HasShadowEffects(const Effects* effects)
{
    return hasInRange(effects, 3000, 3998);
}

bool IsSimpleShadowSet(const Effects* effects)
{
    if (!effects) return false;
    if (effects->Contains(EffectType::Reflection)) return true;
    const Memory::SharePtr<Effect> found = effects->Find(EffectType::OuterShadow);
    // The qualified name is needed, as plain OuterShadow means the raster effect in this
    // namespace. The handle in found keeps the object alive while the raw pointer is used.
    const auto* shadow = dynamic_cast<const Qel::Shape::OuterShadow*>(found.Get());
    if (!shadow) return false;
    // A key the shadow lacks counts as its neutral value.
    const auto has = [shadow](LONG key) { return shadow->HasValues({key}); };
    return (!has(EffectKey::ScaleX) || shadow->GetScaleX() == 1.0f) &&
           (!has(EffectKey::ScaleY) || shadow->GetScaleY() == 1.0f) &&
           (!has(EffectKey::SkewX) || shadow->GetSkewX().Value() == 0.0f) &&
           (!has(EffectKey::SkewY) || shadow->GetSkewY().Value() == 0.0f);
}

void ApplyPictureEffects(const Qel::Shape::Surface& surface, const Effects* effects, Pixels& pixels,
                         ColorOutputMode outputMode, const FillOverlayRenderer& overlay)
{
    if (!HasPictureEffects(effects)) return;
    const ImageEffectList list = BuildSurfaceRenderEffects(effects, surface, outputMode, overlay);
    ApplyImageEffects(OptRect{1, 0, 0, LONG(pixels.GetWidth()), LONG(pixels.GetHeight())}, list, pixels,
                      surface.GetScale());
}

Point ApplySoftEdgeEffects(const Effects* effects, Pixels& pixels, const ColorContext* context,
                           ColorOutputMode outputMode, const SizeF& scale, bool leaveOutSoftEdge)
{
    if (!HasSoftEdgeEffects(effects)) return Point{};
    ImageEffectList list;
    // Taken only when there is a soft edge to leave out; otherwise the usual build below serves,
    // since it has none to include.
    if (leaveOutSoftEdge && effects->Contains(EffectType::SoftEdge)) {
        // Without the soft edge the group is its alpha modulation.
        const Memory::SharePtr<Effect> alpha = effects->Find(EffectType::AlphaModFix);
        if (!alpha.IsEmpty())
            if (std::unique_ptr<ImageEffect> r = alpha->CreateRenderEffect(context, outputMode))
                list.push_back(std::move(r));
    } else {
        list = BuildRenderEffects(effects, context, kSoftEdgeEffects, outputMode, 0);
    }
    return ApplyImageEffects(OptRect{1, 0, 0, LONG(pixels.GetWidth()), LONG(pixels.GetHeight())}, list,
                             pixels, scale);
}

OptRectF GetSoftEdgeGroupExtents(const OptRectF& rect, const Effects* effects)
{
    if (!HasSoftEdgeEffects(effects)) return rect;
    // Bounds need no colour context: without one the colours are taken as black, so a missing
    // colour does not cost an effect its extent.
    const ImageEffectList list = BuildRenderEffects(effects, nullptr, kSoftEdgeEffects, kColorOutputAsIs, 0);
    if (list.empty()) return rect;
    return UniteImageEffectBounds(rect, list, OptRectF{});
}

OptRectF GetShadowGroupExtents(const OptRectF& rect, const Effects* effects, const OptRectF& source,
                               OptRectF* collecting, int drawFlags)
{
    if (!HasShadowEffects(effects)) return OptRectF{};
    const ImageEffectList list = BuildRenderEffects(effects, nullptr, kShadowEffects, kColorOutputAsIs, 0);
    // running is the extent of the form with the effects so far and is the input of the next one;
    // result gathers only the effects' own bounds. If a glow widens 0..100 to -5..105, a following
    // reflection starts from -5..105, even when the flags leave the glow out of result.
    OptRectF running = rect, result;
    bool simpleMet = false;
    for (const auto& e : list) {
        const bool glow = dynamic_cast<const Glow*>(e.get()) != nullptr;
        const bool shadow = dynamic_cast<const OuterShadow*>(e.get()) != nullptr;
        const bool reflection = dynamic_cast<const Reflection*>(e.get()) != nullptr;
        // What is collected is the extent before this effect is added: for each reflection, but
        // only for the first simple shadow.
        if (collecting) {
            if (reflection) {
                OptRectF::Unite(*collecting, running);
            } else if (!simpleMet && IsSimpleShadowEffect(*e)) {
                OptRectF::Unite(*collecting, running);
                simpleMet = true;
            }
        }
        const OptRectF b = e->GetOutputBounds(running, source);
        const bool left = (glow && (drawFlags & kSkipGlow)) ||
                          ((shadow || reflection) && (drawFlags & kSkipShadowAndReflection));
        if (!left) OptRectF::Unite(result, b);
        OptRectF::Unite(running, b);
    }
    return result;
}

CachedRenderImage ApplyShadowEffects(const Effects* effects, const ImagePtr& source,
                                     const OptRect& sourceRect, const ColorContext* context,
                                     ColorOutputMode outputMode, const SizeF& scale,
                                     const CachedRenderImage* layer3d, int skipMask)
{
    ImageEffectList list = BuildRenderEffects(effects, context, kShadowEffects, outputMode, skipMask);
    if (list.empty() || !drawable(source)) return CachedRenderImage{};
    if (list.size() == 1) return ApplyShadowEffect(*list[0], source, sourceRect, scale, layer3d);
    // Positions are those of the source image (the form lies at the source
    // rectangle in it); each effect's offset is relative to the form.
    PlacedRenderImage accumulated;
    for (size_t i = 0; i < list.size(); ++i) {
        ImagePtr input = source;
        OptRect rect = sourceRect;
        if (accumulated.valid) {
            // The source over what the earlier effects made.
            PlacedRenderImage both =
                CompositeLayers(accumulated.image, Point{accumulated.x, accumulated.y}, source, Point{});
            if (!both.valid) return CachedRenderImage{};
            input = both.image;
            // The composite may begin left of or above the source, so the form's place in it
            // shifts. With the source rectangle at x = 20 and the composite at x = -5, the form
            // lies at 25.
            rect =
                OptRect{1, sourceRect.x - both.x, sourceRect.y - both.y, sourceRect.width, sourceRect.height};
        }
        const CachedRenderImage r = ApplyShadowEffect(*list[i], input, rect, scale, layer3d);
        const Point placed{sourceRect.x + r.x, sourceRect.y + r.y};
        // An effect that draws nothing (a glow of no radius) leaves the layer
        // so far as it is.
        if (!drawable(r.image)) continue;
        if (!accumulated.valid) {
            const SizeI s = sizeOf(r.image);
            accumulated = PlacedRenderImage{1, placed.x, placed.y, s.width, s.height, r.image};
        } else {
            // The new result goes beneath the earlier ones, as CompositeLayers draws its second
            // image on top.
            accumulated =
                CompositeLayers(r.image, placed, accumulated.image, Point{accumulated.x, accumulated.y});
            if (!accumulated.valid) return CachedRenderImage{};
        }
    }
    if (!accumulated.valid) return CachedRenderImage{};
    // Back from source image positions to an offset from the form: -5 in the source image is -25
    // from a form at 20.
    return CachedRenderImage{accumulated.x - sourceRect.x, accumulated.y - sourceRect.y, accumulated.image};
}

void ResolveEffectColorsToRgb(Effects& effects, const ColorContext* context)
{
    effects.ResolveColors(context);
}

bool IsSimpleShadowEffect(const ImageEffect& effect)
{
    // The same rule as in IsSimpleShadowSet, here on the raster effect's parameters; a change to
    // one belongs in the other.
    if (dynamic_cast<const Reflection*>(&effect)) return true;
    const auto* shadow = dynamic_cast<const OuterShadow*>(&effect);
    if (!shadow) return false;
    const OuterShadowParams& p = shadow->GetParams();
    return p.scaleX == 1.0f && p.scaleY == 1.0f && p.skewX.Value() == 0.0f && p.skewY.Value() == 0.0f;
}

CachedRenderImage ApplyEffectToImage(ImageEffect& effect, const ImagePtr& image, const OptRect& rect,
                                     const SizeF& scale)
{
    if (image.IsEmpty()) return CachedRenderImage{};
    Pixels pixels(image);
    // Apply changes the pixels and tells where the result lies, so Detach must come after it. The
    // offset travels with the image because the result need not begin where the input did.
    const Point offset = effect.Apply(pixels, rect, scale);
    return CachedRenderImage{offset.x, offset.y, pixels.Detach()};
}

CachedRenderImage ApplyShadowEffect(ImageEffect& effect, const ImagePtr& source, const OptRect& rect,
                                    const SizeF& scale, const CachedRenderImage* layer3d)
{
    // The 3-D layer takes part only in unscaled, unskewed shadows and in reflections. A glow is
    // never simple, so it is made from the given source alone.
    const bool with3d = layer3d && drawable(layer3d->image) && IsSimpleShadowEffect(effect);
    if (dynamic_cast<Glow*>(&effect)) return ApplyEffectToImage(effect, source, rect, scale);
    if (dynamic_cast<OuterShadow*>(&effect)) {
        CachedRenderImage shadow = ApplyEffectToImage(effect, source, rect, scale);
        if (!with3d) return shadow;
        const SizeI s = sizeOf(layer3d->image);
        CachedRenderImage shadow3d = ApplyEffectToImage(
            effect, layer3d->image, OptRect{1, rect.x - layer3d->x, rect.y - layer3d->y, s.width, s.height},
            scale);
        shadow3d.x += layer3d->x;
        shadow3d.y += layer3d->y;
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
    auto surface = std::make_unique<Surface>(SizeI{u.width, u.height});
    if (!surface->GetImpl()) return PlacedRenderImage{};
    // Drawn relative to the union's corner: with first at x = 0 and second at x = -10, the union
    // begins at -10 and first is drawn at 10. The second is drawn afterwards and so lies over the
    // first where they overlap.
    if (hasFirst)
        surface->GetImpl()->DrawImage(Point{firstOrigin.x - u.x, firstOrigin.y - u.y}, first->GetImpl(),
                                      1.0f);
    if (hasSecond)
        surface->GetImpl()->DrawImage(Point{secondOrigin.x - u.x, secondOrigin.y - u.y}, second->GetImpl(),
                                      1.0f);
    std::unique_ptr<Image> image = Surface::DetachSurfaceImage(std::move(surface));
    if (!image) return PlacedRenderImage{};
    return PlacedRenderImage{1, u.x, u.y, u.width, u.height, ImagePtr::Adopt(std::move(image))};
}

void UniteDeviceRects(const OptRect& rect, OptRect& united)
{
    if (!rect.valid) return;
    // The first valid rectangle is taken whole; an invalid one must not enter the minimum, or its
    // corner would stretch the result.
    if (!united.valid) {
        united = rect;
        return;
    }
    // Edges are compared, not sizes: x = 0 with width 100 and x = -10 with width 50 give edges -10
    // and 100, hence width 110. The four edges are computed before united, which is also an input,
    // is overwritten.
    const LONG left = std::min(rect.x, united.x), top = std::min(rect.y, united.y);
    const LONG right = std::max(rect.x + rect.width, united.x + united.width);
    const LONG bottom = std::max(rect.y + rect.height, united.y + united.height);
    united = OptRect{1, left, top, right - left, bottom - top};
}

} // namespace Qel::Shape::Render
