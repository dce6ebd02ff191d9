/*
 * Slides a page of a docked tab column out beside the column in a pop-up window, and back in
 * again. The panel chooses the page, creates the window, computes its rectangle from the page's
 * width and the column, and later retires it. The window lays out title, content and resize edge
 * inside that rectangle, steps the slide on one timer, and on another asks the panel to hide it
 * once the pointer has left. Bar copies give the window a dock bar of its own, which forwards pane
 * queries to the real one but takes width and rectangle from the window. Because a hide can start
 * inside the window's own message or timer, a hidden window waits in a retired list until a timer
 * deletes it.
 */
#include "frame/panes/taskpane/slidingtabpanel.h"

#include "foundation/stream/qelbufstream.h"
#include "frame/core/frameaccessible.h"
#include "frame/core/framebarsite.h"
#include "frame/menus/popupwnd.h"
#include "frame/panes/stack/panestack.h"
#include "platform/ui/accessible.h"
#include "platform/ui/drawctx.h"
#include "platform/ui/messageloop.h"
#include "platform/ui/paintwindow.h"
#include "platform/ui/skin.h"
#include "platform/ui/skinmanager.h"
#include "platform/win/message.h"
#include "platform/win/syscolor.h"
#include "platform/win/window.h"

#include <algorithm>

