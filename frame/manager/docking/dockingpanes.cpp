/*
 * Keeps the docking panes of a frame in containers, one for each side in m_containers and one
 * inside each floating window in m_frames. Panes move between them with TakePanesOf: FloatPane
 * empties a side into a new window, while DockFloatingPaneFrame and ReturnFloatingPanesToSites
 * bring panes back. After such a move a side is recomputed, and the owner is asked for a new
 * layout where the method does not leave that to its caller. WritePaneFrame and ReadPaneFrame
 * store and rebuild the floating windows and must agree on the record's order.
 */
#include "frame/manager/docking/dockingpanes.h"

#include "foundation/stream/qelbufstream.h"
#include "platform/ui/skin.h"
#include "platform/ui/window.h"
#include "platform/win/message.h"
#include "platform/win/window.h"

#include <algorithm>
#include <cstdlib>

namespace QelDockingPanesImpl {

// What a stored floating frame may hold.
constexpr int kMaxStoredFramePanes = 256;
// Limits for a rectangle read from a stored layout: the largest width or height, and below it the
// largest distance of the left or top edge from zero.
constexpr LONG kMaxPaneFrameExtent = 16384;
constexpr LONG kMaxPaneFrameCoordinate = 32767;
// The skin's window kind whose frame margins a floating frame has.
constexpr int kFloatingFrameMetrics = 7;

} // namespace QelDockingPanesImpl

// The owner is kept as a plain pointer and used without a null test, so it must be valid and
// outlive this object.
CQelDockingPanes::CQelDockingPanes(IQelDockingPanesOwner* owner, CQelPaneManager::FrameCommand frameCommand)
    : m_owner(owner), m_panes(std::move(frameCommand))
{}

CQelDockingPanes::~CQelDockingPanes()
{
    // The frames let go of their windows before the containers and panes go.
    m_frames.clear();
}

// ---------------------------------------------------------------------------
// The sides' containers

CQelPaneContainer* CQelDockingPanes::GetSitePaneContainer(int side)
{
    // The owner is told on each request, also when the container exists already.
    m_owner->PrepareDockSite(side);
    // The lookup adds an empty entry for a new side, which the next line fills at once. The
    // containers are held by pointer, so their addresses stay the same when further sides are
    // added.
    std::unique_ptr<CQelPaneContainer>& container = m_containers[side];
    if (!container) container = std::make_unique<CQelPaneContainer>(side);
    return container.get();
}

// Unlike GetSitePaneContainer this creates nothing and does not touch the owner; a side not yet
// asked for gives null.
CQelPaneContainer* CQelDockingPanes::FindSitePaneContainer(int side) const
{
    const auto it = m_containers.find(side);
    return it != m_containers.end() ? it->second.get() : nullptr;
}

bool CQelDockingPanes::TogglePaneSite(int side, int param)
{
    (void)param;
    CQelPaneContainer* container = GetSitePaneContainer(side);
    // The condition covers everything before the question mark. A hidden side with panes is shown,
    // a shown side with panes is hidden, and an empty side always ends up hidden.
    container->SetShown(!container->IsShown() || container->IsEmpty() ? !container->IsEmpty() : false);
    m_owner->RequestPaneLayout();
    return true;
}

bool CQelDockingPanes::IsPaneSiteShown(int side) const
{
    const CQelPaneContainer* container = FindSitePaneContainer(side);
    return container && container->IsShown() && !container->IsEmpty();
}

// Tells a side's container from a floating one: the pointer is compared with the four sides, and a
// floating container or null gives null.
CQelPaneContainer* CQelDockingPanes::FindPaneSiteByContainer(const CQelPaneContainer* container) const
{
    for (const int side : {0, 1, 2, 3})
        if (CQelPaneContainer* site = FindSitePaneContainer(side); site && site == container) return site;
    return nullptr;
}

