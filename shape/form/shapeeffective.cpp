// What a shape looks like: its effective fill, line, effects, 3-D values and
// geometry, resolved from its own values, its render source and its style
// references in the drawing theme; the geometry laid out on the page, the
// render paths built from it, and the two hit tests.
#include "shape/core/units.h"
#include "shape/form/formbag.h"
#include "shape/form/formtree.h"
#include "shape/form/geometryservices.h"
#include "shape/form/shape.h"
#include "shape/form/shapeengine.h"
#include "shape/form/worldtransform.h"
#include "shape/render/guideerror.h"
#include "shape/render/renderbrush.h"
#include "shape/style/brush.h"
#include "shape/style/imagebrush.h"
#include "shape/style/pen.h"
#include "shape/style/renderpaths.h"
#include "shape/style/shapesurface.h"
#include "shape/style/style.h"
#include "shape/style/theme.h"

#include <cmath>
#include <exception>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Qel::Shape {

using Memory::UniquePtr;

namespace {

bool IsEmptyList(const UniquePtr<Effects>& effects)
{
    return !effects.Get() || effects->GetCount() == 0;
}

const StyleRef* EffectRefOf(const UniquePtr<Style>& style)
{
    return style.Get() ? style->GetEffectRef() : nullptr;
}

// Effective fills and lines worked out from a form's own value and the theme
// entry its style reference names, with the reference's colour. A page of a
// hundred alike forms asks for the same few, twice or more for each form it
// draws. The answers are kept by the addresses of the interned values: an
// interned value never changes, and the memo holds a handle on each value of
// its keys, so no other value can come to a kept address and a kept answer is
// the very value working it out again would give. At most kMost answers are
// kept (the memo starts over when full); like the handles, it serves the
// thread it is used on.
template <class T>
class StyledValueMemo
{
public:
    // The kept answer, or null.
    const UniquePtr<T>* Find(const UniquePtr<T>& own, const UniquePtr<T>& entry, const Color& color) const
    {
        const auto it = m_kept.find({own.Get(), entry.Get()});
        if (it == m_kept.end()) return nullptr;
        for (const auto& [keptColor, answer] : it->second.answers)
            if (keptColor == color) return &answer;
        return nullptr;
    }

    void Keep(const UniquePtr<T>& own, const UniquePtr<T>& entry, const Color& color,
              const UniquePtr<T>& answer)
    {
        if (m_count >= kMost) {
            m_kept.clear();
            m_count = 0;
        }
        Pair& pair = m_kept[{own.Get(), entry.Get()}];
        if (pair.answers.empty()) {
            pair.own = own;
            pair.entry = entry;
        }
        pair.answers.emplace_back(color, answer);
        ++m_count;
    }

private:
    static constexpr size_t kMost = 512;
    using Key = std::pair<const T*, const T*>;
    struct KeyHash
    {
        size_t operator()(const Key& k) const
        {
            return std::hash<const void*>()(k.first) * 31u ^ std::hash<const void*>()(k.second);
        }
    };
    struct Pair
    {
        UniquePtr<T> own, entry; // hold the key's values at their addresses
        std::vector<std::pair<Color, UniquePtr<T>>> answers;
    };
    std::unordered_map<Key, Pair, KeyHash> m_kept;
    size_t m_count = 0;
};

// Picture fills are not kept: a kept answer would hold its picture past the
// document that showed it.
bool Keepable(const Brush* brush)
{
    return !dynamic_cast<const ImageBrush*>(brush);
}

bool Keepable(const Pen* pen)
{
    return !pen || Keepable(pen->GetBrush().Get());
}

StyledValueMemo<Brush>& KeptStyledFills()
{
    thread_local StyledValueMemo<Brush> memo;
    return memo;
}

StyledValueMemo<Pen>& KeptStyledLines()
{
    thread_local StyledValueMemo<Pen> memo;
    return memo;
}

// A form's own fill completed by its style's fill: the style's alone when
// the form has none, the form's with what it leaves open taken from the
// style's.
UniquePtr<Brush> StyledFill(const UniquePtr<Brush>& fill, const Theme* theme, const StyleRef& ref)
{
    const UniquePtr<Brush> entry = StyleFillEntry(theme, ref);
    if (entry.Get())
        if (const UniquePtr<Brush>* kept = KeptStyledFills().Find(fill, entry, ref.color)) return *kept;
    const UniquePtr<Brush> themed = ResolveStyleFill(theme, ref);
    UniquePtr<Brush> out = fill;
    if (!fill.Get()) {
        out = themed;
    } else if (themed.Get()) {
        std::unique_ptr<Brush> merged = fill->Clone();
        if (merged) {
            merged->InheritFrom(*themed);
            out = UniquePtr<Brush>::Adopt(std::move(merged));
        }
    }
    if (entry.Get() && out.Get() && Keepable(fill.Get()) && Keepable(entry.Get()))
        KeptStyledFills().Keep(fill, entry, ref.color, out);
    return out;
}

// The same for a form's own line and its style's line.
UniquePtr<Pen> StyledLine(const UniquePtr<Pen>& line, const Theme* theme, const StyleRef& ref)
{
    const UniquePtr<Pen> entry = StyleLineEntry(theme, ref);
    if (entry.Get())
        if (const UniquePtr<Pen>* kept = KeptStyledLines().Find(line, entry, ref.color)) return *kept;
    const UniquePtr<Pen> themed = ResolveStyleLine(theme, ref);
    UniquePtr<Pen> out = line;
    if (!line.Get()) {
        out = themed;
    } else if (themed.Get()) {
        std::unique_ptr<Pen> completed = Pen::Clone(line.Get());
        if (completed) {
            themed->ApplyAsParentTo(*completed);
            out = UniquePtr<Pen>::Adopt(std::move(completed));
        }
    }
    if (entry.Get() && out.Get() && Keepable(line.Get()) && Keepable(entry.Get()))
        KeptStyledLines().Keep(line, entry, ref.color, out);
    return out;
}

} // namespace

