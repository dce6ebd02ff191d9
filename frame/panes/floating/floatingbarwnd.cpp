#include "frame/panes/floating/floatingbarwnd.h"

#include "frame/bars/toolbar.h"
#include "frame/controls/ctrlitem.h"
#include "frame/core/dragloop.h"
#include "frame/core/framebarsite.h"
#include "frame/menus/popupitem.h"
#include "frame/panes/floating/floatdrag.h"
#include "platform/ui/drawctx.h"
#include "platform/ui/gesture.h"
#include "platform/ui/messageloop.h"
#include "platform/ui/skin.h"
#include "platform/ui/skinmanager.h"
#include "platform/win/window.h"

#include <algorithm>
#include <cstdlib>

namespace QelFloatingBarImpl {

constexpr int kMinWidth = 80;
constexpr int kCloseSize = 14;
// A second press on the caption within this time docks the bar back.
constexpr auto kDoubleClickTime = std::chrono::milliseconds(500);

bool Inside(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

} // namespace QelFloatingBarImpl

CQelFloatingBarWnd::CQelFloatingBarWnd(CQelToolBar* bar, IQelFloatingBarHost* host) : m_bar(bar), m_host(host)
{}

CQelFloatingBarWnd::~CQelFloatingBarWnd()
{
    m_hoverTimer.Stop();
    if (m_window) {
        // The window goes with its object; the host is not told again.
        QelSetWindowProc(m_window, nullptr);
        DestroyWindow(m_window);
        m_window = nullptr;
    }
}

void CQelFloatingBarWnd::CancelTracking()
{
    if (m_bar) m_bar->CancelTracking();
}

SIZE CQelFloatingBarWnd::CalcWindowSize()
{
    SIZE size{QelFloatingBarImpl::kMinWidth, kCaptionHeight + 2 * kBorder + 8};
    if (!m_bar) return size;
    m_bar->InvalidateItemSizes();
    if (m_bar->GetBarStyle() & kStyleNotResizable) {
        // A menu list: its entries stacked in their menu look.
        RECT list{};
        m_bar->StepFloatingRows(0, RECT{}, list, false);
        size.cx = std::max<LONG>(size.cx, list.right + 2 * kBorder);
        size.cy = std::max<LONG>(size.cy, list.bottom + kCaptionHeight + 2 * kBorder);
        return size;
    }
    // One row of the items a floating bar shows.
    SIZE full{0, 0};
    for (int i = 1; i + 1 < m_bar->GetItemCount(); ++i) {
        const SIZE s = m_bar->GetItem(i)->CalcSize();
        full.cx += s.cx;
        full.cy = std::max(full.cy, s.cy);
    }
    size.cx = std::max<LONG>(size.cx, full.cx + 2 * kBorder);
    size.cy = std::max<LONG>(size.cy, full.cy + kCaptionHeight + 2 * kBorder);
    return size;
}

int CQelFloatingBarWnd::GetMinWidth()
{
    LONG widest = 0;
    for (int i = 1; m_bar && i + 1 < m_bar->GetItemCount(); ++i)
        widest = std::max(widest, m_bar->GetItem(i)->CalcSize().cx);
    return std::max<int>(QelFloatingBarImpl::kMinWidth, int(widest) + 2 * kBorder);
}

int CQelFloatingBarWnd::HeightForWidth(int width)
{
    if (!m_bar || (m_bar->GetBarStyle() & kStyleNotResizable)) return int(CalcWindowSize().cy);
    // The bar flows its items into rows of the width (and keeps their
    // count).
    RECT rows{0, 0, width - 2 * kBorder, 0x7FFFFFF};
    m_bar->FlowFloatingRows(11, width - 2 * kBorder, rows);
    return std::max<int>(int(rows.bottom - rows.top) + kCaptionHeight + 2 * kBorder,
                         kCaptionHeight + 2 * kBorder + 8);
}

bool CQelFloatingBarWnd::GetPlacedRect(RECT& rect) const
{
    if (!m_window) return false;
    if (m_dragRect) {
        rect = *m_dragRect;
        return true;
    }
    return QelGetWindowScreenRect(m_window, &rect) != FALSE;
}

void CQelFloatingBarWnd::Place(const RECT& rect)
{
    // Noted first: without a display the window hears its new size at once.
    m_givenSize = SIZE{rect.right - rect.left, rect.bottom - rect.top};
    m_sizeRetries = 0;
    if (m_dragRect) m_dragRect = rect;
    QelSetWindowScreenRect(m_window, rect);
}

void CQelFloatingBarWnd::OnSize(SIZE size)
{
    // A window system that answers an older request of size late (a quick
    // row step after another) may leave the window at that size: the size
    // given last is asked for again, a few times at most, so that a window
    // system that keeps its own size is not fought.
    if (m_givenSize.cx > 0 && (size.cx != m_givenSize.cx || size.cy != m_givenSize.cy) &&
        m_sizeRetries < kSizeRetries) {
        RECT at{};
        if (GetPlacedRect(at)) {
            ++m_sizeRetries;
            QelSetWindowScreenRect(m_window,
                                   RECT{at.left, at.top, at.left + m_givenSize.cx, at.top + m_givenSize.cy});
        }
    }
    RefitLayout();
}

void CQelFloatingBarWnd::ResizeToWidth(int width, bool leftEdge)
{
    RECT r{};
    if (!GetPlacedRect(r)) return;
    width = std::max(width, GetMinWidth());
    const int height = HeightForWidth(width);
    const RECT next = leftEdge ? RECT{r.right - width, r.top, r.right, r.top + height}
                               : RECT{r.left, r.top, r.left + width, r.top + height};
    if (next.left == r.left && next.right == r.right && next.bottom == r.bottom) return;
    Place(next);
    if (m_bar) m_bar->SetFloatRect(next);
    RefitLayout();
    // A stored layout keeps the rows the user gave the window.
    if (m_bar) m_bar->SetSavedFloatRows(m_bar->GetFloatRows());
}

bool CQelFloatingBarWnd::StepRows(int edge, bool grow, LONG pointer)
{
    RECT r{};
    if (!m_bar || (m_bar->GetBarStyle() & kStyleNotResizable) || !GetPlacedRect(r)) return false;
    const RECT inner{0, 0, r.right - r.left - 2 * kBorder, r.bottom - r.top - kCaptionHeight - 2 * kBorder};
    RECT out{};
    const int before = m_bar->GetFloatRows();
    // Without a layout of that many rows the bar keeps the rows it had.
    if (!m_bar->StepFloatingRows(15, inner, out, grow) || out.right <= out.left) {
        if (m_bar->GetFloatRows() != before) m_bar->SetFloatRows(before);
        return false;
    }
    if (m_bar->GetFloatRows() == before) return false;
    const LONG width = std::max<LONG>(out.right - out.left + 2 * kBorder, GetMinWidth());
    const LONG height = (out.bottom - out.top) + kCaptionHeight + 2 * kBorder;
    // The edge dragged moves, the opposite one stays (the top with the
    // right and bottom borders).
    const RECT next = edge == 12   ? RECT{r.left, r.bottom - height, r.left + width, r.bottom}
                      : edge == 10 ? RECT{r.right - width, r.top, r.right, r.top + height}
                                   : RECT{r.left, r.top, r.left + width, r.top + height};
    // A row more is taken once the pointer has passed where the border
    // dragged would stand; until then the bar goes back to its rows. (A
    // side border's row more narrows the window by much more than the
    // pointer moved: taken at once, the pointer would lie far beyond the
    // new border and the next move would widen it again.)
    bool notYet = false;
    if (pointer != kNoPointer && grow) {
        if (edge == 10) notYet = pointer < next.left - kBorder;
        if (edge == 11) notYet = pointer > next.right + kBorder;
        if (edge == 12) notYet = pointer >= next.top - kBorder;
        if (edge == 15) notYet = pointer <= next.bottom + kBorder;
    }
    if (notYet) {
        m_bar->StepFloatingRows(15, inner, out, false);
        m_bar->SetFloatRows(before);
        RefitLayout();
        return false;
    }
    Place(next);
    m_bar->SetFloatRect(next);
    RefitLayout();
    m_bar->SetSavedFloatRows(m_bar->GetFloatRows());
    return true;
}

int CQelFloatingBarWnd::RowStepAt(int edge, LONG at, const RECT& window, int rows, LONG extra)
{
    const LONG top = kBorder + kCaptionHeight, bottom = kBorder, side = kBorder;
    const LONG y = at, x = at;
    if (edge == 10) {
        if (x > window.left + extra - side - side + 20) return 1;
        if (x < window.left - side - extra - side) return rows > 0 ? -1 : 0;
        return 0;
    }
    if (edge == 11) {
        if (x < window.right + side - extra - 20 + side) return 1;
        if (x > window.right + side + side + extra) return rows > 0 ? -1 : 0;
        return 0;
    }
    if (edge == 12) {
        if (y > window.top + top + bottom + 20) return rows > 0 ? -1 : 0;
        if (y < window.top - bottom) return 1;
        return 0;
    }
    if (y < window.bottom - bottom - 20) return rows > 0 ? -1 : 0;
    if (y > window.bottom + top + bottom) return 1;
    return 0;
}

bool CQelFloatingBarWnd::RunRowsLoop(int edge)
{
    RECT start{};
    POINT cursor{};
    if (!m_window || !QelGetWindowScreenRect(m_window, &start) || !QelGetCursorScreenPos(&cursor))
        return false;
    const bool across = edge == 10 || edge == 11;
    // A menu bar's side borders count the skin's extra width.
    const LONG extra = across && m_bar && m_bar->GetBarKind() == QEL_BAR_MENUBAR ? QelSkinMetric(0x1001C) : 0;
    QelDragLoopOptions options;
    options.captureWindow = m_window;
    options.anyKeyCancels = false;
    options.cursor = across ? QEL_IDC_SIZEWE : QEL_IDC_SIZENS;
    m_dragRect = start;
    const QelDragEnd end = QelRunDragLoop(options, [&](POINT screen) {
        RECT now{};
        if (!GetPlacedRect(now)) return false;
        const int step =
            RowStepAt(edge, across ? screen.x : screen.y, now, m_bar ? m_bar->GetFloatRows() : 0, extra);
        if (step != 0) StepRows(edge, step > 0, across ? screen.x : screen.y);
        return true;
    });
    m_dragRect.reset();
    return end == QelDragEnd::Accepted;
}

bool CQelFloatingBarWnd::Create(HWND owner, POINT screen, bool useSavedRect)
{
    if (m_window || !m_bar) return false;
    QelWindowCreate create;
    create.className = u"QelFloatingBar";
    create.title = m_bar->GetName().GetString();
    create.style = DWORD(WS_POPUP);
    create.proc = this;
    create.toolOwner = owner;
    create.noActivate = (m_bar->GetBarStyle() & kStyleNoActivate) != 0;
    create.topmost = (m_bar->GetBarStyle() & kStyleTopmost) != 0;
    // The bar floats before the window's size is taken: a floating bar has
    // no gripper and no chevron.
    m_bar->Float(nullptr);
    const SIZE size = CalcWindowSize();
    create.rect = RECT{0, 0, size.cx, size.cy};
    if (!QelCreateWindow(create) || !m_window) return false;
    RECT rect{screen.x, screen.y, screen.x + size.cx, screen.y + size.cy};
    const RECT saved = m_bar->GetFloatRect();
    RECT fitted{};
    if (useSavedRect && saved.right > saved.left && saved.bottom > saved.top) {
        // The width the user gave the window, the height its items need.
        const int width = std::clamp(int(saved.right - saved.left), GetMinWidth(), int(size.cx));
        rect = RECT{saved.left, saved.top, saved.left + width, saved.top + HeightForWidth(width)};
    } else if (useSavedRect && m_bar->GetFloatRows() > 0 &&
               m_bar->FitFloatingRows(m_bar->GetFloatRows(), RECT{}, fitted)) {
        // Only the number of rows is known: the narrowest width that
        // wraps the items into them.
        const int width = std::max(int(fitted.right - fitted.left) + 2 * kBorder, GetMinWidth());
        rect = RECT{screen.x, screen.y, screen.x + width, screen.y + HeightForWidth(width)};
    } else {
        m_bar->SetFloatRows(0);
    }
    Place(rect);
    m_bar->SetFloatRect(rect);
    m_bar->SetDocked(false);
    // The bar's place is this window until a row takes it again.
    m_bar->SetSavedValue2(kSavedValueFloating);
    RefitLayout();
    m_bar->SetSavedFloatRows(m_bar->GetFloatRows());
    // A window made before its frame is shown comes with the frame (it is
    // then stacked above it).
    if (!owner || IsWindowVisible(owner)) ShowWindow(m_window, SW_SHOW);
    return true;
}

RECT CQelFloatingBarWnd::GetCaptionRect() const
{
    return QelFloatCaptionRect(m_window, kBorder, kCaptionHeight);
}

RECT CQelFloatingBarWnd::GetCloseRect() const
{
    if (!m_bar || (m_bar->GetBarStyle() & kStyleNoClose)) return RECT{};
    const RECT caption = GetCaptionRect();
    const LONG top = caption.top + (kCaptionHeight - QelFloatingBarImpl::kCloseSize) / 2;
    return RECT{caption.right - QelFloatingBarImpl::kCloseSize - 2, top, caption.right - 2,
                top + QelFloatingBarImpl::kCloseSize};
}

void CQelFloatingBarWnd::RefitLayout()
{
    if (!m_window || !m_bar) return;
    RECT client{};
    client = QelGetClientRect(m_window);
    const RECT inner{client.left + kBorder, client.top + kBorder + kCaptionHeight, client.right - kBorder,
                     client.bottom - kBorder};
    m_bar->Float(m_window);
    m_bar->InvalidateItemSizes();
    m_bar->SetItemRect(inner);
    // The bar's floating layout inside the window: a menu list's column,
    // else its items in rows wrapping at the window's width.
    m_bar->SetFloatingOrigin(POINT{inner.left, inner.top});
    RECT laid{};
    if (m_bar->GetBarStyle() & kStyleNotResizable)
        m_bar->StepFloatingRows(0, inner, laid, false);
    else
        m_bar->LayoutFloatingGrid(SIZE{inner.right - inner.left, inner.bottom - inner.top});
    m_bar->SetBarRect(inner);
    InvalidateRect(m_window, nullptr, FALSE);
}

void CQelFloatingBarWnd::Paint()
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(m_window, &paint);
    if (!dc) return;
    {
        // Something laid the bar out elsewhere (a size change of an item):
        // it goes back inside the window first.
        const RECT barRect = m_bar ? m_bar->GetBarRect() : RECT{};
        if (m_bar &&
            (!m_bar->IsLayoutValid() || barRect.left != kBorder || barRect.top != kBorder + kCaptionHeight))
            RefitLayout();
        CHDrawCtx ctx(dc);
        RECT client{};
        client = QelGetClientRect(m_window);
        const RECT caption = GetCaptionRect();
        const RECT close = GetCloseRect();
        QelDrawFloatFrame(ctx, client, caption, close.right > close.left ? close.left - 2 : caption.right,
                          m_bar ? m_bar->GetName().GetString() : nullptr, 0x20000000);
        const CHDSSkinManager& skin = QelGetSkinManager();
        if (close.right > close.left) skin.DrawGlyph(ctx, close, kSkinGlyphClose, m_closePressed ? 0x200 : 0);
        if (m_bar) m_bar->Draw(ctx);
    }
    EndPaint(m_window, &paint);
}

