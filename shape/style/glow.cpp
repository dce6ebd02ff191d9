/*
 * Holds the settings of the glow, reflection and soft edge effects in the property bag m_bag and
 * turns them into render effects. Constructors and setters write to the same keys, marking each
 * value as default or explicit, and a later write replaces the earlier one. ExportProperties and
 * ImportProperties move the settings out and in through a nested bag under the effect's own slot
 * key. CreateRenderEffect ends that path: it first checks that the values it needs are present,
 * because the getters throw for a missing key, and returns null when one is lacking.
 */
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

// Gives the radius a value but not the colour, so GetColor must not be called before a colour is
// set or imported.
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
    // std::nothrow covers the object's own allocation, which then yields null for the caller to
    // check. An exception from the constructor would still pass through. The other factories and
    // the clones work the same way.
    return std::unique_ptr<Glow>(new (std::nothrow) Glow());
}

std::unique_ptr<Glow> Glow::Create(const Color& color, float radius)
{
    return std::unique_ptr<Glow>(new (std::nothrow) Glow(color, radius));
}

const Color& Glow::GetColor() const
{
    // Hands out a reference rather than a copy, so callers should not keep it across a later
    // SetColor or import.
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
    // The copy constructor is defaulted and Glow adds no fields, so what the clone shares with its
    // source is decided by the base class.
    return std::unique_ptr<Effect>(new (std::nothrow) Glow(*this));
}

void Glow::ExportProperties(const PropertyBagPtr& target) const
{
    // Colour and alpha go out under two keys although the bag keeps one Color. ImportProperties
    // must name the same pair to put them together again.
    ExportWithSplitColor(target, Key::GlowSlot, Key::GlowColor, Key::GlowAlpha);
}

void Glow::ImportProperties(const PropertyBagPtr& source)
{
    PropertyBagPtr nested = NestedBag(source, Key::GlowSlot);
    // Without a nested bag under the glow slot the current colour and radius stay as they are.
    if (!nested.IsEmpty())
        ImportWithSplitColor(nested, Key::GlowColor, Key::GlowAlpha, {Key::GlowColor, Key::GlowAlpha});
}

std::unique_ptr<Render::ImageEffect> Glow::CreateRenderEffect(const ColorContext* context,
                                                              ColorOutputMode outputMode) const
{
    Render::ResolvedColor color;
    // The colour is resolved into the local first, then the radius is checked. Both tests must
    // pass before GetRadius is called below, as it throws without its key.
    if (!ResolveColorKey(Key::GlowColor, context, outputMode, color) || !HasValues({Key::GlowRadius}))
        return nullptr;
    return std::unique_ptr<Render::ImageEffect>(new (std::nothrow)
                                                    Render::Glow(color, EffectRadiusToPixels(GetRadius())));
}

// Writes a default for each of the fourteen keys that CreateRenderEffect asks for, so a fresh
// reflection can be rendered at once. A key added to that check needs a default here too, or new
// reflections would yield null. The fade runs from alpha 1 at position 0 to alpha 0 at position 1.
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

// The delegated constructor fills in all defaults first, then the arguments overwrite six of them.
// With startAlpha 0.5 and endPosition 0.4, for example, the fade goes from alpha 0.5 at position 0
// to alpha 0 at position 0.4, since the start position and end alpha keep their defaults.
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

float Reflection::GetStartAlpha() const
{
    return m_bag->GetValue<float>(Key::StartAlpha);
}

float Reflection::GetStartPosition() const
{
    return m_bag->GetValue<float>(Key::StartPosition);
}

float Reflection::GetEndAlpha() const
{
    return m_bag->GetValue<float>(Key::EndAlpha);
}

float Reflection::GetEndPosition() const
{
    return m_bag->GetValue<float>(Key::EndPosition);
}

Degree Reflection::GetFadeDirection() const
{
    return m_bag->GetValue<Degree>(Key::FadeDirection);
}

// Like the other fade setters, stores the number as given, with no clamping or conversion.
void Reflection::SetStartAlpha(float alpha)
{
    m_bag->SetValue<float>(Key::StartAlpha, alpha, PropertyStateExplicit);
}

void Reflection::SetStartPosition(float position)
{
    m_bag->SetValue<float>(Key::StartPosition, position, PropertyStateExplicit);
}

void Reflection::SetEndAlpha(float alpha)
{
    m_bag->SetValue<float>(Key::EndAlpha, alpha, PropertyStateExplicit);
}

