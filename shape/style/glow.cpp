#include "shape/style/glow.h"

#include "shape/core/rectalignstyle.h"
#include "shape/effects/imageeffect.h"
#include "shape/style/color.h"

#include <new>

namespace Qel::Shape {

using Property::PropertyBagPtr;
using Property::PropertyStateDefault;
using Property::PropertyStateExplicit;
using Util::Degree;
namespace Key = EffectKey;

Glow::Glow()
{
    m_bag->SetValue<float>(Key::GlowRadius, 0.0f, PropertyStateDefault);
}

Glow::Glow(const Color& color, float radius)
{
    m_bag->SetValue<Color>(Key::GlowColor, color, PropertyStateExplicit);
    m_bag->SetValue<float>(Key::GlowRadius, radius, PropertyStateExplicit);
}

std::unique_ptr<Glow> Glow::Create()
{
    return std::unique_ptr<Glow>(new (std::nothrow) Glow());
}

std::unique_ptr<Glow> Glow::Create(const Color& color, float radius)
{
    return std::unique_ptr<Glow>(new (std::nothrow) Glow(color, radius));
}

const Color& Glow::GetColor() const
{
    return m_bag->GetValue<Color>(Key::GlowColor);
}

void Glow::SetColor(const Color& color)
{
    m_bag->SetValue<Color>(Key::GlowColor, color, PropertyStateExplicit);
}

float Glow::GetRadius() const
{
    return m_bag->GetValue<float>(Key::GlowRadius);
}

void Glow::SetRadius(float radius)
{
    m_bag->SetValue<float>(Key::GlowRadius, radius, PropertyStateExplicit);
}

std::unique_ptr<Effect> Glow::Clone() const
{
    return std::unique_ptr<Effect>(new (std::nothrow) Glow(*this));
}

void Glow::ExportProperties(const PropertyBagPtr& target) const
{
    ExportWithSplitColor(target, Key::GlowSlot, Key::GlowColor, Key::GlowAlpha);
}

void Glow::ImportProperties(const PropertyBagPtr& source)
{
    PropertyBagPtr nested = NestedBag(source, Key::GlowSlot);
    if (!nested.IsEmpty())
        ImportWithSplitColor(nested, Key::GlowColor, Key::GlowAlpha, {Key::GlowColor, Key::GlowAlpha});
}

std::unique_ptr<Render::ImageEffect> Glow::CreateRenderEffect(const ColorContext* context,
                                                              ColorOutputMode outputMode) const
{
    Render::ResolvedColor color;
    const float* radius = FindValue<float>(Key::GlowRadius);
    if (!ResolveColorKey(Key::GlowColor, context, outputMode, color) || !radius) return nullptr;
    return std::unique_ptr<Render::ImageEffect>(new (std::nothrow)
                                                    Render::Glow(color, EffectRadiusToPixels(*radius)));
}

Reflection::Reflection()
{
    m_bag->SetValue<float>(Key::BlurRadius, 0.0f, PropertyStateDefault);
    m_bag->SetValue<Degree>(Key::Direction, Degree(0.0f), PropertyStateDefault);
    m_bag->SetValue<float>(Key::Distance, 0.0f, PropertyStateDefault);
    m_bag->SetValue<Render::RectAlignStyle>(Key::Alignment, Render::kRectAlignBottom, PropertyStateDefault);
    m_bag->SetValue<Degree>(Key::SkewX, Degree(0.0f), PropertyStateDefault);
    m_bag->SetValue<Degree>(Key::SkewY, Degree(0.0f), PropertyStateDefault);
    m_bag->SetValue<float>(Key::ScaleX, 1.0f, PropertyStateDefault);
    m_bag->SetValue<float>(Key::ScaleY, 1.0f, PropertyStateDefault);
    m_bag->SetValue<bool>(Key::RotateWithShape, true, PropertyStateDefault);
    m_bag->SetValue<float>(Key::StartAlpha, 1.0f, PropertyStateDefault);
    m_bag->SetValue<float>(Key::StartPosition, 0.0f, PropertyStateDefault);
    m_bag->SetValue<float>(Key::EndAlpha, 0.0f, PropertyStateDefault);
    m_bag->SetValue<float>(Key::EndPosition, 1.0f, PropertyStateDefault);
    m_bag->SetValue<Degree>(Key::FadeDirection, Degree(90.0f), PropertyStateDefault);
}

Reflection::Reflection(float blurRadius, Degree direction, float distance, float startAlpha,
                       float endPosition, float scaleY)
    : Reflection()
{
    m_bag->SetValue<float>(Key::BlurRadius, blurRadius, PropertyStateExplicit);
    m_bag->SetValue<Degree>(Key::Direction, direction, PropertyStateExplicit);
    m_bag->SetValue<float>(Key::Distance, distance, PropertyStateExplicit);
    m_bag->SetValue<float>(Key::StartAlpha, startAlpha, PropertyStateExplicit);
    m_bag->SetValue<float>(Key::EndPosition, endPosition, PropertyStateExplicit);
    m_bag->SetValue<float>(Key::ScaleY, scaleY, PropertyStateExplicit);
    m_bag->SetValue<bool>(Key::RotateWithShape, false, PropertyStateExplicit);
}

std::unique_ptr<Reflection> Reflection::Create()
{
    return std::unique_ptr<Reflection>(new (std::nothrow) Reflection());
}

std::unique_ptr<Reflection> Reflection::Create(float blurRadius, Degree direction, float distance,
                                               float startAlpha, float endPosition, float scaleY)
{
    return std::unique_ptr<Reflection>(
        new (std::nothrow) Reflection(blurRadius, direction, distance, startAlpha, endPosition, scaleY));
}

std::unique_ptr<Effect> Reflection::Clone() const
{
    return std::unique_ptr<Effect>(new (std::nothrow) Reflection(*this));
}

void Reflection::ExportProperties(const PropertyBagPtr& target) const
{
    ExportWhole(target, Key::ReflectionSlot);
}

void Reflection::ImportProperties(const PropertyBagPtr& source)
{
    PropertyBagPtr nested = NestedBag(source, Key::ReflectionSlot);
    if (!nested.IsEmpty()) m_bag->Apply(*nested, true);
}

std::unique_ptr<Render::ImageEffect> Reflection::CreateRenderEffect(const ColorContext*,
                                                                    ColorOutputMode) const
{
    const float* blur = FindValue<float>(Key::BlurRadius);
    const Degree* direction = FindValue<Degree>(Key::Direction);
    const float* distance = FindValue<float>(Key::Distance);
    const auto* alignment = FindValue<Render::RectAlignStyle>(Key::Alignment);
    const float* startAlpha = FindValue<float>(Key::StartAlpha);
    const float* startPosition = FindValue<float>(Key::StartPosition);
    const float* endAlpha = FindValue<float>(Key::EndAlpha);
    const float* endPosition = FindValue<float>(Key::EndPosition);
    const Degree* fade = FindValue<Degree>(Key::FadeDirection);
    const float* scaleX = FindValue<float>(Key::ScaleX);
    const float* scaleY = FindValue<float>(Key::ScaleY);
    const Degree* skewX = FindValue<Degree>(Key::SkewX);
    const Degree* skewY = FindValue<Degree>(Key::SkewY);
    const bool* rotate = FindValue<bool>(Key::RotateWithShape);
    if (!blur || !direction || !distance || !alignment || !startAlpha || !startPosition || !endAlpha ||
        !endPosition || !fade || !scaleX || !scaleY || !skewX || !skewY || !rotate)
        return nullptr;
    Render::ReflectionParams p{EffectRadiusToPixels(*blur),
                               *direction,
                               EffectDistanceToPixels(*distance),
                               *alignment,
                               *startAlpha,
                               *startPosition,
                               *endAlpha,
                               *endPosition,
                               *fade,
                               *scaleX,
                               *scaleY,
                               *skewX,
                               *skewY,
                               *rotate};
    return std::unique_ptr<Render::ImageEffect>(new (std::nothrow) Render::Reflection(p));
}

SoftEdge::SoftEdge() = default;

std::unique_ptr<SoftEdge> SoftEdge::Create()
{
    return std::unique_ptr<SoftEdge>(new (std::nothrow) SoftEdge());
}

void SoftEdge::SetRadius(float radius)
{
    m_bag->SetValue<float>(Key::SoftEdgeRadius, radius, PropertyStateExplicit);
}

std::unique_ptr<Effect> SoftEdge::Clone() const
{
    return std::unique_ptr<Effect>(new (std::nothrow) SoftEdge(*this));
}

void SoftEdge::ExportProperties(const PropertyBagPtr& target) const
{
    ExportWhole(target, Key::SoftEdgeSlot);
}

void SoftEdge::ImportProperties(const PropertyBagPtr& source)
{
    PropertyBagPtr nested = NestedBag(source, Key::SoftEdgeSlot);
    if (!nested.IsEmpty()) m_bag->Apply(*nested, true);
}

std::unique_ptr<Render::ImageEffect> SoftEdge::CreateRenderEffect(const ColorContext*, ColorOutputMode) const
{
    const float* radius = FindValue<float>(Key::SoftEdgeRadius);
    if (!radius) return nullptr;
    return std::unique_ptr<Render::ImageEffect>(new (std::nothrow)
                                                    Render::SoftEdge(EffectRadiusToPixels(*radius)));
}

} // namespace Qel::Shape
