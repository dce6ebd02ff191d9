/*
 * Holds a two-colour pattern fill as three settings in a property bag and turns them into a render
 * brush. The getters, setters, comparison and inheritance all work on that bag, and a colour key
 * may be absent, so the code tests for a colour before reading it. Export and import treat the
 * colours apart from the other keys, because an exchanged bag splits each colour from its alpha.
 * Fill gets its brush from CreateRenderBrush and paints the paths with it, or paints nothing when
 * no brush comes back.
 */
#include "shape/style/hatchbrush.h"

#include "shape/render/imagesource.h"
#include "shape/style/bagmerge.h"
#include "shape/style/renderpaths.h"
#include "shape/style/shapesurface.h"

#include <iterator>
#include <new>

namespace Qel::Shape {

using Property::PropertyBag;
using Property::PropertyBagPtr;
using Property::PropertyKey;
using Property::PropertyStateAttached;
using Property::PropertyStateDefault;
using Property::PropertyStateExplicit;

namespace {

// A copy of the bag without the split colour keys, whose merging and
// applying go through the colour exchange.
constexpr LONG kColorKeys[] = {BrushKey::HatchForeground, BrushKey::HatchForegroundAlpha,
                               BrushKey::HatchBackground, BrushKey::HatchBackgroundAlpha};

PropertyBagPtr WithoutColorKeys(const PropertyBag& bag)
{
    // The keys are removed from a clone, so the caller's bag keeps its colours. An empty clone is
    // handed back as it is, and both callers then skip the other keys.
    PropertyBagPtr view = bag.CloneShared();
    if (view.IsEmpty()) return view;
    for (LONG key : kColorKeys)
        view->Remove(key);
    return view;
}

// Merges the own keys other than the colours into the export bag. The export
// bag's colour keys are set aside meanwhile, so that the merge does not take
// them for keys this brush lacks.
void MergeOtherKeys(PropertyBag& target, const PropertyBag& own)
{
    const PropertyBagPtr rest = WithoutColorKeys(own);
    if (rest.IsEmpty()) return;
    Memory::SharePtr<Property::Property> aside[std::size(kColorKeys)];
    // Take leaves the target without its colour keys until the merge is done; the handles in the
    // array hold them meanwhile.
    for (size_t i = 0; i < std::size(kColorKeys); ++i)
        aside[i] = target.Take(kColorKeys[i]);
    target.MergeFrom(*rest);
    // Only what was taken goes back, so a colour key the target lacked before stays absent.
    for (size_t i = 0; i < std::size(kColorKeys); ++i)
        if (!aside[i].IsEmpty()) target.Exchange(kColorKeys[i], std::move(aside[i]));
}

} // namespace

HatchBrush::HatchBrush() : m_bag(PropertyBag::CreateShared(false))
{
    // Only the pattern gets a value. Both colours stay absent, so ResolvePaint returns false until
    // they are set, inherited or imported.
    m_bag->SetValue<Render::HatchStyle>(BrushKey::HatchStyle, Render::HatchPct5, PropertyStateDefault);
}

HatchBrush::HatchBrush(Render::HatchStyle style, const Color& foreground, const Color& background)
    : m_bag(PropertyBag::CreateShared(false))
{
    SetStyle(style);
    SetForeground(foreground);
    SetBackground(background);
}

// The bag is cloned, not shared, so that a setter on the copy does not change the original.
HatchBrush::HatchBrush(const HatchBrush& other) : Brush(other), m_bag(other.m_bag->CloneShared()) {}

std::unique_ptr<HatchBrush> HatchBrush::Create()
{
    // The nothrow form gives null only when the brush object itself cannot be allocated; an
    // exception from inside the constructor still reaches the caller.
    return std::unique_ptr<HatchBrush>(new (std::nothrow) HatchBrush());
}

std::unique_ptr<HatchBrush> HatchBrush::Create(Render::HatchStyle style, const Color& foreground,
                                               const Color& background)
{
    return std::unique_ptr<HatchBrush>(new (std::nothrow) HatchBrush(style, foreground, background));
}

Render::HatchStyle HatchBrush::GetStyle() const
{
    return m_bag->GetValue<Render::HatchStyle>(BrushKey::HatchStyle);
}

void HatchBrush::SetStyle(Render::HatchStyle style)
{
    m_bag->SetValue<Render::HatchStyle>(BrushKey::HatchStyle, style, PropertyStateExplicit);
}

const Color& HatchBrush::GetForeground() const
{
    return m_bag->GetValue<Color>(BrushKey::HatchForeground);
}

void HatchBrush::SetForeground(const Color& color)
{
    m_bag->SetValue<Color>(BrushKey::HatchForeground, color, PropertyStateExplicit);
}

const Color& HatchBrush::GetBackground() const
{
    return m_bag->GetValue<Color>(BrushKey::HatchBackground);
}

void HatchBrush::SetBackground(const Color& color)
{
    m_bag->SetValue<Color>(BrushKey::HatchBackground, color, PropertyStateExplicit);
}

bool HatchBrush::Equals(const Brush& other) const
{
    return BagEquals(*this, other);
}

bool HatchBrush::Less(const Brush& other) const
{
    return BagLess(*this, other);
}

std::unique_ptr<Brush> HatchBrush::CloneWithPlaceholderColor(const Color& color) const
{
    std::unique_ptr<HatchBrush> clone(new (std::nothrow) HatchBrush(*this));
    if (!clone) return nullptr;
    // The getter throws for a missing key, hence the test. It also returns a const reference, so
    // the colour is copied, changed and stored again, which marks it explicit in the clone; this
    // brush stays as it is.
    if (clone->m_bag->HasValue(BrushKey::HatchForeground)) {
        Color c = clone->GetForeground();
        c.ReplacePlaceholder(color);
        clone->SetForeground(c);
    }
    if (clone->m_bag->HasValue(BrushKey::HatchBackground)) {
        Color c = clone->GetBackground();
        c.ReplacePlaceholder(color);
        clone->SetBackground(c);
    }
    return clone;
}

std::unique_ptr<Brush> HatchBrush::Clone() const
{
    return std::unique_ptr<Brush>(new (std::nothrow) HatchBrush(*this));
}

bool HatchBrush::HasValue(const PropertyKey& key) const
{
    return m_bag->HasValue(key);
}

bool HatchBrush::IsSet(const PropertyKey& key) const
{
    return IsSetInBag(*m_bag, key);
}

void HatchBrush::InheritFrom(const Brush& parent)
{
    // A parent of another brush type has no hatch settings to give, so the brush is left
    // unchanged.
    if (parent.GetType() != kHatch) return;
    // The bag handle itself is reassigned, so a handle copied from GetBag earlier may not show the
    // inherited values.
    m_bag = InheritedBag(*static_cast<const HatchBrush&>(parent).m_bag, *m_bag);
}

void HatchBrush::ExportProperties(const PropertyBagPtr& bag) const
{
    if (bag.IsEmpty()) return;
    ExportType(*bag, kHatch);
    // The two colours go in before the other keys; MergeOtherKeys then lifts all four colour
    // entries out of the way and puts them back, so the plain merge does not see them.
    ExportColorWithAlpha(*m_bag, BrushKey::HatchForeground, *bag, BrushKey::HatchForegroundAlpha);
    ExportColorWithAlpha(*m_bag, BrushKey::HatchBackground, *bag, BrushKey::HatchBackgroundAlpha);
    MergeOtherKeys(*bag, *m_bag);
    bag->SetMerged(true);
}

void HatchBrush::ImportProperties(const PropertyBagPtr& bag)
{
    // An empty bag or one that AcceptsImport turns down changes nothing.
    if (bag.IsEmpty() || !AcceptsImport(*bag)) return;
    ImportColorWithAlpha(*m_bag, *bag, BrushKey::HatchForeground, BrushKey::HatchForegroundAlpha);
    ImportColorWithAlpha(*m_bag, *bag, BrushKey::HatchBackground, BrushKey::HatchBackgroundAlpha);
    // The bag's colour entries lack their alpha, so applying them directly would overwrite the
    // colours just joined from both keys. They are taken out before the rest is applied.
    const PropertyBagPtr rest = WithoutColorKeys(*bag);
    if (!rest.IsEmpty()) m_bag->Apply(*rest, true);
}

void HatchBrush::ResolveColors(const ColorContext* context)
{
    if (m_bag->Contains(BrushKey::HatchForeground)) {
        // The resolved colour is written back through the setter, so it becomes explicit even if
        // it was inherited or a default before.
        Color c = GetForeground();
        c.ResolveToRgb(context);
        SetForeground(c);
    }
    if (m_bag->Contains(BrushKey::HatchBackground)) {
        Color c = GetBackground();
        c.ResolveToRgb(context);
        SetBackground(c);
    }
}

OptionalColor HatchBrush::GetRepresentativeColor() const
{
    OptionalColor result;
    if (m_bag->Contains(BrushKey::HatchForeground)) {
        result.set = true;
        result.color = GetForeground();
    }
    return result;
}

bool HatchBrush::ResolvePaint(const ColorContext* context, ColorOutputMode outputMode, int& drawingHatch,
                              Render::ResolvedColor& foreground, Render::ResolvedColor& background) const
{
    // The three outputs are written only on success; on false they keep whatever the caller had in
    // them.
    if (!m_bag->Contains(BrushKey::HatchForeground) || !m_bag->Contains(BrushKey::HatchBackground))
        return false;
    // The pattern may be missing from the bag, and GetStyle would throw then; the fallback is the
    // pattern the default constructor stores.
    const int32_t style = m_bag->Contains(BrushKey::HatchStyle) ? GetStyle() : Render::HatchPct5;
    drawingHatch = Render::HatchStyleToDrawingHatch(style);
    foreground = GetForeground().Resolve(context, outputMode);
    background = GetBackground().Resolve(context, outputMode);
    return true;
}

float HatchBrush::GetFillAlpha() const
{
    // The background's alpha has no part in this value, even when only a background is set.
    if (!m_bag->Contains(BrushKey::HatchForeground)) return 1.0f;
    return GetModifierListAlpha(GetForeground().GetModifiers());
}

std::unique_ptr<Render::Brush>
HatchBrush::CreateRenderBrush(Surface& surface, const PathList*, const RenderPathList*,
                              const Render::PenImplBase*, const Transformation*, BrushUse,
                              const Memory::SharePtr<Render::RenderData>&, ColorOutputMode outputMode) const
{
    // The context is a local passed by address, so it is valid only during the call that builds
    // the brush.
    const SchemeColorContext context = surface.GetColorContext();
    return CreateRenderHatchBrush(*this, &context, outputMode);
}

Memory::SharePtr<Render::RenderData> HatchBrush::Fill(Surface& surface, const PathList& paths,
                                                      const OptRectF*, const Transformation* transformation,
                                                      const Memory::SharePtr<Render::RenderData>& cache,
                                                      PathSubset subset, ColorOutputMode outputMode) const
{
    std::unique_ptr<Render::Brush> brush = CreateRenderBrush(
        surface, nullptr, nullptr, nullptr, transformation, BrushUse::kFill, cache, outputMode);
    // The brush is null when a colour is missing, and then the surface is not touched. Both exits
    // return an empty handle, because a pattern leaves no rendering for the caller to keep.
    if (!brush) return {};
    FillPathsWith(surface, paths, *brush, subset, true, FillShadingAlpha(GetFillAlpha()));
    return {};
}

} // namespace Qel::Shape
