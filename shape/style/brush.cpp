/*
 * Holds what the brush kinds share: creation by type number, an ordering between kinds, the
 * exchange of the type through property bags, and the painting of path lists. The empty and group
 * brushes are implemented here too; they carry no settings of their own, so comparing and cloning
 * them depends on the type alone. Painting runs in two passes, first the fill and then an optional
 * black or white wash. The base drawing methods produce nothing, so a brush kind that paints has
 * to override them.
 */
#include "shape/style/brush.h"

#include "shape/render/imagesource.h"
#include "shape/render/pathmodel.h"
#include "shape/style/shapesurface.h"

#include "shape/core/colorbytes.h"
#include "shape/style/gradientbrush.h"
#include "shape/style/hatchbrush.h"
#include "shape/style/imagebrush.h"
#include "shape/style/solidbrush.h"

#include <new>
#include <typeinfo>

namespace Qel::Shape {

using Property::PropertyBag;
using Property::PropertyBagPtr;
using Property::PropertyStateAttached;
using Property::PropertyStateMixed;

Brush::~Brush() = default;

// Gives a fixed order between brush kinds that is independent of the enum's numbers; the Less
// methods compare these ranks. Values not listed rank last.
int Brush::ClassRank(Type type)
{
    switch (type) {
    case kEmpty:
        return 0;
    case kGradient:
        return 1;
    case kGroup:
        return 2;
    case kHatch:
        return 3;
    case kImage:
        return 4;
    case kSolid:
        return 5;
    default:
        return 6;
    }
}

// The first brush sets the type; a later one of another type only marks it mixed, and a mixed type
// stays mixed. An empty brush followed by a group brush thus ends as mixed.
void Brush::ExportType(PropertyBag& bag, Type type)
{
    if (!bag.Contains(BrushKey::Type)) {
        bag.SetValue<Type>(BrushKey::Type, type, PropertyStateAttached);
        return;
    }
    if (bag.GetState(BrushKey::Type) != PropertyStateMixed && bag.GetValue<Type>(BrushKey::Type) != type)
        bag.MarkMixed(BrushKey::Type);
}

// A bag without a type value is accepted by every brush kind, so settings can be imported without
// naming the type.
bool Brush::AcceptsImport(const PropertyBag& bag) const
{
    return !bag.HasValue(BrushKey::Type) || bag.GetValue<Type>(BrushKey::Type) == GetType();
}

// Default and mixed values do not count as set.
bool Brush::IsSetInBag(const PropertyBag& bag, const Property::PropertyKey& key)
{
    const LONG state = bag.GetState(key);
    return state == Property::PropertyStateExplicit || state == PropertyStateAttached;
}

// The parent's bag is cloned first and the own values are applied to the clone, so neither
// argument is changed.
Property::PropertyBagPtr Brush::InheritedBag(const PropertyBag& parent, const PropertyBag& own)
{
    Property::PropertyBagPtr merged = parent.CloneShared();
    merged->Apply(own, false);
    return merged;
}

// Null stands both for an unknown type and for a failed allocation; the caller cannot tell them
// apart.
std::unique_ptr<Brush> Brush::CreateOfType(int32_t type)
{
    switch (type) {
    case kEmpty:
        return std::unique_ptr<Brush>(new (std::nothrow) EmptyBrush());
    case kSolid:
        return std::unique_ptr<Brush>(new (std::nothrow) SolidBrush());
    case kGroup:
        return std::unique_ptr<Brush>(new (std::nothrow) GroupBrush());
    case kGradient:
        return std::unique_ptr<Brush>(new (std::nothrow) GradientBrush());
    case kHatch:
        return std::unique_ptr<Brush>(new (std::nothrow) HatchBrush());
    case kImage:
        return std::unique_ptr<Brush>(new (std::nothrow) ImageBrush());
    default:
        return nullptr;
    }
}

std::unique_ptr<EmptyBrush> EmptyBrush::Create()
{
    return std::unique_ptr<EmptyBrush>(new (std::nothrow) EmptyBrush());
}

bool EmptyBrush::Equals(const Brush& other) const
{
    return other.GetType() == kEmpty;
}

// Agrees with Equals: two empty brushes have the same rank, so neither is less than the other.
bool EmptyBrush::Less(const Brush& other) const
{
    return ClassRank(kEmpty) < ClassRank(other.GetType());
}

// There is no colour to replace, so the given one is ignored.
std::unique_ptr<Brush> EmptyBrush::CloneWithPlaceholderColor(const Color&) const
{
    return Clone();
}

std::unique_ptr<Brush> EmptyBrush::Clone() const
{
    return std::unique_ptr<Brush>(new (std::nothrow) EmptyBrush());
}

void EmptyBrush::ExportProperties(const PropertyBagPtr& bag) const
{
    ExportType(*bag, kEmpty);
    // Once this is set, a colour that MergeColor adds to the bag later starts out mixed, because
    // this brush had none.
    bag->SetMerged(true);
}

bool GroupBrush::Equals(const Brush& other) const
{
    return other.GetType() == kGroup;
}

bool GroupBrush::Less(const Brush& other) const
{
    return ClassRank(kGroup) < ClassRank(other.GetType());
}

std::unique_ptr<Brush> GroupBrush::CloneWithPlaceholderColor(const Color&) const
{
    return Clone();
}

std::unique_ptr<Brush> GroupBrush::Clone() const
{
    return std::unique_ptr<Brush>(new (std::nothrow) GroupBrush());
}

void GroupBrush::ExportProperties(const PropertyBagPtr& bag) const
{
    ExportType(*bag, kGroup);
    bag->SetMerged(true);
}

// The default draws nothing and returns an empty pointer.
Memory::SharePtr<Render::RenderData> Brush::Fill(Surface&, const PathList&, const OptRectF*,
                                                 const Transformation*,
                                                 const Memory::SharePtr<Render::RenderData>&, PathSubset,
                                                 ColorOutputMode) const
{
    return {};
}

std::unique_ptr<Render::Brush> Brush::CreateRenderBrush(Surface&, const PathList*, const RenderPathList*,
                                                        const Render::PenImplBase*, const Transformation*,
                                                        BrushUse, const Memory::SharePtr<Render::RenderData>&,
                                                        ColorOutputMode) const
{
    return nullptr;
}

// Without a surface or brush implementation the method returns before both passes, so no wash is
// drawn either. The wash pass starts only after all fills are done; otherwise a later overlapping
// fill would cover an earlier wash.
void Brush::FillPathsWith(Surface& surface, const PathList& paths, const Render::Brush& brush,
                          PathSubset subset, bool shade, BYTE shadingAlpha)
{
    Render::SurfaceImplBase* impl = surface.GetImpl();
    if (!impl || !brush.GetImpl()) return;
    for (const PathCommandListPtr& p : paths.paths) {
        // Null entries in the list are skipped, not treated as errors.
        if (!p.Get() || !FillsPath(p->fillMode, subset)) continue;
        std::unique_ptr<Render::Path> path = BuildRenderPath(*p);
        if (path->GetImpl()) impl->FillPath(path->GetImpl(), brush.GetImpl());
    }
    if (!shade) return;
    // Darkened and lightened paths get a black or white wash over the fill,
    // whatever the path selection was.
    for (const PathCommandListPtr& p : paths.paths) {
        Render::ResolvedColor wash;
        if (!p.Get() || !PathShading(p->fillMode, shadingAlpha, wash)) continue;
        Render::SolidBrush washBrush(wash);
        std::unique_ptr<Render::Path> path = BuildRenderPath(*p);
        if (path->GetImpl() && washBrush.GetImpl()) impl->FillPath(path->GetImpl(), washBrush.GetImpl());
    }
}

// Any subset other than kUnfilledPaths selects the paths that have a fill.
bool FillsPath(int32_t fillMode, PathSubset subset)
{
    return subset == PathSubset::kUnfilledPaths ? fillMode == kPathFillNone : fillMode != kPathFillNone;
}

BYTE FillShadingAlpha(float alpha)
{
    return Render::TruncByte(Render::Clamp01(alpha));
}

// Darkening uses black and lightening white; the factor sets how strong the wash is relative to
// the fill's alpha. An alpha fraction of 0.8 with kPathFillLighten gives 0.8 * 0.3 = 0.24 of
// white. For other fill modes it returns false and leaves shade untouched, so callers must test
// the result first.
bool PathShading(int32_t fillMode, BYTE shadingAlpha, Render::ResolvedColor& shade)
{
    double factor;
    BYTE level;
    switch (fillMode) {
    case kPathFillDarken:
        factor = 0.5;
        level = 0;
        break;
    case kPathFillDarkenLess:
        factor = 0.25;
        level = 0;
        break;
    case kPathFillLighten:
        factor = 0.3;
        level = 255;
        break;
    case kPathFillLightenLess:
        factor = 0.15;
        level = 255;
        break;
    default:
        return false;
    }
    // Multiplied as double and reduced to a byte only once, at the end, so rounding does not add
    // up.
    double fraction = static_cast<double>(Render::ByteFraction(shadingAlpha)) * factor;
    shade = Render::ResolvedColor::FromRgb(level, level, level, Render::TruncByte(fraction));
    return true;
}

} // namespace Qel::Shape
