/*
 * Plays the current page's animations by passing work between the engine, the page's start
 * animation and the view. A start or trigger call registers this object as the engine's notify
 * site before any group starts, and timer ticks then enter through OnEngineTimer and come back as
 * group, event and view callbacks. A finished click group advances the start animation, or tells
 * the view that nothing is left. Dirty rectangles gather in page pixels in m_dirty until a flush
 * renders them and maps them to the window. Page, timeline and shapes are looked up from the frame
 * buffers on every call, so a page change needs no update here, but StopPage must end the old
 * sequence.
 */
#include "ruzu/animation/shapeanimationmanager.h"

#include "animation/engine/shapeanimationengine.h"
#include "animation/text/textunitops.h"
#include "document/pages/animationrecords.h"
#include "document/pages/slidepage.h"
#include "ruzu/navigation/ruzupage.h"
#include "ruzu/render/framebuffers.h"
#include "ruzu/render/ruzushapecontainer.h"

#include <algorithm>

namespace Stsa {

namespace ShapeAnimationManagerImpl {

// An inverted rectangle counts as empty too, not just one of zero width or height.
bool IsEmptyRect(const RECT& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

// An empty operand is skipped instead of merged. Otherwise the reset value {0,0,0,0} joined with
// {100,50,200,80} would give {0,0,200,80} and drag the page origin into the area.
RECT UnionRect(const RECT& a, const RECT& b)
{
    if (IsEmptyRect(a)) return b;
    if (IsEmptyRect(b)) return a;
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

// Keeps a timer tick from running the engine while an earlier tick is still
// inside it (a message loop run from inside a tick would re-enter).
bool g_animationTickRunning = false;

// The flag is shared by every manager in the process. A nested guard finds it set, reports not
// entered and leaves it set on destruction, so the outermost guard alone clears it.
class TickGuard
{
public:
    // The initializer reads the flag before the body sets it; with the order reversed no tick
    // would ever enter.
    TickGuard() : m_entered(!g_animationTickRunning) { g_animationTickRunning = true; }
    ~TickGuard()
    {
        if (m_entered) g_animationTickRunning = false;
    }
    TickGuard(const TickGuard&) = delete;
    TickGuard& operator=(const TickGuard&) = delete;
    bool Entered() const { return m_entered; }

private:
    bool m_entered;
};

} // namespace ShapeAnimationManagerImpl

// Buffers, site and engine are not owned and must outlive the manager. The start animation is
// created without a timeline here; StartPageAnimations replaces it with one for the page.
CZorShapeAnimationManager::CZorShapeAnimationManager(RuzuFrameBuffers& buffers,
                                                     IZorRuzuAnimationManagerSite* site,
                                                     IShapeAnimationEngine* engine)
    : m_buffers(buffers), m_site(site), m_engine(engine ? *engine : CShapeAnimationEngine::Instance())
{
    m_start =
        CZorRuzuStartAnimationFactory::Create(CZorRuzuStartAnimationFactory::kRun, m_engine, this, nullptr);
}

CZorShapeAnimationManager::~CZorShapeAnimationManager()
{
    // Takes this object out of the engine as notify site before its members are destroyed.
    StopPage();
    m_dirty = RECT{};
}

void CZorShapeAnimationManager::StopPage()
{
    if (m_start) m_start->StopAll();
    // Cleared after StopAll, so that the stop itself still runs with the notify site in place.
    m_engine.SetNotifySite(nullptr);
    m_start =
        CZorRuzuStartAnimationFactory::Create(CZorRuzuStartAnimationFactory::kRun, m_engine, this, nullptr);
    // The old page's area must not be merged into the next page's first flush.
    m_dirty = RECT{};
}

CZorRuzuPage* CZorShapeAnimationManager::CurrentPage() const
{
    return m_buffers.GetPage();
}

AnimationTimeline* CZorShapeAnimationManager::GetCurrentTimeline() const
{
    CZorRuzuPage* page = CurrentPage();
    CZorSlidePage* slide = page ? page->GetSlide() : nullptr;
    // Null as well when the slide's timeline is of another type.
    return slide ? dynamic_cast<AnimationTimeline*>(slide->GetTimeline()) : nullptr;
}

int CZorShapeAnimationManager::StartPageAnimations()
{
    m_start = CZorRuzuStartAnimationFactory::Create(CZorRuzuStartAnimationFactory::kRun, m_engine, this,
                                                    GetCurrentTimeline());
    if (!m_start) return 0;
    m_engine.SetNotifySite(this);
    // On failure the view keeps its state, since state 3 is set only after a successful start.
    if (!m_start->Reset()) return 0;
    m_start->Start();
    if (m_site) m_site->SetRuzuState(3);
    return 1;
}

int CZorShapeAnimationManager::TriggerShapeAnimation(int shapeId)
{
    AnimationTimeline* timeline = GetCurrentTimeline();
    if (!timeline) return 0;
    CAnimationTimelineShapeGroups& groups = timeline->ShapeGroups();
    AnimationGroup* group = groups.CurrentGroup(shapeId);
    if (group) {
        // Triggered again while it plays: it starts over.
        if (m_engine.IsScheduled(group)) m_engine.StopGroup(group);
        groups.Rewind(shapeId);
        // Fetched again because the rewind can change which group is current.
        group = groups.CurrentGroup(shapeId);
    }
    if (!group) return 0;
    m_engine.SetNotifySite(this);
    if (!m_engine.Schedule(group)) return 0;
    m_engine.StartGroup(group);
    // An engine already running, for click groups say, takes the new group without a second start.
    if (!m_engine.IsRunning()) m_engine.Start(this);
    return 1;
}

void CZorShapeAnimationManager::OnEngineTimer(UINT timerId)
{
    const ShapeAnimationManagerImpl::TickGuard guard;
    if (!guard.Entered()) return;
    // The second condition lets shape-triggered groups tick while the view is not in state 3.
    if ((m_site && m_site->GetRuzuState() == 3) || m_engine.IsRunning()) m_engine.OnTimer(timerId);
}

// ---- notify site

int CZorShapeAnimationManager::OnGroupStarted(AnimationGroup* group)
{
    if (m_site) m_site->OnAnimationGroupStarted(group);
    return 1;
}

int CZorShapeAnimationManager::OnGroupFinished(AnimationGroup* group)
{
    if (!group) return 0;
    AnimationTimeline* timeline = GetCurrentTimeline();
    if (!timeline) {
        if (!m_site) return 0;
        m_site->RefreshFrameUI();
        m_site->RedrawPageRect(m_dirty);
        m_site->OnAllGroupsDone();
        return 0;
    }
    // m_dirty is passed on but not reset here. Right after a flush it is empty, which the view
    // takes as the whole page.
    if (m_site) m_site->RedrawPageRect(m_dirty);
    if (group->triggerKind == AnimationGroup::kShapeTrigger) {
        // The shape can start its sequence again.
        timeline->ShapeGroups().Rewind(group->triggerShape);
        timeline->ShapeGroups().CurrentGroup(group->triggerShape);
        return 1;
    }
    // A group that is not the start animation's current one (stopped with
    // the page, say) moves nothing on.
    if (!m_start || m_start->CurrentGroup() != group) return 1;
    if (m_start->Advance())
        m_start->Start();
    else if (m_site)
        m_site->OnAllGroupsDone();
    return 1;
}

int CZorShapeAnimationManager::OnGroupStopped(AnimationGroup*)
{
    return 1;
}

int CZorShapeAnimationManager::OnGroupProgress(AnimationGroup*, DWORD)
{
    return 1;
}

int CZorShapeAnimationManager::OnEventStarted(AnimationGroup*, AnimationEvent* event)
{
    CZorRuzuPage* page = CurrentPage();
    CZorRuzuShapeContainer* shapes = page ? page->GetRuzuShapes() : nullptr;
    // An event whose shape is not on the page is answered with 0 and plays no sound.
    if (!event || !shapes || !shapes->FindShape(event->shapeId, 0)) return 0;
    if (m_site) m_site->PlayEffectSound(*event);
    return 1;
}

int CZorShapeAnimationManager::OnEventFinished(AnimationGroup* group, AnimationEvent* event)
{
    if (!group || !event) return 0;
    // What the engine left dirty is drawn in the show's other views too.
    if (m_site) m_site->RedrawOtherViews(m_dirty);
    return 1;
}

// ---- view site

int CZorShapeAnimationManager::GetPageViewRect(RECT* rect)
{
    if (!rect || !m_site) return 0;
    *rect = m_site->GetViewPageRect();
    return 1;
}

int CZorShapeAnimationManager::GetPageRect(RECT* rect)
{
    CZorRuzuPage* page = CurrentPage();
    if (!rect || !page) return 0;
    const float zoom = m_buffers.GetZoom();
    // Example: a frame of 1501 pixels at zoom 1.5 gives 1000.67, and adding 0.5 before the cast
    // rounds it to 1001. A zoom of 0 or less gives an empty rectangle, still with result 1.
    const SIZE size = m_buffers.GetFrameBitmapSize();
    // The page in page pixels: the frame's size at zoom 1.
    *rect = zoom > 0.0f ? RECT{0, 0, LONG(float(size.cx) / zoom + 0.5f), LONG(float(size.cy) / zoom + 0.5f)}
                        : RECT{};
    return 1;
}

int CZorShapeAnimationManager::SetTimer(UINT id, UINT milliseconds)
{
    return m_site ? m_site->StartViewTimer(id, milliseconds) : 0;
}

int CZorShapeAnimationManager::KillTimer(UINT id)
{
    return m_site ? m_site->StopViewTimer(id) : 0;
}

IShapeContainer* CZorShapeAnimationManager::GetShapeContainer()
{
    CZorRuzuPage* page = CurrentPage();
    return page ? page->GetRuzuShapes() : nullptr;
}

int CZorShapeAnimationManager::PlayMedia(int shapeId, int loop)
{
    if (!m_site) return 0;
    m_site->StartShapeMedia(shapeId, loop);
    return 1;
}

int CZorShapeAnimationManager::ToggleMediaPause(int shapeId, int loop)
{
    if (!m_site) return 0;
    m_site->PauseShapeMedia(shapeId, loop);
    return 1;
}

int CZorShapeAnimationManager::StopMedia(int shapeId)
{
    if (!m_site) return 0;
    m_site->StopShapeMedia(shapeId);
    return 1;
}

int CZorShapeAnimationManager::MoveMediaWindow(int shapeId)
{
    if (!m_site) return 0;
    m_site->MoveShapeMedia(shapeId);
    return 1;
}

int CZorShapeAnimationManager::AddDirtyRect(const RECT& rect)
{
    m_dirty = ShapeAnimationManagerImpl::UnionRect(m_dirty, rect);
    return 1;
}

int CZorShapeAnimationManager::FlushDirtyRect()
{
    using namespace ShapeAnimationManagerImpl;
    const RECT dirty = m_dirty;
    // Emptied before rendering, so a rectangle added while the frame renders waits for the next
    // flush instead of being lost.
    m_dirty = RECT{};
    if (IsEmptyRect(dirty)) return 1;
    m_buffers.RenderFrame(&dirty);
    if (!m_site) return 1;
    const float zoom = m_buffers.GetZoom();
    const RECT page = m_site->GetViewPageRect();
    RECT device = PageRectToDeviceRect(dirty, 0.0f, 0.0f, zoom);
    // The scaled rectangle is relative to the page, so the page's place in the window is added:
    // {20,40,60,80} with the page at (100,50) becomes {120,90,160,130}.
    device = RECT{device.left + page.left, device.top + page.top, device.right + page.left,
                  device.bottom + page.top};
    // In a small window every flush repaints it whole.
    const SIZE client = m_site->GetViewClientSize();
    // Both sides must be under 400: a 300 by 500 window still repaints just the dirty part.
    if (client.cx < 400 && client.cy < 400) device = RECT{0, 0, client.cx, client.cy};
    m_site->InvalidateDeviceRect(device);
    return 1;
}

IRuzuTextContainer* CZorShapeAnimationManager::GetRuzuTextContainer()
{
    CZorRuzuPage* page = CurrentPage();
    // Points into the page, so it must not be kept beyond the page's life.
    return page ? &page->GetTextUnits() : nullptr;
}

const ShapeBuildList* CZorShapeAnimationManager::GetBuildList()
{
    const AnimationTimeline* timeline = GetCurrentTimeline();
    return timeline ? &timeline->GetBuildList() : nullptr;
}

} // namespace Stsa
