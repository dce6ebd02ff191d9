// Soft edge and glow: both work on the picture's alpha alone, and both blur a
// reduced copy when the scale enlarges the picture at least twice both ways,
// so that the blur costs what it costs at one pixel per unit whatever the
// zoom. Below that the two resizes of the copy cost more than the blur they
// save, and the picture's own pixels are blurred.
#include "shape/effects/effectimages.h"
#include "shape/effects/imageeffect.h"
#include "shape/effects/primitives/compositing.h"
#include "shape/effects/primitives/gaussianblur.h"
#include "shape/effects/primitives/pointops.h"
#include "shape/effects/primitives/resample.h"
#include "shape/render/surface.h"

#include <algorithm>
#include <cstdint>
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

bool BlurReducedCopy(const SizeF& scale)
{
    return scale.width >= 2 && scale.height >= 2;
}

bool SpreadMask(AlphaPlane& mask, float rx, float ry)
{
    if (AlphaGaussianBlur(mask, rx, ry) != 0) return false;
    SolidifyAlpha(mask);
    return AlphaGaussianBlur(mask, rx, ry) == 0;
}

} // namespace SoftEdgeGlowDetail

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
        if (SoftEdgeGlowDetail::BlurReducedCopy(scale)) {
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
        if (!EffectImages::ExchangeForMask(pixels, std::move(layer), color)) return empty();
    } catch (const std::bad_alloc&) {
        return empty();
    }
    return Point{SoftEdgeGlowDetail::ToOffset(-int64_t(frame.x) - ex),
                 SoftEdgeGlowDetail::ToOffset(-int64_t(frame.y) - ey)};
}

} // namespace Qel::Shape::Render