// Gathers the panes of the other three sides on the left when swap is true, on the right when it
// is false. Layout is requested once, after the last side has been emptied.
void CQelDockingPanes::MovePaneSites(bool swap)
{
    const int targetSide = swap ? 0 : 2;
    CQelPaneContainer* target = GetSitePaneContainer(targetSide);
    for (const int side : swap ? std::vector<int>{2, 1, 3} : std::vector<int>{0, 1, 3}) {
        CQelPaneContainer* source = GetSitePaneContainer(side);
        if (source->IsEmpty()) continue;
        const bool wasEmpty = target->IsEmpty();
        target->TakePanesOf(*source);
        // An empty target takes over the mode of the first side that brings panes. Later sides
        // find it filled and leave its mode alone, as does the first one when the target already
        // held panes.
        if (wasEmpty) {
            target->SetMode(source->GetMode());
            target->SetShown(true);
        }
        source->SetShown(false);
        source->Recompute();
    }
    target->Recompute();
    m_owner->RequestPaneLayout();
}

// Puts the panes back on the sides they name, clamping a side outside 0 to 3. The vertical flag of
// a pane counts only while the workspace itself is not vertical.
void CQelDockingPanes::ReattachPanesToSites()
{
    const bool vertical = !m_owner->IsWorkspaceVertical();
    for (IQelDockingPane* pane = m_panes.NextPane(nullptr); pane; pane = m_panes.NextPane(pane)) {
        const int side = std::clamp(pane->GetPaneDockSide(), 0, 3);
        CQelPaneContainer* container = GetSitePaneContainer(side);
        // A pane that floats stays in its window.
        if (FindFloatingPaneFrameOf(pane)) continue;
        container->AddPane(pane, (pane->GetDockFlags() & CQelDockingPane::kVerticalFlag) && vertical);
        // Bit 0 of the dock flags says whether the pane is shown. It must be applied before the
        // container is asked for a visible pane on the next line.
        pane->SetPaneShown((pane->GetDockFlags() & 1) != 0);
        container->SetShown(container->HasVisiblePane());
    }
    // Recomputed once per side after the panes are in, instead of once per pane.
    for (auto& [side, container] : m_containers)
        if (container->GetFirstPane()) container->Recompute();
}

// ---------------------------------------------------------------------------
// Showing and hiding panes

bool CQelDockingPanes::RuzuPane(int id, bool ruzu, int param)
{
    // Floating windows are searched before the sides. The result is false for an unknown pane, for
    // one held by no container and for a change its container refuses.
    IQelDockingPane* pane = m_panes.FindPane(id);
    if (!pane) return false;
    for (const auto& frame : m_frames) {
        CQelPaneContainer* container = frame->GetContainer();
        if (!container->Contains(pane) || !container->AcceptsChange(ruzu, param)) continue;
        container->ApplyVisibility(pane, ruzu);
        // The window follows its panes: it is shown while at least one is visible and hidden with
        // the last one.
        if (container->HasVisiblePane()) {
            frame->RuzuWindow(SW_SHOW);
            // Sent, not posted, so the window has dealt with it before this method returns.
            if (frame->GetWindow()) SendMessageW(frame->GetWindow(), WM_SIZE, SIZE_RESTORED, 0);
        } else {
            frame->RuzuWindow(SW_HIDE);
        }
        return true;
    }
    for (const int side : {0, 1, 2, 3}) {
        CQelPaneContainer* container = FindSitePaneContainer(side);
        if (!container || !container->Contains(pane)) continue;
        if (pane->IsPaneShown() != ruzu) {
            if (!container->AcceptsChange(ruzu, param) || !container->ApplyVisibility(pane, ruzu))
                return false;
            // The count is taken after the change, so 1 means that this pane is the first visible
            // one and the side has to open. A second pane needs no new layout here; hiding the
            // last one closes the side.
            if (ruzu && container->CountVisiblePanes() == 1) {
                container->SetShown(true);
                m_owner->RequestPaneLayout();
            } else if (!ruzu && !container->HasVisiblePane()) {
                container->SetShown(false);
                m_owner->RequestPaneLayout();
            }
        } else if (ruzu && !pane->IsPaneActive()) {
            container->Activate(pane);
        }
        return true;
    }
    return false;
}

