// Inner and outer shadows: masks of the picture's alpha in the shadow
// colour, blurred on a reduced copy when the scale enlarges the picture.
#include "shape/core/transformgeometry.h"
#include "shape/effects/effectimages.h"
#include "shape/effects/imageeffect.h"
#include "shape/effects/primitives/compositing.h"
#include "shape/effects/primitives/gaussianblur.h"
#include "shape/effects/primitives/pointops.h"
#include "shape/effects/primitives/resample.h"
#include "shape/render/surface.h"

#include <cmath>
#include <cstdint>
#include <new>

namespace Qel::Shape::Render {

namespace ShadowsDetail {

// Needed for std::sin, which takes radians; CosFloat is handed the direction in degrees.
constexpr double kRadiansPerDegree = 0.017453292519943295;

// The alpha of a picture's words.
void AlphaOfWords(const uint32_t* bits, uint32_t width, AlphaPlane& plane)
{
    // The plane's size drives the loops, so it must not exceed that of the picture. The source
    // rows are exactly width words apart, while the plane finds its rows through Row().
    for (int32_t y = 0; y < plane.height; ++y) {
        const uint32_t* row = bits + size_t(y) * width;
        uint8_t* out = plane.Row(y);
        for (int32_t x = 0; x < plane.width; ++x)
            out[x] = uint8_t(row[x] >> 24);
    }
}

// A shift in whole pixels (cut toward zero), kept within a range that no
// canvas reaches.
int64_t Shift(float v)
{
    constexpr float kFar = 1e9f;
    // The range is tested before the cast because converting a float that int64_t cannot hold is
    // undefined. 2.7 gives 2 and -2.7 gives -2; NaN fails each comparison and ends at -1e9. That
    // limit also leaves room to add a blur margin before narrowing to int32_t.
    return v > -kFar && v < kFar ? int64_t(v) : v > 0 ? int64_t(kFar) : -int64_t(kFar);
}

} // namespace ShadowsDetail

// Builds a mask from the inverse of the picture's alpha, shifts and blurs it, clips it to the
// picture and lays it over the picture in place. The size never changes, so the offset is (0, 0)
// on every path. The picture is written only by the last step, so a failure on the way leaves it
// as it was.
Point InnerShadow::Apply(Pixels& pixels, const OptRect&, const SizeF& scale)
{
    const InnerShadowParams& p = GetParams();
    const EffectImages::Words picture = EffectImages::Lock(pixels);
    const uint32_t w = picture.width, h = picture.height;
    if (!picture.bits || !EffectCanvasFits(w, h)) return Point{};
    const uint32_t color = ResolvedColorToArgb(p.color);
    const float angle = float(double(p.direction.Value()) * ShadowsDetail::kRadiansPerDegree);
    const float cosine = CosFloat(p.direction.Value()), sine = std::sin(angle);
    try {
        AlphaPlane alpha{int32_t(w), int32_t(h)};
        ShadowsDetail::AlphaOfWords(picture.bits, w, alpha);
        AlphaPlane shade;
        int64_t qx = 0, qy = 0;
        if (scale.width > 1 && scale.height > 1) {
            // The shadow is made at one pixel per unit and scaled back.
            const int64_t sw = CeilToInt(w / double(scale.width)), sh = CeilToInt(h / double(scale.height));
            const int64_t reach = CeilToInt(p.blur);
            // A negative reach and oversized canvases are refused here, before the sizes are
            // narrowed to int32_t.
            if (reach < 0 || !EffectCanvasFits(double(sw), double(sh)) ||
                !EffectCanvasFits(double(sw) + 2.0 * double(reach), double(sh) + 2.0 * double(reach)))
                return Point{};
            AlphaPlane small{int32_t(sw), int32_t(sh)};
            if (ResizeImage(alpha, small) != 0) return Point{};
            // The shift runs against the direction and has no scale in it, as this copy is at one
            // pixel per unit. Direction 0, distance 5 and reach 4 give dx = -5 and an x of -1 in
            // the call below.
            const int64_t dx = -ShadowsDetail::Shift(cosine * p.distance),
                          dy = -ShadowsDetail::Shift(sine * p.distance);
            AlphaPlane reduced{int32_t(sw + 2 * reach), int32_t(sh + 2 * reach)};
            ColorizeInverseMask(reduced, color >> 24, small, int32_t(dx + reach), int32_t(dy + reach));
            if (reach > 0 && AlphaGaussianBlur(reduced, p.blur, p.blur) != 0) return Point{};
            // The full-size margin is rounded from the scaled blur, not taken from reach: blur 2.5
            // at scale 1.5 gives ceil(3.75) = 4, whereas reach 3 * 1.5 would be 4.5. The
            // enlargement below absorbs the difference.
            qx = CeilToInt(double(p.blur) * scale.width);
            qy = CeilToInt(double(p.blur) * scale.height);
            if (!EffectCanvasFits(double(w) + 2.0 * double(qx), double(h) + 2.0 * double(qy))) return Point{};
            shade = AlphaPlane(int32_t(w + 2 * qx), int32_t(h + 2 * qy));
            if (ResizeImage(reduced, shade) != 0) return Point{};
        } else {
            qx = CeilToInt(double(scale.width) * p.blur);
            qy = CeilToInt(double(scale.height) * p.blur);
            if (qx < 0 || qy < 0 ||
                !EffectCanvasFits(double(w) + 2.0 * double(qx), double(h) + 2.0 * double(qy)))
                return Point{};
            // At full size the distance is in pixels, hence the scale, applied before the cut to
            // whole pixels.
            const int64_t dx = -ShadowsDetail::Shift(cosine * p.distance * scale.width);
            const int64_t dy = -ShadowsDetail::Shift(sine * p.distance * scale.height);
            shade = AlphaPlane(int32_t(w + 2 * qx), int32_t(h + 2 * qy));
            ColorizeInverseMask(shade, color >> 24, alpha, int32_t(dx + qx), int32_t(dy + qy));
            const float rx = p.blur * scale.width, ry = p.blur * scale.height;
            if ((rx > 0 || ry > 0) && AlphaGaussianBlur(shade, rx, ry) != 0) return Point{};
        }
        // Only where the picture is, and as much as it is there.
        MultiplyAlphaByMask(shade, alpha, int32_t(qx), int32_t(qy));
        // Column qx and row qy of the mask lie over the picture's first pixel, which skips the
        // blur margin.
        CompositeOver(shade, color, int32_t(qx), int32_t(qy), picture.bits, w, h);
    } catch (const std::bad_alloc&) {
        // The picture keeps what it has.
    }
    return Point{};
}

// The same placement as in Apply but at scale 1, so the result is in the units of rect and frame.
OptRectF OuterShadow::GetOutputBounds(const OptRectF& rect, const OptRectF& frame) const
{
    const OuterShadowParams& p = GetParams();
    return PlaceEffectImage(frame, p.alignment, rect, p.blur, p.direction, p.distance, p.scaleX, p.scaleY,
                            p.skewX, p.skewY, 1.0f, 1.0f);
}

// Replaces the picture with its shadow alone: the alpha is weighted by the colour's alpha,
// transformed onto a canvas, blurred and exchanged for the pixels. Failures empty the pixels,
// unlike the inner shadow, which keeps the picture.
Point OuterShadow::Apply(Pixels& pixels, const OptRect& frame, const SizeF& scale)
{
    auto empty = [&pixels] {
        pixels.Reset();
        return Point{};
    };
    const OuterShadowParams& p = GetParams();
    const uint32_t w = pixels.GetWidth(), h = pixels.GetHeight();
    // The negated comparisons also stop NaN, which would otherwise reach the size arithmetic.
    if (!(scale.width * p.blur >= 0) || !(scale.height * p.blur >= 0) || w == 0 || h == 0) return empty();
    const Util::Degree a = -p.skewX, b = -p.skewY;
    // The canvas: the transformed picture grown by the blur.
    const OptRectF bounds =
        TransformedBounds(PointF{0, 0}, OptRectF{1, 0, 0, float(w), float(h)}, p.scaleX, p.scaleY, a, b);
    // Rounded up per side: blur 3 at scale 1.5 is 4.5, so 5 a side and 10 in all.
    const double gx = CeilToInt(double(scale.width) * p.blur), gy = CeilToInt(double(scale.height) * p.blur);
    const double canvasWidth = std::ceil(double(bounds.width) + 2 * gx);
    const double canvasHeight = std::ceil(double(bounds.height) + 2 * gy);
    if (!EffectCanvasFits(canvasWidth, canvasHeight)) return empty();
    const uint32_t color = ResolvedColorToArgb(p.color);
    try {
        AlphaPlane picture = EffectImages::ReadAlpha(pixels);
        if (picture.bytes.empty()) return empty();
        AlphaPlane canvas{int32_t(canvasWidth), int32_t(canvasHeight)};
        // The comparison is signed, so a mirrored shadow comes this way too: -1 is below 0.6. The
        // sizes below use the absolute scale, so width 200 at -0.5 becomes 100. One small axis is
        // enough.
        if (p.scaleX <= 0.6f || p.scaleY <= 0.6f) {
            // A strongly shrunk shadow is made small before it is transformed.
            const double sw = std::ceil(w * std::fabs(double(p.scaleX)));
            const double sh = std::ceil(h * std::fabs(double(p.scaleY)));
            if (!EffectCanvasFits(sw, sh)) return empty();
            AlphaPlane shade{int32_t(sw), int32_t(sh)};
            if (ResizeImage(picture, shade) != 0) return empty();
            ColorizeMask(shade, color >> 24);
            TransformImage(canvas, shade, p.scaleX, p.scaleY, a, b, true);
        } else {
            ColorizeMask(picture, color >> 24);
            TransformImage(canvas, picture, p.scaleX, p.scaleY, a, b, false);
        }
        if (scale.width * p.blur != 0 || scale.height * p.blur != 0) {
            // One enlarged axis is enough here, whereas the inner shadow needs both. The other
            // axis may then grow: a 100 x 100 canvas at scale 2 x 0.5 gives a 50 x 200 copy, so
            // the size is checked again.
            if (scale.width > 1 || scale.height > 1) {
                // Blurred at one pixel per unit.
                const double rw = std::ceil(canvas.width / double(scale.width));
                const double rh = std::ceil(canvas.height / double(scale.height));
                if (!EffectCanvasFits(rw, rh)) return empty();
                AlphaPlane small{int32_t(rw), int32_t(rh)};
                // The three steps run in this order and stop at the first failure. The last one
                // writes back into the canvas, whose size must stay as computed for the placement
                // to hold.
                if (ResizeImage(canvas, small) != 0 || AlphaGaussianBlur(small, p.blur, p.blur) != 0 ||
                    ResizeImage(small, canvas) != 0)
                    return empty();
            } else if (AlphaGaussianBlur(canvas, scale.width * p.blur, scale.height * p.blur) != 0) {
                return empty();
            }
        }
        // The canvas is given up here and must not be read afterwards.
        if (!EffectImages::ExchangeForMask(pixels, std::move(canvas), color)) return empty();
    } catch (const std::bad_alloc&) {
        return empty();
    }
    const OptRectF f{1, float(frame.x), float(frame.y), float(frame.width), float(frame.height)};
    // Placement starts from the picture's original w and h, read at the top; the pixels have the
    // canvas size by now.
    const OptRectF s =
        PlaceEffectImage(f, p.alignment, OptRectF{1, 0, 0, float(w), float(h)}, p.blur, p.direction,
                         p.distance, p.scaleX, p.scaleY, p.skewX, p.skewY, scale.width, scale.height);
    // Shadow position minus frame position: frame x 20 and shadow x 26 give 6.
    return Point{-RoundToInt(double(f.x) - s.x), -RoundToInt(double(f.y) - s.y)};
}

} // namespace Qel::Shape::Render
