/*
 * Holds the settings of a stroked line and draws paths with them. A shared fill handle sits beside
 * a property bag of the pen's own; setters write the bag in place, while an edited fill is built
 * as a new brush and swapped in. Import, export and parent merging move values between bags, and
 * each entry's state tells a default from an explicit setting. Stroke first makes a render brush
 * from the fill with the help of a geometry pen, then has ConvertPen read the settings back
 * through GetRenderPenValues and draws the chosen paths.
 */
#include "shape/style/pen.h"

#include "shape/core/shapeenvironment.h"
#include "shape/render/imagesource.h"
#include "shape/render/pathmodel.h"
#include "shape/render/renderbrush.h"
#include "shape/style/color.h"
#include "shape/style/renderconverters.h"
#include "shape/style/renderpaths.h"
#include "shape/style/shapesurface.h"
#include "shape/style/solidbrush.h"
#include "shape/style/transformation.h"

#include <functional>
#include <mutex>
#include <new>

namespace Qel::Shape {

using Property::PropertyBag;
using Property::PropertyBagPtr;
using Property::PropertyKey;
using Property::PropertyStateAttached;
using Property::PropertyStateDefault;
using Property::PropertyStateExplicit;
using Render::ArrowNone;
using Render::ArrowSizeMediumMedium;
using Render::ArrowSizeStyle;
using Render::ArrowStyle;
using Render::CapFlat;
using Render::CompoundSingle;
using Render::DashSolid;
using Render::DashStyle;
using Render::JoinRound;
using Render::LineCapStyle;
using Render::LineJoinStyle;
using Render::PenAlignCenter;
using Render::PenAlignInset;
using Render::PenAlignOutset;
using Render::PenAlignStyle;
using Render::PenCompoundStyle;

namespace {

float Resolution()
{
    return ShapeEnvironment::Instance()->unitsPerInch;
}

// Finish a brush before handing it over: the handle takes ownership and may then be shared by
// several pens, so later edits go through a clone.
Pen::BrushPtr InternBrush(std::unique_ptr<Brush> brush)
{
    return Pen::BrushPtr::Adopt(std::move(brush));
}

// Miter limit and custom dash get no entry here, so GetMiterLimit falls back to 1.0 and
// GetCustomDash returns null on a default pen.
PropertyBagPtr MakeDefaultPenBag(float resolution)
{
    PropertyBagPtr bag = PropertyBag::CreateShared(false);
    // A 36th of an inch is 2 points (72 / 36); with 1440 units per inch, for example, the stored
    // width is 1440 / 36 = 40.
    bag->SetValue<float>(PenKey::Width, resolution / 36.0f, PropertyStateDefault);
    bag->SetValue<PenCompoundStyle>(PenKey::Compound, CompoundSingle, PropertyStateDefault);
    bag->SetValue<DashStyle>(PenKey::Dash, DashSolid, PropertyStateDefault);
    bag->SetValue<LineCapStyle>(PenKey::Cap, CapFlat, PropertyStateDefault);
    bag->SetValue<LineJoinStyle>(PenKey::Join, JoinRound, PropertyStateDefault);
    bag->SetValue<ArrowStyle>(PenKey::HeadArrow, ArrowNone, PropertyStateDefault);
    bag->SetValue<ArrowSizeStyle>(PenKey::HeadArrowSize, ArrowSizeMediumMedium, PropertyStateDefault);
    bag->SetValue<ArrowStyle>(PenKey::TailArrow, ArrowNone, PropertyStateDefault);
    bag->SetValue<ArrowSizeStyle>(PenKey::TailArrowSize, ArrowSizeMediumMedium, PropertyStateDefault);
    bag->SetValue<PenAlignStyle>(PenKey::Align, PenAlignCenter, PropertyStateDefault);
    return bag;
}

// A new bag of the default line's settings: a clone of one made for the
// engine's resolution (made again when that changes), which no pen holds.
PropertyBagPtr DefaultPenBag()
{
    static std::mutex lock;
    static float madeFor = 0;
    static PropertyBagPtr made;
    const float resolution = Resolution();
    // Guards both statics together. The clone is also made under the lock, so no thread copies the
    // bag while another replaces it.
    std::lock_guard<std::mutex> hold(lock);
    if (!made.Get() || madeFor != resolution) {
        made = MakeDefaultPenBag(resolution);
        madeFor = resolution;
    }
    // Pens write into their bag in place, so handing out the cached one would let a single
    // SetWidth change the defaults of later pens.
    return made->CloneShared();
}

} // namespace

Pen::Pen() : m_bag(DefaultPenBag()) {}

Pen::Pen(const Color& color, float width, PenCompoundStyle compound, DashStyle dash, LineCapStyle cap,
         LineJoinStyle join, ArrowStyle headArrow, ArrowSizeStyle headArrowSize, ArrowStyle tailArrow,
         ArrowSizeStyle tailArrowSize, PenAlignStyle align)
    : Pen(InternBrush(SolidBrush::Create(color)), width, compound, dash, cap, join, headArrow, headArrowSize,
          tailArrow, tailArrowSize, align)
{}

// Starts from an empty bag rather than the defaults, so the ten values written by SetLine are its
// whole content and IsSet is true for each of them.
Pen::Pen(const BrushPtr& fill, float width, PenCompoundStyle compound, DashStyle dash, LineCapStyle cap,
         LineJoinStyle join, ArrowStyle headArrow, ArrowSizeStyle headArrowSize, ArrowStyle tailArrow,
         ArrowSizeStyle tailArrowSize, PenAlignStyle align)
    : m_fill(fill), m_bag(PropertyBag::CreateShared(false))
{
    SetLine(width, compound, dash, cap, join, headArrow, headArrowSize, tailArrow, tailArrowSize, align);
}

// The bag needs its own copy because setters change it in place; fill and kept markup can be
// shared because a pen replaces those handles instead of editing what they point to.
Pen::Pen(const Pen& other) : m_fill(other.m_fill), m_bag(other.m_bag->CloneShared()), m_kept(other.m_kept) {}

Pen::~Pen() = default;

void Pen::SetLine(float width, PenCompoundStyle compound, DashStyle dash, LineCapStyle cap,
                  LineJoinStyle join, ArrowStyle headArrow, ArrowSizeStyle headArrowSize,
                  ArrowStyle tailArrow, ArrowSizeStyle tailArrowSize, PenAlignStyle align)
{
    SetWidth(width);
    SetCompoundStyle(compound);
    SetDashStyle(dash);
    SetCapStyle(cap);
    SetJoinStyle(join);
    SetHeadArrowStyle(headArrow);
    SetHeadArrowSize(headArrowSize);
    SetTailArrowStyle(tailArrow);
    SetTailArrowSize(tailArrowSize);
    SetAlignStyle(align);
}

std::unique_ptr<Pen> Pen::CreateDefault()
{
    return std::unique_ptr<Pen>(new (std::nothrow) Pen());
}

std::unique_ptr<Pen> Pen::Create(const Color& color, float width, PenCompoundStyle compound, DashStyle dash,
                                 LineCapStyle cap, LineJoinStyle join, ArrowStyle headArrow,
                                 ArrowSizeStyle headArrowSize, ArrowStyle tailArrow,
                                 ArrowSizeStyle tailArrowSize, PenAlignStyle align)
{
    return std::unique_ptr<Pen>(new (std::nothrow) Pen(color, width, compound, dash, cap, join, headArrow,
                                                       headArrowSize, tailArrow, tailArrowSize, align));
}

std::unique_ptr<Pen> Pen::CreateWithBrush(const BrushPtr& fill, float width, PenCompoundStyle compound,
                                          DashStyle dash, LineCapStyle cap, LineJoinStyle join,
                                          ArrowStyle headArrow, ArrowSizeStyle headArrowSize,
                                          ArrowStyle tailArrow, ArrowSizeStyle tailArrowSize,
                                          PenAlignStyle align)
{
    return std::unique_ptr<Pen>(new (std::nothrow) Pen(fill, width, compound, dash, cap, join, headArrow,
                                                       headArrowSize, tailArrow, tailArrowSize, align));
}

std::unique_ptr<Pen> Pen::Clone(const Pen* pen)
{
    return pen ? std::unique_ptr<Pen>(new (std::nothrow) Pen(*pen)) : nullptr;
}

float Pen::GetWidth() const
{
    return Get<float>(PenKey::Width);
}
void Pen::SetWidth(float width)
{
    Set<float>(PenKey::Width, width);
}
PenCompoundStyle Pen::GetCompoundStyle() const
{
    return Get<PenCompoundStyle>(PenKey::Compound);
}
void Pen::SetCompoundStyle(PenCompoundStyle style)
{
    Set<PenCompoundStyle>(PenKey::Compound, style);
}
// The pointer leads into the bag's stored value, so use it before the pen is changed: a new custom
// dash, an import or ApplyAsParentTo on this pen can replace the value or the whole bag.
const std::vector<float>* Pen::GetCustomDash() const
{
    return m_bag->HasValue(PenKey::CustomDash) ? &m_bag->GetValue<std::vector<float>>(PenKey::CustomDash)
                                               : nullptr;
}

void Pen::SetCustomDash(const std::vector<float>& dashes)
{
    Set<std::vector<float>>(PenKey::CustomDash, dashes);
}

DashStyle Pen::GetDashStyle() const
{
    return Get<DashStyle>(PenKey::Dash);
}
void Pen::SetDashStyle(DashStyle style)
{
    Set<DashStyle>(PenKey::Dash, style);
}
LineCapStyle Pen::GetCapStyle() const
{
    return Get<LineCapStyle>(PenKey::Cap);
}
void Pen::SetCapStyle(LineCapStyle style)
{
    Set<LineCapStyle>(PenKey::Cap, style);
}
LineJoinStyle Pen::GetJoinStyle() const
{
    return Get<LineJoinStyle>(PenKey::Join);
}
void Pen::SetJoinStyle(LineJoinStyle style)
{
    Set<LineJoinStyle>(PenKey::Join, style);
}
// Tests for the key first because Get throws when it is missing.
float Pen::GetMiterLimit() const
{
    return m_bag->Contains(PenKey::MiterLimit) ? Get<float>(PenKey::MiterLimit) : 1.0f;
}
void Pen::SetMiterLimit(float limit)
{
    Set<float>(PenKey::MiterLimit, limit);
}
ArrowStyle Pen::GetHeadArrowStyle() const
{
    return Get<ArrowStyle>(PenKey::HeadArrow);
}
void Pen::SetHeadArrowStyle(ArrowStyle style)
{
    Set<ArrowStyle>(PenKey::HeadArrow, style);
}
ArrowSizeStyle Pen::GetHeadArrowSize() const
{
    return Get<ArrowSizeStyle>(PenKey::HeadArrowSize);
}
void Pen::SetHeadArrowSize(ArrowSizeStyle size)
{
    Set<ArrowSizeStyle>(PenKey::HeadArrowSize, size);
}
ArrowStyle Pen::GetTailArrowStyle() const
{
    return Get<ArrowStyle>(PenKey::TailArrow);
}
void Pen::SetTailArrowStyle(ArrowStyle style)
{
    Set<ArrowStyle>(PenKey::TailArrow, style);
}
ArrowSizeStyle Pen::GetTailArrowSize() const
{
    return Get<ArrowSizeStyle>(PenKey::TailArrowSize);
}
void Pen::SetTailArrowSize(ArrowSizeStyle size)
{
    Set<ArrowSizeStyle>(PenKey::TailArrowSize, size);
}
PenAlignStyle Pen::GetAlignStyle() const
{
    return Get<PenAlignStyle>(PenKey::Align);
}
void Pen::SetAlignStyle(PenAlignStyle style)
{
    Set<PenAlignStyle>(PenKey::Align, style);
}

bool Pen::operator==(const Pen& other) const
{
    return m_kept == other.m_kept && BrushPtr::Equals(m_fill, other.m_fill.Get()) &&
           Property::PropertyBagPtrEquals(m_bag, other.m_bag);
}

bool Pen::operator<(const Pen& other) const
{
    if (BrushPtr::Less(m_fill, other.m_fill)) return true;
    if (BrushPtr::Less(other.m_fill, m_fill)) return false;
    // std::less gives a total order even for pointers to unrelated objects, which plain < does not
    // promise. The order follows addresses, so it can differ from run to run.
    if (m_kept != other.m_kept) return std::less<const KeptMarkup*>()(m_kept.get(), other.m_kept.get());
    return Property::PropertyBagPtrLess(m_bag, other.m_bag);
}

bool Pen::HasValue(const PropertyKey& key) const
{
    // The fill lives outside the bag and needs its own answer. A named key whose id happens to be
    // 102 is not the fill and goes to the bag.
    if (key.GetName() == nullptr && key.GetId() == PenKey::Fill) return !m_fill.IsEmpty();
    return m_bag->HasValue(key);
}

bool Pen::IsSet(const PropertyKey& key) const
{
    // A value stored with default state counts as not set, even where HasValue reports it.
    const LONG state = m_bag->GetState(key);
    return state == PropertyStateExplicit || state == PropertyStateAttached;
}

void Pen::ApplyAsParentTo(Pen& child) const
{
    // Starts from a copy of this pen's bag and lays the child's on top. With a parent width of 40
    // and a child width of 20 set explicitly, the result is 20; if the child's 20 is a default,
    // the parent's 40 stays.
    PropertyBagPtr merged = m_bag->CloneShared();
    if (!merged.IsEmpty()) {
        merged->Apply(*child.m_bag, false);
        child.m_bag = merged;
    }
    if (child.m_fill.IsEmpty()) {
        child.m_fill = m_fill;
    } else if (!m_fill.IsEmpty() && child.m_fill->GetType() == m_fill->GetType()) {
        // The child's brush may be shared with other pens, so the inheritance is done on a clone.
        // Fills of different kinds are left alone, and if cloning fails the child keeps its fill
        // unchanged.
        std::unique_ptr<Brush> clone = child.m_fill->Clone();
        if (clone) {
            clone->InheritFrom(*m_fill);
            child.m_fill = InternBrush(std::move(clone));
        }
    }
}

std::unique_ptr<Pen> Pen::CloneWithPlaceholderColor(const Color& color) const
{
    std::unique_ptr<Pen> pen(new (std::nothrow) Pen(*this));
    if (pen && !m_fill.IsEmpty()) pen->m_fill = InternBrush(m_fill->CloneWithPlaceholderColor(color));
    return pen;
}

void Pen::ResolveColors(const ColorContext* context)
{
    if (m_fill.IsEmpty()) return;
    // Colours are resolved on a clone because the brush may be shared; without a clone the fill
    // stays as it was.
    std::unique_ptr<Brush> clone = m_fill->Clone();
    if (!clone) return;
    clone->ResolveColors(context);
    m_fill = InternBrush(std::move(clone));
}

void Pen::CopyArrowheads(const Pen* other)
{
    constexpr LONG keys[] = {PenKey::HeadArrow, PenKey::HeadArrowSize, PenKey::TailArrow,
                             PenKey::TailArrowSize};
    // Written with default state, so IsSet reports no arrowheads and a parent's arrowheads can win
    // in ApplyAsParentTo.
    if (!other) {
        m_bag->SetValue<ArrowStyle>(PenKey::HeadArrow, ArrowNone, PropertyStateDefault);
        m_bag->SetValue<ArrowSizeStyle>(PenKey::HeadArrowSize, ArrowSizeMediumMedium, PropertyStateDefault);
        m_bag->SetValue<ArrowStyle>(PenKey::TailArrow, ArrowNone, PropertyStateDefault);
        m_bag->SetValue<ArrowSizeStyle>(PenKey::TailArrowSize, ArrowSizeMediumMedium, PropertyStateDefault);
        return;
    }
    // Each key ends up as in the other pen, absence and state included: a key it lacks is removed,
    // so an old arrowhead cannot linger, and a default does not turn into an explicit setting.
    for (LONG key : keys) {
        const PropertyBag& from = *other->m_bag;
        if (!from.Contains(key)) {
            m_bag->Remove(key);
            continue;
        }
        const LONG state = from.GetState(key);
        if (key == PenKey::HeadArrow || key == PenKey::TailArrow)
            m_bag->SetValue<ArrowStyle>(key, from.GetValue<ArrowStyle>(key), state);
        else
            m_bag->SetValue<ArrowSizeStyle>(key, from.GetValue<ArrowSizeStyle>(key), state);
    }
}

void Pen::ExportProperties(const PropertyBagPtr& bag) const
{
    if (bag.IsEmpty()) return;
    if (!m_fill.IsEmpty()) {
        // A nested bag already present can come from the export of another selected line; this
        // fill is then added to the same bag. If the entry holds an empty handle, the fill is left
        // out.
        if (bag->Contains(PenKey::Fill)) {
            PropertyBagPtr& nested = bag->GetValue<PropertyBagPtr>(PenKey::Fill);
            if (!nested.IsEmpty()) m_fill->ExportProperties(nested);
        } else {
            PropertyBagPtr nested = PropertyBag::CreateShared(true);
            if (!nested.IsEmpty()) {
                m_fill->ExportProperties(nested);
                bag->MergeValue(PenKey::Fill, nested, PropertyStateAttached);
            }
        }
    }
    bag->MergeFrom(*m_bag);
}

void Pen::ImportProperties(const PropertyBagPtr& bag)
{
    if (bag.IsEmpty()) return;
    if (bag->HasValue(PenKey::Fill)) {
        const PropertyBagPtr& nested = bag->GetValue<PropertyBagPtr>(PenKey::Fill);
        if (!nested.IsEmpty() && nested->HasValue(BrushKey::Type)) {
            const int32_t type = nested->GetValue<Brush::Type>(BrushKey::Type);
            // The same type edits a clone, so settings missing from the import can survive;
            // another type starts from a fresh brush and drops the old settings.
            std::unique_ptr<Brush> fill =
                !m_fill.IsEmpty() && m_fill->GetType() == type ? m_fill->Clone() : Brush::CreateOfType(type);
            if (fill) {
                fill->ImportProperties(nested);
                m_fill = InternBrush(std::move(fill));
            }
        }
    }
    // The fill and the turn-on request are no settings of the pen's own bag.
    PropertyBagPtr settings = bag->CloneShared();
    // Removing from a clone leaves the caller's bag intact, which the turn-on test below still
    // reads.
    if (!settings.IsEmpty()) {
        settings->Remove(PenKey::Fill);
        settings->Remove(PenKey::TurnOn);
        m_bag->Apply(*settings, true);
    }
    // Comes after the fill import, so an imported visible fill is kept and the text colour steps
    // in just for a missing or empty one. A false value does not turn a line off.
    if (bag->HasValue(PenKey::TurnOn) && bag->GetValue<bool>(PenKey::TurnOn)) {
        if (m_fill.IsEmpty() || m_fill->GetType() == Brush::kEmpty)
            m_fill = InternBrush(SolidBrush::Create(Color::FromScheme(Color::kTx1)));
    }
}

bool Pen::DrawsNothing() const
{
    return m_fill.IsEmpty() || m_fill->GetType() == Brush::kEmpty;
}

RenderPenValues Pen::GetRenderPenValues(bool paint, PenAlignStyle align,
                                        const Transformation* transformation) const
{
    RenderPenValues v;
    const float resolution = Resolution();
    // Converts units to 96-dpi pixels: the default width, resolution / 36, becomes 96 / 36 = about
    // 2.67 whatever the resolution. A resolution of zero or less gives width 0 instead of a
    // division by zero.
    v.width = resolution > 0.0f ? GetWidth() * 96.0f / resolution : 0.0f;
    v.dash = GetDashStyle();
    v.compound = GetCompoundStyle();
    v.cap = GetCapStyle();
    v.join = GetJoinStyle();
    // Asks the bag directly instead of GetMiterLimit, whose fixed 1.0 would hide that a painting
    // pen should get 10.0.
    v.miterLimit =
        m_bag->Contains(PenKey::MiterLimit) ? Get<float>(PenKey::MiterLimit) : (paint ? 10.0f : 1.0f);
    v.headArrow = GetHeadArrowStyle();
    v.headArrowSize = GetHeadArrowSize();
    v.tailArrow = GetTailArrowStyle();
    v.tailArrowSize = GetTailArrowSize();
    v.align = align;
    if (const std::vector<float>* dashes = GetCustomDash()) v.customDash = *dashes;
    // A negative frame size marks a flip. Width -50 with height 30 is mirrored; -50 with -30 is
    // not, since two flips amount to a half turn.
    if (transformation)
        v.mirrored = (transformation->frame.width < 0.0f) != (transformation->frame.height < 0.0f);
    return v;
}

PenAlignStyle Pen::OutsetAlign() const
{
    return GetAlignStyle() == PenAlignInset ? PenAlignInset : PenAlignOutset;
}

namespace {

// Accepts a null pen, which ConvertPen returns when a setting is missing, and passes over paths
// without a render path.
void DrawPaths(Surface& surface, const RenderPathList& paths, Render::PenImplBase* pen)
{
    if (!pen || !surface.GetImpl()) return;
    for (const auto& path : paths)
        if (path && path->GetImpl()) surface.GetImpl()->DrawPath(path->GetImpl(), pen);
}

} // namespace

void Pen::Stroke(Surface& surface, const PathList& paths, const Transformation* transformation,
                 ColorOutputMode outputMode, bool outset) const
{
    if (DrawsNothing()) return;
    const PenAlignStyle own = GetAlignStyle();
    // Used for the geometry pen alone: one path that allows extrusion is enough to measure the
    // whole stroke as outset.
    const PenAlignStyle align =
        outset && own != PenAlignInset && paths.AnyExtrusionOk() ? PenAlignOutset : own;
    const SizeF scale = surface.GetScale();
    const RenderPathList stroked = SelectRenderPaths(paths, kStrokedPaths, kAllPaths);
    if (stroked.empty()) return;
    // The geometry pen lets a gradient's box take in the line's width.
    std::unique_ptr<Render::PenImplBase> geometry = Render::CreateSolidPen(
        Render::ResolvedColor::FromRgb(0, 0, 0),
        Render::ToLineParameters(GetRenderPenValues(false, align, transformation), scale));
    // One brush is made from all stroked paths and paints both passes below, so flat and extruded
    // parts are not fitted with separate gradients.
    std::unique_ptr<Render::Brush> brush = m_fill->CreateRenderBrush(
        surface, &paths, &stroked, geometry.get(), transformation, BrushUse::kLine, {}, outputMode);
    if (!brush) return;
    // The painting pens: the line's own alignment, and for the outset pass
    // the outer side of the outline unless the line is inset.
    if (!outset) {
        std::unique_ptr<Render::PenImplBase> pen =
            Render::ConvertPen(*this, *brush, false, surface, false, transformation);
        DrawPaths(surface, stroked, pen.get());
        return;
    }
    // Outset splits the paths into two passes: flat ones keep the pen's own alignment, extruded
    // ones follow with the alignment forced outward. For an inset pen ConvertPen ignores the force
    // and both passes are inset.
    std::unique_ptr<Render::PenImplBase> flat =
        Render::ConvertPen(*this, *brush, false, surface, false, transformation);
    DrawPaths(surface, SelectRenderPaths(paths, kStrokedPaths, kFlatPaths), flat.get());
    std::unique_ptr<Render::PenImplBase> outer =
        Render::ConvertPen(*this, *brush, true, surface, false, transformation);
    DrawPaths(surface, SelectRenderPaths(paths, kStrokedPaths, kExtrusionPaths), outer.get());
}

} // namespace Qel::Shape
