/*
 * Runs the floating window around a stack of panes: it draws the caption and frame, moves and
 * resizes the window, and hands its panes to another stack when they are dropped or docked back.
 * WindowProc passes mouse and key input to OnMouse and OnKey, which act on borders and caption
 * first and leave the rest to the stack. The stack's float rectangle is refreshed as the window
 * moves, so the place outlives the window. Once no page is left, Emptied hides the window and
 * posts a message to itself; handling that message destroys the window, and OnFinalMessage then
 * tells the host.
 */
#include "frame/panes/floating/taskpagewnd.h"

#include "foundation/stream/qelbufstream.h"
#include "frame/bars/toolbar.h"
#include "frame/core/dialogtemplates.h"
#include "frame/core/dragloop.h"
#include "frame/core/framebarsite.h"
#include "frame/panes/floating/floatdrag.h"
#include "frame/panes/taskpane/taskpanedockbar.h"
#include "platform/ui/drawctx.h"
#include "platform/ui/gesture.h"
#include "platform/ui/messageloop.h"
#include "platform/ui/paintwindow.h"
#include "platform/ui/skin.h"
#include "platform/win/message.h"
#include "platform/win/window.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace QelFloatingPaneImpl {

// A second press on the caption within this time docks the panes back.
constexpr long long kDoubleClickMs = 500;
// The stored placement: the size of the record, flags, the show command,
// the minimised and maximised positions and the normal rectangle, eleven
// 32-bit values (44 bytes).
constexpr LONG kPlacementLength = 44;
// Serialize refuses a stored window larger than this either way: left 0 and right 16385 give a
// width of 16385 and the record is rejected, while 16384 still passes.
constexpr LONG kMaxWindowExtent = 16384;
constexpr LONG kMaxCoordinate = 32767;