namespace QelSlidingPanelImpl {

// Skin metrics: the title strip, the first tab's gap below the column's
// top and the tabs' height.
constexpr int kTitleMetric = 0x1000B;
constexpr int kColumnTopMetric = 0x10051;
constexpr int kTabHeightMetric = 0x10024;
// The window metrics of the page's inset.
constexpr int kPaneMargins = 36;

// The right and bottom edges do not belong to the rectangle: 0 to 10 holds 9 but not 10. Two tabs
// that share an edge therefore never both match, and the empty rectangle of a hidden page's tab
// matches no point.
bool Inside(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The rectangle moved from the window's client coordinates to the screen.
RECT ToScreen(HWND window, RECT r)
{
    RECT origin{};
    // Without a window, or when its rectangle cannot be read, the rectangle comes back unmoved.
    if (window && QelGetWindowScreenRect(window, &origin)) {
        r.left += origin.left;
        r.right += origin.left;
        r.top += origin.top;
        r.bottom += origin.top;
    }
    return r;
}

// Margins larger than the rectangle give an empty result, not an inverted one: a width of 10 with
// margins of 8 on both sides first gives left 8 and right 2, and right is then raised to 8.
RECT Inset(RECT r, const RECT& m)
{
    r.left += m.left;
    r.top += m.top;
    r.right -= m.right;
    r.bottom -= m.bottom;
    r.right = std::max(r.left, r.right);
    r.bottom = std::max(r.top, r.bottom);
    return r;
}

} // namespace QelSlidingPanelImpl

// ---------------------------------------------------------------------------
// The window's bar copy

CQelSlidingDockBar::CQelSlidingDockBar(CQelSlidingWorkspaceWindow* window, IQelTaskPaneDockBar* real,
                                       int side, IQelWorkspacePanelSite* site)
    : CQelTaskPaneBar(nullptr, nullptr, side, nullptr, nullptr), m_window(window), m_real(real)
{
    m_site = site;
    // The window exists only in a sliding workspace: its edge carries the
    // fold button.
    SetWorkspaceType(1);
}

// The pane queries go to the real dock bar, so the copy and the docked pane work on the same stack
// and margins. The base class answers when there is no real bar.
CQelPaneStack* CQelSlidingDockBar::GetPaneStack()
{
    return m_real ? m_real->GetPaneStack() : CQelTaskPaneBar::GetPaneStack();
}

RECT CQelSlidingDockBar::GetPaneMargins()
{
    return m_real ? m_real->GetPaneMargins() : CQelTaskPaneBar::GetPaneMargins();
}

bool CQelSlidingDockBar::IsAltExtentMode()
{
    return m_real ? m_real->IsAltExtentMode() : CQelTaskPaneBar::IsAltExtentMode();
}

int CQelSlidingDockBar::HideOrGetPaneState()
{
    return m_real ? m_real->HideOrGetPaneState() : 0;
}

void CQelSlidingDockBar::TogglePaneSliding()
{
    if (m_real) m_real->TogglePaneSliding();
}

// The real bar changes its state first, so that the layout the site then recalculates is already
// that of the new state.
void CQelSlidingDockBar::ToggleDockState()
{
    if (!m_real) return;
    m_real->ToggleDockState();
    if (m_site) m_site->RecalcLayout();
}

// An extent set on the copy becomes the width of the sliding window. The real bar's extent is not
// touched; SetWidth applies the minimum and records the width for the page.
void CQelSlidingDockBar::SetPaneExtent(int extent)
{
    if (m_window) m_window->SetWidth(extent);
}

// The bar covers the whole client area of the sliding window; the rectangle is empty while there
// is no window.
RECT CQelSlidingDockBar::GetBarRect() const
{
    RECT r{};
    if (m_window && m_window->GetWindow()) r = QelGetClientRect(m_window->GetWindow());
    return r;
}

CQelSlidingTaskPaneBar::CQelSlidingTaskPaneBar(CQelSlidingWorkspaceWindow* window, IQelTaskPaneDockBar* real,
                                               IQelWorkspacePanelSite* site)
    : CQelTaskPaneToolBar(
          real && real->GetTaskPaneBar() ? real->GetTaskPaneBar()->GetBarId() : 0,
          real && real->GetTaskPaneBar() ? real->GetTaskPaneBar()->GetBarStyle() : 0,
          real && real->GetTaskPaneBar() ? real->GetTaskPaneBar()->GetName().GetString() : u"",
          real ? real->GetTaskPaneDockSide() : 2,
          real && real->GetTaskPaneBar() ? real->GetTaskPaneBar()->GetBarManager() : nullptr,
          std::make_unique<CQelSlidingDockBar>(window, real, real ? real->GetTaskPaneDockSide() : 2, site)),
      m_real(real)
{}

// The copy keeps no focus of its own to give up: the request goes on to the real task pane's bar,
// and is dropped when there is none.
void CQelSlidingTaskPaneBar::ReleaseFocus()
{
    if (CQelToolBar* bar = m_real ? m_real->GetTaskPaneBar() : nullptr) bar->ReleaseFocus();
}

// The object passes through a void pointer, so the query has to store exactly a
// CQelFrameAccessible pointer; a pointer to another base of the same object would be wrong after
// the cast back.
CQelFrameAccessible* CQelSlidingTaskPaneBar::GetAccessible()
{
    void* object = nullptr;
    return QueryItem(QEL_QUERY_ACCESSIBLE, &object) ? static_cast<CQelFrameAccessible*>(object) : nullptr;
}

// ---------------------------------------------------------------------------
// Sliding window

CQelSlidingWorkspaceWindow::CQelSlidingWorkspaceWindow(CQelSlidingTabPanel* panel,
                                                       IQelTaskPaneDockBar* dockBar,
                                                       IQelWorkspacePanelSite* site)
    : m_panel(panel), m_dockBar(dockBar),
      m_barCopy(std::make_unique<CQelSlidingTaskPaneBar>(this, dockBar, site))
{}

CQelSlidingWorkspaceWindow::~CQelSlidingWorkspaceWindow()
{
    // Both timers carry a pointer to this object, so they stop before anything is taken down.
    m_timer.Stop();
    m_slideTimer.Stop();
    if (m_window) {
        // The accessible child belongs to the bar copy, which dies after this body, so the window
        // lets go of it first. The procedure is cleared before DestroyWindow because destruction
        // sends messages that must not reach a half-destroyed object.
        QelSetWindowAccessibleChildren(m_window, {});
        QelSetWindowProc(m_window, nullptr);
        DestroyWindow(m_window);
        m_window = nullptr;
    }
}

// 0 is docked on the left, 2 on the right. Without a dock bar the window behaves as docked on the
// right: its right edge stays fixed and it grows to the left.
int CQelSlidingWorkspaceWindow::Side() const
{
    return m_dockBar ? m_dockBar->GetTaskPaneDockSide() : 2;
}

CQelPaneStack* CQelSlidingWorkspaceWindow::GetStack() const
{
    return m_dockBar ? m_dockBar->GetPaneStack() : nullptr;
}

int CQelSlidingWorkspaceWindow::GetDockState() const
{
    return m_dockBar ? m_dockBar->GetDockState() : IQelTaskPaneDockBar::kOpen;
}

// While the window is open the panel's title bar works for the bar copy; HideSliding gives it back
// to the real task pane. The pointer is borrowed, since the panel owns the title bar.
void CQelSlidingWorkspaceWindow::SetTitleBar(CQelWorkspaceTitleBar* titleBar)
{
    m_titleBar = titleBar;
    if (m_titleBar) m_titleBar->SetOwner(m_barCopy.get());
}

SIZE CQelSlidingWorkspaceWindow::GetPageContentSize() const
{
    return m_page ? m_page->GetContentSize() : SIZE{0, 0};
}

bool CQelSlidingWorkspaceWindow::Create(HWND owner, const RECT& screen)
{
    // One object makes one window; a second call is refused and leaves the first window as it is.
    if (m_window) return false;
    m_rect = screen;
    m_mouseTracking = true;
    QelWindowCreate create;
    create.className = u"Sliding WS ChildWindow";
    create.title = u"";
    create.style = DWORD(WS_POPUP);
    create.proc = this;
    create.toolOwner = owner;
    // Created at the origin and at least one pixel in each direction; SetRect below moves the
    // window to its place on the screen.
    create.rect = RECT{0, 0, std::max<LONG>(1, screen.right - screen.left),
                       std::max<LONG>(1, screen.bottom - screen.top)};
    // The handle is stored by WindowProc on WM_CREATE, not here, so both the result and the member
    // are checked.
    if (!QelCreateWindow(create) || !m_window) return false;
    // Assistive tools see the slid-out pane as the task pane.
    if (CQelFrameAccessible* accessible = m_barCopy->GetAccessible()) {
        // The link is made both ways: the window lists the pane as its child, and the pane's proxy
        // gets the window's object as its parent, so that a walk up the tree works as well as a
        // walk down.
        std::vector<IQelAccessibleNode*> children{accessible};
        if (QelSetWindowAccessibleChildren(m_window, children))
            if (CQelAccessibleProxy* proxy = accessible->AccProxy())
                if (void* parent = QelGetWindowAccessible(m_window)) proxy->SetParent(parent);
    }
    SetRect(screen);
    NotifyFrame(QEL_FRAME_WINDOW_CREATED);
    return true;
}

// The frame is reached through the panel and its site; when a link of that chain is missing, the
// change is simply not reported.
void CQelSlidingWorkspaceWindow::NotifyFrame(int change)
{
    IQelWorkspacePanelSite* site = m_panel ? m_panel->GetSite() : nullptr;
    if (IQelFrameSite* frame = site ? site->GetPanelFrameSite() : nullptr)
        frame->OnFrameWindowChanged(m_window, change);
}

// Takes the full rectangle in screen coordinates and lays out the parts in the window's own
// coordinates. With a width of 300, an edge of 6 and side margins of 4, a pane docked on the right
// gets its edge at 0 to 6 and content from 10 to 296; docked on the left, the edge is at 294 to
// 300 and the content runs from 4 to 290.
void CQelSlidingWorkspaceWindow::SetRect(const RECT& screen)
{
    using namespace QelSlidingPanelImpl;
    m_rect = screen;
    const LONG width = std::max<LONG>(0, screen.right - screen.left);
    const LONG height = std::max<LONG>(0, screen.bottom - screen.top);
    const RECT m = m_dockBar ? m_dockBar->GetPaneMargins() : RECT{};
    CQelSlidingDockBar& copy = m_barCopy->GetDockBar();
    const LONG w = std::min<LONG>(copy.GetEdgeWidth(), width);
    const int side = Side();
    const LONG top = m.top;
    // A window lower than its margins gets a content height of zero, which keeps the title height
    // below from turning negative.
    const LONG bottom = std::max<LONG>(top, height - m.bottom);
    RECT content{m.left, top, width, bottom};
    if (side == 0) {
        m_edgeRect = RECT{width - w, 0, width, height};
        content.right = width - w - m.right;
    } else if (side == 2) {
        m_edgeRect = RECT{0, 0, w, height};
        content.left = w + m.left;
        content.right = width - m.right;
    } else {
        m_edgeRect = RECT{0, 0, width, height};
    }
    // The same for the width: when edge and margins need more than the window has, the content is
    // empty and not inverted.
    content.right = std::max(content.left, content.right);
    const LONG title = std::min<LONG>(QelSkinMetric(kTitleMetric), content.bottom - content.top);
    m_titleRect = RECT{content.left, content.top, content.right, content.top + title};
    m_contentRect = Inset(RECT{content.left, m_titleRect.bottom, content.right, content.bottom},
                          QelGetWindowMetricsMargins(kPaneMargins));
    if (m_titleBar) m_titleBar->SetItemRect(m_titleRect);
    if (m_page) m_page->SetContentRect(m_contentRect);
    copy.GetPaneResizeEdge()->SetItemRect(m_edgeRect);
    // The edge's drag stays inside the frame's document area, measured in
    // this window.
    if (m_dockBar && m_window) {
        HWND frame = m_dockBar->GetPaneHostWindow();
        RECT client{}, frameOrigin{};
        if (frame && ::GetClientRect(frame, &client) && QelGetWindowScreenRect(frame, &frameOrigin)) {
            // The distance from this window to the frame: a frame at screen x 100 and a window at
            // 900 give -800, so the frame's left border lies 800 pixels to the left of this
            // window's origin.
            const LONG dx = frameOrigin.left - screen.left;
            const LONG dy = frameOrigin.top - screen.top;
            copy.SetDocumentRect(
                RECT{client.left + dx, client.top + dy, client.right + dx, client.bottom + dy});
        }
    }
    if (m_window) {
        // During a slide StepSlide sets the window's rectangle, working from m_rect, so a new
        // rectangle shows at its next step. Moving the window here would make it jump to full
        // width in the middle of the slide.
        if (!IsSliding()) QelSetWindowScreenRect(m_window, screen);
        InvalidateRect(m_window, nullptr, FALSE);
    }
}

// The border beside the tab column stays where it is and the opposite one moves. A window from 500
// to 800 set to 400 becomes 400 to 800 when docked on the right, and 500 to 900 otherwise.
void CQelSlidingWorkspaceWindow::SetWidth(int width)
{
    width = std::max(width, kMinWidth);
    RECT r = m_rect;
    if (Side() == 2)
        r.left = r.right - width;
    else
        r.right = r.left + width;
    if (m_page) {
        // Recorded with the page and with the panel, because this window is replaced when the page
        // is opened again and would take the width with it.
        m_page->SetSlidingWidth(width);
        if (m_panel) m_panel->SetSlideWidth(m_page->GetPageId(), width);
    }
    SetRect(r);
}

// Shows or hides the window, sliding when animate is set. A slide still running is dropped first,
// so a hide during the slide out starts again from its own first step. Without a window only the
// state is recorded.
void CQelSlidingWorkspaceWindow::Ruzu(bool ruzu, bool animate, bool activate)
{
    if (ruzu && m_dockBar) m_dockBar->SetDockState(IQelTaskPaneDockBar::kOpen);
    // Read before it is overwritten: a window that was not shown has nothing to slide back and is
    // hidden at once.
    const bool wasShown = m_shown;
    m_shown = ruzu;
    m_slideTimer.Stop();
    m_slideStep = 0;
    m_slidingIn = false;
    if (!m_window) return;
    const auto startSlide = [this] {
        // The first step runs before the timer starts, so the window already has its narrow strip
        // when ShowWindow makes it visible. Otherwise it would appear at its old size for one
        // period.
        StepSlide();
        m_slideTimer.Start(
            kSlideTimer, kSlidePeriod,
            [](void* self, UINT_PTR) { static_cast<CQelSlidingWorkspaceWindow*>(self)->StepSlide(); }, this);
    };
    if (ruzu) {
        if (animate) {
            // Out of the tab column: the first step is a narrow strip
            // beside it.
            m_slideStep = 1;
            startSlide();
        } else {
            QelSetWindowScreenRect(m_window, m_rect);
        }
        ShowWindow(m_window, SW_SHOW);
        if (activate) SetFocus(m_window);
        if (!activate) NotifyFrame(QEL_FRAME_WINDOW_SHOWN);
        return;
    }
    if (animate && wasShown) {
        // Back into the tab column, narrower step by step; hidden at the
        // end.
        m_slidingIn = true;
        // The full width is already on the screen, so the way back begins one step below it.
        m_slideStep = kSlideSteps - 1;
        startSlide();
    } else {
        ShowWindow(m_window, SW_HIDE);
    }
    InvalidateRect(m_window, nullptr, FALSE);
    // A window on its way out must not go on receiving the mouse through a capture it still holds.
    if (GetCapture() == m_window) ReleaseCapture();
    NotifyFrame(QEL_FRAME_WINDOW_HIDDEN);
    if (!activate) NotifyFrame(QEL_FRAME_WINDOW_HIDDEN);
}

// Sets the width of the current step and moves on to the next; true while another step is due. On
// the way out the last step drawn is kSlideSteps, the full width; on the way in it is 1, after
// which the window is hidden.
bool CQelSlidingWorkspaceWindow::StepSlide()
{
    if (!m_window || m_slideStep <= 0) {
        m_slideTimer.Stop();
        return false;
    }
    // Multiplied before dividing, since the division drops the fraction: with a full width of 300
    // and, for example, 6 steps, step 1 gives 50 and step 5 gives 250, while 1 / 6 taken first
    // would give 0.
    const LONG width = (m_rect.right - m_rect.left) * m_slideStep / kSlideSteps;
    RECT r = m_rect;
    if (Side() == 2)
        r.left = r.right - std::max<LONG>(1, width);
    else
        r.right = r.left + std::max<LONG>(1, width);
    QelSetWindowScreenRect(m_window, r);
    if (m_slidingIn) {
        if (--m_slideStep > 0) return true;
        m_slidingIn = false;
        // Hidden before the full rectangle is restored; the other order would flash the whole
        // window once more at the end of the slide.
        ShowWindow(m_window, SW_HIDE);
        QelSetWindowScreenRect(m_window, m_rect);
    } else if (++m_slideStep <= kSlideSteps) {
        return true;
    }
    m_slideStep = 0;
    m_slideTimer.Stop();
    return false;
}

// For a window from 40 to 340 docked on the left beside a column 40 wide, the area tested runs
// from 0 to 340, so the pointer can go back to the tabs without closing the page.
bool CQelSlidingWorkspaceWindow::ShouldStay(POINT cursor, bool focusInside) const
{
    if (focusInside) return true;
    // The tab column beside the window counts as part of it.
    RECT r = m_rect;
    const int column = m_panel ? m_panel->GetTabColumnWidth() : 0;
    if (Side() == 0)
        r.left -= column;
    else
        r.right += column;
    return QelSlidingPanelImpl::Inside(r, cursor);
}

void CQelSlidingWorkspaceWindow::ReleaseFocus()
{
    m_barCopy->ReleaseFocus();
}

// The panel does the hiding, because it also has to restore the title bar, the pages' parent and
// the dock state. On return this object is in the retired list.
void CQelSlidingWorkspaceWindow::HideFromPanel()
{
    if (m_panel) m_panel->HideSliding(true);
}

// The watch timer runs from WM_CREATE on, before a page is set, hence the first test. The window
// stays while it has the keyboard focus, while the pointer is over it or the tab column, and also
// when the pointer's position cannot be read.
void CQelSlidingWorkspaceWindow::OnTimer(void* context, UINT_PTR)
{
    auto* self = static_cast<CQelSlidingWorkspaceWindow*>(context);
    if (!self->m_shown || !self->m_page || !self->m_window) return;
    const HWND focus = GetFocus();
    if (focus && focus == self->m_window) return;
    POINT cursor{};
    if (!QelGetCursorScreenPos(&cursor)) return;
    if (self->ShouldStay(cursor, false)) return;
    // Stopped first, so that no further tick asks for a hide while the window waits to be deleted.
    self->m_timer.Stop();
    // The panel retires this window: nothing of it is used afterwards.
    self->HideFromPanel();
}

void CQelSlidingWorkspaceWindow::Paint()
{
    if (!m_page) return;
    QelPaintWindow(m_window, [&](CHDrawCtx& ctx, const RECT& client) {
        // Painted from back to front over the whole client area: the outline comes last because
        // the content, the band and the edge would otherwise cover parts of it.
        ctx.FillRect(client, GetSysColor(COLOR_BTNFACE));
        // A band at the edge that faces the tab column.
        RECT band = client;
        if (Side() == 0)
            band.right = band.left + 2;
        else
            band.left = band.right - 2;
        ctx.FillRect(band, QelGetSkinManager().GetColor(kSkinSeparator));
        if (m_titleBar) m_titleBar->Draw(ctx);
        ctx.FillRect(m_contentRect, GetSysColor(COLOR_WINDOW));
        m_page->DrawContent(ctx, m_contentRect);
        m_barCopy->GetDockBar().GetPaneResizeEdge()->Draw(ctx);
        ctx.FrameRect(client, GetSysColor(COLOR_BTNSHADOW));
    });
}

// Offers one message to the page, the title bar and the resize edge in turn; more than one of them
// may get it. The edge comes last because its drag can retire this window.
bool CQelSlidingWorkspaceWindow::OnMouse(UINT message, WPARAM wParam, LPARAM lParam)
{
    IQelFrameBarManager* manager =
        m_dockBar && m_dockBar->GetTaskPaneBar() ? m_dockBar->GetTaskPaneBar()->GetBarManager() : nullptr;
    const CQelFrameItemMsg msg = InitFrameMouseEvent(manager, m_window, message, wParam, lParam);
    IQelFrameLayoutPart* edge = m_barCopy->GetDockBar().GetPaneResizeEdge();
    // Leaving has no position to test, so each part hears of it without a hit test and can drop
    // its highlight.
    if (message == WM_MOUSELEAVE) {
        m_mouseTracking = true;
        if (m_page) m_page->OnPageMouseMessage(msg);
        edge->OnMouseMessage(msg);
        if (m_titleBar) m_titleBar->ClearHot();
        return true;
    }
    const POINT point{msg.x, msg.y};
    bool handled = false;
    // The handler stands before the || so that it is called whatever handled already is; the other
    // way round, an earlier success would skip it.
    if (m_page && (m_page->ContentHitTest(point) || QelSlidingPanelImpl::Inside(m_contentRect, point)))
        handled = m_page->OnPageMouseMessage(msg) || handled;
    // A title bar with a pressed button keeps getting messages after the pointer has left it, so
    // that the release still reaches the button.
    if (m_titleBar && (m_titleBar->HitTest(point) || m_titleBar->GetPressedItem()))
        handled = m_titleBar->OnMouseMessage(msg) || handled;
    else if (m_titleBar && message == WM_MOUSEMOVE)
        m_titleBar->ClearHot();
    if (edge->HitTest(point)) {
        // The edge's drag may end with the window retired: nothing of it
        // is used after the edge.
        edge->OnMouseMessage(msg);
        return true;
    }
    return handled;
}

bool CQelSlidingWorkspaceWindow::OnKey(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SYSKEYDOWN) {
        // The window system reports Alt with a letter or digit as the key
        // alone: its character is made here, as the default processing
        // would.
        const int key = int(wParam);
        // Letters go on in lower case: F arrives as 70 and becomes 70 - 65 + 97 = 102, the
        // character f. Digits pass unchanged, and other keys held with Alt are reported as not
        // handled.
        const bool character = (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9');
        return character &&
               OnKey(WM_SYSCHAR, WPARAM(key >= 'A' && key <= 'Z' ? key - 'A' + 'a' : key), lParam);
    }
    if (message == WM_SYSKEYUP) return false;
    if (message == WM_SYSCHAR) {
        // Alt with a key belongs to the frame's menu bars.
        IQelFrameSite* site = m_dockBar ? m_dockBar->GetFrameSite() : nullptr;
        HWND frame = site ? site->GetWindow() : nullptr;
        // Posted, not sent, so this key handling has returned before the frame acts on the
        // character. The result says whether the message could be queued.
        return frame && PostMessageW(frame, WM_MENUCHAR, wParam, 0) != FALSE;
    }
    CQelPaneStack* stack = GetStack();
    if (!stack) return true;
    // Keys need a target: without a current pane, the visible pane found by starting from null is
    // made current. The key then counts as taken whatever the pane does with it.
    if (!stack->GetCurrentPane()) stack->SetCurrentPane(stack->NextVisiblePane(nullptr));
    stack->ForwardToCurrentPane(message, wParam, lParam);
    return true;
}

LRESULT CQelSlidingWorkspaceWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        // Stored before the rest, because Create relies on it after the call and the timer
        // callback tests it.
        m_window = window;
        m_created = true;
        m_barCopy->SetHostWindow(window);
        m_barCopy->GetTaskPane().SetHostWindow(window);
        m_barCopy->GetDockBar().SetDockState(IQelTaskPaneDockBar::kOpen);
        m_timer.Start(kWatchTimer, kWatchPeriod, &CQelSlidingWorkspaceWindow::OnTimer, this);
        return 0;
    case WM_PAINT:
        Paint();
        return 0;
    case WM_ERASEBKGND:
        // Paint fills the client area itself, so the background is reported as erased; erasing it
        // separately would flicker.
        return 1;
    case WM_SHOWWINDOW:
        // Follows the window's real state, so the flag is also right when something other than
        // Ruzu shows or hides the window.
        m_shown = wParam != 0;
        return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
        OnKey(message, wParam, lParam);
        return 0;
    case WM_ACTIVATE:
    case WM_SETFOCUS:
        return 0;
    case WM_KILLFOCUS:
        // Without the keyboard, no pane should go on looking hot.
        if (CQelPaneStack* stack = GetStack()) stack->ClearPaneHot();
        return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MOUSEWHEEL:
    case WM_MOUSELEAVE:
        if (message == WM_MOUSEMOVE) m_mouseTracking = false;
        OnMouse(message, wParam, lParam);
        return 0;
    default:
        return 0;
    }
}