// ---- Geometry ----

ShapeGeometry& Shape::GetEffectiveGeometry()
{
    ShapeGeometry& own = m_record->shapeProperties.geometry;
    if (own.pathList.Get() || !m_record->renderSource) return own;
    ShapeGeometry* lent = m_record->renderSource->GetGeometry();
    if (!lent) return own;
    EvaluateGeometryForShape(*lent, *this);
    return *lent;
}

void Shape::EvaluateGeometryForShape(ShapeGeometry& geometry, const Shape& shape)
{
    if (!geometry.guideValues.Get())
        geometry.guideValues = Memory::SharePtr<GuideValueTable>::Adopt(GuideValueTable::Create());
    GuideValueTable* table = geometry.guideValues.Get();
    if (!table) return;
    const Transformation world = ::Qel::Shape::GetWorldTransform(shape);
    const SizeF size{std::fabs(world.frame.width), std::fabs(world.frame.height)};
    if (table->width != size.width || table->height != size.height) table->SetSize(size);
}

Memory::UniquePtr<Style> Shape::GetEffectiveStyle()
{
    UniquePtr<Style> style = m_record->style;
    if (m_record->renderSource) m_record->renderSource->GetStyle(style, m_record->style);
    return style;
}

// ---- Fill, line, effects, 3-D ----

void Shape::GetEffectiveFill(UniquePtr<Brush>& out, const Theme* theme)
{
    const UniquePtr<Brush>& own = m_record->shapeProperties.fill;
    if (own.Get() && own->GetType() == Brush::kGroup) {
        // The fill of the nearest enclosing group whose own fill is not a
        // group fill.
        out = GetGroupFillSourceFill(*this);
        return;
    }
    UniquePtr<Brush> fill = own;
    if (m_record->renderSource) m_record->renderSource->GetFill(fill, own, m_record->style);
    if (theme) {
        const UniquePtr<Style> style = GetEffectiveStyle();
        if (const StyleRef* ref = style.Get() ? style->GetFillRef() : nullptr) {
            out = StyledFill(fill, theme, *ref);
            return;
        }
    }
    out = fill;
}

void Shape::GetEffectiveLine(UniquePtr<Pen>& out, const Theme* theme)
{
    const UniquePtr<Pen>& own = m_record->shapeProperties.line;
    UniquePtr<Pen> line = own;
    if (m_record->renderSource) m_record->renderSource->GetLine(line, own, m_record->style);
    if (theme) {
        const UniquePtr<Style> style = GetEffectiveStyle();
        if (const StyleRef* ref = style.Get() ? style->GetLineRef() : nullptr) {
            out = StyledLine(line, theme, *ref);
            return;
        }
    }
    out = line;
}

