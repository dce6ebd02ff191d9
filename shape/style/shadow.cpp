/*
 * Keeps the values of outer and inner shadows in a property bag and turns them into render
 * effects. Constructors and setters write the bag, each value with a state that tells a default
 * from an explicit or attached one. Export puts both kinds into the same slot, with the colour
 * split into colour and alpha and a flag for the kind; import takes the slot only when the flag
 * matches. Making the render effect resolves the colour, checks that the needed keys are there and
 * converts lengths to pixels.
 */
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

// Skews and scales start in the attached state that their setters use too, while the alignment is
// a default. Rotate-with-shape is left out because the two outer constructors store it with
// different states.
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
    // Has to run after ExportWithSplitColor, which fills the slot this line reads. An empty
    // pointer in the slot means that no flag is written.
    PropertyBagPtr nested = target->GetValue<PropertyBagPtr>(Key::ShadowSlot);
    if (!nested.IsEmpty()) MergeBool(Key::ShadowIsInner, *nested, inner);
}

// The nested shadow bag of the source when it is marked as the given kind.
PropertyBagPtr ShadowBagOfKind(const PropertyBagPtr& source, bool inner)
{
    PropertyBagPtr nested = Effect::NestedBag(source, Key::ShadowSlot);
    // The flag must be present as well as equal, so a nested bag without it belongs to neither
    // kind and both imports pass it by. HasValue comes first because reading a missing key throws.
    if (nested.IsEmpty() || !nested->HasValue(Key::ShadowIsInner) ||
        nested->GetValue<bool>(Key::ShadowIsInner) != inner)
        return PropertyBagPtr();
    return nested;
}

} // namespace

// ---- The shared keys ----

float OffsetEffect::GetBlurRadius() const
{
    return m_bag->GetValue<float>(Key::BlurRadius);
}

Degree OffsetEffect::GetDirection() const
{
    return m_bag->GetValue<Degree>(Key::Direction);
}

float OffsetEffect::GetDistance() const
{
    return m_bag->GetValue<float>(Key::Distance);
}

// An inner shadow never holds this key, nor skew, scale or rotate-with-shape: its constructors
// don't store them and its import leaves them out. This getter and the ones below it therefore
// throw on one.
Render::RectAlignStyle OffsetEffect::GetAlignment() const
{
    return m_bag->GetValue<Render::RectAlignStyle>(Key::Alignment);
}

Degree OffsetEffect::GetSkewX() const
{
    return m_bag->GetValue<Degree>(Key::SkewX);
}

Degree OffsetEffect::GetSkewY() const
{
    return m_bag->GetValue<Degree>(Key::SkewY);
}

float OffsetEffect::GetScaleX() const
{
    return m_bag->GetValue<float>(Key::ScaleX);
}

float OffsetEffect::GetScaleY() const
{
    return m_bag->GetValue<float>(Key::ScaleY);
}

bool OffsetEffect::GetRotateWithShape() const
{
    return m_bag->GetValue<bool>(Key::RotateWithShape);
}

void OffsetEffect::SetBlurRadius(float radius)
{
    m_bag->SetValue<float>(Key::BlurRadius, radius, PropertyStateExplicit);
}

void OffsetEffect::SetDirection(Degree direction)
{
    m_bag->SetValue<Degree>(Key::Direction, direction, PropertyStateExplicit);
}

void OffsetEffect::SetDistance(float distance)
{
    m_bag->SetValue<float>(Key::Distance, distance, PropertyStateExplicit);
}

// Protected, and opened up by OuterShadow::SetAlignment, so an inner shadow offers callers no way
// to store a key it doesn't use. The rotate setter below works the same way.
void OffsetEffect::SetAlignmentValue(Render::RectAlignStyle alignment)
{
    m_bag->SetValue<Render::RectAlignStyle>(Key::Alignment, alignment, PropertyStateExplicit);
}

void OffsetEffect::SetRotateWithShapeValue(bool rotate)
{
    m_bag->SetValue<bool>(Key::RotateWithShape, rotate, PropertyStateExplicit);
}

// ---- Outer shadow ----

OuterShadow::OuterShadow()
{
    // No colour is stored here, so CreateRenderEffect returns null until SetColor or an import
    // brings one.
    SetOffsetDefaults(*m_bag);
    SetOuterDefaults(*m_bag);
    m_bag->SetValue<bool>(Key::RotateWithShape, true, PropertyStateDefault);
}

OuterShadow::OuterShadow(const Color& color, float blurRadius, Degree direction, float distance,
                         bool rotateWithShape)
{
    // The arguments are stored as explicit even where they equal the defaults. With blur 0,
    // direction 0, distance 0 and rotation true, the values match a default shadow given the same
    // colour by SetColor, but the states of those four keys differ.
    m_bag->SetValue<Color>(Key::ShadowColor, color, PropertyStateExplicit);
    m_bag->SetValue<float>(Key::BlurRadius, blurRadius, PropertyStateExplicit);
    m_bag->SetValue<Degree>(Key::Direction, direction, PropertyStateExplicit);
    m_bag->SetValue<float>(Key::Distance, distance, PropertyStateExplicit);
    SetOuterDefaults(*m_bag);
    m_bag->SetValue<bool>(Key::RotateWithShape, rotateWithShape, PropertyStateExplicit);
}

// Null when the object can't be allocated; an exception thrown inside the constructor still
// reaches the caller. The other Create functions and the Clone methods here follow the same rule.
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

const Color& OuterShadow::GetColor() const
{
    return m_bag->GetValue<Color>(Key::ShadowColor);
}

void OuterShadow::SetColor(const Color& color)
{
    m_bag->SetValue<Color>(Key::ShadowColor, color, PropertyStateExplicit);
}

