/*
 * Runs the window around one pane container, from creation through moving and painting to
 * destruction. WM_CREATE fills m_window, and the other methods test that member to learn whether a
 * window exists. Moves and size changes write the window's screen rectangle into the container, so
 * the two stay in step. Closing only hides the window and sets a mark, while Destroy or the
 * destructor ends it.
 */
#include "frame/manager/docking/floatingpaneframe.h"

#include "frame/core/dragloop.h"
#include "frame/panes/floating/floatdrag.h"
#include "platform/ui/drawctx.h"
#include "platform/ui/paintwindow.h"
#include "platform/win/message.h"
#include "platform/win/window.h"

#include <string>

CQelFloatingPaneFrame::CQelFloatingPaneFrame(std::unique_ptr<CQelPaneContainer> container)
    : m_container(std::move(container))
{
    // A missing container is replaced by an empty one of side -1, so the methods below can use
    // m_container without a null test.
    if (!m_container) m_container = std::make_unique<CQelPaneContainer>(-1);
}

CQelFloatingPaneFrame::~CQelFloatingPaneFrame()
{
    Destroy();
}

bool CQelFloatingPaneFrame::Create(HWND frame, const RECT& screen)
{
    // A second call keeps the existing window and ignores the new rectangle.
    if (m_window) return true;
    QelWindowCreate create;
    create.className = u"QelPaneFrame";
    create.title = u"";
    create.style = WS_THICKFRAME;
    create.rect = RECT{0, 0, screen.right - screen.left, screen.bottom - screen.top};
    create.proc = this;
    create.toolOwner = frame;
    // WM_CREATE reaches WindowProc during this call and stores the handle, so success needs both
    // the result and a filled m_window.
    if (!QelCreateWindow(create) || !m_window) return false;
    QelSetWindowScreenRect(m_window, screen);
    m_container->SetRect(screen);
    if (IQelDockingPane* first = m_container->GetFirstPane()) {
        const std::u16string caption = first->GetPaneCaption();
        SetWindowTextW(m_window, caption.c_str());
    }
    return true;
}

void CQelFloatingPaneFrame::Destroy()
{
    if (!m_window) return;
    const HWND window = m_window;
    // The member is cleared and the window procedure taken off before DestroyWindow, because that
    // call sends messages at once and this object may already be in its destructor.
    m_window = nullptr;
    QelSetWindowProc(window, nullptr);
    ::DestroyWindow(window);
}

void CQelFloatingPaneFrame::RuzuWindow(int command)
{
    if (!m_window) return;
    // Any command but SW_HIDE clears the closed mark and ends as SW_SHOW; hiding leaves the mark
    // as it was, so a hidden window need not count as closed.
    if (command != SW_HIDE) m_closed = false;
    ShowWindow(m_window, command == SW_HIDE ? SW_HIDE : SW_SHOW);
}

void CQelFloatingPaneFrame::Close()
{
    if (m_window) ShowWindow(m_window, SW_HIDE);
    m_closed = true;
}

bool CQelFloatingPaneFrame::IsVisible() const
{
    return m_window && IsWindowVisible(m_window);
}

bool CQelFloatingPaneFrame::ContainsPoint(POINT screen) const
{
    RECT rect{};
    if (!m_window || !IsWindowVisible(m_window) || !QelGetWindowScreenRect(m_window, &rect)) return false;
    // The right and bottom edges are outside: a window from x 100 to 300 holds 299 but not 300.
    return screen.x >= rect.left && screen.x < rect.right && screen.y >= rect.top && screen.y < rect.bottom;
}

void CQelFloatingPaneFrame::SetPaintedActive(bool active)
{
    if (m_paintedActive == active) return;
    m_paintedActive = active;
    if (m_window) InvalidateRect(m_window, nullptr, FALSE);
}

void CQelFloatingPaneFrame::Paint()
{
    IQelDockingPane* first = m_container->GetFirstPane();
    // The title is read afresh at each paint, so it follows the first pane even after the
    // container's panes change.
    const std::u16string title = first ? first->GetPaneCaption() : std::u16string();
    QelPaintWindow(m_window, [&](CHDrawCtx& ctx, const RECT& client) {
        const RECT caption = QelFloatCaptionRect(m_window, kBorder, kCaptionHeight);
        QelDrawFloatFrame(ctx, client, caption, caption.right, title.c_str(),
                          m_paintedActive ? 0x10000000 : 0);
    });
}

void CQelFloatingPaneFrame::FollowMouse()
{
    RECT start{};
    POINT grab{};
    if (!m_window || !QelGetWindowScreenRect(m_window, &start) || !QelGetCursorScreenPos(&grab)) return;
    QelDragLoopOptions options;
    options.captureWindow = m_window;
    QelRunDragLoop(options, [&](POINT screen) {
        if (!m_window) return false;
        const LONG dx = screen.x - grab.x;
        const LONG dy = screen.y - grab.y;
        // Each position is worked out from the starting rectangle and grab point, not from the
        // last step, so no error builds up. With the window's left at 100, grabbed at x 500, a
        // pointer at 520 puts the left at 120; the size stays the same.
        QelSetWindowScreenRect(m_window,
                               RECT{start.left + dx, start.top + dy, start.right + dx, start.bottom + dy});
        return true;
    });
    // The handle is tested again because it may have been cleared during the loop; start is reused
    // for the final rectangle.
    if (m_window && QelGetWindowScreenRect(m_window, &start)) m_container->SetRect(start);
}

LRESULT CQelFloatingPaneFrame::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    (void)wParam, (void)lParam;
    switch (message) {
    case WM_CREATE:
        m_window = window;
        return 0;
    case WM_PAINT:
        Paint();
        return 0;
    case WM_ERASEBKGND:
        // A nonzero answer tells Windows the background needs no erasing, which avoids flicker
        // before Paint draws.
        return 1;
    case WM_SIZE:
    case WM_MOVE:
        // The rectangle is read from the window because the message parameters carry client
        // measures, while the container needs screen coordinates.
        if (RECT rect{}; QelGetWindowScreenRect(window, &rect)) m_container->SetRect(rect);
        return 0;
    case WM_CLOSE:
        // The panes stay; the window only hides.
        Close();
        return 0;
    case kFollowMouseMessage:
        FollowMouse();
        return 1;
    case WM_MOUSEMOVE:
        if (m_onPointer) m_onPointer(this);
        return 0;
    default:
        return 0;
    }
}

void CQelFloatingPaneFrame::OnFinalMessage(HWND window)
{
    // The test keeps the end of another window from clearing the current handle.
    if (window == m_window) m_window = nullptr;
}
