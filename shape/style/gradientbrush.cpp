/*
 * Stores a gradient fill's settings in a property bag, compares and exchanges them with other
 * brushes, and paints paths with the result. Each brush copy gets its own bag, while inheriting
 * swaps in a newly combined one. Since an import can remove keys and the getters throw for a
 * missing one, methods that must work on any brush test for the key first and choose a fallback.
 * When painting, Fill picks the box that sets the gradient's extent, CreateRenderBrush builds the
 * render brush over it, and Fill then paints the original paths.
 */
#include "shape/style/gradientbrush.h"

#include "shape/render/imagesource.h"
#include "shape/render/pathmodel.h"
#include "shape/style/fillgeometry.h"
#include "shape/style/renderconverters.h"
#include "shape/style/renderpaths.h"
#include "shape/style/shapesurface.h"
#include "shape/style/transformation.h"

#include <new>

namespace Qel::Shape {

using Property::PropertyBag;
using Property::PropertyBagPtr;
using Property::PropertyKey;
using Property::PropertyStateAttached;
using Property::PropertyStateDefault;
using Property::PropertyStateExplicit;

namespace {

// All four sides at one half make a rectangle without area in the middle of the box, so the
// default focus is a point.
const Render::OffsetRect kCentre{0.5f, 0.5f, 0.5f, 0.5f};

// Searches the entries one by one and skips those that carry a name, as the brush keys are numeric
// ids. Returns null for a missing key instead of throwing, which Equals relies on. The pointer
// belongs to the bag and must not outlive the entry.
const Property::Property* FindProperty(const PropertyBag& bag, LONG key)
{
    for (const PropertyBag::Entry& entry : bag.GetEntries())
        if (entry.first.GetName() == nullptr && entry.first.GetId() == key) return entry.second.Get();
    return nullptr;
}

// Both bags lack the key, or both hold equal values (explicit and default
// states counting as one).
bool SameSetting(const PropertyBag& a, const PropertyBag& b, LONG key)
{
    const Property::Property* x = FindProperty(a, key);
    const Property::Property* y = FindProperty(b, key);
    // If either is missing, the settings match just when both are.
    if (!x || !y) return !x && !y;
    // Two bags may hold the very same property object, and then the value comparison is skipped.
    return x == y || x->Equals(*y);
}

} // namespace

// Every setting gets a default except the stops. That is why the methods that read stops test for
// their key first.
GradientBrush::GradientBrush() : m_bag(PropertyBag::CreateShared(false))
{
    m_bag->SetValue<Style>(BrushKey::GradientStyle, kLinear, PropertyStateDefault);
    m_bag->SetValue<Util::Degree>(BrushKey::GradientAngle, Util::Degree(), PropertyStateDefault);
    m_bag->SetValue<bool>(BrushKey::GradientScaled, false, PropertyStateDefault);
    m_bag->SetValue<Render::OffsetRect>(BrushKey::GradientFocus, kCentre, PropertyStateDefault);
    m_bag->SetValue<Render::OffsetRect>(BrushKey::GradientTile, Render::OffsetRect(), PropertyStateDefault);
    m_bag->SetValue<Render::TileStyle>(BrushKey::GradientTileStyle, Render::TileFlipXY, PropertyStateDefault);
    m_bag->SetValue<bool>(BrushKey::GradientRotateWithShape, true, PropertyStateDefault);
}

GradientBrush::GradientBrush(const GradientStops& stops, Util::Degree angle, const Render::OffsetRect& focus,
                             const Render::OffsetRect& tile)
    : m_bag(PropertyBag::CreateShared(false))
{
    SetStyle(kLinear);
    SetAngle(angle);
    SetScaled(false);
    SetFillToRect(focus);
    SetTileRect(tile);
    // Written directly because SetTileStyle would mark the value as explicit.
    m_bag->SetValue<Render::TileStyle>(BrushKey::GradientTileStyle, Render::TileFlipXY, PropertyStateDefault);
    SetRotateWithShape(true);
    SetStops(stops);
}

// The bag is cloned, not shared, so that a setter called on the copy cannot change the original.
// CloneWithPlaceholderColor depends on this.
GradientBrush::GradientBrush(const GradientBrush& other) : Brush(other), m_bag(other.m_bag->CloneShared()) {}

std::unique_ptr<GradientBrush> GradientBrush::Create()
{
    return std::unique_ptr<GradientBrush>(new (std::nothrow) GradientBrush());
}

std::unique_ptr<GradientBrush> GradientBrush::Create(const GradientStops& stops, Util::Degree angle,
                                                     const Render::OffsetRect& focus,
                                                     const Render::OffsetRect& tile)
{
    return std::unique_ptr<GradientBrush>(new (std::nothrow) GradientBrush(stops, angle, focus, tile));
}

GradientBrush::Style GradientBrush::GetStyle() const
{
    return m_bag->GetValue<Style>(BrushKey::GradientStyle);
}

void GradientBrush::SetStyle(Style style)
{
    m_bag->SetValue<Style>(BrushKey::GradientStyle, style, PropertyStateExplicit);
}

Util::Degree GradientBrush::GetAngle() const
{
    return m_bag->GetValue<Util::Degree>(BrushKey::GradientAngle);
}

void GradientBrush::SetAngle(Util::Degree angle)
{
    m_bag->SetValue<Util::Degree>(BrushKey::GradientAngle, angle, PropertyStateExplicit);
}

bool GradientBrush::IsScaled() const
{
    return m_bag->GetValue<bool>(BrushKey::GradientScaled);
}

void GradientBrush::SetScaled(bool scaled)
{
    m_bag->SetValue<bool>(BrushKey::GradientScaled, scaled, PropertyStateExplicit);
}

const Render::OffsetRect& GradientBrush::GetFillToRect() const
{
    return m_bag->GetValue<Render::OffsetRect>(BrushKey::GradientFocus);
}

void GradientBrush::SetFillToRect(const Render::OffsetRect& rect)
{
    m_bag->SetValue<Render::OffsetRect>(BrushKey::GradientFocus, rect, PropertyStateExplicit);
}

const Render::OffsetRect& GradientBrush::GetTileRect() const
{
    return m_bag->GetValue<Render::OffsetRect>(BrushKey::GradientTile);
}

void GradientBrush::SetTileRect(const Render::OffsetRect& rect)
{
    m_bag->SetValue<Render::OffsetRect>(BrushKey::GradientTile, rect, PropertyStateExplicit);
}

Render::TileStyle GradientBrush::GetTileStyle() const
{
    return m_bag->GetValue<Render::TileStyle>(BrushKey::GradientTileStyle);
}

void GradientBrush::SetTileStyle(Render::TileStyle style)
{
    m_bag->SetValue<Render::TileStyle>(BrushKey::GradientTileStyle, style, PropertyStateExplicit);
}

bool GradientBrush::GetRotateWithShape() const
{
    return m_bag->GetValue<bool>(BrushKey::GradientRotateWithShape);
}

void GradientBrush::SetRotateWithShape(bool rotate)
{
    m_bag->SetValue<bool>(BrushKey::GradientRotateWithShape, rotate, PropertyStateExplicit);
}

// Returns a reference to the stored list, so code that wants to alter the stops copies them, edits
// the copy and passes it to SetStops.
const GradientStops& GradientBrush::GetStops() const
{
    return m_bag->GetValue<GradientStops>(BrushKey::GradientStops);
}

void GradientBrush::SetStops(const GradientStops& stops)
{
    m_bag->SetValue<GradientStops>(BrushKey::GradientStops, stops, PropertyStateExplicit);
}

bool GradientBrush::Equals(const Brush& other) const
{
    // This test must come before the cast below, which is valid only for another gradient brush.
    if (other.GetType() != kGradient) return false;
    const PropertyBag& a = *m_bag;
    const PropertyBag& b = *static_cast<const GradientBrush&>(other).m_bag;
    if (&a == &b) return true;
    // Settings compare by value with default and explicit states alike; a
    // setting only one brush holds makes them differ. Nothing here throws, so
    // brushes whose keys an import removed still intern.
    if (!SameSetting(a, b, BrushKey::GradientStyle)) return false;
    // The styles are already known to match, so looking at one bag is enough. If both lack the
    // key, the brushes are compared as linear ones, in line with the default.
    const Style style = a.HasValue(BrushKey::GradientStyle) ? GetStyle() : kLinear;
    // Settings that the style does not use are left out. Two linear brushes at 45 degrees with
    // different focus rectangles can be equal, and so can two circle brushes with different
    // angles.
    if (style != kLinear) {
        if (!SameSetting(a, b, BrushKey::GradientFocus)) return false;
    } else if (!SameSetting(a, b, BrushKey::GradientAngle) || !SameSetting(a, b, BrushKey::GradientScaled)) {
        return false;
    }
    return SameSetting(a, b, BrushKey::GradientTile) && SameSetting(a, b, BrushKey::GradientTileStyle) &&
           SameSetting(a, b, BrushKey::GradientRotateWithShape) && SameSetting(a, b, BrushKey::GradientStops);
}

bool GradientBrush::Less(const Brush& other) const
{
    return BagLess(*this, other);
}

std::unique_ptr<Brush> GradientBrush::CloneWithPlaceholderColor(const Color& color) const
{
    std::unique_ptr<GradientBrush> clone(new (std::nothrow) GradientBrush(*this));
    // A failed allocation returns null, and a brush without stops is returned as a plain copy.
    // Otherwise the stops are edited in a separate list and stored back as explicit, whatever
    // their state was before.
    if (clone && clone->m_bag->HasValue(BrushKey::GradientStops)) {
        GradientStops stops(clone->GetStops());
        stops.ReplacePlaceholder(color);
        clone->SetStops(stops);
    }
    return clone;
}

std::unique_ptr<Brush> GradientBrush::Clone() const
{
    return std::unique_ptr<Brush>(new (std::nothrow) GradientBrush(*this));
}

bool GradientBrush::HasValue(const PropertyKey& key) const
{
    return m_bag->HasValue(key);
}

bool GradientBrush::IsSet(const PropertyKey& key) const
{
    return IsSetInBag(*m_bag, key);
}

void GradientBrush::InheritFrom(const Brush& parent)
{
    // A parent of another brush type has nothing to pass on, and the check also guards the cast
    // below.
    if (parent.GetType() != kGradient) return;
    // The member is pointed at the combined bag, so a pointer taken earlier from GetBag may no
    // longer refer to this brush's settings.
    m_bag = InheritedBag(*static_cast<const GradientBrush&>(parent).m_bag, *m_bag);
}

void GradientBrush::ExportProperties(const PropertyBagPtr& bag) const
{
    if (bag.IsEmpty()) return;
    // The type is fixed by the class and is not one of the settings in m_bag, so it is written
    // separately.
    ExportType(*bag, kGradient);
    bag->MergeFrom(*m_bag);
    bag->SetMerged(true);
}

void GradientBrush::ImportProperties(const PropertyBagPtr& bag)
{
    // A bag that AcceptsImport turns down leaves the brush unchanged.
    if (bag.IsEmpty() || !AcceptsImport(*bag)) return;
    m_bag->Apply(*bag, true);
}

void GradientBrush::ResolveColors(const ColorContext* context)
{
    // GetStops would throw without this test. The resolved list replaces the stored one as an
    // explicit value.
    if (!m_bag->Contains(BrushKey::GradientStops)) return;
    GradientStops stops(GetStops());
    stops.ResolveToRgb(context);
    SetStops(stops);
}

OptionalColor GradientBrush::GetRepresentativeColor() const
{
    OptionalColor result;
    if (!m_bag->HasValue(BrushKey::GradientStops)) return result;
    // Takes the stop at index 0, whatever its position value. A list that exists but is empty
    // gives null here, and the result stays not set.
    if (const GradientStop* first = GetStops().GetStop(0)) {
        result.set = true;
        result.color = first->color;
    }
    return result;
}

std::vector<GradientBrush::RenderStop> GradientBrush::GetRenderStops(const ColorContext* context,
                                                                     ColorOutputMode outputMode) const
{
    std::vector<RenderStop> result;
    // This fallback is for a missing key. A stop list that is present but empty gives an empty
    // result instead, not black and white.
    if (!m_bag->HasValue(BrushKey::GradientStops)) {
        result.push_back({0.0f, Render::ResolvedColor::FromRgb(0, 0, 0).ToArgb()});
        result.push_back({1.0f, Render::ResolvedColor::FromRgb(255, 255, 255).ToArgb()});
        return result;
    }
    const GradientStops& stops = GetStops();
    result.reserve(stops.GetCount());
    for (size_t i = 0; i < stops.GetCount(); ++i)
        if (const GradientStop* stop = stops.GetStop(i))
            result.push_back({stop->position, stop->color.Resolve(context, outputMode).ToArgb()});
    return result;
}

bool GradientBrush::GetFillAlpha(float& alpha) const
{
    // On either false return alpha is not written, so the caller must give it a starting value.
    if (!m_bag->Contains(BrushKey::GradientStops)) return false;
    const GradientStop* first = GetStops().GetStop(0);
    if (!first) return false;
    // Reads the alpha from the colour's modifiers alone, so no colour context is needed.
    alpha = GetModifierListAlpha(first->color.GetModifiers());
    return true;
}

std::unique_ptr<Render::Brush> GradientBrush::CreateRenderBrush(
    Surface& surface, const PathList* boxPaths, const RenderPathList* outlinePaths,
    const Render::PenImplBase* pen, const Transformation* transformation, BrushUse use,
    const Memory::SharePtr<Render::RenderData>&, ColorOutputMode outputMode) const
{
    if (!boxPaths || !boxPaths->IsLiteral()) return nullptr;
    // A missing key counts as turning with the shape, the same as the default. A missing style
    // below counts as not being a shape gradient.
    const bool rotate = !m_bag->HasValue(BrushKey::GradientRotateWithShape) || GetRotateWithShape();
    const bool shape = m_bag->HasValue(BrushKey::GradientStyle) && GetStyle() == kShape;
    const bool line = use == BrushUse::kLine;
    // A gradient that follows the outline turns with it by itself when it fills.
    const Transformation* turn =
        FillTurnsWithForm(rotate && (line || !shape), transformation) ? transformation : nullptr;
    // The same turn goes into the box and into the conversion below, so the two stay in step.
    const OptRectF box = FillBox(*boxPaths, pen, turn);
    if (!box.valid) return nullptr;
    // Just the first outline path is passed on, as a borrowed pointer. The caller's list has to
    // stay alive while it is in use.
    const Render::Path* outline =
        outlinePaths && !outlinePaths->empty() ? outlinePaths->front().get() : nullptr;
    const SchemeColorContext context = surface.GetColorContext();
    return Render::ConvertGradientBrush(*this, box, outline, &context, outputMode, turn, line);
}

Memory::SharePtr<Render::RenderData> GradientBrush::Fill(Surface& surface, const PathList& paths,
                                                         const OptRectF* bounds,
                                                         const Transformation* transformation,
                                                         const Memory::SharePtr<Render::RenderData>& cache,
                                                         PathSubset subset, ColorOutputMode outputMode) const
{
    // Held in a local until the end of the call, so the outline path lent to CreateRenderBrush
    // stays valid during painting.
    const RenderPathList outline = SelectRenderPaths(paths, kAllPaths, kAllPaths);
    std::unique_ptr<PathList> rectangle;
    if (bounds && bounds->valid) rectangle = BoundingRectPaths(*bounds, transformation);
    // The paths themselves serve as the box when no valid bounds are given or no rectangle
    // results. The rectangle must stay in scope, since box merely points to it.
    const PathList* box = rectangle ? rectangle.get() : &paths;
    std::unique_ptr<Render::Brush> brush = CreateRenderBrush(surface, box, &outline, nullptr, transformation,
                                                             BrushUse::kFill, cache, outputMode);
    // Without a render brush, for instance when the box paths are not literal, nothing is painted.
    if (!brush) return cache;
    // Stays 1 when GetFillAlpha finds no stop, as that call then leaves it alone.
    float alpha = 1.0f;
    const bool shade = GetFillAlpha(alpha);
    // Paints the given paths, not the box, which served only to place the gradient.
    FillPathsWith(surface, paths, *brush, subset, shade, FillShadingAlpha(alpha));
    return cache;
}

} // namespace Qel::Shape