bool CQelFloatingBarWnd::RunMoveLoop(const POINT* grabClient, bool noDocking)
{
    if (!m_window || !m_bar) return false;
    RECT origin{};
    if (!QelGetWindowScreenRect(m_window, &origin)) return false;
    // The place the window was last given counts, not the one the screen
    // answers: under a window manager a window just made or moved stands
    // at its old place until the manager has moved it, and the pointer's
    // offset taken from there would put the caption far from the pointer.
    const RECT given = m_bar->GetFloatRect();
    if (given.right - given.left == origin.right - origin.left &&
        given.bottom - given.top == origin.bottom - origin.top)
        origin = given;
    POINT grab{};
    if (grabClient) {
        grab = *grabClient;
    } else {
        POINT cursor{};
        (void)QelGetCursorScreenPos(&cursor);
        grab = POINT{cursor.x - origin.left, cursor.y - origin.top};
        // A window that starts under the pointer from elsewhere takes it in
        // its caption.
        const LONG width = origin.right - origin.left;
        if (grab.x < 0 || grab.x >= width) grab.x = std::clamp<LONG>(grab.x, kBorder, width - kBorder - 1);
        if (grab.y < 0 || grab.y >= kBorder + kCaptionHeight) grab.y = kBorder + kCaptionHeight / 2;
    }
    const LONG width = origin.right - origin.left;
    const LONG height = origin.bottom - origin.top;
    const bool mayDock = !noDocking && !(m_bar->GetBarStyle() & kStyleNoDocking);
    CQelDragSpeed speed(POINT{origin.left + grab.x, origin.top + grab.y});
    bool docked = false;
    bool endedOutside = false;
    RECT last = origin;
    QelDragLoopOptions options;
    options.captureWindow = m_window;
    options.anyKeyCancels = false;
    options.cursor = QEL_IDC_SIZEALL;
    QelRunDragLoop(options, [&](POINT screen) {
        speed.Sample(screen);
        const bool control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
        if (mayDock && !control && speed.MayDock() && m_host && m_host->IsOverDockSite(screen)) {
            // Over a site outside the bars' layout the move ends, the bar
            // floating where it is.
            if (!m_host->IsInsideLayout(screen)) {
                endedOutside = true;
                return false;
            }
            // Over a site: the bar docks when the site takes it, otherwise
            // the window waits where it is.
            if (m_host->DropFloatingBar(this, screen)) {
                docked = true;
                return false;
            }
            return true;
        }
        const RECT rect{screen.x - grab.x, screen.y - grab.y, screen.x - grab.x + width,
                        screen.y - grab.y + height};
        QelSetWindowScreenRect(m_window, rect);
        last = rect;
        // What the window uncovered is painted at once.
        if (m_host) m_host->UpdateAllWindows();
        return true;
    });
    if (docked) {
        // The bar is back in the frame: the window goes once this message
        // has been handled, and the frame takes the drag on in the bar's
        // row.
        HWND frame = m_host ? m_host->GetFrameWindow() : nullptr;
        if (frame) UpdateWindow(frame);
        CloseLater();
        if (frame) PostMessageW(frame, kStartMoveMessage, WPARAM(m_bar), 0);
        return true;
    }
    // Where it was put last (the window may not stand there yet).
    m_bar->SetFloatRect(last);
    return endedOutside;
}