// Attached is also the state SetOuterDefaults gives this key, so a new skew changes the value and
// not the state. The same holds for the other skew and the scales.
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

std::unique_ptr<Effect> OuterShadow::Clone() const
{
    return std::unique_ptr<Effect>(new (std::nothrow) OuterShadow(*this));
}

// The flag false marks the slot as an outer shadow. If an inner shadow imports the result, it
// finds false where it wants true and takes nothing.
void OuterShadow::ExportProperties(const PropertyBagPtr& target) const
{
    ExportWithSplitColor(target, Key::ShadowSlot, Key::ShadowColor, Key::ShadowAlpha);
    ExportShadowKind(target, false);
}

// A source without an outer shadow leaves this one as it is instead of resetting it. Skews and
// scales that the nested bag lacks also keep their present values.
void OuterShadow::ImportProperties(const PropertyBagPtr& source)
{
    PropertyBagPtr nested = ShadowBagOfKind(source, false);
    if (nested.IsEmpty()) return;
    // Colour and alpha travel as two keys and are joined into the one colour this bag keeps, so
    // neither may go through Apply by itself.
    ImportColorWithAlpha(*m_bag, *nested, Key::ShadowColor, Key::ShadowAlpha);
    // Skews and scales are attached values, which applying passes by: they
    // come in through the setters.
    if (nested->HasValue(Key::SkewX)) SetSkewX(nested->GetValue<Degree>(Key::SkewX));
    if (nested->HasValue(Key::SkewY)) SetSkewY(nested->GetValue<Degree>(Key::SkewY));
    if (nested->HasValue(Key::ScaleX)) SetScaleX(nested->GetValue<float>(Key::ScaleX));
    if (nested->HasValue(Key::ScaleY)) SetScaleY(nested->GetValue<float>(Key::ScaleY));
    // The keys handled above are taken out of the nested bag so that Apply doesn't bring them in a
    // second time. This has to come after the reads, since a key that has been taken is no longer
    // there to be read.
    PropertyStash stash(nested);
    for (LONG key : {Key::ShadowColor, Key::ShadowAlpha, Key::SkewX, Key::SkewY, Key::ScaleX, Key::ScaleY})
        stash.Take(key);
    m_bag->Apply(*nested, true);
}

std::unique_ptr<Render::ImageEffect> OuterShadow::CreateRenderEffect(const ColorContext* context,
                                                                     ColorOutputMode outputMode) const
{
    // A shadow that lacks one of its keys (one made empty and imported from
    // an incomplete bag) draws nothing.
    Render::OuterShadowParams p{};
    // Each key read below must be named in this check, because its getter throws when the key is
    // absent. A getter added below needs its key added here.
    if (!ResolveColorKey(Key::ShadowColor, context, outputMode, p.color) ||
        !HasValues({Key::BlurRadius, Key::Direction, Key::Distance, Key::Alignment, Key::ScaleX, Key::ScaleY,
                    Key::SkewX, Key::SkewY, Key::RotateWithShape}))
        return nullptr;
    // Blur and distance have separate conversions to pixels; angles, scales and alignment are
    // handed over as stored.
    p.blur = EffectRadiusToPixels(GetBlurRadius());
    p.direction = GetDirection();
    p.distance = EffectDistanceToPixels(GetDistance());
    p.alignment = GetAlignment();
    p.scaleX = GetScaleX();
    p.scaleY = GetScaleY();
    p.skewX = GetSkewX();
    p.skewY = GetSkewY();
    p.rotateWithShape = GetRotateWithShape();
    return std::unique_ptr<Render::ImageEffect>(new (std::nothrow) Render::OuterShadow(p));
}

// ---- Inner shadow ----

InnerShadow::InnerShadow()
{
    // These three keys and a colour are all that this kind's CreateRenderEffect asks for, so
    // SetColor alone completes a default inner shadow.
    SetOffsetDefaults(*m_bag);
}

InnerShadow::InnerShadow(const Color& color, float blurRadius, Degree direction, float distance)
{
    // The arguments cover every key an inner shadow needs, so no defaults are added.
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

const Color& InnerShadow::GetColor() const
{
    return m_bag->GetValue<Color>(Key::ShadowColor);
}

void InnerShadow::SetColor(const Color& color)
{
    m_bag->SetValue<Color>(Key::ShadowColor, color, PropertyStateExplicit);
}

std::unique_ptr<Effect> InnerShadow::Clone() const
{
    return std::unique_ptr<Effect>(new (std::nothrow) InnerShadow(*this));
}

// The slot and the colour keys are those of the outer shadow; the flag true is what
// ShadowBagOfKind matches on the way back in.
void InnerShadow::ExportProperties(const PropertyBagPtr& target) const
{
    ExportWithSplitColor(target, Key::ShadowSlot, Key::ShadowColor, Key::ShadowAlpha);
    ExportShadowKind(target, true);
}

void InnerShadow::ImportProperties(const PropertyBagPtr& source)
{
    // A shadow marked as outer, or not marked at all, gives an empty pointer here, and the present
    // values stay.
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
    // Alignment, skew, scale and rotation are not asked for, as no inner shadow holds them and the
    // check would then always fail.
    if (!ResolveColorKey(Key::ShadowColor, context, outputMode, color) ||
        !HasValues({Key::BlurRadius, Key::Direction, Key::Distance}))
        return nullptr;
    return std::unique_ptr<Render::ImageEffect>(new (std::nothrow) Render::InnerShadow(
        color, EffectRadiusToPixels(GetBlurRadius()), GetDirection(), EffectDistanceToPixels(GetDistance())));
}

} // namespace Qel::Shape
