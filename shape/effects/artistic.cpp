// The artistic effects' frame and the filter-like recipes: marker, paint
// brush, film grain, glow edges, watercolour, sketch, motion, afterimage and
// the blur.
#include "shape/effects/artistic.h"

#include "shape/effects/effectimages.h"
#include "shape/effects/imageeffect.h"
#include "shape/effects/primitives/blendmodes.h"
#include "shape/effects/primitives/gaussianblur.h"
#include "shape/effects/primitives/neighbourhood.h"
#include "shape/effects/primitives/pointops.h"
#include "shape/render/surface.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace Qel::Shape::Render {

namespace ArtisticFrame {

// The recipe works on canvas.result while canvas.picture still points at the live, unchanged
// words, so a recipe can go back to the original at any step. The picture is written only after
// the recipe has returned, which is why running out of memory halfway leaves it whole.
void Run(Pixels& pixels, float transparency, const std::function<void(Canvas&, EffectRandom&)>& recipe)
{
    if (transparency == 1.0f) return; // the effect would not show
    const EffectImages::Words words = EffectImages::Lock(pixels);
    if (!words.bits || words.width == 0 || words.height == 0 || !EffectCanvasFits(words.width, words.height))
        return;
    try {
        Canvas canvas;
        canvas.picture = words.bits;
        canvas.width = words.width;
        canvas.height = words.height;
        canvas.result = canvas.Copy();
        EffectRandom random;
        recipe(canvas, random);
        // At full strength the copy goes in word for word, alpha included. Otherwise the opacity
        // is the complement: a transparency of 0.25 lays the copy over the picture at 0.75.
        if (transparency == 0.0f)
            std::memcpy(words.bits, canvas.result.data(), canvas.Count() * sizeof(uint32_t));
        else
            BlendNormal(words.width, words.bits, canvas.result.data(), words.height,
                        ClampUnit(1.0f - transparency));
    } catch (const std::bad_alloc&) {
        // The picture keeps what it has.
    }
}

} // namespace ArtisticFrame

namespace ArtisticDetail {

uint32_t Limit(uint32_t v, uint32_t most)
{
    return std::min(v, most);
}

// The frame compares the transparency with exactly 0 and 1, so a value outside the range has to
// land on the end itself: 1.3 becomes 1 and the effect is skipped.
float Transparency(float t)
{
    return ClampEffectParameter(t, 0.0f, 1.0f);
}

} // namespace ArtisticDetail

// Marker

Marker::Marker(uint32_t size, float transparency)
    : ParameterEffect({ArtisticDetail::Limit(size, 10), 0, ArtisticDetail::Transparency(transparency)})
{}

Point Marker::Apply(Pixels& pixels, const OptRect&, const SizeF&)
{
    const uint32_t size = GetParams().first;
    ArtisticFrame::Run(pixels, GetParams().transparency,
                       [size](ArtisticFrame::Canvas& c, EffectRandom& random) {
                           // Jitter first, median second: the scattered pixels are gathered into
                           // patches by the filter. Size 0 leaves out only the jitter, so the
                           // picture is still smoothed.
                           if (size != 0) JitterPixels(c.result.data(), c.width, c.height, size, random);
                           MedianFilter(3, c.result.data(), c.width, c.height);
                       });
    return Point{};
}

// Paint brush

PaintBrush::PaintBrush(uint32_t brushSize, float transparency)
    : ParameterEffect({ArtisticDetail::Limit(brushSize, 10), 0, ArtisticDetail::Transparency(transparency)})
{}

Point PaintBrush::Apply(Pixels& pixels, const OptRect&, const SizeF&)
{
    const uint32_t b = GetParams().first;
    // An odd size makes the window one taller than wide: 5 gives 6 by 7, while 4 gives 6 by 6 and
    // the largest, 10, gives 9 by 9.
    const uint32_t windowWidth = b / 2 + 4, windowHeight = b / 2 + 4 + (b % 2);
    ArtisticFrame::Run(pixels, GetParams().transparency, [=](ArtisticFrame::Canvas& c, EffectRandom&) {
        // The weights add up to 26, the same as the divisor, so that flat areas keep their
        // brightness and only differences between neighbours grow before the paint filter merges
        // them.
        const ConvolutionKernel sharpen{{0, -1, 0, -1, 30, -1, 0, -1, 0}, 26, 0};
        Convolve3x3(c.width, c.result.data(), c.height, sharpen);
        PaintFilter(c.result.data(), c.width, c.height, windowWidth, windowHeight, 10);
    });
    return Point{};
}