void CQelFloatingBarWnd::Destroy()
{
    if (m_window) DestroyWindow(m_window);
}

void CQelFloatingBarWnd::Close()
{
    if (!m_bar || m_docked) return;
    // The frame hears that the bar was hidden, as when it is hidden by
    // command.
    if (HWND frame = m_host ? m_host->GetFrameWindow() : nullptr)
        SendMessageW(frame, kBarShownMessage, WPARAM(m_bar->GetBarId()), 0);
    if (IQelFrameSite* site = m_host ? m_host->GetFloatFrameSite() : nullptr)
        site->OnFloatingBarClosed(m_bar);
    m_bar->SetDocked(false);
    if (m_host) m_host->OnFloatingBarClosed(this);
}

void CQelFloatingBarWnd::CloseLater()
{
    if (!m_window || m_docked) return;
    m_docked = true;
    ShowWindow(m_window, SW_HIDE);
    PostMessageW(m_window, kDockedMessage, 0, 0);
}

void CQelFloatingBarWnd::OnMouse(UINT message, WPARAM wParam, LPARAM lParam)
{
    const POINT point{SHORT(LOWORD(DWORD(lParam))), SHORT(HIWORD(DWORD(lParam)))};
    const RECT close = GetCloseRect();
    // The side borders re-wrap the bar (unless it keeps its shape).
    RECT client{};
    client = QelGetClientRect(m_window);
    const bool resizable = !(m_bar->GetBarStyle() & kStyleNotResizable);
    const bool onLeft = point.x < client.left + kBorder;
    const bool onRight = point.x >= client.right - kBorder;
    const bool onBottom = point.y >= client.bottom - kBorder;
    const bool onTop = point.y < client.top + kBorder;
    // A press on the caption or a border (the window's frame) keeps the
    // frame and the floating windows active.
    if (message == WM_LBUTTONDOWN && m_host &&
        (onLeft || onRight || onTop || onBottom || QelFloatingBarImpl::Inside(GetCaptionRect(), point)))
        m_host->ActivateFloatingWindows();
    if (resizable && (onBottom || onTop) && !onLeft && !onRight && !GetCapture()) {
        if (message == WM_MOUSEMOVE) QelSetWindowCursor(m_window, QelStandardCursor(QEL_IDC_SIZENS));
        if (message == WM_LBUTTONDOWN) {
            RunRowsLoop(onTop ? 12 : 15);
            return;
        }
    } else if (resizable && (onLeft || onRight) && !GetCapture()) {
        if (message == WM_MOUSEMOVE) QelSetWindowCursor(m_window, QelStandardCursor(QEL_IDC_SIZEWE));
        if (message == WM_LBUTTONDOWN) {
            RunRowsLoop(onLeft ? 10 : 11);
            return;
        }
    } else if (message == WM_MOUSEMOVE && !GetCapture()) {
        QelSetWindowCursor(m_window, QelStandardCursor(QEL_IDC_ARROW));
    }
    if (message == WM_LBUTTONDOWN && QelFloatingBarImpl::Inside(close, point)) {
        m_closePressed = true;
        InvalidateRect(m_window, &close, FALSE);
        return;
    }
    if (message == WM_LBUTTONUP && m_closePressed) {
        m_closePressed = false;
        InvalidateRect(m_window, &close, FALSE);
        if (QelFloatingBarImpl::Inside(close, point)) PostMessageW(m_window, WM_CLOSE, 0, 0);
        return;
    }
    if (message == WM_LBUTTONDOWN && QelFloatingBarImpl::Inside(GetCaptionRect(), point)) {
        const auto now = std::chrono::steady_clock::now();
        const bool second = now - m_lastCaptionPress < QelFloatingBarImpl::kDoubleClickTime;
        m_lastCaptionPress = now;
        if (second && !(m_bar->GetBarStyle() & kStyleNoDocking)) {
            m_lastCaptionPress = {};
            RECT rect{};
            if (QelGetWindowScreenRect(m_window, &rect)) m_bar->SetFloatRect(rect);
            if (m_host) m_host->DockBarBack(this);
            return;
        }
        const bool docked = RunMoveLoop(&point, false) && m_docked;
        // The caption lets go: the keyboard goes back to the frame's view.
        if (!docked && m_host) m_host->ReturnFocusToView();
        return;
    }
    CQelFrameItemMsg msg = InitFrameMouseEvent(m_host ? m_host->GetBarManagerFace() : nullptr, m_window,
                                               message, wParam, lParam);
    m_bar->OnMouseMessage(msg);
    if (message == WM_MOUSEMOVE && (m_bar->GetBarStyle() & kStyleNotResizable)) HoverEntryAt(point);
}