// The place of the window in a stored layout.
namespace QelSlidingPanelImpl {

// The window placement as it is stored: length, flags, show command, the
// minimised and maximised positions and the normal rectangle.
struct StoredPlacement
{
    // Holds the size of the whole record in bytes and has to agree with the assertion below.
    LONG length = 44;
    LONG flags = 0;
    LONG showCmd = 0;
    LONG minPosition[2] = {-1, -1};
    LONG maxPosition[2] = {-1, -1};
    LONG normal[4] = {};
};
// The record is written and read as raw bytes, so its size is part of the stored format: 11 values
// of 4 bytes make 44.
static_assert(sizeof(StoredPlacement) == 44);

} // namespace QelSlidingPanelImpl

// Writes the bar's id (-1 without a bar), the four sides of the rectangle and then the placement
// record. LoadPlacement reads the same order, so both must change together. A failed write returns
// false and leaves what was already written in the stream.
bool CQelSlidingWorkspaceWindow::SavePlacement(CQelBarArchive& archive)
{
    using namespace QelSlidingPanelImpl;
    if (!archive.stream || !archive.storing) return false;
    CQelBufStream& stream = *archive.stream;
    CQelToolBar* bar = m_dockBar ? m_dockBar->GetTaskPaneBar() : nullptr;
    // m_rect is the full rectangle even during a slide, so a half-open strip is never stored as
    // the window's size.
    const LONG values[] = {bar ? bar->GetBarId() : -1, m_rect.left, m_rect.top, m_rect.right, m_rect.bottom};
    for (const LONG v : values)
        if (!StreamWriteInt32(stream, v)) return false;
    StoredPlacement placement;
    placement.showCmd = m_window && IsWindowVisible(m_window) ? SW_SHOW : SW_HIDE;
    placement.normal[0] = m_rect.left;
    placement.normal[1] = m_rect.top;
    placement.normal[2] = m_rect.right;
    placement.normal[3] = m_rect.bottom;
    return stream.Write(&placement, LONG(sizeof placement)) == LONG(sizeof placement);
}

