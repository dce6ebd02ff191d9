/*
 * Runs the life of a frame window: creation, message dispatch, layout, painting and a close in two
 * steps. WM_CLOSE only posts the query message; the query handler takes a process-wide flag and
 * sends the close message, which destroys the window. WM_DESTROY then takes the frame out of the
 * application and hands the object to DeferDelete. A frame that asks while another is closing
 * waits in a shared queue until its query is posted again.
 */
#include "frame/core/qelframe.h"

#include "platform/base/baselibrary.h"
#include "platform/base/recovery.h"
#include "platform/ui/messageloop.h"
#include "platform/win/window.h"

#include <atomic>
#include <deque>

namespace QelFrameClose {

// The close protocol: one frame closes at a time; the others wait here.
bool g_closing = false;
std::deque<HWND>& Queue()
{
    static std::deque<HWND> queue;
    return queue;
}

std::atomic<UINT> g_nextFrameId{1};

} // namespace QelFrameClose

CQelFrame::CQelFrame() : m_frameId(QelFrameClose::g_nextFrameId.fetch_add(1)) {}

// Waiting entries with this handle go first, so that a later close does not wake a frame that is
// gone. If m_hwnd is already null, the window part is skipped.
CQelFrame::~CQelFrame()
{
    const HWND window = m_hwnd;
    auto& queue = QelFrameClose::Queue();
    for (auto it = queue.begin(); it != queue.end();)
        it = *it == window ? queue.erase(it) : it + 1;
    if (window) {
        // The window goes with its frame, without calling back into it.
        m_hwnd = nullptr;
        // Were the proc still attached, WM_DESTROY would reach this half-destroyed object and pass
        // it to DeferDelete.
        QelSetWindowProc(window, nullptr);
        ::DestroyWindow(window);
        // With the proc detached, the WM_DESTROY branch does not run, so the removal is made here.
        if (m_app) m_app->RemoveFrame(this);
    }
}

UINT CQelFrame::FrameCloseMessage()
{
    static const UINT id = RegisterWindowMessageW(u"HCWM_FRAME_CLOSE");
    return id;
}

UINT CQelFrame::FrameQueryCloseMessage()
{
    static const UINT id = RegisterWindowMessageW(u"HCWM_FRAME_QUERY_CLOSE");
    return id;
}

bool CQelFrame::IsAnyFrameClosing()
{
    return QelFrameClose::g_closing;
}

HWND CQelFrame::Create(const RECT& rect)
{
    // A second call returns the existing window and ignores the new rectangle.
    if (m_hwnd) return m_hwnd;
    QelWindowCreate create;
    create.className = GetWindowClassName();
    create.title = nullptr;
    create.style = WS_THICKFRAME;
    create.rect = rect;
    create.proc = this;
    HWND window = QelCreateWindow(create);
    if (!window) return nullptr;
    m_hwnd = window;
    // OnCreate has set kInCreate during the call above; only a successful return moves the state
    // on.
    m_creationState = kCreated;
    if ((GetQelExecuteOptionStr(u"EnableErrorRecovery") || GetQelExecuteOptionStr(u"ErrorReportQAMode")) &&
        !(QelGetRecoveryMode() & QEL_RECOVERY_ARMED))
        QelSetRecoveryMode(1);
    return window;
}

LRESULT CQelFrame::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // WM_CREATE arrives before QelCreateWindow hands out the handle.
    if (!m_hwnd && message == WM_CREATE) m_hwnd = window;
    LRESULT result = 0;
    ProcessWindowMessage(window, message, wParam, lParam, result);
    return result;
}

void CQelFrame::OnFinalMessage(HWND window)
{
    if (window == m_hwnd) m_hwnd = nullptr;
}

BOOL CQelFrame::ProcessWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    (void)window;
    result = 0;
    if (message == WM_CREATE) {
        result = OnCreate();
        return TRUE;
    }
    if (message == WM_CLOSE) {
        // Locked by a modal operation: the close is refused.
        if (!(m_state & kModalLock)) PostMessageW(m_hwnd, FrameQueryCloseMessage(), 0, 0);
        return TRUE;
    }
    // Registered numbers are known only at run time, so these two messages cannot be case labels
    // in the switch below.
    if (message == FrameQueryCloseMessage()) {
        result = OnQueryClose();
        return TRUE;
    }
    if (message == FrameCloseMessage()) {
        if (m_hwnd && IsWindow(m_hwnd)) ::DestroyWindow(m_hwnd);
        return TRUE;
    }
    switch (message) {
    case WM_DESTROY:
        if (m_app) {
            m_app->RemoveFrame(this);
            m_app->DeferDelete(this);
        }
        result = 1;
        return TRUE;
    case WM_SIZE:
        // Minimizing is skipped, so m_lastClient keeps the last real client area.
        if (wParam != SIZE_MINIMIZED) result = OnSize(wParam, lParam);
        return TRUE;
    case WM_PAINT:
        result = OnPaint();
        return TRUE;
    case WM_ERASEBKGND:
        // Nonzero tells the system that the background is done; OnPaint does the drawing.
        result = 1;
        return TRUE;
    default:
        return FALSE;
    }
}

LRESULT CQelFrame::OnCreate()
{
    m_creationState = kInCreate;
    if (m_app) m_app->AddFrame(this);
    SetWindowTextW(m_hwnd, u"QEL Frame");
    return 0;
}

// Closes this frame or queues it. With A closing and B and C queued, A's end posts the query to B
// and stops; C stays queued until B's own call ends.
LRESULT CQelFrame::OnQueryClose()
{
    using namespace QelFrameClose;
    if (g_closing) {
        Queue().push_back(m_hwnd);
        return 0;
    }
    g_closing = true;
    // The handle is copied because the send below can destroy the window and clear m_hwnd.
    const HWND self = m_hwnd;
    SendMessageW(self, FrameCloseMessage(), 0, 0);
    g_closing = false;
    // This object may be gone now: only process-wide state from here on.
    while (!Queue().empty()) {
        const HWND next = Queue().front();
        Queue().pop_front();
        if (next != self && IsWindow(next)) {
            PostMessageW(next, FrameQueryCloseMessage(), 0, 0);
            break;
        }
    }
    return 0;
}

LRESULT CQelFrame::OnSize(WPARAM, LPARAM)
{
    RECT client{};
    if (!GetClientRect(m_hwnd, &client) || client.right <= client.left || client.bottom <= client.top)
        return 0;
    // The flag marks a real change of the client area; the layout is recalculated either way.
    if (client.left != m_lastClient.left || client.top != m_lastClient.top ||
        client.right != m_lastClient.right || client.bottom != m_lastClient.bottom)
        m_state |= kLayoutChanged;
    m_lastClient = client;
    RecalcFrameLayout();
    InvalidateRect(m_hwnd, nullptr, FALSE);
    return 0;
}

LRESULT CQelFrame::OnPaint()
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(m_hwnd, &paint);
    if (!dc) return 0;
    if (paint.rcPaint.right > paint.rcPaint.left && paint.rcPaint.bottom > paint.rcPaint.top) {
        RECT client{};
        GetClientRect(m_hwnd, &client);
        PaintBars(dc, client, paint.rcPaint);
    }
    EndPaint(m_hwnd, &paint);
    return 0;
}
