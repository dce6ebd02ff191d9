// The layered artistic effects: diffused glow, patchwork, texturizer,
// photocopy, aging printout and soft portrait, each built from intermediate
// layers that are blurred, recoloured and blended together.
#include "shape/effects/artistic.h"
#include "shape/effects/imageeffect.h"
#include "shape/effects/primitives/blendmodes.h"
#include "shape/effects/primitives/compositing.h"
#include "shape/effects/primitives/gaussianblur.h"
#include "shape/effects/primitives/neighbourhood.h"
#include "shape/effects/primitives/pointops.h"
#include "shape/effects/primitives/resample.h"
#include "shape/effects/renderops.h"
#include "shape/render/surface.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

namespace Qel::Shape::Render {

namespace ArtisticLayersDetail {

float Transparency(float t)
{
    return ClampEffectParameter(t, 0.0f, 1.0f);
}

} // namespace ArtisticLayersDetail

// Diffused glow

GlowDiffused::GlowDiffused(uint32_t intensity, uint32_t frequency, float transparency)
    : ParameterEffect({std::min(intensity, 10u), std::min(frequency, 100u),
                       ArtisticLayersDetail::Transparency(transparency)})
{}

// The result is changed by two screen blends only, first with the speckles and then with the glow.
// Screening never darkens, so the effect can only add light to the picture.
Point GlowDiffused::Apply(Pixels& pixels, const OptRect&, const SizeF&)
{
    const uint32_t intensity = GetParams().first, frequency = GetParams().second;
    ArtisticFrame::Run(pixels, GetParams().transparency, [=](ArtisticFrame::Canvas& c, EffectRandom& random) {
        const uint32_t w = c.width, h = c.height;
        uint32_t* a = c.result.data();
        // White with an alpha of 0: the layer starts out transparent and the noise is drawn into
        // it.
        std::vector<uint32_t> speckles = c.Filled(0x00FFFFFFu);
        SpeckleNoise(32, w, h, speckles.data(), frequency, 64, random);
        GaussianBlur(speckles.data(), speckles.data(), w, h, 0.9f, 0.9f);
        BlendScreen(w, a, speckles.data(), h, 1.0f);
        std::vector<uint32_t> glow = c.Copy();
        const float r = float(intensity);
        // The glow starts from the original picture; the speckles reach it only through the
        // overlay further down.
        GaussianBlur(glow.data(), c.picture, w, h, r, r);
        // The luminance step grows with the intensity, as the blur radius does: 5 gives a radius
        // of 5 and a step of 1.0, 10 gives 10 and 2.0.
        AdjustPixelsHueSatLum(w, h, glow.data(), AdjustLuminance, float(intensity) * 0.2f);
        ToGrayscale(glow.data(), w, h, false);
        BrightnessContrastTable(glow.data(), w, h, 0.0f, 0.2f);
        // The target is the glow here, not the result: the speckled picture is worked into the
        // glow, which is blurred once more so that the light spreads before it is screened back.
        BlendOverlay(w, glow.data(), a, h, 1.0f);
        GaussianBlur(glow.data(), glow.data(), w, h, r, r);
        BlendScreen(w, a, glow.data(), h, 1.0f);
    });
    return Point{};
}

// Patchwork

Patchwork::Patchwork(uint32_t gridSize, uint32_t radius, float transparency)
    : ParameterEffect({uint32_t(std::min<uint64_t>(uint64_t(gridSize) + 5, 20)), std::min(radius, 10u),
                       ArtisticLayersDetail::Transparency(transparency)})
{}

Point Patchwork::Apply(Pixels& pixels, const OptRect&, const SizeF&)
{
    // The constructor adds 5 to the grid size and stops at 20, so a cell is 5 to 20 pixels wide.
    // It is never 0, which the loops below rely on to move forward.
    const uint32_t cell = GetParams().first, radius = GetParams().second;
    ArtisticFrame::Run(pixels, GetParams().transparency, [=](ArtisticFrame::Canvas& c, EffectRandom&) {
        const uint32_t w = c.width, h = c.height, half = cell / 2;
        uint32_t* a = c.result.data();
        GridDisplace(a, w, h, cell);
        // The colour at each cell's centre, before the emboss and the blur.
        std::vector<uint32_t> centres;
        // Only cells whose centre lies inside the picture count. With cells of 5 the centres are
        // at 2, 7 and 12, so a picture 11 wide has two columns of them and its last pixel column
        // belongs to no recorded cell.
        for (uint32_t y = half; y < h; y += cell)
            for (uint32_t x = half; x < w; x += cell)
                centres.push_back(a[size_t(y) * w + x] & 0x00FFFFFFu);
        // The weights add up to 0 and 127 is added, so a flat area turns mid-grey whatever its
        // colour was. That is why the centres' colours had to be recorded first.
        const ConvolutionKernel emboss{{-1, 0, 0, 0, 0, 0, 0, 0, 1}, 1, 127};
        Convolve3x3(w, a, h, emboss);
        GaussianBlur(a, a, w, h, float(radius), float(radius));
        // Each cell moves by the difference between its recorded colour and
        // what its centre has become.
        size_t k = 0;
        // Must visit the centres in the same order and with the same bounds as the recording loop,
        // as k is the only link between a cell and its colour.
        for (uint32_t y = half; y < h; y += cell) {
            for (uint32_t x = half; x < w; x += cell, ++k) {
                const uint32_t now = a[size_t(y) * w + x];
                // The cell's corner lies half a cell before its centre. At the right and bottom
                // the rectangle may reach past the picture, as only the centre has to be inside.
                const OptRect rect{1, LONG(x - half), LONG(y - half), LONG(cell), LONG(cell)};
                // The recorded colour has no alpha, so it borrows the present one and only the
                // colour channels differ. A recorded red of 200 against 127 now raises the red of
                // the cell by 73, keeping the relief.
                OffsetColorsInRect(a, w, h, (now & 0xFF000000u) | centres[k], now, rect);
            }
        }
        // Screening a pixel with itself lifts the middle tones and leaves the ends alone: 128
        // becomes about 192, while 0 and 255 stay.
        for (size_t i = 0; i < c.Count(); ++i)
            a[i] = BlendScreenPixel(a[i], a[i], 1.0f);
    });
    return Point{};
}

// Texturizer

Texturizer::Texturizer(uint32_t scaling, float transparency)
    : ParameterEffect({std::min(scaling, 100u), 0, ArtisticLayersDetail::Transparency(transparency)})
{}

Texturizer::Texturizer(uint32_t scaling, float transparency, const Memory::SharePtr<Image>& texture)
    : ParameterEffect({std::min(scaling, 100u), 0, ArtisticLayersDetail::Transparency(transparency)}),
      m_texture(texture)
{}

Texturizer::Texturizer(const Texturizer& other) = default;

Texturizer::~Texturizer() = default;

bool Texturizer::Equals(const ImageEffect& other) const
{
    // The numbers alone: the texture is the program's one canvas picture,
    // loaded afresh for every effect made, so that two texturizers of equal
    // numbers draw alike (and a picture drawn with one is reused for the
    // other).
    return ParameterEffect::Equals(other);
}

Point Texturizer::Apply(Pixels& pixels, const OptRect&, const SizeF&)
{
    // An effect made without a texture, as the two-argument constructor does, changes nothing.
    if (m_texture.IsEmpty() || !m_texture->GetImpl()) return Point{};
    // Maps 0 to 100 onto a tile scale of 0.6 to 1.0; 50 gives 0.8.
    const float scale = float(GetParams().first) / 100.0f * 0.4f + 0.6f;
    Pixels texture(m_texture);
    const uint32_t* tile = texture.GetBits();
    if (!tile) return Point{};
    const uint32_t tw = texture.GetWidth(), th = texture.GetHeight();
    // The tiled layer first: a texture that cannot be tiled over the picture
    // leaves it as it is, whatever the transparency.
    std::vector<uint32_t> layer;
    // The layer is allocated before the frame runs, so the frame's own handling of a failed
    // allocation does not cover it.
    try {
        if (!TileTexture(layer, pixels.GetWidth(), pixels.GetHeight(), tile, tw, th, scale, scale))
            return Point{};
    } catch (const std::bad_alloc&) {
        return Point{};
    }
    ArtisticFrame::Run(pixels, GetParams().transparency, [&](ArtisticFrame::Canvas& c, EffectRandom&) {
        // The blends read one layer word for each canvas pixel, so a layer of another size must
        // not reach them.
        if (layer.size() != c.Count()) return;
        // The overlay lets the texture shade the picture's colours; the second pass then lays the
        // texture itself over that at half strength.
        BlendOverlay(c.width, c.result.data(), layer.data(), c.height, 1.0f);
        BlendNormal(c.width, c.result.data(), layer.data(), c.height, 0.5f);
    });
    return Point{};
}

// Photocopy

Photocopy::Photocopy(uint32_t detail, float transparency)
    : ParameterEffect({std::min(detail, 10u), 0, ArtisticLayersDetail::Transparency(transparency)})
{}

Point Photocopy::Apply(Pixels& pixels, const OptRect&, const SizeF&)
{
    // The detail drives everything at once: 5 gives radii of 13 and 5 and an opacity of 0.5, 10
    // gives 23 and 10 and 1.0. At 0 the opacity is 0 and the tone table is left out, so the dodged
    // line drawing stands alone.
    const uint32_t d = GetParams().first;
    const float first = float(2 * d + 3), second = float(d);
    const float opacity = float(double(0.1f) * d);
    const float brightness = d == 0 ? 0.0f : -0.4f, contrast = d == 0 ? 0.0f : 0.6f;
    ArtisticFrame::Run(pixels, GetParams().transparency, [=](ArtisticFrame::Canvas& c, EffectRandom&) {
        const uint32_t w = c.width, h = c.height;
        uint32_t* a = c.result.data();
        // Replaces the result's copy with a slightly blurred picture, so that grain does not turn
        // into lines.
        GaussianBlur(a, c.picture, w, h, 1.5f, 1.5f);
        ToGrayscale(a, w, h, false);
        std::vector<uint32_t> lines = c.Filled(0);
        // This radius is at least 3, so the layer is softer than the grey picture. The dodge needs
        // that difference: where both agree the paper turns white, and where the picture is darker
        // a line remains.
        GaussianBlur(lines.data(), a, w, h, first, first);
        InvertColors(lines.data(), w, h);
        ToGrayscale(lines.data(), w, h, false);
        BlendColorDodge(w, a, lines.data(), h, 1.0f);
        // The line layer is used a second time, blurred further, and may be changed now because
        // the dodge is done with it.
        GaussianBlur(lines.data(), lines.data(), w, h, second, second);
        BlendScreen(w, a, lines.data(), h, ClampUnit(opacity));
        const std::vector<uint32_t> black = c.Filled(0xFF000000u);
        OverlayBlend(w, a, black.data(), h, ClampUnit(opacity));
        if (brightness != 0.0f || contrast != 0.0f) BrightnessContrastTable(a, w, h, brightness, contrast);
    });
    return Point{};
}

// Aging printout

AgingPrintout::AgingPrintout(uint32_t frequency, float transparency)
    : ParameterEffect({std::min(frequency, 100u), 0, ArtisticLayersDetail::Transparency(transparency)})
{}

Point AgingPrintout::Apply(Pixels& pixels, const OptRect&, const SizeF&)
{
    const uint32_t frequency = GetParams().first;
    ArtisticFrame::Run(pixels, GetParams().transparency, [=](ArtisticFrame::Canvas& c, EffectRandom& random) {
        const uint32_t w = c.width, h = c.height;
        uint32_t* a = c.result.data();
        std::vector<uint32_t> print = c.Copy();
        // These weights add up to 0 as well, so flat areas of the print become 127 and only edges
        // stand out from it.
        const ConvolutionKernel emboss{{-1, 0, -1, 0, 4, 0, -1, 0, -1}, 1, 127};
        Convolve3x3(w, print.data(), h, emboss);
        ToGrayscale(print.data(), w, h, false);
        // Speckles go in after the grey conversion, which therefore does not touch them, and
        // before the blur, which softens them along with the edges.
        SpeckleNoise(128, w, h, print.data(), frequency, 192, random);
        GaussianBlur(print.data(), print.data(), w, h, 1.5f, 1.5f);
        GaussianBlur(a, a, w, h, 2.0f, 2.0f);
        // Hard light with a grey of 127 leaves a colour nearly as it was (200 becomes about 199),
        // so the print shows only at its edges and speckles. The saturation is adjusted last, to
        // act on the blended whole.
        BlendHardLightFast(w, a, print.data(), h, 1.0f);
        AdjustPixelsHueSatLum(w, h, a, AdjustSaturation, 0.7f);
    });
    return Point{};
}

// Soft portrait

SoftPortrait::SoftPortrait(uint32_t softness, uint32_t warmth, float transparency)
    : ParameterEffect(
          {std::min(softness, 10u), std::min(warmth, 20u), ArtisticLayersDetail::Transparency(transparency)})
{}

Point SoftPortrait::Apply(Pixels& pixels, const OptRect&, const SizeF&)
{
    const float radius = 3.0f * float(GetParams().first);
    const float warmth = float(GetParams().second) / 100.0f;
    // Red rises as blue falls by the same share, and green gets no factor: a warmth of 20 gives
    // 1.2 and 0.8, and 0 leaves both at 1. With warmth limited to 20, the outer bounds of 1.5 and
    // 0.5 are not reached.
    const float red = std::clamp(1.0f + warmth, 1.0f, 1.5f), blue = std::clamp(1.0f - warmth, 0.5f, 1.0f);
    ArtisticFrame::Run(pixels, GetParams().transparency, [=](ArtisticFrame::Canvas& c, EffectRandom&) {
        std::vector<uint32_t> soft = c.Filled(0);
        // The blur needs a buffer of its own, as the tinting reads the soft layer while it writes
        // the result.
        GaussianBlur(soft.data(), c.picture, c.width, c.height, radius, radius);
        TintChannels(c.result.data(), soft.data(), c.width, c.height, red, blue);
    });
    return Point{};
}

} // namespace Qel::Shape::Render
