/*
 * Keeps the fill, the blend mode and the opacity as entries of the effect's property bag, with no
 * fields of its own, so an entry that was never set can be told from one that was. Export and
 * import move these entries through a nested bag under one slot. New colours reach the fill by
 * storing another brush, while the brush already held is left alone.
 */
#include "shape/style/filloverlay.h"

#include <new>

namespace Qel::Shape {

using Memory::UniquePtr;
using Property::PropertyBagPtr;
using Property::PropertyStateExplicit;
namespace Key = EffectKey;

FillOverlay::FillOverlay()
{
    m_bag->SetValue<float>(Key::OverlayOpacity, 1.0f, PropertyStateExplicit);
}

std::unique_ptr<FillOverlay> FillOverlay::Create()
{
    return std::unique_ptr<FillOverlay>(new (std::nothrow) FillOverlay());
}

UniquePtr<Brush> FillOverlay::GetFill() const
{
    // A missing entry gives a null pointer here and an empty handle to the caller, who must test
    // it before use.
    const UniquePtr<Brush>* fill = FindValue<UniquePtr<Brush>>(Key::OverlayFill);
    return fill ? *fill : UniquePtr<Brush>();
}

void FillOverlay::SetFill(const UniquePtr<Brush>& fill)
{
    m_bag->SetValue<UniquePtr<Brush>>(Key::OverlayFill, fill, PropertyStateExplicit);
}

Render::Blend::Style FillOverlay::GetBlendMode() const
{
    return m_bag->GetValue<Render::Blend::Style>(Key::BlendMode);
}

void FillOverlay::SetBlendMode(Render::Blend::Style mode)
{
    m_bag->SetValue<Render::Blend::Style>(Key::BlendMode, mode, PropertyStateExplicit);
}

float FillOverlay::GetOpacity() const
{
    return m_bag->GetValue<float>(Key::OverlayOpacity);
}

std::unique_ptr<Effect> FillOverlay::CloneWithPlaceholderColor(const Color& color) const
{
    std::unique_ptr<FillOverlay> clone(new (std::nothrow) FillOverlay(*this));
    if (clone && clone->m_bag->Contains(Key::OverlayFill)) {
        const UniquePtr<Brush>& fill = clone->m_bag->GetValue<UniquePtr<Brush>>(Key::OverlayFill);
        // The new brush is complete before SetFill replaces the entry that the reference names; do
        // not use the reference after this call.
        if (!fill.IsEmpty()) clone->SetFill(UniquePtr<Brush>::Adopt(fill->CloneWithPlaceholderColor(color)));
    }
    return clone;
}

std::unique_ptr<Effect> FillOverlay::Clone() const
{
    return std::unique_ptr<Effect>(new (std::nothrow) FillOverlay(*this));
}

void FillOverlay::ExportProperties(const PropertyBagPtr& target) const
{
    ExportWhole(target, Key::FillOverlaySlot);
}

void FillOverlay::ImportProperties(const PropertyBagPtr& source)
{
    // Without a nested bag under the slot, the present values stay as they are.
    PropertyBagPtr nested = NestedBag(source, Key::FillOverlaySlot);
    if (!nested.IsEmpty()) m_bag->Apply(*nested, true);
}

std::unique_ptr<Render::ImageEffect> FillOverlay::CreateRenderEffect(const ColorContext*,
                                                                     ColorOutputMode) const
{
    return nullptr;
}

void FillOverlay::ResolveColors(const ColorContext* context)
{
    UniquePtr<Brush> fill = GetFill();
    if (fill.IsEmpty()) return;
    // Other holders may share this brush through their handles, so the colours are resolved in a
    // clone. If cloning fails, the old fill stays.
    std::unique_ptr<Brush> copy = fill->Clone();
    if (!copy) return;
    copy->ResolveColors(context);
    SetFill(UniquePtr<Brush>::Adopt(std::move(copy)));
}

} // namespace Qel::Shape
