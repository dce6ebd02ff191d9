// CreateDefaultEffect: the default effect of each effect type.
#include "shape/style/art.h"
#include "shape/style/color.h"
#include "shape/style/coloreffects.h"
#include "shape/style/effect.h"
#include "shape/style/filloverlay.h"
#include "shape/style/glow.h"
#include "shape/style/shadow.h"

namespace Qel::Shape {

namespace {

// Converts the pointer to the base class before the shared handle adopts it. The object is then
// owned as an Effect, and the virtual destructor of Effect makes its deletion right for each
// class.
template <class T>
Memory::SharePtr<Effect> Share(std::unique_ptr<T> effect)
{
    return Memory::SharePtr<Effect>::Adopt(std::unique_ptr<Effect>(std::move(effect)));
}

} // namespace

Memory::SharePtr<Effect> CreateDefaultEffect(int32_t type)
{
    const Color black = Color::FromRgb(0, 0, 0);
    // The cases are the thirteen ids that KeyToEffectType can return and ClassRank knows; a new
    // type needs an entry in all three.
    switch (type) {
    case EffectType::BiLevel:
        return Share(BiLevel::Create(0.5f));
    case EffectType::ColorChange:
        return Share(ColorChange::Create(black, black));
    case EffectType::Duotone:
        return Share(Duotone::Create(black, black));
    case EffectType::Grayscale:
        return Share(Grayscale::Create());
    case EffectType::Luminance:
        return Share(Luminance::Create());
    case EffectType::FillOverlay:
        return Share(FillOverlay::Create());
    case EffectType::InnerShadow:
        return Share(InnerShadow::Create());
    case EffectType::Art:
        return Share(Art::Create());
    case EffectType::AlphaModFix:
        return Share(AlphaModFix::Create());
    case EffectType::SoftEdge:
        return Share(SoftEdge::Create());
    case EffectType::Glow:
        return Share(Glow::Create());
    case EffectType::OuterShadow:
        return Share(OuterShadow::Create());
    case EffectType::Reflection:
        return Share(Reflection::Create());
    // Covers the 0 that KeyToEffectType gives for a key of no effect, so the caller must test the
    // handle before using it.
    default:
        return Memory::SharePtr<Effect>();
    }
}

} // namespace Qel::Shape