// The right and bottom edges are outside, so two rectangles that share an edge never both claim a
// point.
bool Inside(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// The steady clock only goes forward, so setting the system time cannot make or break a
// double-click.
long long NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace QelFloatingPaneImpl

CQelFloatingPaneWnd::CQelFloatingPaneWnd(IQelFloatingPaneHost* host)
    : m_host(host), m_stack(std::make_unique<CQelPaneStack>(this))
{
    // A floating stack takes the panes of other floating windows.
    m_stack->SetStackFlag(1);
}

CQelFloatingPaneWnd::~CQelFloatingPaneWnd()
{
    // After a normal close OnFinalMessage has already cleared m_window and nothing is left to do
    // here. This branch serves an object deleted while its window still exists.
    if (m_window) {
        // The window goes with its object; the host is not told again.
        QelSetWindowProc(m_window, nullptr);
        DestroyWindow(m_window);
        m_window = nullptr;
    }
}

// The stack gets a pane even without a host or when the host returns null: a plain
// CQelTabPanelBase stands in.
std::unique_ptr<CQelTabPanelBase> CQelFloatingPaneWnd::CreatePane(CQelPaneStack* stack)
{
    std::unique_ptr<CQelTabPanelBase> pane = m_host ? m_host->CreatePane(stack) : nullptr;
    return pane ? std::move(pane) : std::make_unique<CQelTabPanelBase>(stack);
}

// Turns a window rectangle into the one the stack keeps, which is larger by the frame's margins.
// With a left margin of 4, a window at x 100 is kept as 96; Create takes the same margins off
// again.
RECT CQelFloatingPaneWnd::KeptRectOf(const RECT& window)
{
    const RECT margins = QelGetWindowMetricsMargins(kFrameMetrics);
    return RECT{window.left - margins.left, window.top - margins.top, window.right + margins.right,
                window.bottom + margins.bottom};
}

// Without a window, or when the screen gives no rectangle, the answer is the last one the stack
// was given, so callers need no check of their own.
RECT CQelFloatingPaneWnd::GetKeptRect() const
{
    RECT rect{};
    if (!m_window || !QelGetWindowScreenRect(m_window, &rect)) return m_stack->GetFloatRect();
    return KeptRectOf(rect);
}

// Makes the window once; a second call while it exists returns false. The stack learns of the
// window before its pages are moved into it, and the layout comes last because it needs the final
// size.
bool CQelFloatingPaneWnd::Create(HWND owner)
{
    if (m_window) return false;
    // The kept rectangle includes the frame's margins; the window is made
    // without them.
    RECT rect = m_stack->GetFloatRect();
    const RECT margins = QelGetWindowMetricsMargins(kFrameMetrics);
    rect = RECT{rect.left + margins.left, rect.top + margins.top, rect.right - margins.right,
                rect.bottom - margins.bottom};
    // The smallest size is applied after the margins are off, so it holds for the window itself.
    // Left and top stay, and a rectangle that is too small grows to the right and down.
    rect.right = rect.left + std::max<LONG>(kMinWidth, rect.right - rect.left);
    rect.bottom = rect.top + std::max<LONG>(kMinHeight, rect.bottom - rect.top);
    QelWindowCreate create;
    create.className = u"QelFloatingPane";
    const std::u16string title = QelLoadText(CQelPaneStack::kFloatCaptionString);
    create.title = title.c_str();
    create.style = DWORD(WS_POPUP);
    create.proc = this;
    create.toolOwner = owner;
    create.rect = RECT{0, 0, rect.right - rect.left, rect.bottom - rect.top};
    // WM_CREATE arrives while the window is being made, and WindowProc stores the handle then.
    // That is why m_window is tested here although this function never sets it.
    if (!QelCreateWindow(create) || !m_window) return false;
    m_stack->SetFloatWindow(m_window);
    // The panes' pages live in this window now.
    m_stack->SetPanesParent(m_window);
    QelSetWindowScreenRect(m_window, rect);
    // The rectangle is read back because the smallest size may have made the window larger than
    // the one the stack held.
    m_stack->SetFloatRect(GetKeptRect());
    UpdateLayout();
    // The frame keeps the keyboard for the panes.
    if (IQelFrameSite* site = m_host ? m_host->GetFloatFrameSite() : nullptr) site->BeginPaneKeyboardEntry();
    return true;
}

RECT CQelFloatingPaneWnd::GetCaptionRect() const
{
    return QelFloatCaptionRect(m_window, kBorder, kCaptionHeight);
}

// The area left for the panes: inside the border on all sides, and below the caption with a gap of
// 2.
RECT CQelFloatingPaneWnd::GetStackRect() const
{
    RECT client{};
    if (m_window) client = QelGetClientRect(m_window);
    RECT r{client.left + kBorder, client.top + kBorder + kCaptionHeight + 2, client.right - kBorder,
           client.bottom - kBorder};
    // A client area smaller than the borders would turn the rectangle inside out. With no window
    // the right edge is -kBorder and is raised to kBorder, giving an empty rectangle.
    r.right = std::max(r.left, r.right);
    r.bottom = std::max(r.top, r.bottom);
    return r;
}

// The layout is marked invalid before the rectangle is set, so that an unchanged rectangle does
// not leave an old layout marked as valid. Painting follows later, without erasing the background
// first.
void CQelFloatingPaneWnd::UpdateLayout()
{
    if (!m_window) return;
    m_stack->SetLayoutValid(false);
    m_stack->SetItemRect(GetStackRect());
    InvalidateRect(m_window, nullptr, FALSE);
}

void CQelFloatingPaneWnd::Paint()
{
    QelPaintWindow(m_window, [&](CHDrawCtx& ctx, const RECT& client) {
        const RECT caption = GetCaptionRect();
        const std::u16string title = QelGetWindowText(m_window);
        QelDrawFloatFrame(ctx, client, caption, caption.right, title.c_str(), 0x10000000);
        m_stack->Draw(ctx);
    });
}

// Destruction waits for a posted message because callers are often still inside a handler or drag
// loop of this window and use it afterwards. m_closing makes a second call do nothing and keeps
// mouse, keys and moves out until the window is gone.
void CQelFloatingPaneWnd::CloseLater()
{
    if (!m_window || m_closing) return;
    m_closing = true;
    ShowWindow(m_window, SW_HIDE);
    PostMessageW(m_window, kEmptiedMessage, 0, 0);
}

void CQelFloatingPaneWnd::Emptied()
{
    // Callers may ask this after any change to the stack: while a page is left, nothing happens.
    if (m_stack->TotalPageCount() < 1) CloseLater();
}

void CQelFloatingPaneWnd::DockBack(bool select)
{
    if (!m_window || m_closing) return;
    // The pages keep where the window was, for when they float again.
    const RECT rect = GetKeptRect();
    m_stack->SetFloatRect(rect);
    m_stack->SetPagesFloatRect(rect);
    // The host moves the panes. If there is no host, or pages stay behind, Emptied finds them and
    // the window remains open.
    if (m_host) m_host->DockStackBack(this, select);
    Emptied();
}

// In workspace type 1 closing means docking the panes back. Otherwise window and panes stay alive
// while hidden, so the window can simply be shown again.
void CQelFloatingPaneWnd::Close()
{
    if (!m_window || m_closing) return;
    if (m_host && m_host->GetWorkspaceType() == 1) {
        DockBack(false);
        return;
    }
    // Every pane hears it closes; the window only hides.
    m_stack->UpdatePanes(0, 0);
    ShowWindow(m_window, SW_HIDE);
    // Serialize stores this mark with the window, and gaining the focus clears it.
    m_closedByUser = true;
}

// Moves all this window's panes into the given stack; false when the stack is null, is this
// window's own or takes nothing. The flag before counts only for a stack that shows a pane: set,
// the panes are added at the target, else they are merged into it.
bool CQelFloatingPaneWnd::DropInto(CQelPaneStack* stack, CQelTabPanelBase* target, bool before, bool select)
{
    if (!stack || stack == m_stack.get()) return false;
    // The task pane's stack keeps this window's rectangle for a later
    // float.
    IQelTaskPaneDockBar* dockBar = stack->GetDockBar();
    if (dockBar) stack->SetFloatRect(GetKeptRect());
    bool moved = false;
    // Both facts are noted before the move, since afterwards the stack holds the new panes and
    // would no longer look empty.
    const bool wasEmpty = !stack->HasVisiblePane();
    const bool hadPanes = stack->GetPaneCount() > 0;
    if (wasEmpty) {
        // An empty stack: merged into its hidden panes when it has any,
        // else added after them.
        moved = hadPanes && stack->MergePanes(nullptr, m_stack.get(), true, true, select);
        if (!moved) moved = stack->AddPanes(stack->PaneAfter(nullptr), m_stack.get(), true, select);
    } else if (before) {
        moved = stack->AddPanes(target, m_stack.get(), true, select);
    } else {
        moved = stack->MergePanes(target, m_stack.get(), true, false, select);
    }
    if (!moved) return false;
    stack->SetLayoutValid(false);
    stack->InvalidateSize();
    stack->Invalidate();
    // A stack without a dock bar leaves this null, which also skips the docking steps further
    // down.
    CQelToolBar* bar = dockBar ? dockBar->GetTaskPaneBar() : nullptr;
    if (dockBar) dockBar->SetLayoutDirty();
    // Panes that went into a task pane showing none dock its bar.
    if (bar && wasEmpty) bar->SetDocked(true);
    // The panes that gave up their pages go first, then the layout is renewed, and only then does
    // Emptied decide whether the window has to close.
    m_stack->RemoveEmptyPanes();
    UpdateLayout();
    if (m_host) m_host->OnStackChanged(stack);
    Emptied();
    if (bar && wasEmpty) {
        if (hadPanes) stack->ApplyDockSide();
        // Posted, not sent, so the frame handles it in a later message and not in the middle of
        // this drop. The bar travels as a pointer in wParam.
        if (HWND frame = m_host ? m_host->GetFrameWindow() : nullptr)
            PostMessageW(frame, kDockedMessage, WPARAM(bar), 0);
    }
    return true;
}

// Moves the window with the pointer until the button is released or the panes are dropped into
// another stack. True means they were dropped, and the window may then already be hidden and
// waiting to be destroyed.
bool CQelFloatingPaneWnd::RunMoveLoop()
{
    if (!m_window || m_closing) return false;
    RECT origin{};
    if (!QelGetWindowScreenRect(m_window, &origin)) return false;
    const LONG width = origin.right - origin.left;
    const LONG height = origin.bottom - origin.top;
    // Before the first drag the window comes under the pointer by the
    // middle of its caption.
    POINT grab = m_grabOffset;
    // An offset kept from an earlier drag can lie outside a window that has shrunk since: at width
    // 200, a grab at x 250 is replaced by the middle, 100.
    if (grab.x < 0 || grab.y < 0 || grab.x >= width || grab.y >= height)
        grab = POINT{width / 2, kBorder + kCaptionHeight / 2};
    // Where the pointer is; unknown, where it holds the window.
    POINT cursor{};
    if (!QelGetCursorScreenPos(&cursor)) cursor = POINT{origin.left + grab.x, origin.top + grab.y};
    CQelDragSpeed speed(cursor);
    bool dropped = false;
    // Keeps the held spot under the pointer: with a grab of (40, 10) and the pointer at (500,
    // 300), the window's top left goes to (460, 290).
    auto follow = [&](POINT screen) {
        const RECT rect{screen.x - grab.x, screen.y - grab.y, screen.x - grab.x + width,
                        screen.y - grab.y + height};
        QelSetWindowScreenRect(m_window, rect);
        // The rectangle given: the screen may answer the old one until the
        // window manager has moved the window.
        m_stack->SetFloatRect(KeptRectOf(rect));
        if (m_host) m_host->UpdateAllWindows();
    };
    // Hidden while the target stack shows where the panes would go; false
    // when they did not go there (the window comes back at the pointer).
    auto offer = [&](CQelPaneStack* stack, bool needsResizeRect) {
        // A stack that shows no pane has no target to choose, so the drop is tried at once without
        // tracking.
        if (!stack->HasVisiblePane()) {
            ShowWindow(m_window, SW_HIDE);
            if (DropInto(stack, nullptr, false)) return true;
            ShowWindow(m_window, SW_SHOW);
            return false;
        }
        POINT now{};
        RECT stackOrigin{};
        if (needsResizeRect) {
            HWND stackWindow = stack->GetWindow();
            if (!stackWindow || !QelGetCursorScreenPos(&now) ||
                !QelGetWindowScreenRect(stackWindow, &stackOrigin))
                return false;
            // The resize rectangle is in the stack window's coordinates, so the pointer is
            // converted first: (730, 420) on screen over a window at (700, 400) becomes (30, 20).
            // Outside it the offer fails before the window is hidden, and the move goes on.
            if (!QelFloatingPaneImpl::Inside(stack->GetResizeRect(),
                                             POINT{now.x - stackOrigin.left, now.y - stackOrigin.top}))
                return false;
        }
        ShowWindow(m_window, SW_HIDE);
        CQelTabPanelBase* target = nullptr;
        bool before = false;
        if (stack->TrackPaneDrop(target, before) && DropInto(stack, target, before)) return true;
        ShowWindow(m_window, SW_SHOW);
        // Tracking may have lasted a while, so the pointer is read afresh before the window
        // returns to it.
        if (QelGetCursorScreenPos(&now)) follow(now);
        return false;
    };
    QelDragLoopOptions options;
    options.captureWindow = m_window;
    options.anyKeyCancels = false;
    options.cursor = QEL_IDC_SIZEALL;
    QelRunDragLoop(options, [&](POINT screen) {
        speed.Sample(screen);
        const bool control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
        // Holding Ctrl, or a pointer speed that CQelDragSpeed does not accept, keeps the window
        // moving freely over any stack.
        if (m_host && !control && speed.MayDock()) {
            // Floating stacks are asked before the task pane, so one lying above it wins.
            // Returning false from this callback ends the loop after a drop.
            CQelPaneStack* other = m_host->FindFloatingStackAt(m_stack.get(), screen);
            if (other && other->HasVisiblePane() && other->IsStackFlagSet()) {
                if (offer(other, false)) {
                    dropped = true;
                    return false;
                }
                // The refused offer has already placed the window, so this older pointer position
                // is not applied.
                return true;
            }
            if (CQelPaneStack* task = m_host->FindTaskPaneStackAt(screen)) {
                if (offer(task, true)) {
                    dropped = true;
                    return false;
                }
                if (!IsWindowVisible(m_window)) return true;
            }
        }
        follow(screen);
        return true;
    });
    if (!dropped && IsWindow(m_window) && !m_closing) {
        // The window stays where the drag left it, and shows again when a
        // refused drop hid it.
        if (!IsWindowVisible(m_window)) ShowWindow(m_window, SW_SHOW);
    }
    return dropped;
}

// Names the border or corner under a client point, 0 for the inside. Corners are tested before
// sides, because a corner point satisfies both side tests and would otherwise resize in one
// direction only.
int CQelFloatingPaneWnd::BorderAt(POINT client) const
{
    RECT r{};
    if (!m_window || !GetClientRect(m_window, &r)) return 0;
    const bool left = client.x < r.left + kBorder, right = client.x >= r.right - kBorder;
    const bool top = client.y < r.top + kBorder, bottom = client.y >= r.bottom - kBorder;
    if (top && left) return QEL_HTTOPLEFT;
    if (top && right) return QEL_HTTOPRIGHT;
    if (bottom && left) return QEL_HTBOTTOMLEFT;
    if (bottom && right) return QEL_HTBOTTOMRIGHT;
    if (left) return QEL_HTLEFT;
    if (right) return QEL_HTRIGHT;
    if (top) return QEL_HTTOP;
    if (bottom) return QEL_HTBOTTOM;
    return 0;
}

// Works from the rectangle at the start of the drag and the whole distance moved, not from step to
// step, so a pointer that overshot the smallest size and comes back meets the edge again. A left
// edge at 100 moved by 50 goes to 150, but never beyond right minus kMinWidth.
RECT CQelFloatingPaneWnd::ResizedRect(const RECT& start, int border, LONG dx, LONG dy)
{
    RECT next = start;
    const bool left = border == QEL_HTLEFT || border == QEL_HTTOPLEFT || border == QEL_HTBOTTOMLEFT;
    const bool right = border == QEL_HTRIGHT || border == QEL_HTTOPRIGHT || border == QEL_HTBOTTOMRIGHT;
    const bool top = border == QEL_HTTOP || border == QEL_HTTOPLEFT || border == QEL_HTTOPRIGHT;
    const bool bottom = border == QEL_HTBOTTOM || border == QEL_HTBOTTOMLEFT || border == QEL_HTBOTTOMRIGHT;
    // The edge that moves stops where the window reaches its smallest size;
    // the opposite edge stays.
    if (left) next.left = std::min<LONG>(start.left + dx, start.right - kMinWidth);
    if (right) next.right = std::max<LONG>(start.right + dx, start.left + kMinWidth);
    if (top) next.top = std::min<LONG>(start.top + dy, start.bottom - kMinHeight);
    if (bottom) next.bottom = std::max<LONG>(start.bottom + dy, start.top + kMinHeight);
    return next;
}

bool CQelFloatingPaneWnd::RunResizeLoop(int border)
{
    RECT start{};
    POINT cursor{};
    if (!m_window || !border || !QelGetWindowScreenRect(m_window, &start) || !QelGetCursorScreenPos(&cursor))
        return false;
    QelDragLoopOptions options;
    options.captureWindow = m_window;
    options.anyKeyCancels = false;
    // Each step sizes the window, records the place and lays the panes out again, so they follow
    // during the drag. The callback never ends the loop itself.
    const QelDragEnd end = QelRunDragLoop(options, [&](POINT screen) {
        const RECT next = ResizedRect(start, border, screen.x - cursor.x, screen.y - cursor.y);
        QelSetWindowScreenRect(m_window, next);
        // The rectangle given, not the one the screen may still answer.
        m_stack->SetFloatRect(KeptRectOf(next));
        UpdateLayout();
        return true;
    });
    return end == QelDragEnd::Accepted;
}

void CQelFloatingPaneWnd::OnMouse(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The words are read as signed, because a captured pointer can be left of or above the window:
    // 0xFFFE is -2, not 65534.
    const POINT point{SHORT(LOWORD(DWORD(lParam))), SHORT(HIWORD(DWORD(lParam)))};
    // Every border and corner resizes the window (not below the smallest
    // size).
    if (const int border = BorderAt(point); border && !GetCapture()) {
        // Reached only while nothing holds the capture; during a captured drag, moves across the
        // border still go to the stack. Otherwise the border keeps all its mouse messages, and
        // only a left press does more than set the cursor.
        if (message == WM_MOUSEMOVE) {
            const bool diagonalDown = border == QEL_HTTOPLEFT || border == QEL_HTBOTTOMRIGHT;
            const bool diagonalUp = border == QEL_HTTOPRIGHT || border == QEL_HTBOTTOMLEFT;
            const bool across = border == QEL_HTLEFT || border == QEL_HTRIGHT;
            QelSetWindowCursor(m_window, QelStandardCursor(diagonalDown ? QEL_IDC_SIZENWSE
                                                           : diagonalUp ? QEL_IDC_SIZENESW
                                                           : across     ? QEL_IDC_SIZEWE
                                                                        : QEL_IDC_SIZENS));
        }
        if (message == WM_LBUTTONDOWN) RunResizeLoop(border);
        return;
    }
    if (message == WM_LBUTTONDOWN && QelFloatingPaneImpl::Inside(GetCaptionRect(), point)) {
        const long long now = QelFloatingPaneImpl::NowMs();
        // Zero stands for no earlier press. Presses at 1000 and 1400 ms are 400 apart and dock the
        // panes back; one at 1600 instead would start another move.
        const bool second =
            m_lastCaptionPress && now - m_lastCaptionPress < QelFloatingPaneImpl::kDoubleClickMs;
        m_lastCaptionPress = now;
        if (second) {
            // Forgetting the press keeps a quick third one from counting as a second double-click.
            m_lastCaptionPress = 0;
            DockBack(true);
            return;
        }
        // The client point also serves as the offset within the window, since a plain WS_POPUP
        // window has no system frame around its client area.
        m_grabOffset = point;
        RunMoveLoop();
        return;
    }
    CQelFrameItemMsg msg = InitFrameMouseEvent(nullptr, m_window, message, wParam, lParam);
    if (message == WM_MOUSEMOVE) {
        m_mouseTracking = true;
    } else if (message != WM_MOUSELEAVE) {
        m_mouseTracking = false;
    }
    m_stack->OnMouseMessage(msg);
    // A change of the stack (a tab drag, a page torn off) is drawn.
    if (m_stack->TotalPageCount() < 1) {
        // The last page has gone, for example torn off into another window, so there is nothing to
        // lay out or draw.
        Emptied();
        return;
    }
    // Laying out again is needed only when the stack marked its layout invalid; the repaint below
    // happens either way, because hover and pressed looks may have changed.
    if (!m_stack->IsLayoutValid()) UpdateLayout();
    InvalidateRect(m_window, nullptr, FALSE);
}

// Keys and gestures answer 1 when they were used and 0 when not. Most other messages answer 0 even
// when handled.
LRESULT CQelFloatingPaneWnd::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_GESTURENOTIFY:
        return GetGestureEngine().OnGestureNotify(window, wParam, lParam) ? 1 : 0;
    case WM_GESTURE:
        return GetGestureEngine().OnGesture(window, wParam, lParam) ? 1 : 0;
    case WM_DESTROY:
        GetGestureEngine().OnDestroy(window);
        return 0;
    case WM_CREATE:
        // Set this early because later messages during creation, such as WM_SIZE, already reach
        // methods that need the handle.
        m_window = window;
        if (IQelFrameSite* site = m_host ? m_host->GetFloatFrameSite() : nullptr)
            site->NoteFloatingWindowCreated();
        return 0;
    case WM_PAINT:
        Paint();
        return 0;
    case WM_SIZE:
    case WM_MOVE:
        UpdateLayout();
        // A move counts as well as a new size, so the kept rectangle also follows changes made
        // outside the drag loops.
        m_stack->SetFloatRect(GetKeptRect());
        // A new size is painted at once, with what it uncovered.
        if (message == WM_SIZE && m_host) m_host->UpdateAllWindows();
        return 0;
    case WM_ACTIVATE:
        // Either way the frame and the floating windows keep the active
        // look: they stand for one window.
        if (m_host) m_host->ActivateFloatingWindows();
        return 0;
    case WM_SETFOCUS:
        if (m_host) m_host->DeactivateActiveObject();
        m_stack->UpdatePaneHot();
        m_closedByUser = false;
        return 0;
    case WM_KILLFOCUS:
        m_stack->ClearPaneHot();
        return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
        // A closing window takes no keys, since its panes may already belong to another stack.
        return !m_closing && OnKey(message, wParam, lParam) ? 1 : 0;
    case WM_CLOSE:
        Close();
        return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MOUSELEAVE:
        if (!m_closing) OnMouse(message, wParam, lParam);
        return 0;
    case kStartMoveMessage:
        if (!m_closing) RunMoveLoop();
        return 0;
    case QEL_WM_PANE_DOCK_BACK:
        DockBack(wParam != 0);
        return 0;
    case kEmptiedMessage:
        DestroyWindow(window);
        return 0;
    default:
        return 0;
    }
}