void Shape::GetEffectiveEffects(UniquePtr<Effects>& out, const Theme* theme)
{
    if (!IsEmptyList(m_effectsCache)) {
        out = m_effectsCache;
        return;
    }
    const UniquePtr<Effects>& own = m_record->shapeProperties.effects;
    UniquePtr<Effects> effects = own;
    if (IsEmptyList(effects) && m_record->renderSource)
        m_record->renderSource->GetEffects(effects, own, m_record->style);
    if (IsEmptyList(effects) && theme) {
        const UniquePtr<Style> style = GetEffectiveStyle();
        if (const StyleRef* ref = EffectRefOf(style)) {
            out = GetStyleEffects(theme, *ref);
            return;
        }
    }
    out = effects;
}

void Shape::GetEffectiveScene3D(UniquePtr<Scene3D>& out, const Theme* theme)
{
    const UniquePtr<Scene3D>& own = m_record->shapeProperties.scene3D;
    if (own.Get()) {
        out = own;
        return;
    }
    if (m_record->renderSource) {
        UniquePtr<Scene3D> lent;
        m_record->renderSource->GetScene3D(lent, own, m_record->style);
        if (lent.Get()) {
            out = lent;
            return;
        }
    }
    out = UniquePtr<Scene3D>();
    if (!theme) return;
    const UniquePtr<Style> style = GetEffectiveStyle();
    if (const StyleRef* ref = EffectRefOf(style))
        out = UniquePtr<Scene3D>::Adopt(GetStyleScene3D(theme, *ref));
}

void Shape::GetEffectiveSp3D(UniquePtr<Sp3D>& out, const Theme* theme)
{
    const UniquePtr<Sp3D>& own = m_record->shapeProperties.sp3D;
    if (own.Get()) {
        out = own;
        return;
    }
    if (m_record->renderSource) {
        UniquePtr<Sp3D> lent;
        m_record->renderSource->GetSp3D(lent, own, m_record->style);
        if (lent.Get()) {
            out = lent;
            return;
        }
    }
    out = UniquePtr<Sp3D>();
    if (!theme) return;
    const UniquePtr<Style> style = GetEffectiveStyle();
    if (const StyleRef* ref = EffectRefOf(style)) out = UniquePtr<Sp3D>::Adopt(GetStyleSp3D(theme, *ref));
}

bool Shape::Allows3D()
{
    return !IsLocked(LockNo3D) && PresetAllowsThreeD(GetEffectiveGeometry().presetType);
}

bool Shape::HasSceneIn3D(const Theme* theme)
{
    UniquePtr<Scene3D> scene;
    GetEffectiveScene3D(scene, theme);
    return scene.Get() && Allows3D();
}

bool Shape::IsDrawnIn3D(const Theme* theme)
{
    UniquePtr<Sp3D> sp;
    GetEffectiveSp3D(sp, theme);
    if (!sp.Get()) return false;
    Memory::SharePtr<PathList> paths;
    GetGeometryPath(paths);
    return paths.Get() && paths->AnyExtrusionOk() && Allows3D();
}

// ---- Laid-out paths ----

void Shape::GetGeometryPath(Memory::SharePtr<PathList>& out)
{
    if (m_pathCache.Get() && !m_pathCache->AllEmpty()) {
        out = m_pathCache;
        return;
    }
    const Transformation world = ::Qel::Shape::GetWorldTransform(*this);
    ShapeGeometry& geometry = GetEffectiveGeometry();
    const PathList* source = geometry.pathList.Get();
    if (source) {
        // The cache gets paths of its own, laid out from the geometry's,
        // which stay as they are (other shapes may share them).
        if (!m_pathCache.Get()) m_pathCache = Memory::SharePtr<PathList>::Adopt(PathList::CreateEmpty());
        if (!source->IsLiteral()) EvaluateGeometryForShape(geometry, *this);
    } else {
        auto rect = PathCommandList::CreateRect(
            OptRectF{1, 0, 0, std::fabs(world.frame.width), std::fabs(world.frame.height)});
        m_pathCache = Memory::SharePtr<PathList>::Adopt(
            PathList::CreateWith(PathCommandListPtr::Adopt(std::move(rect))));
    }
    if (!m_pathCache.Get()) {
        out = m_pathCache;
        return;
    }
    try {
        if (source)
            source->LayoutCopyInFrame(*m_pathCache, geometry.guideValues.Get(), world.frame,
                                      world.rotation.Value());
        else
            m_pathCache->LayoutInFrame(geometry.guideValues.Get(), world.frame, world.rotation.Value());
    } catch (const GuideError&) {
        // Guides that cannot be evaluated leave nothing to draw.
        m_pathCache->Clear();
    }
    out = m_pathCache;
}

