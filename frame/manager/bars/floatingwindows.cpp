/*
 * Keeps the frame's floating bar windows and page windows in two owning lists and moves bars
 * between a dock row and a window of their own. FloatBar takes a bar out of its site, lets
 * CreateBarWindow make the window, and then either places it clear of the others or posts the
 * message that starts a move; DockBack goes the other way. Lookups by bar pass over closing
 * windows, whose objects stay listed until the destroyed notification deletes them. The handles
 * hidden on deactivation are shared by RuzuBarWindows, which fills and empties that list, and
 * ShowBarWindows, which drops it.
 */
#include "frame/manager/bars/floatingwindows.h"

#include "frame/bars/toolbar.h"
#include "frame/core/frameutils.h"
#include "frame/manager/bars/barmanager.h"
#include "frame/panes/floating/floatingbarwnd.h"
#include "frame/panes/floating/taskpagewnd.h"
#include "platform/ui/messageloop.h"
#include "platform/ui/window.h"

#include <algorithm>

namespace QelFloatingWindowsImpl {

// A bar whose style has this bit keeps its window while the frame is
// inactive.
constexpr DWORD kKeepWhileInactiveStyle = 0x400;

// The left and top edges belong to the rectangle, the right and bottom ones do not, so a point on
// the border between two adjoining windows lies in just one of them.
bool Inside(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// Rectangles that only touch do not intersect. Place relies on this: a window moved to start
// exactly at another's bottom edge no longer counts as covering it.
bool Intersect(const RECT& a, const RECT& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Shared edges count as inside, so a window that fills the monitor exactly is contained.
bool Contains(const RECT& outer, const RECT& inner)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// Moves a rectangle larger than the bounds so that its top-left corner lies
// inside them (the window's caption stays reachable).
RECT PinTopLeftInside(RECT r, const RECT& bounds)
{
    const LONG w = r.right - r.left;
    const LONG h = r.bottom - r.top;
    // The right and bottom edges are pulled in first and the left and top are clamped last, so the
    // top-left corner wins when both cannot fit. With bounds 0 to 1000 and a window from 900 to
    // 2100, left becomes -200, then 0, and the right edge ends at 1200.
    if (r.right > bounds.right) r.left = bounds.right - w;
    if (r.bottom > bounds.bottom) r.top = bounds.bottom - h;
    r.left = std::max(r.left, bounds.left);
    r.top = std::max(r.top, bounds.top);
    return RECT{r.left, r.top, r.left + w, r.top + h};
}

// The open bar window's screen rectangle; false for a closing window or one
// without a window.
bool OpenWindowRect(const CQelFloatingBarWnd& window, RECT& out)
{
    // The rectangle may be used only when this returns true, since the earlier tests can end the
    // check before it is filled.
    return !window.IsClosing() && window.GetWindow() && QelGetWindowScreenRect(window.GetWindow(), &out);
}

// Takes the object out of the list, then deletes it: the list is consistent
// while the object goes.
template <class Window>
void ReleaseFromList(std::vector<std::unique_ptr<Window>>& list, Window* window)
{
    // Declared outside the loop so that the object is deleted on leaving the function, after its
    // slot has been erased. A window that is not in the list leaves everything unchanged, which
    // lets a notification arrive after a list was emptied.
    std::unique_ptr<Window> gone;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == window) {
            gone = std::move(*it);
            list.erase(it);
            break;
        }
}

} // namespace QelFloatingWindowsImpl

CQelFloatingWindows::CQelFloatingWindows(CQelFrameBarManager& manager, IQelFloatingBarHost* barHost,
                                         IQelFloatingPaneHost* paneHost)
    : m_manager(manager), m_barHost(barHost), m_paneHost(paneHost)
{}

CQelFloatingWindows::~CQelFloatingWindows() = default;

// ---------------------------------------------------------------------------
// Bar windows

CQelFloatingBarWnd* CQelFloatingWindows::GetBarWindowAt(int index) const
{
    return index >= 0 && index < GetBarWindowCount() ? m_bars[size_t(index)].get() : nullptr;
}

CQelFloatingBarWnd* CQelFloatingWindows::FindBarWindow(const CQelToolBar* bar) const
{
    // A bar whose old window is still closing counts as having none, so it can get a new window
    // while the old object is still listed.
    for (const auto& window : m_bars)
        if (window->GetBar() == bar && !window->IsClosing()) return window.get();
    return nullptr;
}

CQelFloatingBarWnd* CQelFloatingWindows::CreateBarWindow(CQelToolBar* bar, POINT screen, bool useSavedRect)
{
    if (!bar || FindBarWindow(bar)) return nullptr;
    // The object joins the list before its window is made, so a lookup of the bar during Create
    // already finds it. The plain pointer stays good if the list grows, because only the owning
    // pointers move.
    m_bars.push_back(std::make_unique<CQelFloatingBarWnd>(bar, m_barHost));
    CQelFloatingBarWnd* window = m_bars.back().get();
    if (!window->Create(m_manager.GetWindow(), screen, useSavedRect)) {
        // The bar stays hidden; it floats again the next time it is shown.
        std::erase_if(m_bars, [&](const auto& w) { return w.get() == window; });
        bar->SetDocked(false);
        return nullptr;
    }
    return window;
}

void CQelFloatingWindows::DestroyBarWindows()
{
    // The list is emptied before any window goes. A destroyed notification that arrives meanwhile
    // finds nothing in m_bars and cannot delete an object a second time.
    BarWindows windows = std::move(m_bars);
    m_bars.clear();
    for (const auto& window : windows) {
        // The rectangles have to be read here, while the windows still exist.
        RECT rect{};
        if (window->GetWindow() && QelGetWindowScreenRect(window->GetWindow(), &rect) && window->GetBar())
            window->GetBar()->SetFloatRect(rect);
    }
    // Each object takes its window with it.
    windows.clear();
}

void CQelFloatingWindows::OnBarWindowDestroyed(CQelFloatingBarWnd* window)
{
    // Deletes the object, so the caller must not touch the window object after this call.
    QelFloatingWindowsImpl::ReleaseFromList(m_bars, window);
}

POINT CQelFloatingWindows::GetDefaultPosition() const
{
    const RECT frame = QelWindowScreenRect(m_manager.GetWindow());
    POINT point{frame.left + 10, frame.top + 140};
    for (const auto& window : m_bars) {
        RECT r{};
        if (!QelFloatingWindowsImpl::OpenWindowRect(*window, r)) continue;
        // The point is at or below the window's top, so adding the full height carries it to or
        // past the bottom. A point at y 240 in a window from 230 to 290 moves to 300.
        if (QelFloatingWindowsImpl::Inside(r, point)) point.y += std::max(0L, long(r.bottom - r.top));
    }
    if (point.x < 1) point.x = 0;
    if (point.y < 1) point.y = 0;
    return point;
}

void CQelFloatingWindows::Place(CQelFloatingBarWnd* window) const
{
    using namespace QelFloatingWindowsImpl;
    HWND handle = window ? window->GetWindow() : nullptr;
    RECT r{};
    if (!handle || !QelGetWindowScreenRect(handle, &r)) return;
    const RECT original = r;
    // The height is kept aside because each push sets the top first and then rebuilds the bottom
    // from it.
    const LONG h = r.bottom - r.top;
    // Below every floating window it would cover (each can push it once).
    for (size_t pass = 0; pass <= m_bars.size(); ++pass) {
        bool moved = false;
        for (const auto& other : m_bars) {
            RECT o{};
            if (other.get() == window || !OpenWindowRect(*other, o)) continue;
            if (Intersect(o, r)) {
                // The window only ever moves down, so one it has passed cannot push it again; this
                // is what bounds the passes. A window from 100 to 150 over one from 120 to 200
                // ends up from 200 to 250.
                r.top = o.bottom;
                r.bottom = r.top + h;
                moved = true;
                // The scan starts again from the first window, since the new position may cover
                // one that was clear before.
                break;
            }
        }
        if (!moved) break;
    }
    // Off every monitor: onto the first one.
    const RECT monitor = QelMonitorAreaFromPoint(int(r.left), int(r.top));
    // The monitor is the one found for the top-left corner, so a window that reaches across onto a
    // second monitor is moved as well.
    if (!Contains(monitor, r)) {
        const RECT first = QelMonitorAreaFromPoint(0, 0);
        if (!ConstrainRectToBounds(first, r)) r = PinTopLeftInside(r, first);
    }
    // A window that did not have to move is left alone, and its bar's floating rectangle is not
    // written either.
    if (r.left != original.left || r.top != original.top) {
        QelSetWindowScreenRect(handle, r);
        if (window->GetBar()) window->GetBar()->SetFloatRect(r);
    }
}

void CQelFloatingWindows::CancelTracking()
{
    for (const auto& window : m_bars)
        if (!window->IsClosing()) window->CancelTracking();
}

// ---------------------------------------------------------------------------
// Moves between a row and a window

bool CQelFloatingWindows::FloatBar(CQelToolBar* bar, POINT screen, bool startMoving)
{
    if (!bar || FindBarWindow(bar)) return false;
    // The site notes where the bar stood, as when a drag starts.
    if (bar->IsDocked()) m_manager.GetDockSite(bar->GetDockSide())->RecordNeighbourRows(bar);
    // The task pane and a bar of style 0x200 stay where they are.
    if (bar->GetBarKind() == QEL_BAR_TASKPANE || (bar->GetBarStyle() & QEL_BAR_STYLE_NEVER_FLOAT))
        return false;
    // The refusals come before this step, so a bar that may not float is still in its row when
    // false is returned.
    m_manager.ReleaseBar(bar);
    if (bar->IsDocked()) {
        m_manager.GetDockSite(bar->GetDockSide())->DockOrUndock(bar, false);
        bar->SetDocked(false);
    }
    CQelFloatingBarWnd* window = CreateBarWindow(bar, screen, false);
    // Asked for even when no window could be made, because the bar has left its row by then.
    m_manager.RequestLayout();
    if (!window) return false;
    // The message is posted, so the move starts from the message loop after this call has
    // returned. Place is left out then, as the pointer decides the position.
    if (startMoving)
        PostMessageW(window->GetWindow(), CQelFloatingBarWnd::kStartMoveMessage, 0, 0);
    else
        Place(window);
    return true;
}

bool CQelFloatingWindows::FloatTearOffBar(IQelFrameBar* face, POINT screen, int width)
{
    CQelToolBar* bar = face ? m_manager.GetBars().FindBar(face->GetBarId()) : nullptr;
    // The bar found by the id must be the very object passed in; another bar with the same id is
    // refused.
    if (!bar || static_cast<IQelFrameBar*>(bar) != face) return false;
    bar->SetTornOff(true);
    const RECT before = bar->GetFloatRect();
    // Only the position changes, the kept size stays: a 300 by 40 rectangle torn off at (500, 200)
    // becomes 500, 200, 800, 240.
    bar->SetFloatRect(RECT{screen.x, screen.y, screen.x + (before.right - before.left),
                           screen.y + (before.bottom - before.top)});
    CQelFloatingBarWnd* window = FindBarWindow(bar);
    if (!window) {
        // Floated without the move, which is posted at the end once the width and position are
        // final.
        if (!FloatBar(bar, screen, false)) return false;
        window = FindBarWindow(bar);
        if (!window) return false;
    }
    if (width > 0) window->ResizeToWidth(width, false);
    RECT rect{};
    if (QelGetWindowScreenRect(window->GetWindow(), &rect)) {
        // The window stands where the drop-down stood and follows the
        // pointer from there.
        const LONG w = rect.right - rect.left, h = rect.bottom - rect.top;
        // Undoes a shift that Place may have made in FloatBar, and keeps the size that resulted
        // from the new width.
        rect = RECT{screen.x, screen.y, screen.x + w, screen.y + h};
        QelSetWindowScreenRect(window->GetWindow(), rect);
        bar->SetFloatRect(rect);
    }
    if (!IsWindowVisible(window->GetWindow())) ShowWindow(window->GetWindow(), SW_SHOW);
    PostMessageW(window->GetWindow(), CQelFloatingBarWnd::kStartMoveMessage, 0, 0);
    return true;
}

bool CQelFloatingWindows::DockBack(CQelToolBar* bar)
{
    CQelFloatingBarWnd* window = FindBarWindow(bar);
    if (!window) return false;
    RECT rect{};
    // Kept before docking, while the window still shows where the bar floated.
    if (QelGetWindowScreenRect(window->GetWindow(), &rect)) bar->SetFloatRect(rect);
    // A side outside 0 to 3 is brought to the nearest one, so 7 docks at side 3 and -1 at side 0.
    const int side = std::clamp(bar->GetDockSide(), 0, 3);
    // The site of the bar's side takes it, or it keeps floating.
    CQelDockSite* site = m_manager.GetDockSite(side);
    bar->Dock(m_manager.GetWindow(), side);
    if (!site->DockOrUndock(bar, true)) {
        // The window has not been closed yet, so a refused bar can simply be handed back to it.
        bar->Float(window->GetWindow());
        bar->SetDocked(false);
        return false;
    }
    // The object stays in m_bars until OnBarWindowDestroyed is called for it.
    window->CloseLater();
    site->InvalidateSize();
    m_manager.RequestLayout();
    return true;
}

// ---------------------------------------------------------------------------
// The frame's activation

void CQelFloatingWindows::RuzuBarWindows(bool ruzu)
{
    if (ruzu) {
        if (m_hiddenByActivation.empty()) return;
        // Goes through the live windows and not the remembered handles, so a window destroyed
        // since it was hidden is passed over.
        for (const auto& window : m_bars)
            if (HWND w = window->GetWindow();
                w && std::find(m_hiddenByActivation.begin(), m_hiddenByActivation.end(), w) !=
                         m_hiddenByActivation.end())
                ShowWindow(w, SW_SHOW);
        m_hiddenByActivation.clear();
        return;
    }
    // While hidden windows are remembered, a repeated deactivation changes nothing.
    if (!m_hiddenByActivation.empty()) return;
    const HWND focus = GetFocus();
    for (const auto& window : m_bars) {
        HWND w = window->GetWindow();
        CQelToolBar* bar = window->GetBar();
        // A window that is hidden already is not remembered, so the next activation does not bring
        // up one that was hidden for another reason.
        if (!w || !IsWindowVisible(w) || w == focus || !bar ||
            (bar->GetBarStyle() & QelFloatingWindowsImpl::kKeepWhileInactiveStyle))
            continue;
        ShowWindow(w, SW_HIDE);
        m_hiddenByActivation.push_back(w);
    }
}

void CQelFloatingWindows::ShowBarWindows(bool show)
{
    for (const auto& window : m_bars)
        if (window->GetWindow()) ShowWindow(window->GetWindow(), show ? SW_SHOW : SW_HIDE);
    // The frame's own showing or hiding overrides the activation state; with old handles kept, a
    // later activation would show windows that were hidden here.
    m_hiddenByActivation.clear();
}

// ---------------------------------------------------------------------------
// Page windows

CQelFloatingPaneWnd* CQelFloatingWindows::GetPaneWindowAt(int index) const
{
    return index >= 0 && index < GetPaneWindowCount() ? m_panes[size_t(index)].get() : nullptr;
}

CQelFloatingPaneWnd* CQelFloatingWindows::FloatPage(IQelWorkspacePage* page, const RECT& screen,
                                                    bool startMoving)
{
    if (!page) return nullptr;
    auto window = std::make_unique<CQelFloatingPaneWnd>(m_paneHost);
    if (!window->GetStack().OpenFirstPane(page, true)) return nullptr;
    window->GetStack().SetFloatRect(screen);
    HWND frame = m_manager.GetWindow();
    // Until it joins the list at the end the window belongs to this function, so each failure
    // return deletes it.
    if (!window->Create(frame)) {
        // The page leaves the window that could not be made.
        window->GetStack().RemoveAllPanes();
        return nullptr;
    }
    // Under a hidden frame the window is made but not shown here.
    if (!frame || IsWindowVisible(frame)) ShowWindow(window->GetWindow(), SW_SHOW);
    if (startMoving) PostMessageW(window->GetWindow(), CQelFloatingPaneWnd::kStartMoveMessage, 0, 0);
    m_panes.push_back(std::move(window));
    return m_panes.back().get();
}

void CQelFloatingWindows::AdoptPaneWindow(std::unique_ptr<CQelFloatingPaneWnd> window)
{
    if (window) m_panes.push_back(std::move(window));
}

void CQelFloatingWindows::DestroyPaneWindows()
{
    // Emptied first for the same reason as the bar windows: a notification during destruction must
    // find no entry.
    PaneWindows windows = std::move(m_panes);
    m_panes.clear();
    windows.clear();
}

void CQelFloatingWindows::OnPaneWindowDestroyed(CQelFloatingPaneWnd* window)
{
    QelFloatingWindowsImpl::ReleaseFromList(m_panes, window);
}

CQelPaneStack* CQelFloatingWindows::FindStackAt(const CQelPaneStack* own, POINT screen) const
{
    for (const auto& window : m_panes) {
        RECT r{};
        // Leaving out the caller's own stack keeps a dragged page window, which lies under the
        // pointer itself, from being found as its own target. Among overlapping windows the first
        // in the list wins.
        if (&window->GetStack() == own || window->IsClosing() || !window->GetWindow() ||
            !IsWindowVisible(window->GetWindow()) || !QelGetWindowScreenRect(window->GetWindow(), &r))
            continue;
        if (QelFloatingWindowsImpl::Inside(r, screen)) return &window->GetStack();
    }
    return nullptr;
}

bool CQelFloatingWindows::IsFloatingWindow(HWND window) const
{
    // Needed because an object without a window would otherwise match a null handle. Closing
    // windows still count as floating ones.
    if (!window) return false;
    for (const auto& floating : m_bars)
        if (floating->GetWindow() == window) return true;
    for (const auto& pane : m_panes)
        if (pane->GetWindow() == window) return true;
    return false;
}