// Film grain

FilmGrain::FilmGrain(uint32_t size, float transparency)
    : ParameterEffect({ArtisticDetail::Limit(size, 100), 0, ArtisticDetail::Transparency(transparency)})
{}

Point FilmGrain::Apply(Pixels& pixels, const OptRect&, const SizeF&)
{
    // The constructor's limit of 100 keeps this at 200 or less, so doubling cannot overflow.
    const uint32_t amplitude = 2 * GetParams().first;
    ArtisticFrame::Run(pixels, GetParams().transparency, [=](ArtisticFrame::Canvas& c, EffectRandom& random) {
        AddNoise(c.width, c.height, c.result.data(), amplitude, random);
    });
    return Point{};
}

// Glow edges

GlowEdges::GlowEdges(uint32_t smoothness, float transparency)
    : ParameterEffect({ArtisticDetail::Limit(smoothness, 10), 0, ArtisticDetail::Transparency(transparency)})
{}

Point GlowEdges::Apply(Pixels& pixels, const OptRect&, const SizeF&)
{
    const uint32_t smoothness = GetParams().first;
    ArtisticFrame::Run(pixels, GetParams().transparency, [=](ArtisticFrame::Canvas& c, EffectRandom&) {
        uint32_t* a = c.result.data();
        // Smoothing has to come before the edge detection, or fine texture would show up as edges
        // of its own. A smoothness of 5 gives a blur radius of 2.0 and a median size of 4; with 0
        // the edges are taken from the picture as it is.
        if (smoothness != 0) {
            const float radius = 0.4f * float(smoothness);
            GaussianBlur(a, a, c.width, c.height, radius, radius);
            MedianFilter(smoothness / 2 + 2, a, c.width, c.height);
        }
        DetectEdges(c.width, a, c.height);
        BrightnessContrastTable(a, c.width, c.height, 0.45f, 0.6f);
    });
    return Point{};
}

// Watercolour

Watercolor::Watercolor(uint32_t radius, uint32_t colorRadius, float transparency)
    : ParameterEffect({ArtisticDetail::Limit(radius, 10), ArtisticDetail::Limit(colorRadius, 100),
                       ArtisticDetail::Transparency(transparency)})
{}

Point Watercolor::Apply(Pixels& pixels, const OptRect&, const SizeF&)
{
    const uint32_t radius = GetParams().first, colorRadius = GetParams().second;
    ArtisticFrame::Run(pixels, GetParams().transparency, [=](ArtisticFrame::Canvas& c, EffectRandom&) {
        uint32_t* a = c.result.data();
        // The colours are reduced first, so that the two filters after it have few tones to gather
        // into washes. The mean shift works with half the paint filter's radius, rounded down: 5
        // gives 2, and 1 gives 0.
        Posterize(a, c.width, c.height, 6, 6, 6);
        PaintFilter(a, c.width, c.height, radius, radius, 20);
        MeanShiftFilter(float(colorRadius), a, c.width, c.height, radius / 2);
        // Comes last to soften the hard borders the steps before leave between areas of colour.
        GaussianBlur(a, a, c.width, c.height, 0.5f, 0.5f);
    });
    return Point{};
}

// Sketch

Sketch::Sketch(uint32_t size, float transparency)
    : ParameterEffect({ArtisticDetail::Limit(size, 20), 0, ArtisticDetail::Transparency(transparency)})
{}

