/*
 * Applies the blend and the colour effects to a picture in place. Each Apply locks the picture's
 * words, runs one operation over them with the stored parameters and returns a zero offset,
 * because the picture keeps its position; the frame and the scale play no part. The blend also
 * reads a second image, which must match the picture's size.
 */
#include "shape/effects/imageeffect.h"

#include "shape/effects/effectimages.h"
#include "shape/effects/primitives/blendmodes.h"
#include "shape/effects/primitives/pointops.h"
#include "shape/render/surface.h"

namespace Qel::Shape::Render {

// A NaN opacity fails the first comparison and is stored as 0.
Blend::Blend(const Memory::SharePtr<Image>& image, int32_t style, float opacity)
    : ParameterEffect({style, opacity > 0.0f ? (opacity < 1.0f ? opacity : 1.0f) : 0.0f}), m_image(image)
{}

// Copy and destructor are defined here because the header only forward-declares Image.
Blend::Blend(const Blend& other) = default;

Blend::~Blend() = default;

bool Blend::Equals(const ImageEffect& other) const
{
    // The base comparison checks the dynamic type first, which makes the cast valid. Overlays are
    // compared by pointer, so two images with equal pixels still differ.
    return ParameterEffect::Equals(other) && static_cast<const Blend&>(other).m_image.Get() == m_image.Get();
}

Point Blend::Apply(Pixels& pixels, const OptRect&, const SizeF&)
{
    if (m_image.IsEmpty() || !m_image->GetImpl()) return Point{};
    Pixels overlay(m_image);
    const uint32_t* layer = overlay.GetBits();
    if (!layer || overlay.GetWidth() != pixels.GetWidth() || overlay.GetHeight() != pixels.GetHeight())
        return Point{};
    const EffectImages::Words p = EffectImages::Lock(pixels);
    // Locking can turn the picture into a bitmap with a size of its own, so the sizes are compared
    // again before both buffers are walked with one width and height.
    if (!p.bits || p.width != overlay.GetWidth() || p.height != overlay.GetHeight()) return Point{};
    const float opacity = ClampUnit(GetParams().opacity);
    switch (GetParams().style) {
    case kDarken:
        BlendDarken(p.width, p.bits, layer, p.height, opacity);
        break;
    case kLighten:
        BlendLighten(p.width, p.bits, layer, p.height, opacity);
        break;
    case kMultiply:
        BlendMultiply(p.width, p.bits, layer, p.height, opacity);
        break;
    case kOverlay:
        BlendHardLight(p.width, p.bits, layer, p.height, opacity);
        break;
    case kScreen:
        BlendScreen(p.width, p.bits, layer, p.height, opacity);
        break;
    case kNormal:
        BlendNormal(p.width, p.bits, layer, p.height, opacity);
        break;
    default:
        break;
    }
    return Point{};
}

// The colour effects: one point operation over the picture's words.

Point AlphaModFix::Apply(Pixels& pixels, const OptRect&, const SizeF&)
{
    // Returning before the lock spares the picture a needless conversion to a bitmap.
    if (GetParams().amount == 1.0f) return Point{};
    // A failed lock yields null words and a size of 0 x 0, which go to the operation as they are;
    // the colour effects below do the same.
    const EffectImages::Words p = EffectImages::Lock(pixels);
    ScaleAlpha(p.bits, p.width, p.height, GetParams().amount);
    return Point{};
}

Point BiLevel::Apply(Pixels& pixels, const OptRect&, const SizeF&)
{
    const EffectImages::Words p = EffectImages::Lock(pixels);
    ThresholdToBlackWhite(p.bits, p.width, p.height, GetParams().threshold);
    return Point{};
}

Point Grayscale::Apply(Pixels& pixels, const OptRect&, const SizeF&)
{
    const EffectImages::Words p = EffectImages::Lock(pixels);
    ToGrayscale(p.bits, p.width, p.height, GetParams().washedOut);
    return Point{};
}

Point Duotone::Apply(Pixels& pixels, const OptRect&, const SizeF&)
{
    const EffectImages::Words p = EffectImages::Lock(pixels);
    // Only red, green and blue of the two colours reach the map.
    DuotoneMap(p.bits, p.width, p.height, ResolvedColorToArgb(GetParams().first) & 0x00FFFFFFu,
               ResolvedColorToArgb(GetParams().second) & 0x00FFFFFFu);
    return Point{};
}

Point ColorChange::Apply(Pixels& pixels, const OptRect&, const SizeF&)
{
    const EffectImages::Words p = EffectImages::Lock(pixels);
    // Unlike the duotone, both colours are passed with their alpha.
    ReplaceColor(p.bits, p.width, p.height, ResolvedColorToArgb(GetParams().from),
                 ResolvedColorToArgb(GetParams().to), GetParams().useAlpha);
    return Point{};
}

Point Luminance::Apply(Pixels& pixels, const OptRect&, const SizeF&)
{
    const EffectImages::Words p = EffectImages::Lock(pixels);
    BrightnessContrastTable(p.bits, p.width, p.height, GetParams().brightness, GetParams().contrast);
    return Point{};
}

} // namespace Qel::Shape::Render
