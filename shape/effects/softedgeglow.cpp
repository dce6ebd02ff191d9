// Soft edge and glow: both work on the picture's alpha alone, and both blur a
// reduced copy when the scale enlarges the picture both ways, so that the
// blur costs what it costs at one pixel per unit whatever the zoom; the
// picture's own pixels are blurred otherwise. Glow masks are kept for the
// next glow of the same silhouette (glowmasks.h).
#include "platform/base/nodestructor.h"
#include "shape/effects/effectimages.h"
#include "shape/effects/glowmasks.h"
#include "shape/effects/imageeffect.h"
#include "shape/effects/primitives/compositing.h"
#include "shape/effects/primitives/gaussianblur.h"
#include "shape/effects/primitives/pointops.h"
#include "shape/effects/primitives/resample.h"
#include "shape/render/surface.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <list>
#include <mutex>
#include <new>

namespace Qel::Shape::Render {

namespace SoftEdgeGlowDetail {

// An offset that the picture's frame and an effect's reach make, within the
// range of a pixel offset.
LONG ToOffset(int64_t v)
{
    return LONG(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// The mask grown to full alpha, blurred, cut back to its opaque core and
// blurred again (the soft edge), or grown, blurred, made solid and blurred
// (the glow). False when the blur cannot run.
bool ErodeMask(AlphaPlane& mask, float rx, float ry)
{
    SolidifyAlpha(mask);
    if (AlphaGaussianBlur(mask, rx, ry) != 0) return false;
    ClearPartialAlpha(mask);
    return AlphaGaussianBlur(mask, rx, ry) == 0;
}

// Any enlargement both ways: between one and two the edge keeps the width
// the radius gives it at one pixel per unit (a full-size blur of s rad/2 + 1
// would make it harder than s (rad/2 + 1)), and the glow is grown at one
// pixel per unit and enlarged as above.
bool BlurReducedCopy(const SizeF& scale)
{
    return scale.width > 1 && scale.height > 1;
}

bool SpreadMask(AlphaPlane& mask, float rx, float ry)
{
    if (AlphaGaussianBlur(mask, rx, ry) != 0) return false;
    SolidifyAlpha(mask);
    return AlphaGaussianBlur(mask, rx, ry) == 0;
}

// What a glow's mask is made from besides the silhouette.
struct GlowMaskKey
{
    int64_t ex = 0, ey = 0;
    float radius = 0, scaleX = 0, scaleY = 0;
    uint32_t alpha = 0;

    bool operator==(const GlowMaskKey&) const = default;
};

struct KeptGlowMask
{
    GlowMaskKey key;
    AlphaPlane silhouette;
    AlphaPlane mask;
    size_t bytes = 0;
};

// The kept masks, the most recently used first. Glows are drawn from more
// than one thread (a print runs beside the window), hence the lock.
struct GlowMasks
{
    std::mutex lock;
    std::list<KeptGlowMask> kept;
    size_t bytes = 0;
    std::atomic<uint64_t> hits{0};

    void Erase(std::list<KeptGlowMask>::iterator at)
    {
        bytes -= at->bytes;
        kept.erase(at);
    }
};

GlowMasks& Masks()
{
    // Never destroyed: glows may be drawn while the process's statics go.
    static QelNoDestructor<GlowMasks> masks;
    return *masks;
}

bool SamePlane(const AlphaPlane& a, const AlphaPlane& b)
{
    return a.width == b.width && a.height == b.height && a.stride == b.stride &&
           a.bytes.size() == b.bytes.size() &&
           std::memcmp(a.bytes.data(), b.bytes.data(), a.bytes.size()) == 0;
}

// A copy of the mask kept for the silhouette and key into mask; false when
// none is kept.
bool FindGlowMask(const GlowMaskKey& key, const AlphaPlane& silhouette, AlphaPlane& mask)
{
    GlowMasks& masks = Masks();
    std::lock_guard<std::mutex> hold(masks.lock);
    for (auto at = masks.kept.begin(); at != masks.kept.end(); ++at) {
        if (!(at->key == key) || !SamePlane(at->silhouette, silhouette)) continue;
        masks.kept.splice(masks.kept.begin(), masks.kept, at);
        const AlphaPlane& found = masks.kept.front().mask;
        mask = AlphaPlane(found.width, found.height, AlphaPlane::WrittenWhole{});
        std::memcpy(mask.bytes.data(), found.bytes.data(), found.bytes.size());
        masks.hits.fetch_add(1, std::memory_order_relaxed);
        return true;
    }
    return false;
}

// Keeps copies of the silhouette and its mask (unless they are too large to
// keep), dropping the least recently used beyond the budget.
void KeepGlowMask(const GlowMaskKey& key, const AlphaPlane& silhouette, const AlphaPlane& mask)
{
    const size_t bytes = silhouette.bytes.size() + mask.bytes.size();
    // A mask of more than a quarter of the budget would push out the rest.
    if (bytes > kGlowMaskBudget / 4) return;
    KeptGlowMask made{key, AlphaPlane(silhouette.width, silhouette.height, AlphaPlane::WrittenWhole{}),
                      AlphaPlane(mask.width, mask.height, AlphaPlane::WrittenWhole{}), bytes};
    std::memcpy(made.silhouette.bytes.data(), silhouette.bytes.data(), silhouette.bytes.size());
    std::memcpy(made.mask.bytes.data(), mask.bytes.data(), mask.bytes.size());
    GlowMasks& masks = Masks();
    std::lock_guard<std::mutex> hold(masks.lock);
    while (!masks.kept.empty() && masks.bytes + bytes > kGlowMaskBudget)
        masks.Erase(std::prev(masks.kept.end()));
    masks.kept.push_front(std::move(made));
    masks.bytes += bytes;
}

} // namespace SoftEdgeGlowDetail

void DropGlowMasks()
{
    SoftEdgeGlowDetail::GlowMasks& masks = SoftEdgeGlowDetail::Masks();
    std::lock_guard<std::mutex> hold(masks.lock);
    masks.kept.clear();
    masks.bytes = 0;
}

uint64_t GlowMaskHits()
{
    return SoftEdgeGlowDetail::Masks().hits.load(std::memory_order_relaxed);
}

Point SoftEdge::Apply(Pixels& pixels, const OptRect&, const SizeF& scale)
{
    const float rad = GetParams().radius;
    if (!(rad > 0)) return Point{};
    const EffectImages::Words picture = EffectImages::Lock(pixels);
    const uint32_t w = picture.width, h = picture.height;
    if (!picture.bits || !EffectCanvasFits(w, h)) return Point{};
    try {
        AlphaPlane mask{int32_t(w), int32_t(h), AlphaPlane::WrittenWhole{}};
        for (uint32_t y = 0; y < h; ++y) {
            const uint32_t* row = picture.bits + size_t(y) * w;
            uint8_t* m = mask.Row(int32_t(y));
            for (uint32_t x = 0; x < w; ++x)
                m[x] = uint8_t(row[x] >> 24);
        }
        if (SoftEdgeGlowDetail::BlurReducedCopy(scale)) {
            // The mask is made at one pixel per unit and scaled back.
            const int64_t sw = CeilToInt(w / double(scale.width)), sh = CeilToInt(h / double(scale.height));
            if (!EffectCanvasFits(double(sw), double(sh))) return Point{};
            AlphaPlane small{int32_t(sw), int32_t(sh), AlphaPlane::WrittenWhole{}};
            const float r = rad * 0.5f + 1;
            if (ResizeImage(mask, small) != 0 || !SoftEdgeGlowDetail::ErodeMask(small, r, r) ||
                ResizeImage(small, mask) != 0)
                return Point{};
        } else {
            const float rx = scale.width * rad * 0.5f + 1, ry = scale.height * rad * 0.5f + 1;
            if (!SoftEdgeGlowDetail::ErodeMask(mask, rx, ry)) return Point{};
        }
        ApplyAlphaMask(mask, picture.bits, w, h);
    } catch (const std::bad_alloc&) {
        // The picture keeps what it has.
    }
    return Point{};
}

OptRectF Glow::GetOutputBounds(const OptRectF& rect, const OptRectF&) const
{
    // Grown by the radius on every side (away from the origin's side where an
    // extent is negative).
    const float r = GetParams().radius;
    if (!rect.valid) return rect;
    OptRectF out = rect;
    out.x += rect.width < 0 ? r : -r;
    out.width += rect.width < 0 ? -2 * r : 2 * r;
    out.y += rect.height < 0 ? r : -r;
    out.height += rect.height < 0 ? -2 * r : 2 * r;
    return out;
}

Point Glow::Apply(Pixels& pixels, const OptRect& frame, const SizeF& scale)
{
    auto empty = [&pixels] {
        pixels.Reset();
        return Point{};
    };
    const float rad = GetParams().radius;
    const uint32_t w = pixels.GetWidth(), h = pixels.GetHeight();
    if (w == 0 || h == 0) return empty();
    const int64_t ex = CeilToInt(double(rad) * scale.width), ey = CeilToInt(double(rad) * scale.height);
    if (ex <= 0 && ey <= 0) return empty();
    // The layer: the picture with the glow's reach on every side.
    const double outWidth = double(w) + 2.0 * double(ex), outHeight = double(h) + 2.0 * double(ey);
    if (!EffectCanvasFits(outWidth, outHeight)) return empty();
    const uint32_t color = ResolvedColorToArgb(GetParams().color);
    try {
        const AlphaPlane picture = EffectImages::ReadAlpha(pixels);
        if (picture.bytes.empty()) return empty();
        AlphaPlane layer;
        const SoftEdgeGlowDetail::GlowMaskKey key{ex, ey, rad, scale.width, scale.height, color >> 24};
        const bool kept = SoftEdgeGlowDetail::FindGlowMask(key, picture, layer);
        if (kept) {
            // Made before for this silhouette.
        } else if (SoftEdgeGlowDetail::BlurReducedCopy(scale)) {
            // The glow is made at one pixel per unit and scaled to the layer.
            const int64_t sw = CeilToInt(w / double(scale.width)), sh = CeilToInt(h / double(scale.height));
            const int64_t px = CeilToInt(rad), py = CeilToInt(rad);
            if (px <= 0 && py <= 0) return empty();
            if (!EffectCanvasFits(double(sw), double(sh)) ||
                !EffectCanvasFits(double(sw) + 2.0 * double(px), double(sh) + 2.0 * double(py)))
                return empty();
            AlphaPlane small{int32_t(sw), int32_t(sh), AlphaPlane::WrittenWhole{}};
            if (ResizeImage(picture, small) != 0) return empty();
            AlphaPlane glow{int32_t(sw + 2 * px), int32_t(sh + 2 * py)};
            PlaceAlpha(glow, small, int32_t(px), int32_t(py));
            if (!SoftEdgeGlowDetail::SpreadMask(glow, rad / 3, rad / 3)) return empty();
            ColorizeMask(glow, color >> 24);
            layer = AlphaPlane(int32_t(outWidth), int32_t(outHeight), AlphaPlane::WrittenWhole{});
            if (ResizeImage(glow, layer) != 0) return empty();
        } else {
            layer = AlphaPlane(int32_t(outWidth), int32_t(outHeight));
            PlaceAlpha(layer, picture, int32_t(ex), int32_t(ey));
            if (!SoftEdgeGlowDetail::SpreadMask(layer, rad * scale.width / 3, rad * scale.height / 3))
                return empty();
            ColorizeMask(layer, color >> 24);
        }
        if (!kept) SoftEdgeGlowDetail::KeepGlowMask(key, picture, layer);
        if (!EffectImages::ExchangeForMask(pixels, std::move(layer), color)) return empty();
    } catch (const std::bad_alloc&) {
        return empty();
    }
    return Point{SoftEdgeGlowDetail::ToOffset(-int64_t(frame.x) - ex),
                 SoftEdgeGlowDetail::ToOffset(-int64_t(frame.y) - ey)};
}

} // namespace Qel::Shape::Render