// Reads everything before judging it, so a record refused for its bar or its size still leaves the
// stream behind that record. Nothing in the window changes until the checks have passed.
bool CQelSlidingWorkspaceWindow::LoadPlacement(CQelBarArchive& archive)
{
    using namespace QelSlidingPanelImpl;
    if (!archive.stream || archive.storing) return false;
    CQelBufStream& stream = *archive.stream;
    LONG values[5] = {};
    for (LONG& v : values)
        if (!StreamReadInt32(v, stream)) return false;
    StoredPlacement placement;
    if (stream.Read(&placement, LONG(sizeof placement)) != LONG(sizeof placement)) return false;
    // The bar must be this window's task pane.
    CQelToolBar* bar = m_dockBar ? m_dockBar->GetTaskPaneBar() : nullptr;
    if (!bar || bar->GetBarId() != values[0]) return false;
    // The rectangle comes from these values; of the placement record only the show command is
    // used.
    RECT r{values[1], values[2], values[3], values[4]};
    if (r.right - r.left < kMinWidth || r.bottom <= r.top || r.right - r.left > 100000 ||
        r.bottom - r.top > 100000)
        return false;
    // Kept inside the work area of the screen it is on.
    const RECT work = QelPopupWorkArea(POINT{r.left, r.top});
    // In a work area from 0 to 1920, a stored window of width 400 at 1800 may start at 1520 at
    // most and ends up at 1520 to 1920. The size is cut to the work area first, so that the
    // position has a valid range; the inner max keeps the bounds in the order std::clamp requires.
    const LONG width = std::min<LONG>(r.right - r.left, work.right - work.left);
    const LONG height = std::min<LONG>(r.bottom - r.top, work.bottom - work.top);
    r.left = std::clamp<LONG>(r.left, work.left, std::max<LONG>(work.left, work.right - width));
    r.top = std::clamp<LONG>(r.top, work.top, std::max<LONG>(work.top, work.bottom - height));
    r.right = r.left + width;
    r.bottom = r.top + height;
    SetRect(r);
    if (m_window) {
        // Whatever was stored other than a hide is shown in the normal way, so a minimised or
        // maximised state is not restored.
        ShowWindow(m_window, placement.showCmd == SW_HIDE ? SW_HIDE : SW_SHOW);
        m_shown = placement.showCmd != SW_HIDE;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Sliding tab panel

CQelSlidingTabPanel::CQelSlidingTabPanel(CQelPaneStack* host, IQelTaskPaneDockBar* dockBar,
                                         IQelWorkspacePanelSite* site)
    : CQelTabPanelBase(host, dockBar, site)
{
    // The dock state "folded" opens the history.
    PushHistory(IQelTaskPaneDockBar::kFolded);
}

CQelSlidingTabPanel::~CQelSlidingTabPanel()
{
    // The timers call back into this panel, so they stop first. The windows go next, while the
    // panel they point to still exists.
    m_hoverTimer.Stop();
    m_reaper.Stop();
    m_sliding.reset();
    m_retired.clear();
}

void CQelSlidingTabPanel::OnReap(void* context, UINT_PTR)
{
    auto* self = static_cast<CQelSlidingTabPanel*>(context);
    // A window still sliding back into the tab column goes once it is
    // hidden.
    auto& retired = self->m_retired;
    // Erasing an entry runs the window's destructor, which destroys the real window; this is why
    // it happens from a timer and not from the window's own call.
    retired.erase(
        std::remove_if(retired.begin(), retired.end(), [](const auto& w) { return !w->IsSliding(); }),
        retired.end());
    // The first call comes with no delay; while a window is still sliding, the list is looked at
    // again once per slide period.
    if (retired.empty())
        self->m_reaper.Stop();
    else
        self->m_reaper.Start(1, CQelSlidingWorkspaceWindow::kSlidePeriod, &CQelSlidingTabPanel::OnReap, self);
}

// Splits the panel into the tab column at its outer side and the page area beside it. With a panel
// from 0 to 300 and a column of 24, docked on the right, the column is 276 to 300 and the page
// area 0 to 276.
void CQelSlidingTabPanel::SetItemRect(const RECT& rect)
{
    using namespace QelSlidingPanelImpl;
    // An unchanged rectangle costs nothing, so whoever changes pages or modes must call
    // SetLayoutValid(false) first or the old layout stays.
    if (SameRect(rect, GetRect()) && IsLayoutValid()) return;
    SetRectOnly(rect);
    const bool right = DockSide() == 2;
    const LONG width = std::min<LONG>(GetTabColumnWidth(), std::max<LONG>(0, rect.right - rect.left));
    m_columnRect = right ? RECT{rect.right - width, rect.top, rect.right, rect.bottom}
                         : RECT{rect.left, rect.top, rect.left + width, rect.bottom};
    // In auto-hide mode the page has no room in the panel; the sliding window places the title bar
    // and the page instead.
    if (IsAutoHide()) {
        SetContentRectOnly(RECT{});
    } else {
        const RECT area = right ? RECT{rect.left, rect.top, m_columnRect.left, rect.bottom}
                                : RECT{m_columnRect.right, rect.top, rect.right, rect.bottom};
        const LONG title =
            m_titleBar ? std::min<LONG>(QelSkinMetric(kTitleMetric), area.bottom - area.top) : 0;
        if (m_titleBar) m_titleBar->SetItemRect(RECT{area.left, area.top, area.right, area.top + title});
        const RECT content = Inset(RECT{area.left, area.top + title, area.right, area.bottom},
                                   QelGetWindowMetricsMargins(kPaneMargins));
        SetContentRectOnly(content);
        // The visible pages all get the place, not just the active one, so a page activated later
        // already has it.
        for (IQelWorkspacePage* page : Pages())
            if (page->IsPageVisible()) page->SetContentRect(content);
    }
    SetTabStripRect(m_columnRect);
    LayoutTabs(m_columnRect);
    SetLayoutValid(true);
}

// Keeps one rectangle per page, in the same order. A hidden page gets an empty one and takes no
// height: with a gap of 5 and tabs of 60, the visible tabs lie at 5 to 65 and 65 to 125 even if a
// hidden page stands between them.
void CQelSlidingTabPanel::LayoutTabs(const RECT& column)
{
    using namespace QelSlidingPanelImpl;
    std::vector<RECT>& rects = TabRects();
    rects.assign(Pages().size(), RECT{});
    LONG y = column.top + QelSkinMetric(kColumnTopMetric);
    const LONG height = QelSkinPartMetric(kTabHeightMetric, 1);
    for (size_t i = 0; i < Pages().size(); ++i) {
        IQelWorkspacePage* page = Pages()[i];
        if (!page->IsPageVisible()) {
            page->SetTabRect(RECT{});
            continue;
        }
        rects[i] = RECT{column.left, y, column.right, y + height};
        page->SetTabRect(rects[i]);
        y += height;
    }
}

void CQelSlidingTabPanel::Draw(CHDrawCtx& ctx)
{
    const RECT all = GetRect();
    if (!ctx.NeedsDrawing(all)) return;
    // The page is drawn here while the pane is docked and open, or when there is no dock bar; in
    // auto-hide mode the sliding window paints it.
    const bool showPage = !GetDockBar() || (!IsAutoHide() && DockState() == IQelTaskPaneDockBar::kOpen);
    if (showPage) {
        if (m_titleBar) m_titleBar->Draw(ctx);
        IQelWorkspacePage* active = GetActivePage();
        const RECT content = GetContentRect();
        if (active && active->IsPageVisible() && content.right > content.left) {
            ctx.FillRect(content, GetSysColor(COLOR_WINDOW));
            active->DrawContent(ctx, content);
        }
    }
    DrawTabStripBackground(ctx);
    const CHDSSkinManager& skin = QelGetSkinManager();
    // Counts the visible tabs, since hidden pages are skipped before it advances; it can therefore
    // fall behind i.
    int index = 0;
    for (size_t i = 0; i < Pages().size() && i < TabRects().size(); ++i) {
        IQelWorkspacePage* page = Pages()[i];
        if (!page->IsPageVisible()) continue;
        const RECT tab = TabRects()[i];
        const bool active = page == GetActivePage();
        const bool hot = page == GetHotPage();
        IQelWorkspacePage* next = i + 1 < Pages().size() ? Pages()[i + 1] : nullptr;
        // A page may draw its own tab; false asks for the plain drawing below.
        if (!page->DrawTab(ctx, tab, active, hot, next && next != GetActivePage(), index++)) {
            // The column's tabs read from top to bottom.
            if (active) ctx.FillRect(tab, GetSysColor(COLOR_WINDOW));
            if (hot) ctx.FillRect(tab, skin.GetColor(kSkinHotFace));
            ctx.FrameRect(tab, hot ? skin.GetColor(kSkinHotBorder) : GetSysColor(COLOR_BTNSHADOW));
            skin.DrawItemText(ctx, tab, page->GetTabText().c_str(),
                              QEL_SKIN_VERTICAL | (hot ? QEL_SKIN_HOT : 0) | (active ? QEL_SKIN_CHECKED : 0));
        }
    }
}

void CQelSlidingTabPanel::SetHotPage(IQelWorkspacePage* page)
{
    const bool changed = page != GetHotPage();
    CQelTabPanelBase::SetHotPage(page);
    // The timer is left alone while the pointer stays on one tab. Restarting it at each mouse move
    // would put off the opening for as long as the pointer moves.
    if (!changed) return;
    // In auto-hide mode, a tab held under the pointer opens its page.
    if (page && IsAutoHide())
        m_hoverTimer.Start(kHoverTimer, kHoverPeriod, &CQelSlidingTabPanel::OnTimer, this);
    else
        m_hoverTimer.Stop();
}

void CQelSlidingTabPanel::OnHover(const CQelFrameItemMsg& msg)
{
    const POINT point{msg.x, msg.y};
    for (size_t i = 0; i < Pages().size() && i < TabRects().size(); ++i) {
        IQelWorkspacePage* page = Pages()[i];
        if (!page->IsPageVisible()) continue;
        // When docked, the active page gets the mouse over its content and also the leave message,
        // which has no useful position, so that it can drop its own highlight.
        if (page == GetActivePage() && !IsAutoHide() &&
            (msg.message == WM_MOUSELEAVE || page->ContentHitTest(point) ||
             QelSlidingPanelImpl::Inside(GetContentRect(), point))) {
            SetHotPage(nullptr);
            page->OnPageMouseMessage(msg);
            return;
        }
        if (QelSlidingPanelImpl::Inside(TabRects()[i], point)) {
            SetHotPage(page);
            ShowTabTooltip(page, TabRects()[i], 0);
            return;
        }
    }
    // Over neither a tab nor the page: clearing the hot page also stops a hover timer that is
    // waiting to open one.
    SetHotPage(nullptr);
}

void CQelSlidingTabPanel::OnTimer(void* context, UINT_PTR)
{
    static_cast<CQelSlidingTabPanel*>(context)->OnHoverTimer();
}

// Fires once per hover, so the timer stops first. Returns 1 when no tab is hot any more, otherwise
// 0.
int CQelSlidingTabPanel::OnHoverTimer()
{
    m_hoverTimer.Stop();
    IQelWorkspacePage* hot = GetHotPage();
    if (!hot) return 1;
    // OpenSliding reads this flag and then shows the window without taking the keyboard focus from
    // where the user is working.
    m_openedByHover = true;
    // The keyboard in the open window keeps it on its page.
    const HWND focus = GetFocus();
    if (m_sliding && focus && focus == m_sliding->GetWindow()) return 0;
    ActivatePage(hot, false, true);
    return 0;
}

void CQelSlidingTabPanel::ActivateFromUser(IQelWorkspacePage* page, bool byHover)
{
    m_openedByHover = byHover;
    ActivatePage(page, false, true);
}

// Makes the page active and, for a user's choice in auto-hide mode, brings it up in the sliding
// window. False means the page was refused or is not in this panel.
bool CQelSlidingTabPanel::ActivatePage(IQelWorkspacePage* page, bool redraw, bool fromUser)
{
    if (!ActivateBase(page) || !ContainsPage(page)) return false;
    IQelTaskPaneDockBar* dockBar = GetDockBar();
    if (dockBar && fromUser) {
        if (dockBar->GetDockState() != IQelTaskPaneDockBar::kOpen) {
            dockBar->SetDockState(IQelTaskPaneDockBar::kOpen);
            if (GetSite()) GetSite()->RecalcLayout();
        }
        // A window hidden meanwhile is replaced by a new one.
        if (IsAutoHide() && m_sliding && !m_sliding->IsShown()) {
            // Moving the window out leaves m_sliding empty, which is what makes OpenSliding run
            // further down.
            m_retired.push_back(std::move(m_sliding));
            m_reaper.Start(1, 0, &CQelSlidingTabPanel::OnReap, this);
        }
    }
    IQelWorkspacePage* before = GetActivePage();
    if (before && before != page && before->IsPageVisible()) {
        // The page now leaving is told before the active page changes, while GetActivePage still
        // returns it.
        NotifyPages(0, page->GetPageId());
        before->InvalidatePage();
    }
    SetActive(page);
    // The panel's rectangle is the same as before, so without this SetItemRect would return early
    // and keep the old layout.
    SetLayoutValid(false);
    Relayout();
    // The stack's title follows the page now active.
    if (CQelPaneStack* host = GetHost()) host->UpdateCaptions();
    InvalidateTabStrip();
    Invalidate();
    if (HWND window = GetPaintWindow(); window && redraw) UpdateWindow(window);
    if (dockBar && fromUser && IsAutoHide() && !m_sliding) OpenSliding(true);
    // Also covers a window that was already open: it gets the new page and that page's width
    // without a second slide.
    if (fromUser && IsAutoHide() && GetActivePage()) PlaceSliding();
    m_openedByHover = false;
    return true;
}

// 0 stands for no recorded width, which SlidingRectFor takes as a sign to try its next source.
int CQelSlidingTabPanel::GetSlideWidth(int pageId) const
{
    const auto it = m_slideWidths.find(pageId);
    return it == m_slideWidths.end() ? 0 : it->second;
}

RECT CQelSlidingTabPanel::SlidingRectFor(IQelWorkspacePage* page) const
{
    if (!page) return RECT{};
    // The page's own sliding width, else the one the user gave it here,
    // else its content width without the tab column.
    int width = int(page->GetSlidingSize().cx);
    if (width <= 0) width = GetSlideWidth(page->GetPageId());
    // A content width of 284 beside a column of 24 gives 260. A content no wider than the column
    // gives 0 or less, and the default width applies.
    if (width <= 0) width = int(page->GetContentSize().cx) - GetTabColumnWidth();
    if (width <= 0) width = kDefaultSlideWidth;
    IQelTaskPaneDockBar* dockBar = GetDockBar();
    const RECT m = dockBar ? dockBar->GetPaneMargins() : RECT{};
    // The height grows by the pane margins because SetRect takes the same margins off again inside
    // the window; the title then starts level with the panel's own top.
    RECT r{0, GetRect().top - m.top, 0, GetRect().bottom + m.bottom};
    // Out of the column toward the frame: to its right when the pane is
    // docked on the left, to its left when it is docked on the right.
    if (DockSide() == 2) {
        r.right = m_columnRect.left;
        r.left = r.right - width - m.left;
    } else {
        r.left = m_columnRect.right;
        r.right = r.left + width + (DockSide() == 0 ? m.right : m.left);
    }
    return QelSlidingPanelImpl::ToScreen(GetHost() ? GetHost()->GetWindow() : nullptr, r);
}

// Builds and fills a new window for the active page; without a page, or when the window cannot be
// made, nothing of the panel changes.
void CQelSlidingTabPanel::OpenSliding(bool animate)
{
    IQelWorkspacePage* page = GetActivePage();
    HWND frame = GetHost() ? GetHost()->GetWindow() : nullptr;
    if (!page) return;
    auto window = std::make_unique<CQelSlidingWorkspaceWindow>(this, GetDockBar(), GetSite());
    const RECT start = QelSlidingPanelImpl::ToScreen(frame, GetRect());
    if (!window->Create(frame, start)) return;
    window->SetTitleBar(m_titleBar.get());
    window->SetDockBar(GetDockBar());
    // The pages move to the new window before it is shown; HideSliding moves them back to the
    // stack's window.
    SetPagesParent(window->GetWindow());
    m_sliding = std::move(window);
    // In its place beside the column before it slides out of it.
    m_sliding->SetPage(page);
    m_sliding->SetRect(SlidingRectFor(page));
    m_sliding->Ruzu(true, animate, !m_openedByHover);
    // Ruzu has marked the window as shown, so this call only places it and does not come back here
    // for a replacement.
    PlaceSliding();
}

void CQelSlidingTabPanel::PlaceSliding()
{
    if (!m_sliding) return;
    if (!m_sliding->IsShown()) {
        m_retired.push_back(std::move(m_sliding));
        m_reaper.Start(1, 0, &CQelSlidingTabPanel::OnReap, this);
        OpenSliding(true);
        return;
    }
    IQelWorkspacePage* page = GetActivePage();
    m_sliding->SetPage(page);
    m_sliding->SetRect(SlidingRectFor(page));
}

// With deactivate the window slides back, the page is deactivated and the pane falls back to its
// tabs; without it the window disappears at once and page and dock state stay as they are.
void CQelSlidingTabPanel::HideSliding(bool deactivate)
{
    if (!m_sliding) return;
    m_hoverTimer.Stop();
    // Taken first: a hide the dock state change asks for finds no window.
    std::unique_ptr<CQelSlidingWorkspaceWindow> window = std::move(m_sliding);
    IQelTaskPaneDockBar* dockBar = GetDockBar();
    // The title bar outlives the window, so it must not keep the bar copy as owner, which is
    // deleted with the window.
    if (dockBar && m_titleBar) m_titleBar->SetOwner(dockBar->GetTaskPaneBar());
    if (deactivate && GetActivePage()) GetActivePage()->SetTabState(0);
    window->Ruzu(false, deactivate, false);
    if (deactivate) {
        Deactivate();
        if (dockBar) dockBar->SetDockState(IQelTaskPaneDockBar::kTabsOnly);
    }
    // Done before the window is deleted, so that the pages are not left with a parent that is
    // gone.
    SetPagesParent(GetHost() ? GetHost()->GetWindow() : nullptr);
    // The object goes on the next turn of the loop: the caller may be one
    // of its own messages or timers.
    HWND handle = window->GetWindow();
    // From here on messages no longer reach the object. The slide back still runs, because its
    // steps come from the timer and not from the window procedure.
    if (handle) {
        QelSetWindowAccessibleChildren(handle, {});
        QelSetWindowProc(handle, nullptr);
    }
    m_retired.push_back(std::move(window));
    m_reaper.Start(1, 0, &CQelSlidingTabPanel::OnReap, this);
    SetLayoutValid(false);
    Relayout();
    Invalidate();
    if (GetSite()) GetSite()->RecalcLayout();
}

// Switches between the docked and the sliding form. The mode is set before the window is hidden or
// opened, because both paths lay out the panel or the window according to it.
void CQelSlidingTabPanel::ToggleSliding()
{
    IQelTaskPaneDockBar* dockBar = GetDockBar();
    if (!dockBar) return;
    if (dockBar->IsAltExtentMode()) {
        dockBar->SetAltExtentMode(false);
        HideSliding(false);
    } else {
        dockBar->SetAltExtentMode(true);
        // OpenSliding needs an active page and would otherwise do nothing.
        if (!GetActivePage()) SetActive(NextVisiblePage(nullptr));
        OpenSliding(false);
        if (m_sliding && m_sliding->GetWindow()) SetFocus(m_sliding->GetWindow());
    }
    SetLayoutValid(false);
    Relayout();
    if (GetSite()) GetSite()->RecalcLayout();
}

// Hides an open sliding window and returns 0; when there is none to hide, the answer is the
// current dock state.
int CQelSlidingTabPanel::HideOrGetState()
{
    if (IsAutoHide() && m_sliding) {
        HideSliding(true);
        return 0;
    }
    return DockState();
}

bool CQelSlidingTabPanel::UpdatePages(int a, int b)
{
    // The window shows one of the pages, so it is closed before the base class updates them; a
    // nonzero first argument leaves it open.
    if (!a && m_sliding) HideSliding(false);
    return CQelTabPanelBase::UpdatePages(a, b);
}

// While a window is slid out, the pages are painted there, so updates must go to it and not to the
// docked stack's window.
HWND CQelSlidingTabPanel::GetPaintWindow() const
{
    if (m_sliding && m_sliding->GetWindow() && IsAutoHide()) return m_sliding->GetWindow();
    return CQelTabPanelBase::GetPaintWindow();
}
