#include "shape/effects/imageeffect.h"

#include "shape/render/renderengine.h"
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

namespace {
float OpacityOf(float opacity)
{
    if (!(opacity > 0.0f)) return 0.0f;
    return opacity < 1.0f ? opacity : 1.0f;
}
} // namespace

Blend::Blend(const Memory::SharePtr<Image>& image, int32_t style, float opacity)
    : ParameterEffect({style, OpacityOf(opacity)}), m_image(image)
{}

Blend::Blend(const Blend& other) = default;

Blend::~Blend() = default;

bool Blend::Equals(const ImageEffect& other) const
{
    return ParameterEffect::Equals(other) && static_cast<const Blend&>(other).m_image.Get() == m_image.Get();
}

namespace {
// Exchanges the pixels for a transparent buffer of the same size, leaving
// the picture they came from as it was.
Point emptyLayer(Pixels& pixels)
{
    RenderEngine* engine = GetRenderEngine();
    ImplFactory* factory = engine ? engine->GetImplFactory() : nullptr;
    const LONG w = LONG(pixels.GetWidth()), h = LONG(pixels.GetHeight());
    if (!factory || w == 0 || h == 0) return Point{};
    ImageImplBase* impl = factory->CreateBitmapImageImpl(SizeI{w, h});
    if (!impl) return Point{};
    Pixels empty(ImagePtr::Adopt(std::make_unique<Image>(impl)));
    pixels.Swap(empty);
    return Point{};
}
} // namespace

Point Glow::Apply(Pixels& pixels, const OptRect&, const SizeF&)
{
    return emptyLayer(pixels);
}

Point OuterShadow::Apply(Pixels& pixels, const OptRect&, const SizeF&)
{
    return emptyLayer(pixels);
}

Point Reflection::Apply(Pixels& pixels, const OptRect&, const SizeF&)
{
    return emptyLayer(pixels);
}

} // namespace Qel::Shape::Render