void CQelFloatingBarWnd::HoverEntryAt(POINT point)
{
    for (int i = 0; i < m_bar->GetItemCount(); ++i) {
        CQelFrameCtrlItem* item = m_bar->GetItem(i);
        if (!item || !item->HitTest(point)) continue;
        if (QelAsPopupItem(item) && !item->IsDisabled()) StartHoverTimer(item);
        return;
    }
}

CQelFrameCtrlItem* CQelFloatingBarWnd::FindOpenMenuItem() const
{
    for (int i = 0; m_bar && i < m_bar->GetItemCount(); ++i) {
        CQelFrameCtrlItem* item = m_bar->GetItem(i);
        if (item && QelAsPopupItem(item) && item->IsDroppedDown()) return item;
    }
    return nullptr;
}

CQelFrameCtrlItem* CQelFloatingBarWnd::FindHotItem() const
{
    for (int i = 0; m_bar && i < m_bar->GetItemCount(); ++i) {
        CQelFrameCtrlItem* item = m_bar->GetItem(i);
        if (item && item->IsHot()) return item;
    }
    return nullptr;
}

void CQelFloatingBarWnd::StartHoverTimer(CQelFrameCtrlItem* item)
{
    if (m_hoverTimer.IsRunning() && FindOpenMenuItem()) return;
    m_hoverTimer.Start(kHoverTimerId, QelGetMenuShowDelay(), &CQelFloatingBarWnd::HoverTick, this);
    m_hoverValue = item;
    m_pendingItem = item;
}

