/*
 * Implements picture effects whose parameters live in the inherited property bag m_bag under
 * EffectKey keys. Constructors and setters write values with a state, default or explicit, and the
 * float setters clamp to the parameter's range. An import merges the nested bag found under the
 * effect's own slot and then, for float parameters, runs explicit values through the setters
 * again, because the merge goes round them. CreateRenderEffect reads the bag and builds the
 * matching Render object, or returns null when a needed value is missing or, for some effects,
 * when the values would change nothing.
 */
#include "shape/style/coloreffects.h"

#include "shape/effects/imageeffect.h"
#include "shape/style/color.h"

#include <new>

namespace Qel::Shape {

using Property::PropertyBagPtr;
using Property::PropertyStateDefault;
using Property::PropertyStateExplicit;
namespace Key = EffectKey;

namespace {

float ColorEffectsClamp(float v, float low, float high)
{
    // NaN passes unchanged.
    if (v < low) return low;
    if (v > high) return high;
    return v;
}

// Applies the nested bag under the slot key; true when there was one.
bool ApplyNested(Property::PropertyBag& bag, const PropertyBagPtr& source, LONG slotKey)
{
    // Without a nested bag under the slot the target bag stays as it was, and the false result
    // lets callers skip the reclamping.
    PropertyBagPtr nested = Effect::NestedBag(source, slotKey);
    if (nested.IsEmpty()) return false;
    bag.Apply(*nested, true);
    return true;
}

// Passes an imported explicit value through its clamping setter once more.
template <class Setter>
void Reclamp(Property::PropertyBag& bag, LONG key, Setter set)
{
    // Default values are left alone, since the setters store the explicit state and would turn a
    // mere default into a set value. An explicit 1.7 merged in for an alpha amount is read here
    // and comes back from SetAmount as 1.0.
    if (bag.GetState(key) == PropertyStateExplicit) set(bag.GetValue<float>(key));
}

// Uses the non-throwing new, so a failed allocation of the object gives an empty pointer instead
// of std::bad_alloc. Exceptions thrown by the constructor itself still get out.
template <class T, class... Args>
std::unique_ptr<T> Make(Args&&... args)
{
    return std::unique_ptr<T>(new (std::nothrow) T(std::forward<Args>(args)...));
}

} // namespace

// AlphaModFix

AlphaModFix::AlphaModFix()
{
    // Stored as a default, so that Reclamp passes over it and it can be told from an amount
    // somebody set.
    m_bag->SetValue<float>(Key::AlphaAmount, 1.0f, PropertyStateDefault);
}

AlphaModFix::AlphaModFix(float amount)
{
    // Goes round SetAmount on purpose of the documented contract: 1.5 stays 1.5 here, and is cut
    // to 1.0 only when a later import finds a nested bag and reclamps the explicit value.
    m_bag->SetValue<float>(Key::AlphaAmount, amount, PropertyStateExplicit);
}

std::unique_ptr<AlphaModFix> AlphaModFix::Create()
{
    return Make<AlphaModFix>();
}

std::unique_ptr<AlphaModFix> AlphaModFix::Create(float amount)
{
    return Make<AlphaModFix>(amount);
}

float AlphaModFix::GetAmount() const
{
    return m_bag->GetValue<float>(Key::AlphaAmount);
}

void AlphaModFix::SetAmount(float amount)
{
    m_bag->SetValue<float>(Key::AlphaAmount, ColorEffectsClamp(amount, 0.0f, 1.0f), PropertyStateExplicit);
}

std::unique_ptr<Effect> AlphaModFix::Clone() const
{
    return Make<AlphaModFix>(*this);
}

void AlphaModFix::ExportProperties(const PropertyBagPtr& target) const
{
    // The slot key must be the one ImportProperties reads, or an exported effect would not be
    // found again.
    ExportWhole(target, Key::AlphaModFixSlot);
}

void AlphaModFix::ImportProperties(const PropertyBagPtr& source)
{
    if (ApplyNested(*m_bag, source, Key::AlphaModFixSlot))
        Reclamp(*m_bag, Key::AlphaAmount, [this](float v) { SetAmount(v); });
}

std::unique_ptr<Render::ImageEffect> AlphaModFix::CreateRenderEffect(const ColorContext*,
                                                                     ColorOutputMode) const
{
    const float* amount = FindValue<float>(Key::AlphaAmount);
    // An amount of exactly 1 leaves alpha unchanged, so no render effect is made for it. The null
    // test has to come first, as the pointer is read right after it.
    if (!amount || *amount == 1.0f) return nullptr;
    return Make<Render::AlphaModFix>(*amount);
}

// BiLevel

BiLevel::BiLevel(float threshold)
{
    // Unlike the alpha effect's constructor this one uses the setter, so a threshold of 1.5 is
    // held as 1.0 from the start, with the explicit state.
    SetThreshold(threshold);
}

std::unique_ptr<BiLevel> BiLevel::Create(float threshold)
{
    return Make<BiLevel>(threshold);
}

float BiLevel::GetThreshold() const
{
    return m_bag->GetValue<float>(Key::Threshold);
}

void BiLevel::SetThreshold(float threshold)
{
    m_bag->SetValue<float>(Key::Threshold, ColorEffectsClamp(threshold, 0.0f, 1.0f), PropertyStateExplicit);
}

std::unique_ptr<Effect> BiLevel::Clone() const
{
    return Make<BiLevel>(*this);
}

void BiLevel::ExportProperties(const PropertyBagPtr& target) const
{
    ExportWhole(target, Key::BiLevelSlot);
}

void BiLevel::ImportProperties(const PropertyBagPtr& source)
{
    if (ApplyNested(*m_bag, source, Key::BiLevelSlot))
        Reclamp(*m_bag, Key::Threshold, [this](float v) { SetThreshold(v); });
}

std::unique_ptr<Render::ImageEffect> BiLevel::CreateRenderEffect(const ColorContext*, ColorOutputMode) const
{
    const float* threshold = FindValue<float>(Key::Threshold);
    // There is no neutral threshold: 0 and 1 also produce a render effect, and only a missing
    // value gives null.
    if (!threshold) return nullptr;
    return Make<Render::BiLevel>(*threshold);
}

// ColorChange

ColorChange::ColorChange(const Color& from, const Color& to)
{
    m_bag->SetValue<Color>(Key::ColorFrom, from, PropertyStateExplicit);
    m_bag->SetValue<Color>(Key::ColorTo, to, PropertyStateExplicit);
    // The colours are explicit because the caller chose them, while the alpha flag is only a
    // default until SetUseAlpha stores it as explicit.
    m_bag->SetValue<bool>(Key::UseAlpha, true, PropertyStateDefault);
}

std::unique_ptr<ColorChange> ColorChange::Create(const Color& from, const Color& to)
{
    return Make<ColorChange>(from, to);
}

const Color& ColorChange::GetColorFrom() const
{
    return m_bag->GetValue<Color>(Key::ColorFrom);
}

const Color& ColorChange::GetColorTo() const
{
    return m_bag->GetValue<Color>(Key::ColorTo);
}

bool ColorChange::GetUseAlpha() const
{
    return m_bag->GetValue<bool>(Key::UseAlpha);
}

void ColorChange::SetColorFrom(const Color& color)
{
    m_bag->SetValue<Color>(Key::ColorFrom, color, PropertyStateExplicit);
}

void ColorChange::SetColorTo(const Color& color)
{
    m_bag->SetValue<Color>(Key::ColorTo, color, PropertyStateExplicit);
}

void ColorChange::SetUseAlpha(bool useAlpha)
{
    m_bag->SetValue<bool>(Key::UseAlpha, useAlpha, PropertyStateExplicit);
}

std::unique_ptr<Effect> ColorChange::Clone() const
{
    return Make<ColorChange>(*this);
}

void ColorChange::ExportProperties(const PropertyBagPtr& target) const
{
    ExportWhole(target, Key::ColorChangeSlot);
}

void ColorChange::ImportProperties(const PropertyBagPtr& source)
{
    // The result is ignored because two colours and a flag have no range to bring back into
    // bounds.
    ApplyNested(*m_bag, source, Key::ColorChangeSlot);
}

std::unique_ptr<Render::ImageEffect> ColorChange::CreateRenderEffect(const ColorContext* context,
                                                                     ColorOutputMode) const
{
    // The colours are matched against the picture's own, so they are resolved
    // in colour whatever the drawing's output mode.
    Render::ResolvedColor from, to;
    // HasValues must be checked before GetUseAlpha is called below, because that getter throws for
    // a missing key. One absent or unresolvable value therefore gives null rather than an
    // exception.
    if (!ResolveColorKey(Key::ColorFrom, context, kColorOutputAsIs, from) ||
        !ResolveColorKey(Key::ColorTo, context, kColorOutputAsIs, to) || !HasValues({Key::UseAlpha}))
        return nullptr;
    return Make<Render::ColorChange>(from, to, GetUseAlpha());
}

// Duotone

Duotone::Duotone(const Color& first, const Color& second)
{
    m_bag->SetValue<Color>(Key::DuotoneColor1, first, PropertyStateExplicit);
    m_bag->SetValue<Color>(Key::DuotoneColor2, second, PropertyStateExplicit);
}

std::unique_ptr<Duotone> Duotone::Create(const Color& first, const Color& second)
{
    return Make<Duotone>(first, second);
}

const Color& Duotone::GetFirstColor() const
{
    return m_bag->GetValue<Color>(Key::DuotoneColor1);
}

const Color& Duotone::GetSecondColor() const
{
    return m_bag->GetValue<Color>(Key::DuotoneColor2);
}

void Duotone::SetFirstColor(const Color& color)
{
    m_bag->SetValue<Color>(Key::DuotoneColor1, color, PropertyStateExplicit);
}

void Duotone::SetSecondColor(const Color& color)
{
    m_bag->SetValue<Color>(Key::DuotoneColor2, color, PropertyStateExplicit);
}

std::unique_ptr<Effect> Duotone::Clone() const
{
    return Make<Duotone>(*this);
}

void Duotone::ExportProperties(const PropertyBagPtr& target) const
{
    ExportWhole(target, Key::DuotoneSlot);
}

void Duotone::ImportProperties(const PropertyBagPtr& source)
{
    ApplyNested(*m_bag, source, Key::DuotoneSlot);
}

std::unique_ptr<Render::ImageEffect> Duotone::CreateRenderEffect(const ColorContext* context,
                                                                 ColorOutputMode outputMode) const
{
    Render::ResolvedColor first, second;
    // The mode is tested first, so in the other modes neither colour is resolved at all. The
    // constant passed to ResolveColorKey is then equal to outputMode.
    if (outputMode != kColorOutputAsIs ||
        !ResolveColorKey(Key::DuotoneColor1, context, kColorOutputAsIs, first) ||
        !ResolveColorKey(Key::DuotoneColor2, context, kColorOutputAsIs, second))
        return nullptr;
    return Make<Render::Duotone>(first, second);
}

// Grayscale

Grayscale::Grayscale() = default;

std::unique_ptr<Grayscale> Grayscale::Create()
{
    return Make<Grayscale>();
}

std::unique_ptr<Effect> Grayscale::Clone() const
{
    return Make<Grayscale>(*this);
}

void Grayscale::ExportProperties(const PropertyBagPtr& target) const
{
    ExportWhole(target, Key::GrayscaleSlot);
}

void Grayscale::ImportProperties(const PropertyBagPtr& source)
{
    ApplyNested(*m_bag, source, Key::GrayscaleSlot);
}

std::unique_ptr<Render::ImageEffect> Grayscale::CreateRenderEffect(const ColorContext*, ColorOutputMode) const
{
    // The effect has no parameters that could be missing or neutral, so it ignores the bag and the
    // output mode and null comes only from a failed allocation.
    return Make<Render::Grayscale>(false);
}

// Luminance

Luminance::Luminance()
{
    // These two defaults together are the neutral pair for which CreateRenderEffect returns null.
    m_bag->SetValue<float>(Key::Brightness, 0.0f, PropertyStateDefault);
    m_bag->SetValue<float>(Key::Contrast, 0.0f, PropertyStateDefault);
}

Luminance::Luminance(float brightness, float contrast)
{
    // Both values go through the setters, so they are clamped and explicit even when they are 0;
    // Luminance(2, -3) holds 1 and -1.
    SetBrightness(brightness);
    SetContrast(contrast);
}

std::unique_ptr<Luminance> Luminance::Create()
{
    return Make<Luminance>();
}

std::unique_ptr<Luminance> Luminance::Create(float brightness, float contrast)
{
    return Make<Luminance>(brightness, contrast);
}

float Luminance::GetBrightness() const
{
    return m_bag->GetValue<float>(Key::Brightness);
}

float Luminance::GetContrast() const
{
    return m_bag->GetValue<float>(Key::Contrast);
}

void Luminance::SetBrightness(float brightness)
{
    m_bag->SetValue<float>(Key::Brightness, ColorEffectsClamp(brightness, -1.0f, 1.0f),
                           PropertyStateExplicit);
}

void Luminance::SetContrast(float contrast)
{
    m_bag->SetValue<float>(Key::Contrast, ColorEffectsClamp(contrast, -1.0f, 1.0f), PropertyStateExplicit);
}

std::unique_ptr<Effect> Luminance::Clone() const
{
    return Make<Luminance>(*this);
}

void Luminance::ExportProperties(const PropertyBagPtr& target) const
{
    ExportWhole(target, Key::LuminanceSlot);
}

void Luminance::ImportProperties(const PropertyBagPtr& source)
{
    if (ApplyNested(*m_bag, source, Key::LuminanceSlot)) {
        // Each value is checked for itself, so an import that made only one of them explicit
        // leaves the other a default.
        Reclamp(*m_bag, Key::Brightness, [this](float v) { SetBrightness(v); });
        Reclamp(*m_bag, Key::Contrast, [this](float v) { SetContrast(v); });
    }
}

std::unique_ptr<Render::ImageEffect> Luminance::CreateRenderEffect(const ColorContext*, ColorOutputMode) const
{
    const float* brightness = FindValue<float>(Key::Brightness);
    const float* contrast = FindValue<float>(Key::Contrast);
    // Both values must be present, but one that is not 0 is enough: brightness 0.2 with contrast 0
    // still makes an effect, while 0 with 0 does not.
    if (!brightness || !contrast || (*brightness == 0.0f && *contrast == 0.0f)) return nullptr;
    return Make<Render::Luminance>(*brightness, *contrast);
}

} // namespace Qel::Shape