bool CQelFloatingPaneWnd::OnKey(UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND frame = m_host ? m_host->GetFrameWindow() : nullptr;
    if (message == WM_SYSKEYDOWN) {
        // Left to the default processing, which makes the character of a
        // letter or digit held with Alt.
        const int key = int(wParam);
        const bool character = (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9');
        // The character is built here from the key: Alt+F arrives as 70 and goes on as 70 - 65 +
        // 97 = 102, a small f, while digits keep their code. Other keys held with Alt are reported
        // as unused.
        return character &&
               OnKey(WM_SYSCHAR, WPARAM(key >= 'A' && key <= 'Z' ? key - 'A' + 'a' : key), lParam);
    }
    if (message == WM_SYSKEYUP) return false;
    // Alt characters go to the frame as WM_MENUCHAR, so its menus can be reached from a floating
    // window. Without a frame the key counts as unused.
    if (message == WM_SYSCHAR) return frame && PostMessageW(frame, WM_MENUCHAR, wParam, 0) != FALSE;
    return m_stack->ForwardToCurrentPane(message, wParam, lParam);
}

void CQelFloatingPaneWnd::OnFinalMessage(HWND)
{
    // The handle is cleared before the host is told, so a host that deletes this object in the
    // call does not make the destructor destroy the window again. For the same reason the call to
    // the host must stay last.
    m_window = nullptr;
    m_stack->ClearFloatWindow();
    if (m_host) m_host->OnFloatingPaneWindowDestroyed(this);
}

// Reads or writes the stack's own data, then the closed mark, then the eleven placement values.
// Both directions must keep this order, as the stream holds no names or markers for them here.
bool CQelFloatingPaneWnd::Serialize(CQelBarArchive& archive)
{
    using namespace QelFloatingPaneImpl;
    if (!archive.stream || !m_stack->Serialize(archive)) return false;
    CQelBufStream& stream = *archive.stream;
    if (archive.storing) {
        RECT r = m_stack->GetFloatRect();
        if (m_window) (void)QelGetWindowScreenRect(m_window, &r);
        const bool shown = m_window && IsWindowVisible(m_window);
        // Index 2 holds the show command and 7 to 10 the rectangle, the places the reading half
        // takes them from. The four -1 values fill the minimised and maximised positions.
        const LONG placement[] = {
            kPlacementLength, 0,       shown ? SW_SHOWNORMAL : SW_HIDE, -1, -1, -1, -1, r.left, r.top,
            r.right,          r.bottom};
        if (!StreamWriteInt32(stream, m_closedByUser ? 1 : 0)) return false;
        for (const LONG v : placement)
            if (!StreamWriteInt32(stream, v)) return false;
        return true;
    }
    LONG closed = 0, placement[11] = {};
    if (!StreamReadInt32(closed, stream)) return false;
    for (LONG& v : placement)
        if (!StreamReadInt32(v, stream)) return false;
    const RECT r{placement[7], placement[8], placement[9], placement[10]};
    const LONG w = r.right - r.left;
    const LONG h = r.bottom - r.top;
    // The record must have the known length, a mark of 0 or 1 and a sensible rectangle. The mark
    // and the float rectangle are set only after these tests, so a refused record leaves both as
    // the stack's own reading left them.
    if (placement[0] != kPlacementLength || (closed != 0 && closed != 1) || w <= 0 || h <= 0 ||
        w > kMaxWindowExtent || h > kMaxWindowExtent || std::abs(r.left) > kMaxCoordinate ||
        std::abs(r.top) > kMaxCoordinate)
        return false;
    m_closedByUser = closed != 0;
    m_stack->SetFloatRect(r);
    if (m_window) {
        // A stored size below the minimum is accepted but enlarged for the live window, with its
        // top left kept.
        QelSetWindowScreenRect(m_window, RECT{r.left, r.top, r.left + std::max<LONG>(w, kMinWidth),
                                              r.top + std::max<LONG>(h, kMinHeight)});
        // Any show command other than SW_HIDE shows the window.
        ShowWindow(m_window, placement[2] == SW_HIDE ? SW_HIDE : SW_SHOW);
    }
    UpdateLayout();
    return true;
}