void CQelFloatingBarWnd::StopHoverTimer()
{
    if (!m_hoverTimer.IsRunning()) return;
    m_hoverTimer.Stop();
    m_hoverValue = nullptr;
}

void CQelFloatingBarWnd::HoverTick(void* context, UINT_PTR)
{
    static_cast<CQelFloatingBarWnd*>(context)->OnHoverTimer();
}

void CQelFloatingBarWnd::OnHoverTimer()
{
    if (!m_pendingItem || !m_bar || m_docked) return;
    IQelFrameBarManager* manager = m_host ? m_host->GetBarManagerFace() : nullptr;
    CQelFrameCtrlItem* open = FindOpenMenuItem();
    CQelFrameCtrlItem* hot = FindHotItem();
    auto openMenuOf = [&](CQelFrameCtrlItem* item) {
        if (CQelPopupItem* popup = QelAsPopupItem(item)) popup->OpenIfAllowed(manager, 0);
    };
    if (!open) {
        if (m_pendingItem == hot && hot && !hot->IsDroppedDown()) openMenuOf(hot);
        return;
    }
    POINT cursor{};
    CQelPopupItem* openPopup = QelAsPopupItem(open);
    if (open != hot && openPopup && QelGetCursorScreenPos(&cursor) &&
        openPopup->ContainsScreenPoint(cursor)) {
        // The pointer went on into the open menu: its entry stays lit.
        open->SetHot(true, true);
        if (hot) hot->SetHot(false, true);
        return;
    }
    if (!hot || !QelAsPopupItem(hot) || hot->IsDisabled()) {
        if (openPopup) openPopup->ClosePopup();
        StopHoverTimer();
        return;
    }
    m_pendingItem = hot;
    if (hot != open) {
        if (openPopup) openPopup->ClosePopup();
        openMenuOf(hot);
    }
}

