// Drawing a group: its children in order. A group with effects of its own
// casts its shadow, reflection and glow as a whole: the children are first
// rendered into one offscreen image, the group's layers are made from it and
// drawn, and the children are then drawn over them. The same rectangles
// answer the group's drawn-bounds question.
#include "shape/core/drawflags.h"
#include "shape/core/units.h"
#include "shape/form/formhelpers.h"
#include "shape/form/group.h"
#include "shape/style/effect.h"
#include "shape/style/renderpipeline.h"
#include "shape/style/shapesurface.h"

#include <algorithm>
#include <cmath>

namespace Qel::Shape {

using Memory::UniquePtr;
using Render::CachedRenderImage;
using Render::CachedRenderImagePtr;

namespace {

// The largest offscreen source image, in device pixels.
constexpr double kGroupImageLimit = 3780.0;

// A layer can exist without holding an image, so both are tested, the pointer first because the
// second test goes through it.
bool GroupDrawHasImage(const CachedRenderImagePtr& layer)
{
    return !layer.IsEmpty() && layer->HasImage();
}

CachedRenderImagePtr GroupDrawShare(LONG x, LONG y, const Render::ImagePtr& image)
{
    return CachedRenderImagePtr::Adopt(CachedRenderImage::Create(x, y, image));
}

bool HasEffect(const GroupEffectCache& record, int32_t type)
{
    return record.effects.Get() && record.effects->Contains(type);
}

// The device pixels of the glow-base bounds relative to the content's.
Point BaseOffsetInContent(const GroupEffectCache& record, const Surface& surface, OptRect& base)
{
    // Hands the base rectangle back as well, since callers need its size. Layers are placed
    // relative to the content's device corner, and the returned offset turns a position counted
    // from the base corner into one counted from there. With the content at device x 100 and the
    // base at 94, the offset is -6.
    base = DeviceRectOf(record.glowBaseBounds, surface);
    const OptRect content = DeviceRectOf(record.contentBounds, surface);
    return Point{base.x - content.x, base.y - content.y};
}

} // namespace

// ---- GroupEffectCache ----

void GroupEffectCache::Reset()
{
    // Bounds, source image and layers are dropped together. The functions below return what is
    // already stored without comparing it with the current children or effects, so a record kept
    // after a change would go on answering with the old state.
    effects.Release();
    contentBounds = glowBaseBounds = glowExtents = shadowExtents = OptRectF{};
    sourceImage.Release();
    glowLayer.Release();
    shadowLayer.Release();
}

// ---- Bounds ----

OptRectF UniteFormBounds(Form& form, const Theme* theme, const Qel::Type::Flag& flags)
{
    // Null children are skipped. The flags are handed down, so a nested group leaves out the same
    // parts when it measures itself.
    OptRectF united;
    const int count = form.GetChildCount();
    for (int i = 0; i < count; ++i) {
        Memory::SharePtr<Form> child;
        form.GetChild(child, i);
        if (!child.Get()) continue;
        OptRectF bounds;
        child->GetDrawnBounds(bounds, theme, flags);
        OptRectF::Unite(united, bounds);
    }
    return united;
}

OptRectF Group::GroupChildrenBounds(const Theme* theme)
{
    // The zero flags leave nothing out, so the children's own shadows and glows count. A valid
    // result is returned again whatever theme is passed later; an invalid one is worked out anew
    // at the next call.
    if (!m_drawnBounds.valid) m_drawnBounds = UniteFormBounds(*this, theme, Qel::Type::Flag(0, 0));
    return m_drawnBounds;
}

OptRectF Group::GroupContentBounds(const Theme* theme, GroupEffectCache& record)
{
    // Reads the record but does not fill it. GetGroupEffectExtents and DrawGroupEffectLayers store
    // the value.
    if (record.contentBounds.valid) return record.contentBounds;
    return UniteFormBounds(*this, theme, Qel::Type::Flag(kDrawNoGlow | kDrawNoShadow, 0));
}

OptRectF Group::GroupGlowBaseBounds(const Theme* theme, GroupEffectCache& record)
{
    // The children's glows count here and their shadows do not, which matches what
    // RenderGroupToImage draws, so these bounds also give the size of the source image.
    if (record.glowBaseBounds.valid) return record.glowBaseBounds;
    return UniteFormBounds(*this, theme, Qel::Type::Flag(kDrawNoShadow, 0));
}

OptRectF GroupGlowExtents(GroupEffectCache& record)
{
    // Needs glowBaseBounds in the record beforehand. The extents are computed in pixels and
    // converted back to units, and kDrawNoShadow keeps the shadow out of them.
    if (!record.glowExtents.valid && HasEffect(record, EffectType::Glow)) {
        const OptRectF base = UnitsToPixelsRect(record.glowBaseBounds);
        record.glowExtents = PixelsToUnitsRect(
            Render::GetShadowGroupExtents(base, record.effects.Get(), base, nullptr, kDrawNoShadow));
    }
    return record.glowExtents;
}

OptRectF GroupShadowExtents(GroupEffectCache& record)
{
    // The reflection shares this rectangle with the outer shadow, just as both share one layer in
    // RenderGroupShadowLayer; either effect alone is enough to compute it.
    if (!record.shadowExtents.valid &&
        (HasEffect(record, EffectType::OuterShadow) || HasEffect(record, EffectType::Reflection))) {
        const OptRectF base = UnitsToPixelsRect(record.glowBaseBounds);
        record.shadowExtents = PixelsToUnitsRect(
            Render::GetShadowGroupExtents(base, record.effects.Get(), base, nullptr, kDrawNoGlow));
    }
    return record.shadowExtents;
}

OptRectF GetGroupEffectExtents(GroupEffectCache& record, const UniquePtr<Effects>& effects,
                               const OptRectF& base, const OptRectF& content, uint32_t flags)
{
    // Stored first because the two extents functions read the effects and the base from the
    // record. Extents that are already valid are reused even if another base is passed, so the
    // record must be reset when the effects or the children change.
    record.effects = effects;
    record.contentBounds = content;
    if (!content.valid) return OptRectF{};
    record.glowBaseBounds = base;
    OptRectF r;
    // With kDrawLayersOnly the children's own area is left out and the result covers just the
    // effect layers.
    if (!(flags & kDrawLayersOnly)) OptRectF::Unite(r, base);
    if (!(flags & kDrawPlain)) {
        if (!(flags & kDrawNoGlow)) OptRectF::Unite(r, GroupGlowExtents(record));
        if (!(flags & kDrawNoShadow)) OptRectF::Unite(r, GroupShadowExtents(record));
    }
    return r;
}

void Group::GetDrawnBounds(OptRectF& out, const Theme* theme, const Qel::Type::Flag& flags)
{
    const uint32_t f = flags.Word(0);
    const OptRectF content = GroupContentBounds(theme, m_effectCache);
    const OptRectF base = GroupGlowBaseBounds(theme, m_effectCache);
    out = GetGroupEffectExtents(m_effectCache, m_record->effects, base, content, f);
    // The base leaves out the children's own shadows, so an unrestricted question adds the bounds
    // that include them. Each of these flags asks for a part only, and the full bounds would make
    // that answer too large.
    if (!(f & (kDrawPlain | kDrawLayersOnly | kDrawNoGlow | kDrawNoShadow)))
        OptRectF::Unite(out, GroupChildrenBounds(theme));
    // Measured afresh with the caller's own flags instead of taken from a cached rectangle.
    if ((f & kDrawFlagTranslucent) && !(f & kDrawFlagDrawInvisible))
        OptRectF::Unite(out, UniteFormBounds(*this, theme, flags));
}

// ---- Layers ----

CachedRenderImagePtr RenderGroupGlowLayer(GroupEffectCache& record, Surface& surface,
                                          ColorOutputMode colorMode)
{
    // A finished layer is reused as it is. The shadow layer needs the glow too, so drawing both
    // renders the glow once.
    if (GroupDrawHasImage(record.glowLayer)) return record.glowLayer;
    if (!HasEffect(record, EffectType::Glow) || !GroupDrawHasImage(record.sourceImage)) return {};
    const CachedRenderImagePtr& source = record.sourceImage;
    OptRect base;
    // Both positions are relative to the content, so their difference is the place of the base
    // inside the image. With an offset of -6 and the source at -7, because of its one-pixel
    // margin, the rectangle starts at pixel 1.
    const Point at = BaseOffsetInContent(record, surface, base);
    // The glow-base rectangle inside the source image.
    const OptRect sourceRect{1, at.x - source->x, at.y - source->y, base.width, base.height};
    const SchemeColorContext context = surface.GetColorContext();
    const CachedRenderImage glow =
        Render::ApplyShadowEffects(record.effects.Get(), source->image, sourceRect, &context, colorMode,
                                   surface.GetScale(), nullptr, Render::kSkipShadowAndReflection);
    if (!glow.HasImage()) return {};
    // The effect's position is counted from the base rectangle, so adding the offset makes it
    // relative to the content, like the source image.
    record.glowLayer = GroupDrawShare(glow.x + at.x, glow.y + at.y, glow.image);
    return record.glowLayer;
}

CachedRenderImagePtr RenderGroupShadowLayer(GroupEffectCache& record, Surface& surface,
                                            ColorOutputMode colorMode)
{
    // An image found here is returned without a look at the effects or at the colour mode passed
    // in.
    if (GroupDrawHasImage(record.shadowLayer)) return record.shadowLayer;
    if (!(HasEffect(record, EffectType::OuterShadow) || HasEffect(record, EffectType::Reflection)) ||
        !GroupDrawHasImage(record.sourceImage))
        return {};
    const CachedRenderImagePtr& source = record.sourceImage;
    // The shadow is cast by the children together with the group's glow.
    Render::ImagePtr image = source->image;
    // The position has to change together with the image: the composite may start further left or
    // higher than the source. If there is no glow, or compositing fails, the source and its own
    // position stay in use.
    LONG x = source->x, y = source->y;
    const CachedRenderImagePtr glow = RenderGroupGlowLayer(record, surface, colorMode);
    if (GroupDrawHasImage(glow)) {
        Render::PlacedRenderImage both = Render::CompositeLayers(glow->image, Point{glow->x, glow->y},
                                                                 source->image, Point{source->x, source->y});
        if (both.valid) {
            image = both.image;
            x = both.x;
            y = both.y;
        }
    }
    OptRect base;
    const Point at = BaseOffsetInContent(record, surface, base);
    const OptRect sourceRect{1, at.x - x, at.y - y, base.width, base.height};
    const SchemeColorContext context = surface.GetColorContext();
    const CachedRenderImage shadow =
        Render::ApplyShadowEffects(record.effects.Get(), image, sourceRect, &context, colorMode,
                                   surface.GetScale(), nullptr, Render::kSkipGlow);
    // Nothing is stored on failure, so the next call tries again.
    if (!shadow.HasImage()) return {};
    record.shadowLayer = GroupDrawShare(shadow.x + at.x, shadow.y + at.y, shadow.image);
    return record.shadowLayer;
}

void DrawGroupEffectLayers(const UniquePtr<Effects>& effects, GroupEffectCache& record, Surface& surface,
                           const OptRectF& content, const OptRectF& base, const CachedRenderImagePtr& source,
                           const Qel::Type::Flag& flags, ColorOutputMode colorMode,
                           const OptRect& destination)
{
    const uint32_t f = flags.Word(0);
    // The record is filled before the early return, because the layer functions take effects,
    // bounds and source from it and not from parameters. An invalid base leaves the earlier one in
    // place.
    record.effects = effects;
    record.contentBounds = content;
    if (base.valid) record.glowBaseBounds = base;
    record.sourceImage = source;
    if (!content.valid || !GroupDrawHasImage(source) || (f & kDrawPlain)) return;
    // Uses the surface's current scale, which Draw may have reduced, while the destination is in
    // full-scale pixels. Passing both to DrawPassImage relates the smaller layers to their
    // full-size place.
    const OptRect device = DeviceRectOf(content, surface);
    const OptRect target = destination.valid ? destination : device;
    const float opacity = (f & kDrawTranslucent) ? 0.5f : 1.0f;
    // The shadow goes first so that the glow lies over it. Leaving out the glow here does not
    // remove it from the shadow layer, which is still cast with it.
    if (!(f & kDrawNoShadow)) {
        const CachedRenderImagePtr shadow = RenderGroupShadowLayer(record, surface, colorMode);
        DrawPassImage(target, device, shadow.Get(), surface, opacity);
    }
    if (!(f & kDrawNoGlow)) {
        const CachedRenderImagePtr glow = RenderGroupGlowLayer(record, surface, colorMode);
        DrawPassImage(target, device, glow.Get(), surface, opacity);
    }
}

CachedRenderImagePtr RenderGroupToImage(Group& group, Surface& surface, const OptRectF& content,
                                        const Qel::Type::Flag& flags)
{
    // Holds the saved state until the function returns, on the early returns too, so the change
    // made on the next line does not reach the caller.
    std::unique_ptr<Render::SurfaceRestorerImplBase> restore = surface.SaveState();
    KeepScaleAndTranslation(surface);
    const OptRectF base = group.GroupGlowBaseBounds(surface.GetTheme(), group.GetEffectCache());
    const SizeF scale = surface.GetScale();
    // A zero scale would be a divisor in the origin below.
    if (scale.width == 0 || scale.height == 0 || !base.valid || !content.valid) return {};
    // The two extra pixels are the margin, one on each side: a base 200 device pixels wide gives
    // an image of 202. A size that ToPixelCount rejects ends the rendering with an empty layer.
    LONG width = 0, height = 0;
    if (!ToPixelCount(double(UnitsToDevice(base.width, scale.width)) + 2, width) ||
        !ToPixelCount(double(UnitsToDevice(base.height, scale.height)) + 2, height))
        return {};
    // The origin is in unscaled pixels, so one device pixel is 1 / scale there: at scale 2 the
    // margin is 0.5 before rounding.
    const PointF px = UnitsToPixels(PointF{base.x, base.y});
    // One device pixel of margin on each side.
    const PointF origin{float(RoundToInt(px.x - 1.0 / scale.width)),
                        float(RoundToInt(px.y - 1.0 / scale.height))};
    std::unique_ptr<Surface> offscreen =
        surface.CreateCompatibleSurface(origin, Render::SizeI{width, height});
    if (!offscreen || !offscreen->GetImpl() || !offscreen->GetImpl()->IsValid()) return {};
    // The children's glows go into the image, their shadows do not.
    group.DrawGroupChildren(*offscreen, Qel::Type::Flag(flags.Word(0) | kDrawNoShadow, flags.Word(1)));
    // Ownership of the offscreen surface passes on here; it must not be used afterwards.
    std::unique_ptr<Render::Image> image = Render::Surface::DetachSurfaceImage(std::move(offscreen));
    if (!image || !image->GetImpl()) return {};
    // Taken from the rounded origin, not from the base, so that the margin and the rounding are
    // part of the stored position.
    const Point at = DevicePointOf(origin, surface);
    const OptRect device = DeviceRectOf(content, surface);
    return GroupDrawShare(at.x - device.x, at.y - device.y, Render::ImagePtr::Adopt(std::move(image)));
}

void Group::DrawGroupChildren(Surface& surface, const Qel::Type::Flag& flags)
{
    // Later children are painted over earlier ones, so the child order is the stacking order.
    const int count = GetChildCount();
    for (int i = 0; i < count; ++i) {
        Memory::SharePtr<Form> child;
        GetChild(child, i);
        if (child.Get()) child->Draw(surface, flags);
    }
}

void Group::Draw(Surface& surface, const Qel::Type::Flag& flags)
{
    const uint32_t f = flags.Word(0);
    const BlackWhiteMode mode = GetBlackWhiteMode(BlackWhiteContextOf(f));
    if (mode == BlackWhiteHidden || IsHidden()) return;
    const UniquePtr<Effects>& effects = m_record->effects;
    // Without effects of its own the group needs no offscreen image, and the children draw
    // straight to the surface with the flags unchanged.
    if (!effects.Get() || effects->GetCount() == 0 || (f & kDrawPlain)) {
        DrawGroupChildren(surface, flags);
        return;
    }

    const Theme* theme = surface.GetTheme();
    const OptRectF content = GroupContentBounds(theme, m_effectCache);
    const OptRectF base = GroupGlowBaseBounds(theme, m_effectCache);
    const SizeF scale = surface.GetScale();
    // Also ends the drawing of the children, since nothing has a size at this scale.
    if (scale.width == 0 || scale.height == 0) return;
    const double width = double(UnitsToDevice(base.width, scale.width)) + 2;
    const double height = double(UnitsToDevice(base.height, scale.height)) + 2;
    // Bounded in area, and in each side as a drawing-layer image is.
    const bool large =
        width * height > kGroupImageLimit * kGroupImageLimit || std::max(width, height) > kGroupImageLimit;
    {
        // The block ends before the children are drawn, so the reduced scale and any other state
        // are put back by then.
        std::unique_ptr<Render::SurfaceRestorerImplBase> restore = surface.SaveState();
        Qel::Type::Flag childFlags = flags;
        // The longer side decides the reduction and both axes share it, which keeps the
        // proportions. For a longer side of 7560 the factor is 0.5, and the image comes out close
        // to 3780.
        if (large) {
            const double s = kGroupImageLimit / std::max(width, height);
            surface.SetScale(float(scale.width * s), float(scale.height * s));
            childFlags = Qel::Type::Flag(f | kDrawFlagNoCache, flags.Word(1));
        }
        const CachedRenderImagePtr source = RenderGroupToImage(*this, surface, content, childFlags);
        // Built with the scale read before the reduction, so the layers land at full size even if
        // they were rendered smaller.
        const OptRect destination =
            UnitsToDeviceRectXY(content, surface.GetOffset(), PointF{scale.width, scale.height});
        // A record of this call only: the layers are made anew at every draw, and a picture
        // rendered at reduced scale does not stay in m_effectCache.
        GroupEffectCache record;
        DrawGroupEffectLayers(effects, record, surface, content, base, source, flags,
                              BlackWhiteModeToColorMode(mode), destination);
    }
    // The children are always drawn themselves, never from the source image.
    DrawGroupChildren(surface, flags);
}

} // namespace Qel::Shape