void Shape::GetOutlineRenderPath(RenderPathPtr& out)
{
    if (m_outlinePath.IsEmpty()) {
        Memory::SharePtr<PathList> paths;
        GetGeometryPath(paths);
        if (paths.Get())
            m_outlinePath = RenderPathPtr::Adopt(BuildRenderPathFromList(*paths, kAllPaths, kAllPaths));
    }
    out = m_outlinePath;
}

void Shape::GetStrokeRenderPath(RenderPathPtr& out)
{
    if (m_strokePath.IsEmpty()) {
        Memory::SharePtr<PathList> paths;
        GetGeometryPath(paths);
        if (paths.Get())
            m_strokePath = RenderPathPtr::Adopt(BuildRenderPathFromList(*paths, kStrokedPaths, kAllPaths));
    }
    out = m_strokePath;
}

void Shape::GetExtrusionRenderPath(RenderPathPtr& out, bool for3D, bool forAny)
{
    if (m_extrusionPath.IsEmpty() && (for3D || forAny)) {
        Memory::SharePtr<PathList> paths;
        GetGeometryPath(paths);
        if (paths.Get())
            m_extrusionPath = RenderPathPtr::Adopt(
                BuildRenderPathFromList(*paths, kAllPaths, for3D ? int(kExtrusionPaths) : int(kAllPaths)));
    }
    out = m_extrusionPath;
}

const std::vector<RenderPathPtr>& Shape::GetHitPaths()
{
    if (!m_hitPathsBuilt) {
        m_hitPaths.clear();
        Memory::SharePtr<PathList> paths;
        GetGeometryPath(paths);
        if (paths.Get()) {
            for (const PathCommandListPtr& p : paths->paths)
                if (p.Get() && p->fillMode != kPathFillNone)
                    m_hitPaths.push_back(RenderPathPtr::Adopt(BuildRenderPath(*p)));
        }
        m_hitPathsBuilt = true;
    }
    return m_hitPaths;
}

// ---- Hit tests ----

bool Shape::HitTestOutline(Surface& surface, const PointF& point, float tolerance)
{
    UniquePtr<Pen> line;
    GetEffectiveLine(line, surface.GetTheme());
    const float width = UnitsToPixelsScalar((line.Get() ? line->GetWidth() : 0.0f) + tolerance);
    Render::LineParameters parameters(width);
    parameters.joinStyle = Render::JoinRound;
    parameters.headSize = parameters.tailSize = Render::ArrowSizeMediumMedium;
    std::unique_ptr<Render::PenImplBase> pen =
        Render::CreateSolidPen(Render::ResolvedColor::FromRgb(0, 0, 0), parameters);
    RenderPathPtr outline;
    GetOutlineRenderPath(outline);
    if (!pen || outline.IsEmpty() || !outline->GetImpl()) return false;
    return outline->GetImpl()->IsOutlineVisible(surface.GetImpl(), pen.get(), UnitsToPixels(point));
}

bool Shape::HitTest(Surface& surface, const PointF& point, bool withFill)
{
    if (withFill) {
        UniquePtr<Brush> fill;
        GetEffectiveFill(fill, surface.GetTheme());
        if (!fill.Get() || fill->GetType() == Brush::kEmpty) return false;
    }
    const PointF p = UnitsToPixels(point);
    for (const RenderPathPtr& path : GetHitPaths())
        if (path.Get() && path->GetImpl() && path->GetImpl()->IsVisible(surface.GetImpl(), p)) return true;
    return false;
}

} // namespace Qel::Shape