// Works out the pane's mode first, then shows or hides the pane according to it. The result says
// only that the pane exists; whether RuzuPane succeeded is not passed on.
bool CQelDockingPanes::SetPaneMode(int id, bool ruzu)
{
    IQelDockingPane* pane = m_panes.FindPane(id);
    if (!pane) return false;
    const DWORD options = pane->GetOptionFlags();
    const bool shown = pane->IsPaneShown();
    // Example: a hidden pane with mode 0 and its auto flag clear is asked to show. The mode
    // becomes 2, and the next block then finds the flag different from the request, sets it and
    // shows the pane. A shown pane asked to hide gets mode 0 and goes on to the last block.
    if (!(options & CQelDockingPane::kFollowsRequest)) {
        const int mode = pane->GetPaneMode();
        if (ruzu) {
            if (!shown && pane->GetAutoFlag())
                pane->SetPaneMode(1);
            else if (mode == (shown ? 1 : 0))
                pane->SetPaneMode(2);
        } else if (!shown) {
            if (mode == 0) pane->SetPaneMode(2);
        } else {
            pane->SetPaneMode(0);
        }
    }
    if (((options & CQelDockingPane::kFollowsRequest) || pane->GetPaneMode() == 2) &&
        pane->GetAutoFlag() != ruzu) {
        pane->SetAutoFlag(ruzu);
        RuzuPane(id, ruzu, 1);
    }
    // The shown state is read again rather than taken from the variable above, because the
    // preceding block may have hidden the pane already.
    if (!ruzu && pane->IsPaneShown() && !(options & CQelDockingPane::kKeepShownOnHide)) {
        RuzuPane(id, false, 1);
        pane->SetAutoFlag(false);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Floating frames

bool CQelDockingPanes::FloatPane(CQelPaneContainer* container, const RECT& initialRect, bool startMove)
{
    // Only a side's container can be floated; a container that already floats, or null, is refused
    // before anything changes.
    CQelPaneContainer* site = FindPaneSiteByContainer(container);
    if (!site || site->IsEmpty()) return false;
    const int side = site->GetSide();
    // The container's place on its side (client coordinates of the frame).
    const RECT docked = site->GetRect();
    // The panes leave the side in a container of their own; the first one
    // leaves its docked display, and comes back to this side.
    auto moving = std::make_unique<CQelPaneContainer>(side);
    moving->TakePanesOf(*site);
    moving->SetShown(true);
    moving->SetMode(site->GetMode());
    site->SetShown(false);
    site->Recompute();
    if (IQelDockingPane* first = moving->GetFirstPane()) moving->Activate(first);
    // The floating rectangle: the container's corner, its size less the
    // margins of a floating window's frame, pushed off the edge it was
    // docked at so that it does not drop back (client coordinates of the
    // frame, then the screen's). A container never laid out floats at the
    // rectangle given.
    const bool given = initialRect.right > initialRect.left && initialRect.bottom > initialRect.top;
    RECT rect = given ? initialRect : RECT{0, 0, 200, 300};
    RECT origin{};
    HWND frameWindow = m_owner->GetPaneFrameWindow();
    const bool placed = QelGetWindowScreenRect(frameWindow, &origin);
    if (docked.right > docked.left && docked.bottom > docked.top) {
        const RECT margins = QelGetWindowMetricsMargins(QelDockingPanesImpl::kFloatingFrameMetrics);
        const RECT layout = m_owner->GetPaneLayoutRect();
        // A container 250 wide with margins of 8 on both sides gives 234. The lower bound of 1
        // keeps a container narrower than the margins from giving an empty rectangle.
        const LONG w = std::max(LONG(1), docked.right - docked.left - margins.left - margins.right);
        const LONG h = std::max(LONG(1), docked.bottom - docked.top - margins.top - margins.bottom);
        rect = RECT{docked.left, docked.top, docked.left + w, docked.top + h};
        // Applies only when the rectangle reaches past the layout on its own side, and keeps its
        // size. On the left, with the layout starting at 0, an edge at -3 moves to 1; on the
        // right, with the layout ending at 1000, an edge at 1004 moves to 999.
        if (side == 0 && rect.left < layout.left) rect.left = layout.left + 1, rect.right = rect.left + w;
        if (side == 1 && rect.top < layout.top) rect.top = layout.top + 1, rect.bottom = rect.top + h;
        if (side == 2 && rect.right > layout.right) rect.right = layout.right - 1, rect.left = rect.right - w;
        if (side == 3 && rect.bottom > layout.bottom)
            rect.bottom = layout.bottom - 1, rect.top = rect.bottom - h;
        if (placed)
            rect = RECT{rect.left + origin.left, rect.top + origin.top, rect.right + origin.left,
                        rect.bottom + origin.top};
    } else if (!given && placed) {
        // With neither a docked place nor a given rectangle, the default 200 by 300 is put at the
        // frame window's corner.
        rect = RECT{origin.left, origin.top, origin.left + 200, origin.top + 300};
    }
    // The window is made at the rectangle given (where a drag tore the
    // panes off), and stands where its panes stood unless it follows the
    // pointer from there.
    auto frame = std::make_unique<CQelFloatingPaneFrame>(std::move(moving));
    if (!frame->Create(frameWindow, given ? initialRect : rect)) {
        // The panes go back where they were.
        site->TakePanesOf(*frame->GetContainer());
        // The side was hidden when its panes left, so it is shown again before it is recomputed.
        site->SetShown(true);
        site->Recompute();
        return false;
    }
    // Taken before the pointer is moved into the list, after which the local one is empty.
    CQelFloatingPaneFrame* made = frame.get();
    WatchPaneFrame(*made);
    m_frames.push_back(std::move(frame));
    if (!startMove) QelSetWindowScreenRect(made->GetWindow(), rect);
    m_owner->RequestPaneLayout();
    made->RuzuWindow(SW_SHOW);
    // Posted, so following the pointer starts from the message loop after this method has
    // returned.
    if (startMove) PostMessageW(made->GetWindow(), CQelFloatingPaneFrame::kFollowMouseMessage, 0, 0);
    return true;
}

// The handler keeps a pointer to this object, so a frame must not outlive it; the frames are owned
// by m_frames and go with it. It reports the container the window holds at the time of the call.
void CQelDockingPanes::WatchPaneFrame(CQelFloatingPaneFrame& frame)
{
    frame.SetPointerHandler(
        [this](CQelFloatingPaneFrame* window) { m_owner->SetHotPaneContainer(window->GetContainer()); });
}

bool CQelDockingPanes::DockFloatingPaneFrame(CQelFloatingPaneFrame* frame, bool keepFloating)
{
    // The pointer is only compared until it is found in the list, so one to a frame that is gone
    // is refused without being used. A frame whose container is not shown is refused too.
    const auto it =
        std::find_if(m_frames.begin(), m_frames.end(), [frame](const auto& f) { return f.get() == frame; });
    if (it == m_frames.end() || !frame->GetContainer()->IsShown()) return false;
    CQelPaneContainer* floating = frame->GetContainer();
    if (frame->GetWindow()) ShowWindow(frame->GetWindow(), SW_HIDE);
    const int side = std::clamp(floating->GetSide(), 0, 3);
    CQelPaneContainer* target = GetSitePaneContainer(side);
    target->SetRect(floating->GetRect());
    // This has to come before the panes are taken over, since the floating container has none left
    // afterwards.
    if (!keepFloating)
        for (int i = 0; i < floating->GetPaneCount(); ++i)
            floating->GetPaneAt(i)->SetPaneMode(0);
    target->TakePanesOf(*floating);
    target->SetShown(target->HasVisiblePane());
    target->Recompute();
    m_owner->RequestPaneLayout();
    // The pointer was over the window: the side's container takes that over.
    if (m_owner->GetHotPaneContainer() == floating) m_owner->SetHotPaneContainer(target);
    // The flag is set before the erase, which destroys the frame and its container; the caller's
    // pointer is then no longer valid. A frame that still holds panes stays in the list, but
    // GetStoredPaneFrames leaves it out as docked.
    frame->SetDocked(true);
    if (floating->IsEmpty()) m_frames.erase(it);
    return true;
}

void CQelDockingPanes::RestoreFloatingPanes()
{
    for (const auto& frame : m_frames) {
        CQelPaneContainer* container = frame->GetContainer();
        // Windows whose container is marked hidden stay as they are.
        if (!container->IsShown()) continue;
        frame->RuzuWindow(SW_SHOW);
        if (IQelDockingPane* first = container->GetFirstPane()) container->Activate(first);
    }
}

CQelFloatingPaneFrame* CQelDockingPanes::FindFloatingPaneFrame(const CQelPaneContainer* container) const
{
    // Null stands for no particular container and gives the first frame, if there is one.
    if (!container) return m_frames.empty() ? nullptr : m_frames.front().get();
    for (const auto& frame : m_frames)
        if (frame->GetContainer() == container) return frame.get();
    return nullptr;
}

// The other methods use this as the test for whether a pane floats; null means that it does not.
CQelFloatingPaneFrame* CQelDockingPanes::FindFloatingPaneFrameOf(const IQelDockingPane* pane) const
{
    for (const auto& frame : m_frames)
        if (frame->GetContainer()->Contains(pane)) return frame.get();
    return nullptr;
}

CQelFloatingPaneFrame* CQelDockingPanes::GetPaneFrameAt(int index) const
{
    return index >= 0 && index < int(m_frames.size()) ? m_frames[size_t(index)].get() : nullptr;
}

CQelPaneContainer* CQelDockingPanes::HitTestFloatingPaneFrames(const CQelPaneContainer* exclude,
                                                               POINT screen) const
{
    // The first match in list order wins, without regard to which window lies on top. The exclude
    // argument lets a caller leave out one container, and null leaves out none.
    for (const auto& frame : m_frames)
        if (frame->GetContainer() != exclude && frame->ContainsPoint(screen)) return frame->GetContainer();
    return nullptr;
}

void CQelDockingPanes::ToggleFloatingPanes()
{
    // Decided once for the whole group: with one of three windows visible, all three are hidden,
    // and the next call shows all three.
    const bool anyVisible =
        std::any_of(m_frames.begin(), m_frames.end(), [](const auto& f) { return f->IsVisible(); });
    for (const auto& frame : m_frames)
        frame->RuzuWindow(anyVisible ? SW_HIDE : SW_SHOW);
}

void CQelDockingPanes::RuzuFloatingPaneFrames(bool ruzu, int param)
{
    // Goes from the newest frame to the oldest. Closed frames are passed over, and a container may
    // refuse the change for its own window.
    for (auto it = m_frames.rbegin(); it != m_frames.rend(); ++it)
        if (!(*it)->IsClosed() && (*it)->GetContainer()->AcceptsChange(ruzu, param))
            (*it)->RuzuWindow(ruzu ? SW_SHOW : SW_HIDE);
}

int CQelDockingPanes::CountOpenFloatingPaneFrames() const
{
    return int(std::count_if(m_frames.begin(), m_frames.end(), [](const auto& f) { return !f->IsClosed(); }));
}

// Counts windows and not panes: a window with three visible panes adds one, and a window whose
// panes are all hidden adds nothing.
int CQelDockingPanes::CountVisibleFloatingPanes() const
{
    return int(std::count_if(m_frames.begin(), m_frames.end(), [](const auto& f) {
        return !f->IsClosed() && f->GetContainer()->IsShown() && f->GetContainer()->HasVisiblePane();
    }));
}

std::vector<HWND> CQelDockingPanes::GetPaneFrameWindows() const
{
    std::vector<HWND> windows;
    for (const auto& frame : m_frames)
        if (HWND w = frame->GetWindow()) windows.push_back(w);
    return windows;
}

void CQelDockingPanes::PaintFramesActive(HWND except)
{
    // Null as the exception matches no window here, so all frames that have a window are painted
    // active.
    for (const auto& frame : m_frames)
        if (frame->GetWindow() && frame->GetWindow() != except) frame->SetPaintedActive(true);
}

// ---------------------------------------------------------------------------
// The stored layout's floating frames

std::vector<CQelFloatingPaneFrame*> CQelDockingPanes::GetStoredPaneFrames() const
{
    // The pointers remain owned by m_frames and are good only until a frame is docked or the list
    // is cleared.
    std::vector<CQelFloatingPaneFrame*> frames;
    for (const auto& frame : m_frames)
        if (!frame->IsDocked() && !frame->GetContainer()->IsEmpty()) frames.push_back(frame.get());
    return frames;
}

bool CQelDockingPanes::WritePaneFrame(CQelBufStream& stream, CQelFloatingPaneFrame& frame) const
{
    CQelPaneContainer* container = frame.GetContainer();
    RECT r = container->GetRect();
    // The window's present place on the screen replaces the container's rectangle, which is what
    // gets stored when there is no window.
    if (frame.GetWindow()) (void)QelGetWindowScreenRect(frame.GetWindow(), &r);
    // Capped at the number ReadPaneFrame accepts, so a written record is not refused for its
    // count.
    const int panes = std::min(container->GetPaneCount(), QelDockingPanesImpl::kMaxStoredFramePanes);
    // Ten integers in the order ReadPaneFrame takes them, followed by an id and a shown flag per
    // pane. A frame with two panes takes 10 + 2 * 2 = 14 integers.
    const LONG head[] = {container->GetSide(),
                         container->IsShown() ? 1 : 0,
                         container->GetMode(),
                         frame.IsClosed() ? 1 : 0,
                         frame.IsVisible() ? 1 : 0,
                         r.left,
                         r.top,
                         r.right,
                         r.bottom,
                         panes};
    for (const LONG v : head)
        if (!StreamWriteInt32(stream, v)) return false;
    for (int i = 0; i < panes; ++i) {
        IQelDockingPane* pane = container->GetPaneAt(i);
        if (!StreamWriteInt32(stream, pane->GetPaneId()) ||
            !StreamWriteInt32(stream, pane->IsPaneShown() ? 1 : 0))
            return false;
    }
    return true;
}

// False means that the stream ended early or the record is damaged. True means that the record was
// read to its end, even if no window came of it.
bool CQelDockingPanes::ReadPaneFrame(CQelBufStream& stream)
{
    using namespace QelDockingPanesImpl;
    LONG head[10] = {};
    for (LONG& v : head)
        if (!StreamReadInt32(v, stream)) return false;
    const LONG side = head[0], shown = head[1], mode = head[2], closed = head[3], visible = head[4];
    const RECT r{head[5], head[6], head[7], head[8]};
    const LONG panes = head[9];
    const LONG w = r.right - r.left, h = r.bottom - r.top;
    // Masking off the lowest bit of the combined flags refuses any value but 0 and 1: a 2 in one
    // of them leaves 2. Checking the count here also bounds the loop below.
    if (side < 0 || side > 3 || ((shown | closed | visible) & ~1) != 0 || mode < 0 || mode > 2 || w <= 0 ||
        h <= 0 || w > kMaxPaneFrameExtent || h > kMaxPaneFrameExtent ||
        std::abs(r.left) > kMaxPaneFrameCoordinate || std::abs(r.top) > kMaxPaneFrameCoordinate ||
        panes < 0 || panes > kMaxStoredFramePanes)
        return false;
    auto container = std::make_unique<CQelPaneContainer>(int(side));
    for (LONG i = 0; i < panes; ++i) {
        LONG id = 0, paneShown = 0;
        if (!StreamReadInt32(id, stream) || !StreamReadInt32(paneShown, stream) || (paneShown & ~1) != 0)
            return false;
        // A pane the frame no longer has is left out; one the record names
        // twice makes it a damaged record.
        IQelDockingPane* pane = m_panes.FindPane(int(id));
        if (!pane) continue;
        // The second test also catches a pane that an earlier record has already put in a floating
        // window.
        if (container->Contains(pane) || FindFloatingPaneFrameOf(pane)) return false;
        // The pane leaves the sides before it joins the new container, so that it is held in one
        // place. A side that loses its last visible pane is hidden, and a side that was hidden is
        // not opened.
        for (auto& [at, site] : m_containers)
            if (site->RemovePane(pane)) site->SetShown(site->HasVisiblePane() && site->IsShown());
        container->AddPane(pane, false);
        pane->SetPaneShown(paneShown != 0);
    }
    // None of the named panes exists any more, so no window is made, but the stream stands at the
    // next record.
    if (container->IsEmpty()) return true;
    container->SetShown(shown != 0);
    container->SetMode(int(mode));
    if (IQelDockingPane* first = container->GetFirstPane()) container->Activate(first);
    auto frame = std::make_unique<CQelFloatingPaneFrame>(std::move(container));
    if (!frame->Create(m_owner->GetPaneFrameWindow(), r)) {
        // Its panes go back to their side.
        CQelPaneContainer* site = GetSitePaneContainer(int(side));
        site->TakePanesOf(*frame->GetContainer());
        site->Recompute();
        // The record itself was sound and read in full, so reading can go on with the next one.
        return true;
    }
    WatchPaneFrame(*frame);
    // Closed takes precedence over visible when a record has both set.
    if (closed)
        frame->Close();
    else if (visible)
        frame->RuzuWindow(SW_SHOW);
    m_frames.push_back(std::move(frame));
    return true;
}

void CQelDockingPanes::ReturnFloatingPanesToSites()
{
    // The list is taken away first, so lookups made while the panes return find no floating frame.
    std::vector<std::unique_ptr<CQelFloatingPaneFrame>> frames = std::move(m_frames);
    m_frames.clear();
    // The hot container may belong to one of the windows about to be destroyed, so the owner has
    // to forget it.
    m_owner->SetHotPaneContainer(nullptr);
    for (const auto& frame : frames) {
        CQelPaneContainer* floating = frame->GetContainer();
        if (floating->IsEmpty()) continue;
        CQelPaneContainer* site = GetSitePaneContainer(std::clamp(floating->GetSide(), 0, 3));
        site->TakePanesOf(*floating);
        site->Recompute();
    }
    // Each object takes its window with it.
    frames.clear();
}

// Puts the shown panes that do not float back on their sides, one after another. Hidden ones are
// passed over and stay where they are.
bool CQelDockingPanes::ReinsertDockedPanes()
{
    if (m_containers.empty()) return true;
    bool inserted = true;
    for (IQelDockingPane* pane = m_panes.NextPane(nullptr); pane; pane = m_panes.NextPane(pane)) {
        if (FindFloatingPaneFrameOf(pane)) continue;
        // An id outside 0xAC00 to 0xACFF ends the run at once; panes handled before it keep their
        // new places.
        const int id = pane->GetPaneId();
        // Docking panes have the ids of the pane range.
        if (id < 0xAC00 || id > 0xACFF) return false;
        if (!pane->IsPaneShown()) continue;
        CQelPaneContainer* site = GetSitePaneContainer(std::clamp(pane->GetPaneDockSide(), 0, 3));
        const bool vertical =
            (pane->GetDockFlags() & CQelDockingPane::kVerticalFlag) && !m_owner->IsWorkspaceVertical();
        // Taken out of all sides first, including the target, so the pane cannot end up in two
        // containers. The target was fetched before this loop because fetching may add an entry to
        // the map.
        for (auto& [side, container] : m_containers)
            container->RemovePane(pane);
        inserted = site->AddPane(pane, vertical);
        // Shown state and sizes are brought up to date after each pane, since the next one may
        // belong to another side.
        site->SetShown(site->HasVisiblePane());
        site->Recompute();
    }
    return inserted;
}
