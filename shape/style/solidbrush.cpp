/*
 * Implements a brush that paints with a single colour, held under one key of the brush's own
 * property bag. The colour may be missing, and the methods that need it test for that first. Fill
 * gets a render brush from CreateRenderBrush, which resolves the colour against the scheme and
 * colour map of the surface, and then draws the paths with it.
 */
#include "shape/style/solidbrush.h"

#include "shape/render/imagesource.h"
#include "shape/style/shapesurface.h"

#include "shape/style/bagmerge.h"

#include <new>

namespace Qel::Shape {

using Property::PropertyBag;
using Property::PropertyBagPtr;
using Property::PropertyKey;
using Property::PropertyStateAttached;
using Property::PropertyStateExplicit;

SolidBrush::SolidBrush() : m_bag(PropertyBag::CreateShared(false)) {}

SolidBrush::SolidBrush(const Color& color) : SolidBrush()
{
    SetColor(color);
}

// The bag is cloned because m_bag is a shared pointer: copying just the pointer would let SetColor
// on one brush change the other.
SolidBrush::SolidBrush(const SolidBrush& other) : Brush(other), m_bag(other.m_bag->CloneShared()) {}

std::unique_ptr<SolidBrush> SolidBrush::Create()
{
    return std::unique_ptr<SolidBrush>(new (std::nothrow) SolidBrush());
}

std::unique_ptr<SolidBrush> SolidBrush::Create(const Color& color)
{
    return std::unique_ptr<SolidBrush>(new (std::nothrow) SolidBrush(color));
}

// Needs a stored colour; the methods below check for the key before they call this. Those that
// alter the colour work on a copy and write it back with SetColor.
const Color& SolidBrush::GetColor() const
{
    return m_bag->GetValue<Color>(BrushKey::SolidColor);
}

void SolidBrush::SetColor(const Color& color)
{
    m_bag->SetValue<Color>(BrushKey::SolidColor, color, PropertyStateExplicit);
}

bool SolidBrush::Equals(const Brush& other) const
{
    return BagEquals(*this, other);
}

bool SolidBrush::Less(const Brush& other) const
{
    return BagLess(*this, other);
}

std::unique_ptr<Brush> SolidBrush::CloneWithPlaceholderColor(const Color& color) const
{
    // Only the clone is changed. A brush without a colour gives a plain copy, and a failed
    // allocation gives null.
    std::unique_ptr<SolidBrush> clone(new (std::nothrow) SolidBrush(*this));
    if (clone && clone->m_bag->HasValue(BrushKey::SolidColor)) {
        Color c = clone->GetColor();
        c.ReplacePlaceholder(color);
        clone->SetColor(c);
    }
    return clone;
}

std::unique_ptr<Brush> SolidBrush::Clone() const
{
    return std::unique_ptr<Brush>(new (std::nothrow) SolidBrush(*this));
}

bool SolidBrush::HasValue(const PropertyKey& key) const
{
    return m_bag->HasValue(key);
}

bool SolidBrush::IsSet(const PropertyKey& key) const
{
    return IsSetInBag(*m_bag, key);
}

void SolidBrush::InheritFrom(const Brush& parent)
{
    // The type check is what makes the cast below valid; a parent of another kind passes nothing
    // on.
    if (parent.GetType() != kSolid) return;
    m_bag = InheritedBag(*static_cast<const SolidBrush&>(parent).m_bag, *m_bag);
}

void SolidBrush::ExportProperties(const PropertyBagPtr& bag) const
{
    // The type is exported even when the brush has no colour.
    ExportType(*bag, kSolid);
    ExportColorWithAlpha(*m_bag, BrushKey::SolidColor, *bag, BrushKey::SolidAlpha);
    bag->SetMerged(true);
}

void SolidBrush::ImportProperties(const PropertyBagPtr& bag)
{
    // An empty or refused bag leaves the present colour in place.
    if (bag.IsEmpty() || !AcceptsImport(*bag)) return;
    ImportColorWithAlpha(*m_bag, *bag, BrushKey::SolidColor, BrushKey::SolidAlpha);
}

// The resolved value replaces the stored colour, so the brush no longer follows a later change of
// scheme. SetColor also marks it explicit, whatever its state was before.
void SolidBrush::ResolveColors(const ColorContext* context)
{
    if (!m_bag->Contains(BrushKey::SolidColor)) return;
    Color c = GetColor();
    c.ResolveToRgb(context);
    SetColor(c);
}

OptionalColor SolidBrush::GetRepresentativeColor() const
{
    OptionalColor result;
    if (m_bag->Contains(BrushKey::SolidColor)) {
        result.set = true;
        result.color = GetColor();
    }
    return result;
}

bool SolidBrush::ResolvePaintColor(const ColorContext* context, ColorOutputMode outputMode,
                                   Render::ResolvedColor& out) const
{
    // On false, out has not been written, so callers must test the result before they use it.
    if (!m_bag->Contains(BrushKey::SolidColor)) return false;
    out = GetColor().Resolve(context, outputMode);
    return true;
}

float SolidBrush::GetFillAlpha() const
{
    // A missing colour counts as fully opaque.
    if (!m_bag->Contains(BrushKey::SolidColor)) return 1.0f;
    return GetModifierListAlpha(GetColor().GetModifiers());
}

Memory::SharePtr<Render::RenderData> SolidBrush::Fill(Surface& surface, const PathList& paths,
                                                      const OptRectF*, const Transformation* transformation,
                                                      const Memory::SharePtr<Render::RenderData>& cache,
                                                      PathSubset subset, ColorOutputMode outputMode) const
{
    // The null arguments are the paths, render paths and pen, which CreateRenderBrush ignores for
    // a solid colour. There is nothing worth caching either, so the render data returned is empty
    // on both ways out.
    std::unique_ptr<Render::Brush> brush = CreateRenderBrush(
        surface, nullptr, nullptr, nullptr, transformation, BrushUse::kFill, cache, outputMode);
    if (!brush) return {};
    FillPathsWith(surface, paths, *brush, subset, true, FillShadingAlpha(GetFillAlpha()));
    return {};
}

std::unique_ptr<Render::Brush>
SolidBrush::CreateRenderBrush(Surface& surface, const PathList*, const RenderPathList*,
                              const Render::PenImplBase*, const Transformation*, BrushUse,
                              const Memory::SharePtr<Render::RenderData>&, ColorOutputMode outputMode) const
{
    // The context is a local that ends with this call, so the render brush must not keep the
    // pointer to it.
    const SchemeColorContext context = surface.GetColorContext();
    return CreateRenderSolidBrush(*this, &context, outputMode);
}

} // namespace Qel::Shape