LRESULT CQelFloatingBarWnd::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        m_window = window;
        if (IQelFrameSite* site = m_host ? m_host->GetFloatFrameSite() : nullptr)
            site->NoteFloatingWindowCreated();
        return 0;
    case WM_PAINT:
        Paint();
        return 0;
    case WM_SIZE:
        OnSize(SIZE{LOWORD(DWORD(lParam)), HIWORD(DWORD(lParam))});
        return 0;
    case WM_GESTURENOTIFY:
        return GetGestureEngine().OnGestureNotify(window, wParam, lParam) ? 1 : 0;
    case WM_GESTURE:
        return GetGestureEngine().OnGesture(window, wParam, lParam) ? 1 : 0;
    case WM_DESTROY:
        GetGestureEngine().OnDestroy(window);
        if (m_bar && !m_docked) {
            RECT rect{};
            if (QelGetWindowScreenRect(window, &rect)) m_bar->SetFloatRect(rect);
        }
        return 0;
    case WM_CLOSE:
        Close();
        return 0;
    case WM_ACTIVATE:
        // Either way the frame and the floating windows keep the active
        // look: they stand for one window.
        if (m_host) m_host->ActivateFloatingWindows();
        return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MOUSEWHEEL:
    case WM_MOUSELEAVE:
        if (m_bar && !m_docked) OnMouse(message, wParam, lParam);
        return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
        if (m_bar && !m_docked) m_bar->OnKeyMessage(message, wParam, lParam);
        return 0;
    case kStartMoveMessage:
        if (m_bar && !m_docked) {
            const POINT grab{LONG(SHORT(LOWORD(lParam))), LONG(SHORT(HIWORD(lParam)))};
            RunMoveLoop((wParam & kMoveAtGrab) ? &grab : nullptr, (wParam & kMoveNoDocking) != 0);
        }
        return 0;
    case kDockedMessage:
        Destroy();
        return 0;
    case WM_KILLFOCUS:
        // A box of the bar that had the keyboard gives it up.
        if (m_bar && !m_docked) m_bar->ReleaseFocus();
        return 0;
    case WM_MOUSEACTIVATE:
        return m_bar && (m_bar->GetBarStyle() & kStyleNoActivate) ? MA_NOACTIVATE : MA_ACTIVATE;
    default:
        return 0;
    }
}

LONG CQelFloatingBarWnd::GetStoredFlagWord(const CQelToolBar* bar)
{
    return bar && bar->IsTornOff() ? 1 : 0;
}

bool CQelFloatingBarWnd::KeepsStoredWindow(const CQelToolBar* bar, LONG storedFlagWord)
{
    return bar && !(storedFlagWord == 0 && bar->GetSavedValue2() != kSavedValueFloating);
}

void CQelFloatingBarWnd::OnFinalMessage(HWND)
{
    m_window = nullptr;
    if (m_host) m_host->OnFloatingWindowDestroyed(this);
}
