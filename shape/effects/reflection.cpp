// The reflection: a full-colour copy of the picture, scaled (mirrored) and
// skewed onto a canvas of its own, faded along a direction and blurred, and
// placed about the frame like an outer shadow.
#include "shape/core/transformgeometry.h"
#include "shape/effects/effectimages.h"
#include "shape/effects/imageeffect.h"
#include "shape/effects/primitives/compositing.h"
#include "shape/effects/primitives/gaussianblur.h"
#include "shape/effects/primitives/resample.h"
#include "shape/render/surface.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

namespace Qel::Shape::Render {

// Bounds are worked out at scale 1, so they stay in the units of rect and frame. The position is
// rounded to whole numbers but the size is not. The height is then cut to the end of the fade: 80
// high with endPosition 0.5 gives 40.
OptRectF Reflection::GetOutputBounds(const OptRectF& rect, const OptRectF& frame) const
{
    const ReflectionParams& p = GetParams();
    OptRectF r = PlaceEffectImage(frame, p.alignment, rect, p.blur, p.direction, p.distance, p.scaleX,
                                  p.scaleY, p.skewX, p.skewY, 1.0f, 1.0f);
    r.x = float(RoundToInt(r.x));
    r.y = float(RoundToInt(r.y));
    r.height *= p.endPosition;
    return r;
}

// Turns the picture into its reflection and returns where that lies relative to the frame. Each
// early exit goes through empty(), which drops the pixels, so a failure yields no reflection
// instead of the plain picture.
Point Reflection::Apply(Pixels& pixels, const OptRect& frame, const SizeF& scale)
{
    auto empty = [&pixels] {
        pixels.Reset();
        return Point{};
    };
    const ReflectionParams& p = GetParams();
    if (p.startPosition == 0.0f && p.endPosition == 0.0f) return empty();
    const float rx = p.blur * scale.width, ry = p.blur * scale.height;
    // Written as a negated >= so that NaN is turned away along with negative radii.
    if (!(rx >= 0) || !(ry >= 0)) return empty();
    const EffectImages::Words picture = EffectImages::Lock(pixels);
    const uint32_t w = picture.width, h = picture.height;
    if (!picture.bits || w == 0 || h == 0) return empty();
    // The bounds and TransformImage must get the same negated skews, or the canvas would not fit
    // what is drawn on it. PlaceEffectImage takes the skews unnegated.
    const Util::Degree a = -p.skewX, b = -p.skewY;
    const OptRectF bounds =
        TransformedBounds(PointF{0, 0}, OptRectF{1, 0, 0, float(w), float(h)}, p.scaleX, p.scaleY, a, b);
    // The blur margin is whole pixels on both sides: a radius of 2.5 gives 3, so 6 more in width.
    // The sums stay in double until EffectCanvasFits has passed them, since the casts below could
    // not hold an oversized value.
    const double gx = CeilToInt(double(rx)), gy = CeilToInt(double(ry));
    const double canvasWidth = std::ceil(double(bounds.width) + 2 * gx);
    const double canvasHeight = std::ceil(double(bounds.height) + 2 * gy);
    if (!EffectCanvasFits(canvasWidth, canvasHeight)) return empty();
    const uint32_t cw = uint32_t(canvasWidth), ch = uint32_t(canvasHeight);
    try {
        Pixels canvas(EffectImages::NewBitmap(cw, ch));
        uint32_t* bits = canvas.GetBits();
        if (!bits || canvas.GetWidth() != cw || canvas.GetHeight() != ch) return empty();
        TransformImage(bits, cw, ch, picture.bits, w, h, p.scaleX, p.scaleY, a, b, 0x00FFFFFFu, false);
        // The fade runs along the fade direction across the canvas, from the
        // start position to the end position.
        const double f = double(p.fadeDirection.Value()) * 0.017453292519943295;
        const double c = CosFloat(p.fadeDirection.Value()), s = std::sin(float(f));
        const double W = cw, H = ch;
        // Position 0.5 is the canvas centre. With W = 200 and direction 0, start 0 gives 100 - 0.5
        // * 200 = 0 and end 0.5 gives 100.
        const double x0 = std::trunc(W * 0.5 + (double(p.startPosition) - 0.5) * (W * c));
        const double y0 = std::trunc(H * 0.5 + (H * s) * (double(p.startPosition) - 0.5));
        const double x1 = std::trunc((double(p.endPosition) - 0.5) * (c * W) + W * 0.5);
        const double y1 = std::trunc(H * 0.5 + (double(p.endPosition) - 0.5) * (H * s));
        // Cut, not rounded: 0.5 becomes 127.
        const int32_t a0 = int32_t(std::trunc(std::clamp(double(p.startAlpha), 0.0, 1.0) * 255.0));
        const int32_t a1 = int32_t(std::trunc(std::clamp(double(p.endAlpha), 0.0, 1.0) * 255.0));
        if (a0 != 255 || a1 != 255)
            FadeAlongLine(bits, cw, ch, float(x0), float(y0), float(x1), float(y1), a0, a1);
        if (p.blur != 0.0f && GaussianBlur(bits, bits, cw, ch, rx, ry) != 0) return empty();
        // The picture is the source until here, so its words must outlive the transform. After the
        // swap picture.bits must not be used; w and h are copies and stay good.
        pixels.Swap(canvas);
    } catch (const std::bad_alloc&) {
        return empty();
    }
    const OptRectF fr{1, float(frame.x), float(frame.y), float(frame.width), float(frame.height)};
    const OptRectF placed =
        PlaceEffectImage(fr, p.alignment, OptRectF{1, 0, 0, float(w), float(h)}, p.blur, p.direction,
                         p.distance, p.scaleX, p.scaleY, p.skewX, p.skewY, scale.width, scale.height);
    // The result is the placed position minus the frame's: frame x 10 and placed x 4 give -6.
    return Point{-RoundToInt(double(fr.x) - placed.x), -RoundToInt(double(fr.y) - placed.y)};
}

} // namespace Qel::Shape::Render
