/*
 * Wraps a single form, the graphic, and passes nearly the whole Form interface on to it, so id,
 * name, owner, children and locks are the graphic's. While the graphic's LockContentsFrozen lock
 * is set, the frame instead takes its placement from m_own and draws only frame feedback;
 * SetLocked carries the transformation across when that lock is set or cleared. Without a graphic,
 * setters do nothing and getters return neutral values. GraphicFrameData keeps a clone of the
 * graphic, and its Swap exchanges the saved state with the live one.
 */
#include "shape/form/graphicframe.h"

#include "shape/form/worldtransform.h"
#include "shape/style/renderpaths.h"
#include "shape/style/shapesurface.h"

#include <typeinfo>

namespace Qel::Shape {

using Memory::SharePtr;

namespace {

ConnectionSitePtr Site(const char16_t* x, const char16_t* y, const Variable& angle)
{
    return ConnectionSitePtr::Adopt(
        ConnectionSite::Create(GuidePoint::FromNames(CQelStringW(x), CQelStringW(y)), angle));
}

// Sites are compared by position in the list, so the same sites in another order are unequal.
bool SameOrEqualSites(const ConnectionSiteList& a, const ConnectionSiteList& b)
{
    if (a.sites.size() != b.sites.size()) return false;
    for (size_t i = 0; i < a.sites.size(); ++i) {
        const ConnectionSite* s = a.sites[i].Get();
        const ConnectionSite* t = b.sites[i].Get();
        // Covers a shared site and two empty handles; after it, one empty handle means unequal and
        // must be ruled out before the members are read.
        if (s == t) continue;
        if (!s || !t || s->angle != t->angle || s->position.Differs(t->position)) return false;
    }
    return true;
}

} // namespace

// ---- GraphicFrameContent ----

GraphicFrameContent::GraphicFrameContent(const SharePtr<Form>& g) : graphic(g)
{
    // The sites are the middles of the top, left, bottom and right edges. In DrawingML's guide
    // names 3cd4 is 270 degrees, cd2 180 and cd4 90, so each angle points away from its edge. Keep
    // the order, as DrawingML connections name a site by its index.
    sites.sites.push_back(Site(u"hc", u"t", Variable::FromName(CQelStringW(u"3cd4"))));
    sites.sites.push_back(Site(u"l", u"vc", Variable::FromName(CQelStringW(u"cd2"))));
    sites.sites.push_back(Site(u"hc", u"b", Variable::FromName(CQelStringW(u"cd4"))));
    sites.sites.push_back(Site(u"r", u"vc", Variable(0)));
}

// The graphic is cloned so that changes to one content do not reach the other. The sites are taken
// from the source rather than built anew, which keeps any that differ from the four defaults.
GraphicFrameContent::GraphicFrameContent(const GraphicFrameContent& other)
    : graphic(other.graphic.Get() ? SharePtr<Form>::Adopt(other.graphic->Clone()) : SharePtr<Form>()),
      sites(other.sites)
{}

GraphicFrameContent::~GraphicFrameContent() = default;

bool GraphicFrameContent::operator==(const GraphicFrameContent& other) const
{
    const Form* a = graphic.Get();
    const Form* b = other.graphic.Get();
    const bool graphics = a == b || (a && b && a->Equals(*b));
    return graphics && SameOrEqualSites(sites, other.sites);
}

// ---- GraphicFrame ----

GraphicFrame::GraphicFrame(const SharePtr<Form>& graphic)
    : m_content(std::make_unique<GraphicFrameContent>(graphic))
{}

// m_own is copied as well, because a frozen frame reads its placement from there and not from the
// graphic. The constructors shown always create m_content, and the methods rely on it being there.
GraphicFrame::GraphicFrame(const GraphicFrame& other)
    : Form(other), ConnectionSitesable(other),
      m_content(std::make_unique<GraphicFrameContent>(*other.m_content)), m_own(other.m_own)
{}

GraphicFrame::~GraphicFrame() = default;

std::unique_ptr<GraphicFrame> GraphicFrame::CreateGraphicFrame(const SharePtr<Form>& graphic)
{
    return std::make_unique<GraphicFrame>(graphic);
}

// The lock is stored in the graphic, so a frame without one is never frozen.
bool GraphicFrame::Frozen() const
{
    const Form* g = m_content->graphic.Get();
    return g && g->IsLocked(LockContentsFrozen);
}

BlackWhiteMode GraphicFrame::GetBlackWhiteMode(int context) const
{
    const SharePtr<Form> g = GetGraphic();
    return g.Get() ? g->GetBlackWhiteMode(context) : BlackWhiteUnset;
}

void GraphicFrame::SetBlackWhiteMode(BlackWhiteMode mode)
{
    if (const SharePtr<Form> g = GetGraphic(); g.Get()) g->SetBlackWhiteMode(mode);
}

void GraphicFrame::Draw(Surface& surface, const Qel::Type::Flag& flags)
{
    if (Frozen()) {
        DrawFrameFeedback(surface, GetWorldTransform(*this));
        return;
    }
    if (const SharePtr<Form> g = GetGraphic(); g.Get()) g->Draw(surface, flags);
}

void GraphicFrame::GetDrawnBounds(OptRectF& out, const Theme* theme, const Qel::Type::Flag& flags)
{
    // Follows the same split as Draw: a frozen frame covers its rotated frame, whatever the
    // graphic itself would draw.
    if (Frozen()) {
        out = GetRotatedBounds(GetWorldTransform(*this));
        return;
    }
    out = OptRectF{};
    if (const SharePtr<Form> g = GetGraphic(); g.Get()) g->GetDrawnBounds(out, theme, flags);
}

void GraphicFrame::GetChildFrame(OptRectF& out) const
{
    if (Frozen()) {
        out = m_own.frame;
        // The child frame starts at the origin and has the frame's own size: a frame at (30, 40)
        // of 200 by 100 gives (0, 0) and 200 by 100. An unset frame stays unset.
        if (out.valid) out.x = out.y = 0;
        return;
    }
    out = OptRectF{};
    if (const SharePtr<Form> g = GetGraphic(); g.Get()) g->GetChildFrame(out);
}

void GraphicFrame::SetChildFrame(const OptRectF& frame)
{
    // Ignored while frozen, since GetChildFrame then derives its result from m_own and has no
    // separate value to set.
    if (Frozen()) return;
    if (const SharePtr<Form> g = GetGraphic(); g.Get()) g->SetChildFrame(frame);
}

// The reference leads either to m_own or into the graphic, so one kept across a change of the
// frozen lock may refer to the transformation no longer in use.
const Transformation& GraphicFrame::GetTransform() const
{
    const Form* g = m_content->graphic.Get();
    if (Frozen() || !g) return m_own;
    return g->GetTransform();
}

void GraphicFrame::SetTransform(const Transformation& t)
{
    if (Frozen()) {
        m_own = t;
        return;
    }
    if (const SharePtr<Form> g = GetGraphic(); g.Get()) g->SetTransform(t);
}

bool GraphicFrame::Equals(const Form& other) const
{
    // The exact types must match, which also makes the static_cast below valid.
    if (typeid(*this) != typeid(other)) return false;
    const GraphicFrameContent* a = m_content.get();
    const GraphicFrameContent* b = static_cast<const GraphicFrame&>(other).m_content.get();
    if (!a || !b) return !a && !b;
    return a == b || *a == *b;
}

std::unique_ptr<Form> GraphicFrame::Clone() const
{
    return std::make_unique<GraphicFrame>(*this);
}

bool GraphicFrame::IsLocked(unsigned index) const
{
    const Form* g = m_content->graphic.Get();
    return g && g->IsLocked(index);
}

void GraphicFrame::SetLocked(unsigned index, bool value)
{
    const SharePtr<Form> g = GetGraphic();
    if (!g.Get()) return;
    // Freezing copies the graphic's transformation, so the frame starts where the graphic lies.
    // Thawing writes the frame's back if its frame is set. For example, a graphic at x 10 is
    // frozen and the frame is moved to x 50: only m_own changes, and the graphic gets x 50 when
    // the lock is cleared. Both copies address the graphic directly, because the frame's own
    // SetTransform would go to m_own while frozen.
    if (index == LockContentsFrozen) {
        if (value)
            m_own = g->GetTransform();
        else if (m_own.frame.valid)
            g->SetTransform(m_own);
    }
    g->SetLocked(index, value);
}

uint32_t& GraphicFrame::GetId()
{
    Form* g = m_content->graphic.Get();
    // Without a graphic the reference leads to m_noId, so a value written through it reaches no
    // form.
    return g ? g->GetId() : m_noId;
}

void GraphicFrame::SetId(uint32_t id)
{
    if (Form* g = m_content->graphic.Get()) g->SetId(id);
}

bool GraphicFrame::IsHidden() const
{
    const Form* g = m_content->graphic.Get();
    return g && g->IsHidden();
}

void GraphicFrame::SetHidden(bool hidden)
{
    if (Form* g = m_content->graphic.Get()) g->SetHidden(hidden);
}

const CQelStringW& GraphicFrame::GetName()
{
    Form* g = m_content->graphic.Get();
    // A member stands in for the missing text because a reference is returned; a local string
    // would be gone by then.
    return g ? g->GetName() : m_noText;
}

void GraphicFrame::SetName(const CQelStringW& name)
{
    if (Form* g = m_content->graphic.Get()) g->SetName(name);
}

const CQelStringW& GraphicFrame::GetDescription() const
{
    const Form* g = m_content->graphic.Get();
    return g ? g->GetDescription() : m_noText;
}

void GraphicFrame::SetDescription(const CQelStringW& description)
{
    if (Form* g = m_content->graphic.Get()) g->SetDescription(description);
}

int GraphicFrame::GetChildCount() const
{
    const Form* g = m_content->graphic.Get();
    return g ? g->GetChildCount() : 0;
}

void GraphicFrame::GetChild(SharePtr<Form>& out, int index) const
{
    // Cleared first, so a handle the caller left in out is not mistaken for a child when there is
    // no graphic.
    out = SharePtr<Form>();
    if (const Form* g = m_content->graphic.Get()) g->GetChild(out, index);
}

void GraphicFrame::AppendChild(const SharePtr<Form>& child)
{
    if (Form* g = m_content->graphic.Get()) g->AppendChild(child);
}

void GraphicFrame::InsertChild(int index, const SharePtr<Form>& child)
{
    if (Form* g = m_content->graphic.Get()) g->InsertChild(index, child);
}

void GraphicFrame::RemoveChild(SharePtr<Form>& out, int index)
{
    out = SharePtr<Form>();
    if (Form* g = m_content->graphic.Get()) g->RemoveChild(out, index);
}

// The frame stores no owner itself. A walk up from the frame therefore goes on from the graphic's
// owner, and SetOwner has no effect while there is no graphic.
Form* GraphicFrame::GetOwner()
{
    Form* g = m_content->graphic.Get();
    return g ? g->GetOwner() : nullptr;
}

const Form* GraphicFrame::GetOwner() const
{
    const Form* g = m_content->graphic.Get();
    return g ? g->GetOwner() : nullptr;
}

void GraphicFrame::SetOwner(Form* owner)
{
    if (Form* g = m_content->graphic.Get()) g->SetOwner(owner);
}

void GraphicFrame::ExportProperties(Property::PropertyBag& bag, const Theme* theme)
{
    if (const SharePtr<Form> g = GetGraphic(); g.Get()) g->ExportProperties(bag, theme);
}

void GraphicFrame::ImportProperties(Property::PropertyBag& bag, const Theme* theme)
{
    if (const SharePtr<Form> g = GetGraphic(); g.Get()) g->ImportProperties(bag, theme);
}

void GraphicFrame::Accept(Visitor& visitor)
{
    // This call is not passed on: the visitor receives the frame and has to ask it for the graphic
    // if it wants that.
    visitor.VisitGraphicFrame(this);
}

bool GraphicFrame::HitTestOutline(Surface& surface, const PointF& point, float tolerance)
{
    const SharePtr<Form> g = GetGraphic();
    return g.Get() && g->HitTestOutline(surface, point, tolerance);
}

bool GraphicFrame::HitTest(Surface& surface, const PointF& point, bool withFill)
{
    const SharePtr<Form> g = GetGraphic();
    return g.Get() && g->HitTest(surface, point, withFill);
}

void* GraphicFrame::GetExtension()
{
    const SharePtr<Form> g = GetGraphic();
    return g.Get() ? g->GetExtension() : nullptr;
}

void GraphicFrame::Changed(int fromChild, bool dropAll)
{
    if (const SharePtr<Form> g = GetGraphic(); g.Get()) g->Changed(fromChild, dropAll);
}

void GraphicFrame::CreateData(SharePtr<Data>& out, const Qel::Type::Flag& parts)
{
    out = SharePtr<Data>::Adopt(std::make_unique<GraphicFrameData>(*this, parts));
}

// ---- GraphicFrameData ----

GraphicFrameData::GraphicFrameData(GraphicFrame& frame, const Qel::Type::Flag& flags)
    : m_flags(flags), m_frame(&frame)
{
    const SharePtr<Form> graphic = frame.GetGraphic();
    // A clone is needed because the live graphic goes on changing after the snapshot.
    if (graphic.Get()) m_saved.graphic = SharePtr<Form>::Adopt(graphic->Clone());
    // Sites are saved under the same flag that Swap tests. If the two tests differed, Swap could
    // give the frame sites that were never taken from it.
    if (flags.Word(0) & SnapshotPart::Geometry) m_saved.sites = frame.GetContent().sites;
}

GraphicFrameData::~GraphicFrameData() = default;

// Exchanges rather than restores, so a second call brings back the state before the first.
int GraphicFrameData::Swap()
{
    auto* saved = dynamic_cast<Graphic*>(m_saved.graphic.Get());
    auto* live = dynamic_cast<Graphic*>(m_frame->GetGraphic().Get());
    // The contents are swapped, not the handles, so the live graphic stays the same object for
    // whoever else holds it. A missing graphic, or one that is not a Graphic, is left alone.
    if (saved && live) saved->SwapData(*live);
    if (m_flags.Word(0) & SnapshotPart::Geometry)
        std::swap(m_saved.sites.sites, m_frame->GetContent().sites.sites);
    // Reported last, so that whoever reacts finds both the graphic and the sites exchanged.
    m_frame->Changed(0, true);
    return 0;
}

void GraphicFrameData::GetBounds(OptRectF& out, const Theme* theme)
{
    // Measures the live frame, not the saved clone, so the result may differ before and after
    // Swap.
    m_frame->GetDrawnBounds(out, theme, Qel::Type::Flag(0, 0));
}

} // namespace Qel::Shape