void Reflection::SetEndPosition(float position)
{
    m_bag->SetValue<float>(Key::EndPosition, position, PropertyStateExplicit);
}

void Reflection::SetFadeDirection(Degree direction)
{
    m_bag->SetValue<Degree>(Key::FadeDirection, direction, PropertyStateExplicit);
}

void Reflection::SetSkewX(Degree skew)
{
    m_bag->SetValue<Degree>(Key::SkewX, skew, PropertyStateExplicit);
}

void Reflection::SetSkewY(Degree skew)
{
    m_bag->SetValue<Degree>(Key::SkewY, skew, PropertyStateExplicit);
}

void Reflection::SetScaleX(float scale)
{
    m_bag->SetValue<float>(Key::ScaleX, scale, PropertyStateExplicit);
}

void Reflection::SetScaleY(float scale)
{
    m_bag->SetValue<float>(Key::ScaleY, scale, PropertyStateExplicit);
}

std::unique_ptr<Effect> Reflection::Clone() const
{
    return std::unique_ptr<Effect>(new (std::nothrow) Reflection(*this));
}

void Reflection::ExportProperties(const PropertyBagPtr& target) const
{
    // There is no colour to split here, so the bag goes out in one piece.
    ExportWhole(target, Key::ReflectionSlot);
}

void Reflection::ImportProperties(const PropertyBagPtr& source)
{
    PropertyBagPtr nested = NestedBag(source, Key::ReflectionSlot);
    // An absent slot leaves the settings untouched. Otherwise the nested bag is applied directly
    // to this effect's own bag.
    if (!nested.IsEmpty()) m_bag->Apply(*nested, true);
}

std::unique_ptr<Render::ImageEffect> Reflection::CreateRenderEffect(const ColorContext*,
                                                                    ColorOutputMode) const
{
    // All keys are tested together because each getter below throws if its key is missing. The
    // colour context and output mode are ignored, since a reflection has no colour of its own.
    if (!HasValues({Key::BlurRadius, Key::Direction, Key::Distance, Key::Alignment, Key::StartAlpha,
                    Key::StartPosition, Key::EndAlpha, Key::EndPosition, Key::FadeDirection, Key::ScaleX,
                    Key::ScaleY, Key::SkewX, Key::SkewY, Key::RotateWithShape}))
        return nullptr;
    // The values are matched by position, and many neighbours share a type, so two swapped lines
    // would still compile. Blur radius and distance are converted to pixels, each by its own
    // function; the rest pass unchanged.
    Render::ReflectionParams p{EffectRadiusToPixels(GetBlurRadius()),
                               GetDirection(),
                               EffectDistanceToPixels(GetDistance()),
                               GetAlignment(),
                               GetStartAlpha(),
                               GetStartPosition(),
                               GetEndAlpha(),
                               GetEndPosition(),
                               GetFadeDirection(),
                               GetScaleX(),
                               GetScaleY(),
                               GetSkewX(),
                               GetSkewY(),
                               GetRotateWithShape()};
    return std::unique_ptr<Render::ImageEffect>(new (std::nothrow) Render::Reflection(p));
}

// Writes no default radius, unlike Glow. An untouched soft edge therefore gives no render effect,
// while one whose radius was set to 0 does go on to build one.
SoftEdge::SoftEdge() = default;

std::unique_ptr<SoftEdge> SoftEdge::Create()
{
    return std::unique_ptr<SoftEdge>(new (std::nothrow) SoftEdge());
}

float SoftEdge::GetRadius() const
{
    return m_bag->GetValue<float>(Key::SoftEdgeRadius);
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
    // As with the other effects, the settings are looked for under the slot that ExportProperties
    // writes to.
    PropertyBagPtr nested = NestedBag(source, Key::SoftEdgeSlot);
    if (!nested.IsEmpty()) m_bag->Apply(*nested, true);
}

std::unique_ptr<Render::ImageEffect> SoftEdge::CreateRenderEffect(const ColorContext*, ColorOutputMode) const
{
    // Without a radius (never set nor imported) there is nothing to draw.
    if (!HasValues({Key::SoftEdgeRadius})) return nullptr;
    return std::unique_ptr<Render::ImageEffect>(new (std::nothrow)
                                                    Render::SoftEdge(EffectRadiusToPixels(GetRadius())));
}

} // namespace Qel::Shape
