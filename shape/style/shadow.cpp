#include "shape/style/shadow.h"

#include "shape/effects/imageeffect.h"
#include "shape/style/bagmerge.h"
#include "shape/style/color.h"

#include <new>

namespace Qel::Shape {

using Property::PropertyBagPtr;
using Property::PropertyStateAttached;
using Property::PropertyStateDefault;
using Property::PropertyStateExplicit;
using Util::Degree;
namespace Key = EffectKey;

namespace {

// The keys both shadows keep: blur, direction and distance.
void SetOffsetDefaults(Property::PropertyBag& bag)
{
    bag.SetValue<float>(Key::BlurRadius, 0.0f, PropertyStateDefault);
    bag.SetValue<Degree>(Key::Direction, Degree(0.0f), PropertyStateDefault);
    bag.SetValue<float>(Key::Distance, 0.0f, PropertyStateDefault);
}

void SetOuterDefaults(Property::PropertyBag& bag)
{
    bag.SetValue<Render::RectAlignStyle>(Key::Alignment, Render::kRectAlignBottom, PropertyStateDefault);
    bag.SetValue<Degree>(Key::SkewX, Degree(0.0f), PropertyStateAttached);
    bag.SetValue<Degree>(Key::SkewY, Degree(0.0f), PropertyStateAttached);
    bag.SetValue<float>(Key::ScaleX, 1.0f, PropertyStateAttached);
    bag.SetValue<float>(Key::ScaleY, 1.0f, PropertyStateAttached);
}

// The shadow export: the colour split in two, then which shadow it is.
void ExportShadowKind(const PropertyBagPtr& target, bool inner)
{
    PropertyBagPtr nested = target->GetValue<PropertyBagPtr>(Key::ShadowSlot);
    if (!nested.IsEmpty()) MergeBool(Key::ShadowIsInner, *nested, inner);
}

// The nested shadow bag of the source when it is marked as the given kind.
PropertyBagPtr ShadowBagOfKind(const PropertyBagPtr& source, bool inner)
{
    PropertyBagPtr nested = Effect::NestedBag(source, Key::ShadowSlot);
    if (nested.IsEmpty() || !nested->HasValue(Key::ShadowIsInner) ||
        nested->GetValue<bool>(Key::ShadowIsInner) != inner)
        return PropertyBagPtr();
    return nested;
}

} // namespace

OuterShadow::OuterShadow()
{
    SetOffsetDefaults(*m_bag);
    SetOuterDefaults(*m_bag);
    m_bag->SetValue<bool>(Key::RotateWithShape, true, PropertyStateDefault);
}

OuterShadow::OuterShadow(const Color& color, float blurRadius, Degree direction, float distance,
                         bool rotateWithShape)
{
    m_bag->SetValue<Color>(Key::ShadowColor, color, PropertyStateExplicit);
    m_bag->SetValue<float>(Key::BlurRadius, blurRadius, PropertyStateExplicit);
    m_bag->SetValue<Degree>(Key::Direction, direction, PropertyStateExplicit);
    m_bag->SetValue<float>(Key::Distance, distance, PropertyStateExplicit);
    SetOuterDefaults(*m_bag);
    m_bag->SetValue<bool>(Key::RotateWithShape, rotateWithShape, PropertyStateExplicit);
}

std::unique_ptr<OuterShadow> OuterShadow::Create()
{
    return std::unique_ptr<OuterShadow>(new (std::nothrow) OuterShadow());
}

std::unique_ptr<OuterShadow> OuterShadow::Create(const Color& color, float blurRadius, Degree direction,
                                                 float distance, bool rotateWithShape)
{
    return std::unique_ptr<OuterShadow>(
        new (std::nothrow) OuterShadow(color, blurRadius, direction, distance, rotateWithShape));
}

void OuterShadow::SetColor(const Color& color)
{
    m_bag->SetValue<Color>(Key::ShadowColor, color, PropertyStateExplicit);
}

void OuterShadow::SetBlurRadius(float radius)
{
    m_bag->SetValue<float>(Key::BlurRadius, radius, PropertyStateExplicit);
}

void OuterShadow::SetDirection(Degree direction)
{
    m_bag->SetValue<Degree>(Key::Direction, direction, PropertyStateExplicit);
}

void OuterShadow::SetDistance(float distance)
{
    m_bag->SetValue<float>(Key::Distance, distance, PropertyStateExplicit);
}

void OuterShadow::SetAlignment(Render::RectAlignStyle alignment)
{
    m_bag->SetValue<Render::RectAlignStyle>(Key::Alignment, alignment, PropertyStateExplicit);
}

void OuterShadow::SetSkewX(Degree skew)
{
    m_bag->SetValue<Degree>(Key::SkewX, skew, PropertyStateAttached);
}

void OuterShadow::SetSkewY(Degree skew)
{
    m_bag->SetValue<Degree>(Key::SkewY, skew, PropertyStateAttached);
}

void OuterShadow::SetScaleX(float scale)
{
    m_bag->SetValue<float>(Key::ScaleX, scale, PropertyStateAttached);
}

void OuterShadow::SetScaleY(float scale)
{
    m_bag->SetValue<float>(Key::ScaleY, scale, PropertyStateAttached);
}

void OuterShadow::SetRotateWithShape(bool rotate)
{
    m_bag->SetValue<bool>(Key::RotateWithShape, rotate, PropertyStateExplicit);
}

std::unique_ptr<Effect> OuterShadow::Clone() const
{
    return std::unique_ptr<Effect>(new (std::nothrow) OuterShadow(*this));
}

void OuterShadow::ExportProperties(const PropertyBagPtr& target) const
{
    ExportWithSplitColor(target, Key::ShadowSlot, Key::ShadowColor, Key::ShadowAlpha);
    ExportShadowKind(target, false);
}

void OuterShadow::ImportProperties(const PropertyBagPtr& source)
{
    PropertyBagPtr nested = ShadowBagOfKind(source, false);
    if (nested.IsEmpty()) return;
    ImportColorWithAlpha(*m_bag, *nested, Key::ShadowColor, Key::ShadowAlpha);
    // Skews and scales are attached values, which applying passes by: they
    // come in through the setters.
    if (nested->HasValue(Key::SkewX)) SetSkewX(nested->GetValue<Degree>(Key::SkewX));
    if (nested->HasValue(Key::SkewY)) SetSkewY(nested->GetValue<Degree>(Key::SkewY));
    if (nested->HasValue(Key::ScaleX)) SetScaleX(nested->GetValue<float>(Key::ScaleX));
    if (nested->HasValue(Key::ScaleY)) SetScaleY(nested->GetValue<float>(Key::ScaleY));
    PropertyStash stash(nested);
    for (LONG key : {Key::ShadowColor, Key::ShadowAlpha, Key::SkewX, Key::SkewY, Key::ScaleX, Key::ScaleY})
        stash.Take(key);
    m_bag->Apply(*nested, true);
}

std::unique_ptr<Render::ImageEffect> OuterShadow::CreateRenderEffect(const ColorContext* context,
                                                                     ColorOutputMode outputMode) const
{
    Render::OuterShadowParams p{};
    const float* blur = FindValue<float>(Key::BlurRadius);
    const Degree* direction = FindValue<Degree>(Key::Direction);
    const float* distance = FindValue<float>(Key::Distance);
    const auto* alignment = FindValue<Render::RectAlignStyle>(Key::Alignment);
    const float* scaleX = FindValue<float>(Key::ScaleX);
    const float* scaleY = FindValue<float>(Key::ScaleY);
    const Degree* skewX = FindValue<Degree>(Key::SkewX);
    const Degree* skewY = FindValue<Degree>(Key::SkewY);
    const bool* rotate = FindValue<bool>(Key::RotateWithShape);
    if (!ResolveColorKey(Key::ShadowColor, context, outputMode, p.color) || !blur || !direction ||
        !distance || !alignment || !scaleX || !scaleY || !skewX || !skewY || !rotate)
        return nullptr;
    p.blur = EffectRadiusToPixels(*blur);
    p.direction = *direction;
    p.distance = EffectDistanceToPixels(*distance);
    p.alignment = *alignment;
    p.scaleX = *scaleX;
    p.scaleY = *scaleY;
    p.skewX = *skewX;
    p.skewY = *skewY;
    p.rotateWithShape = *rotate;
    return std::unique_ptr<Render::ImageEffect>(new (std::nothrow) Render::OuterShadow(p));
}

InnerShadow::InnerShadow()
{
    SetOffsetDefaults(*m_bag);
}

InnerShadow::InnerShadow(const Color& color, float blurRadius, Degree direction, float distance)
{
    m_bag->SetValue<Color>(Key::ShadowColor, color, PropertyStateExplicit);
    m_bag->SetValue<float>(Key::BlurRadius, blurRadius, PropertyStateExplicit);
    m_bag->SetValue<Degree>(Key::Direction, direction, PropertyStateExplicit);
    m_bag->SetValue<float>(Key::Distance, distance, PropertyStateExplicit);
}

std::unique_ptr<InnerShadow> InnerShadow::Create()
{
    return std::unique_ptr<InnerShadow>(new (std::nothrow) InnerShadow());
}

std::unique_ptr<InnerShadow> InnerShadow::Create(const Color& color, float blurRadius, Degree direction,
                                                 float distance)
{
    return std::unique_ptr<InnerShadow>(new (std::nothrow)
                                            InnerShadow(color, blurRadius, direction, distance));
}

void InnerShadow::SetColor(const Color& color)
{
    m_bag->SetValue<Color>(Key::ShadowColor, color, PropertyStateExplicit);
}

std::unique_ptr<Effect> InnerShadow::Clone() const
{
    return std::unique_ptr<Effect>(new (std::nothrow) InnerShadow(*this));
}

void InnerShadow::ExportProperties(const PropertyBagPtr& target) const
{
    ExportWithSplitColor(target, Key::ShadowSlot, Key::ShadowColor, Key::ShadowAlpha);
    ExportShadowKind(target, true);
}

void InnerShadow::ImportProperties(const PropertyBagPtr& source)
{
    PropertyBagPtr nested = ShadowBagOfKind(source, true);
    if (nested.IsEmpty()) return;
    // The inner shadow takes no alignment, skew, scale or rotation.
    ImportWithSplitColor(nested, Key::ShadowColor, Key::ShadowAlpha,
                         {Key::ShadowColor, Key::ShadowAlpha, Key::Alignment, Key::SkewX, Key::SkewY,
                          Key::ScaleX, Key::ScaleY, Key::RotateWithShape});
}

std::unique_ptr<Render::ImageEffect> InnerShadow::CreateRenderEffect(const ColorContext* context,
                                                                     ColorOutputMode outputMode) const
{
    Render::ResolvedColor color;
    const float* blur = FindValue<float>(Key::BlurRadius);
    const Degree* direction = FindValue<Degree>(Key::Direction);
    const float* distance = FindValue<float>(Key::Distance);
    if (!ResolveColorKey(Key::ShadowColor, context, outputMode, color) || !blur || !direction || !distance)
        return nullptr;
    return std::unique_ptr<Render::ImageEffect>(new (std::nothrow) Render::InnerShadow(
        color, EffectRadiusToPixels(*blur), *direction, EffectDistanceToPixels(*distance)));
}

} // namespace Qel::Shape
