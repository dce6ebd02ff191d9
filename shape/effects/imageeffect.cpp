#include "shape/effects/imageeffect.h"

#include "shape/effects/effectimages.h"
#include "shape/effects/primitives/pointops.h"
#include "shape/render/surface.h"

namespace Qel::Shape::Render {

Texturizer::Texturizer(uint32_t parameter, float transparency) : ParameterEffect({parameter, 0, transparency})
{}

Texturizer::Texturizer(uint32_t parameter, float transparency, const Memory::SharePtr<Image>& texture)
    : ParameterEffect({parameter, 0, transparency}), m_texture(texture)
{}

Texturizer::Texturizer(const Texturizer& other) = default;

Texturizer::~Texturizer() = default;

bool Texturizer::Equals(const ImageEffect& other) const
{
    return ParameterEffect::Equals(other) &&
           static_cast<const Texturizer&>(other).m_texture.Get() == m_texture.Get();
}

Blend::Blend(const Memory::SharePtr<Image>& image, int32_t style, float opacity)
    : ParameterEffect({style, opacity > 0.0f ? (opacity < 1.0f ? opacity : 1.0f) : 0.0f}), m_image(image)
{}

Blend::Blend(const Blend& other) = default;

Blend::~Blend() = default;

bool Blend::Equals(const ImageEffect& other) const
{
    return ParameterEffect::Equals(other) && static_cast<const Blend&>(other).m_image.Get() == m_image.Get();
}

// The colour effects: one point operation over the picture's words.

Point AlphaModFix::Apply(Pixels& pixels, const OptRect&, const SizeF&)
{
    if (GetParams().amount == 1.0f) return Point{};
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
    DuotoneMap(p.bits, p.width, p.height, ResolvedColorToArgb(GetParams().first) & 0x00FFFFFFu,
               ResolvedColorToArgb(GetParams().second) & 0x00FFFFFFu);
    return Point{};
}

Point ColorChange::Apply(Pixels& pixels, const OptRect&, const SizeF&)
{
    const EffectImages::Words p = EffectImages::Lock(pixels);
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

Point Reflection::Apply(Pixels& pixels, const OptRect&, const SizeF&)
{
    pixels.Reset();
    return Point{};
}

} // namespace Qel::Shape::Render
