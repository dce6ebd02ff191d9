/*
 * Draws an overlay's fill into a surface of its own, detaches the image from that surface and
 * wraps it in a blend effect owned by the caller. For a picture the fill covers one rectangle of
 * the whole image; for a form it follows the form's paths on a surface made compatible with the
 * destination. Both ways take their pixel size from PixelSide and end in BlendOf. A null result
 * means that there is no overlay to apply, be it for want of a fill, a size or memory.
 */
#include "shape/core/units.h"
#include "shape/render/imagesource.h"
#include "shape/render/pathmodel.h"
#include "shape/style/filloverlay.h"
#include "shape/style/imagebrush.h"
#include "shape/style/shapesurface.h"
#include "shape/style/transformation.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace Qel::Shape {

namespace {

// Image kinds drawn at the size the caller asks (vector pictures and the
// foreign kinds converted on loading).
constexpr int kFirstSizedKind = 6;
constexpr int kLastSizedKind = 19;
// Device pixels below which a size counts as whole.
constexpr float kSizeSlack = 0.001f;

// Rounds a length up to whole pixels, at most kMaxPictureRenderSide: 10.2 gives 11. Zero, negative
// and NaN lengths give 0; the negated test is what catches NaN.
LONG PixelSide(float v)
{
    if (!(v > 0.0f)) return 0;
    return static_cast<LONG>(std::ceil(std::min(v, kMaxPictureRenderSide)));
}

std::unique_ptr<Render::ImageEffect> BlendOf(const FillOverlay& overlay, std::unique_ptr<Surface> surface)
{
    // Takes the surface over, so nothing can be drawn on it after this call.
    std::unique_ptr<Render::Image> image = Render::Surface::DetachSurfaceImage(std::move(surface));
    if (!image) return nullptr;
    const Render::ImagePtr shared = Render::ImagePtr::Adopt(std::move(image));
    // Asks the bag first, because a mode that was never set must become kOverlay here and not
    // whatever GetBlendMode answers for a missing entry.
    const int32_t mode = overlay.GetBag()->HasValue(EffectKey::BlendMode) ? int32_t(overlay.GetBlendMode())
                                                                          : Render::Blend::kOverlay;
    const float opacity = overlay.GetBag()->HasValue(EffectKey::OverlayOpacity) ? overlay.GetOpacity() : 1.0f;
    return std::unique_ptr<Render::ImageEffect>(new (std::nothrow) Render::Blend(shared, mode, opacity));
}

} // namespace

std::unique_ptr<Render::ImageEffect>
MakePictureFillOverlay(const FillOverlay& overlay, const Render::ImageSource* source, const SizeF& targetSize,
                       const Theme* theme, const ColorMap* colorMap, ColorOutputMode outputMode)
{
    const Memory::UniquePtr<Brush> fill = overlay.GetFill();
    if (!source || fill.IsEmpty()) return nullptr;
    const Render::ImagePtr picture = source->GetImage(SizeF{});
    if (picture.IsEmpty() || !picture->GetImpl()) return nullptr;

    LONG width = 0;
    LONG height = 0;
    if (source->GetKind() >= kFirstSizedKind && source->GetKind() <= kLastSizedKind) {
        width = PixelSide(targetSize.width);
        height = PixelSide(targetSize.height);
    }
    // The picture's own size steps in only when both sides are 0, as for kinds outside the sized
    // range. A sized kind with a target of 300.2 by 0 gets 301 by 0 and ends at the next test.
    if (width == 0 && height == 0) {
        width = PixelSide(static_cast<float>(picture->GetImpl()->GetWidth()));
        height = PixelSide(static_cast<float>(picture->GetImpl()->GetHeight()));
    }
    if (width <= 0 || height <= 0) return nullptr;

    std::unique_ptr<Surface> surface(new (std::nothrow)
                                         Surface(Render::SizeI{width, height}, PointF{}, colorMap, theme));
    if (!surface || !surface->GetImpl()) return nullptr;
    // The surface is measured in pixels but paths in units, so the rectangle is converted back to
    // cover the rounded size exactly.
    const OptRectF whole{1, 0.0f, 0.0f, PixelsToUnits(static_cast<float>(width)),
                         PixelsToUnits(static_cast<float>(height))};
    std::unique_ptr<PathList> paths =
        PathList::CreateWith(PathCommandListPtr::Adopt(PathCommandList::CreateRect(whole)));
    if (!paths) return nullptr;
    fill->Fill(*surface, *paths, nullptr, nullptr, {}, PathSubset::kFilledPaths, outputMode);
    return BlendOf(overlay, std::move(surface));
}

std::unique_ptr<Render::ImageEffect> MakeFormFillOverlay(const FillOverlay& overlay, Surface& surface,
                                                         const OptRectF& region, const PathList& paths,
                                                         PathSubset subset, ColorOutputMode outputMode,
                                                         const Transformation* frame)
{
    const SizeF scale = surface.GetScale();
    const Memory::UniquePtr<Brush> fill = overlay.GetFill();
    // The scale must be tested before the divisions by sx and sy below.
    if (scale.width == 0.0f || scale.height == 0.0f || fill.IsEmpty() || !region.valid) return nullptr;
    const float sx = std::fabs(scale.width);
    const float sy = std::fabs(scale.height);
    // One device pixel more on each side, so that antialiased edges are kept.
    const PointF origin{region.x - 1.0f / sx, region.y - 1.0f / sy};
    // The blend meets the form's pixels one to one: a size that comes out a
    // hair above a whole pixel count (the region read back from one) is that
    // count.
    const LONG width = PixelSide(std::fabs(region.width) * sx + 2.0f - kSizeSlack);
    // With a height of 50 and a scale of 2 this is 100 + 2 - 0.001, rounded up to 102. A product
    // of 100.0004 also gives 102, where without the slack it would give 103.
    const LONG height = PixelSide(std::fabs(region.height) * sy + 2.0f - kSizeSlack);
    if (width <= 0 || height <= 0) return nullptr;
    std::unique_ptr<Surface> offscreen =
        surface.CreateCompatibleSurface(origin, Render::SizeI{width, height});
    if (!offscreen || !offscreen->GetImpl()) return nullptr;
    fill->Fill(*offscreen, paths, frame ? &frame->frame : nullptr, frame, {}, subset, outputMode);
    return BlendOf(overlay, std::move(offscreen));
}

} // namespace Qel::Shape