Point Sketch::Apply(Pixels& pixels, const OptRect&, const SizeF&)
{
    const float size = float(GetParams().first);
    ArtisticFrame::Run(pixels, GetParams().transparency, [=](ArtisticFrame::Canvas& c, EffectRandom&) {
        uint32_t* a = c.result.data();
        ToGrayscale(a, c.width, c.height, false);
        std::vector<uint32_t> lines = c.Filled(0);
        // The blur reads the grey picture and writes to the second buffer; the sharp grey copy
        // must survive, as the dodge below compares the two.
        GaussianBlur(lines.data(), a, c.width, c.height, size, size);
        InvertColors(lines.data(), c.width, c.height);
        ToGrayscale(lines.data(), c.width, c.height, false);
        // Dodging divides the grey by the inverse of the layer, which is the blurred grey again. A
        // flat area of 100 over a blur of 100 becomes white, while a line of 100 in surroundings
        // blurred to 200 stays at about 127, so only details darker than their surroundings are
        // drawn.
        BlendColorDodge(c.width, a, lines.data(), c.height, 1.0f);
    });
    return Point{};
}

// Motion and afterimage

MotionalMoment::MotionalMoment(uint32_t size, uint32_t angle, float transparency)
    : ParameterEffect({ArtisticDetail::Limit(size, 20), ArtisticDetail::Limit(angle, 360),
                       ArtisticDetail::Transparency(transparency)})
{}

Point MotionalMoment::Apply(Pixels& pixels, const OptRect&, const SizeF&)
{
    const uint32_t size = GetParams().first;
    const int32_t angle = int32_t(GetParams().second);
    ArtisticFrame::Run(pixels, GetParams().transparency, [=](ArtisticFrame::Canvas& c, EffectRandom&) {
        std::vector<uint32_t> streak = c.Copy();
        // The streak is made from the untouched picture, and the result still holds its sharp
        // copy. Darken keeps the lower value of the two, so dark shapes stay crisp and trail a
        // smear over lighter ground.
        MotionBlur(size, streak.data(), c.picture, c.width, c.height, angle);
        BlendDarken(c.width, c.result.data(), streak.data(), c.height, 1.0f);
    });
    return Point{};
}

// The fourth value is the direction opposite to the angle, worked out once here: 90 gives 270, and
// 270 gives 90. The sum is made in 64 bits so that adding 180 cannot wrap.
Afterimage::Afterimage(uint32_t size, uint32_t angle, float transparency)
    : ParameterEffect({ArtisticDetail::Limit(size, 20), ArtisticDetail::Limit(angle, 360),
                       ArtisticDetail::Transparency(transparency), uint32_t((uint64_t(angle) + 180) % 360)})
{}

Point Afterimage::Apply(Pixels& pixels, const OptRect&, const SizeF&)
{
    const ArtisticParams p = GetParams();
    // The parameters can be captured by reference because the frame calls the recipe before it
    // returns.
    ArtisticFrame::Run(pixels, p.transparency, [&p](ArtisticFrame::Canvas& c, EffectRandom&) {
        std::vector<uint32_t> ahead = c.Filled(0);
        MotionBlur(p.first, ahead.data(), c.picture, c.width, c.height, int32_t(p.second));
        // Both smears start from the original picture, not from each other. This one overwrites
        // the sharp copy in the result, so unlike the single-direction effect above no crisp layer
        // is kept; darken then joins the two directions.
        MotionBlur(p.first, c.result.data(), c.picture, c.width, c.height, int32_t(p.backAngle));
        BlendDarken(c.width, c.result.data(), ahead.data(), c.height, 1.0f);
    });
    return Point{};
}

// Blur

Blur::Blur(uint32_t radius) : ParameterEffect({ArtisticDetail::Limit(radius, 100), 0, 0.0f}) {}

// Works straight on the picture's words, outside the frame: there is no copy and no transparency
// to mix by. The radius follows the scale on each axis separately, so 10 at a scale of 0.5 by 1
// blurs by 5 across and 10 down. The limit of 100 applies before scaling.
Point Blur::Apply(Pixels& pixels, const OptRect&, const SizeF& scale)
{
    const EffectImages::Words words = EffectImages::Lock(pixels);
    if (!words.bits) return Point{};
    const float r = float(GetParams().first);
    GaussianBlur(words.bits, words.bits, words.width, words.height, r * scale.width, r * scale.height);
    return Point{};
}

} // namespace Qel::Shape::Render
