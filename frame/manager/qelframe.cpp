#include "frame/manager/qelframe.h"

#include "frame/bars/toolbar.h"
#include "frame/manager/bars/barmanager.h"
#include "platform/base/baselibrary.h"
#include "platform/base/recovery.h"
#include "platform/ui/messageloop.h"
#include "platform/ui/skinmanager.h"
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

CQelFrame::~CQelFrame()
{
    const HWND window = m_hwnd;
    auto& queue = QelFrameClose::Queue();
    for (auto it = queue.begin(); it != queue.end();)
        it = *it == window ? queue.erase(it) : it + 1;
    if (window) {
        // The window goes with its frame, without calling back into it.
        m_hwnd = nullptr;
        QelSetWindowProc(window, nullptr);
        ::DestroyWindow(window);
        if (m_app) (void)m_app->RemoveFrame(this);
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
    m_creationState = kCreated;
    UpdateSystemFrame(QelGetSkinManager().GetMetric(kSystemFrameMetric));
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
    (void)ProcessWindowMessage(window, message, wParam, lParam, result);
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
            (void)m_app->RemoveFrame(this);
            m_app->DeferDelete(this);
        }
        result = 1;
        return TRUE;
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED) result = OnSize(wParam, lParam);
        return TRUE;
    case WM_PAINT:
        result = OnPaint();
        return TRUE;
    case WM_ERASEBKGND:
        result = 1;
        return TRUE;
    case WM_SETFOCUS:
        // The active frame leads the application's window list.
        if (m_app) m_app->ActivateFrame(this);
        return FALSE;
    case WM_COMMAND:
        return RunWindowListCommand(int(LOWORD(wParam))) ? TRUE : FALSE;
    case WM_KILLFOCUS:
        // Deactivated: a running menu mode ends and the bars stop tracking
        // the pointer; the message goes on to its default handling.
        if (m_state & kMenuMode) ToggleMenuMode();
        if (CQelFrameBarManager* bars = GetBarManager()) bars->CancelTracking();
        return FALSE;
    default:
        return FALSE;
    }
}

LRESULT CQelFrame::OnCreate()
{
    m_creationState = kInCreate;
    if (m_app) m_app->AddFrame(this);
    (void)SetWindowTextW(m_hwnd, u"QEL Frame");
    return 0;
}

LRESULT CQelFrame::OnQueryClose()
{
    using namespace QelFrameClose;
    if (g_closing) {
        Queue().push_back(m_hwnd);
        return 0;
    }
    g_closing = true;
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
    if (client.left != m_lastClient.left || client.top != m_lastClient.top ||
        client.right != m_lastClient.right || client.bottom != m_lastClient.bottom)
        m_state |= kLayoutChanged;
    m_lastClient = client;
    // The skin may have changed between the window system's frame and its
    // own caption.
    UpdateSystemFrame(QelGetSkinManager().GetMetric(kSystemFrameMetric));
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
        (void)GetClientRect(m_hwnd, &client);
        PaintBars(dc, client, paint.rcPaint);
    }
    EndPaint(m_hwnd, &paint);
    return 0;
}

// ---------------------------------------------------------------------------
// Command states, prompts and the keyboard menu mode

std::u16string QelCommandPromptFromResource(const std::u16string& resource)
{
    const size_t first = resource.find(u'\n');
    const size_t last = resource.rfind(u'\n');
    if (first == std::u16string::npos || last == first) return std::u16string();
    return resource.substr(first + 1, last - first - 1);
}

int CQelFrame::RefreshCommandUI()
{
    if (CQelFrameBarManager* bars = GetBarManager())
        if (IQelItemVisitor* visitor = GetCommandStateVisitor()) bars->RefreshBars(visitor);
    return 1;
}

bool CQelFrame::ToggleMenuMode()
{
    if (m_state & kModalLock) return false;
    if (m_hwnd) QelSetWindowTooltip(m_hwnd, nullptr);
    CQelFrameBarManager* bars = GetBarManager();
    CQelToolBar* bar = bars ? bars->QueryMenuBar() : nullptr;
    if (!bar) return false;
    if (!(m_state & kMenuMode)) {
        bars->CancelTracking();
        m_state |= kMenuMode | kBarFocus;
        if (m_hwnd) SetFocus(m_hwnd);
        bar->EnterKeyboardMode();
        return true;
    }
    m_state &= ~(kMenuMode | kBarFocus);
    OnFrameStateChanged();
    bar->LeaveKeyboardMode();
    return true;
}

bool CQelFrame::OnMenuModeKey(int key)
{
    CQelFrameBarManager* bars = GetBarManager();
    CQelToolBar* bar = bars ? bars->QueryMenuBar() : nullptr;
    if (!bar) return false;
    switch (key) {
    case VK_RETURN:
    case VK_DOWN:
        if (m_state & kMenuMode) {
            // The mode ends before the item runs, so that its command sees
            // the frame as it is outside the mode (a dialog it opens takes
            // the keys).
            CQelFrameCtrlItem* hot = bar->GetHotItem();
            ToggleMenuMode();
            if (!hot || hot->IsDisabled()) return true;
            CQelFrameItemMsg msg;
            msg.host = bars;
            msg.window = m_hwnd;
            msg.message = WM_LBUTTONUP;
            msg.hasPoint = false;
            hot->Execute(msg);
            RefreshCommandUI();
        }
        return true;
    case VK_ESCAPE:
        if (m_state & kMenuMode) ToggleMenuMode();
        OnFrameStateChanged();
        return true;
    case VK_LEFT:
    case VK_RIGHT:
        if (m_state & kMenuMode) bar->MoveKeyboardSelection(key == VK_LEFT);
        return true;
    default:
        if ((m_state & kMenuMode) && bars->MenuBarAccelerator(WCHAR(key))) {
            m_state &= ~kMenuMode;
            bar->LeaveKeyboardMode();
        }
        return true;
    }
}

BOOL CQelFrame::PreTranslateFrameMessage(const MSG* msg)
{
    if (!msg || (m_state & kModalLock) || !m_hwnd || msg->hwnd != m_hwnd) return FALSE;
    switch (msg->message) {
    case WM_KEYDOWN:
        if (m_state & kMenuMode) return OnMenuModeKey(int(msg->wParam)) ? TRUE : FALSE;
        if (GetKeyState(VK_MENU) < 0) m_altUsed = true;
        // F10 alone reaches the menu bar as Alt does (Shift+F10 is the
        // context menu's key).
        if (int(msg->wParam) == VK_F10 && GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_CONTROL) >= 0)
            return ToggleMenuMode() ? TRUE : FALSE;
        return FALSE;
    case WM_SYSKEYDOWN:
        if (int(msg->wParam) != VK_MENU) {
            m_altUsed = true;
            // Alt with a letter or digit opens the menu-bar title it
            // underlines.
            const int key = int(msg->wParam);
            const bool mnemonic = (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9');
            if (mnemonic && !(m_state & kMenuMode))
                if (CQelFrameBarManager* bars = GetBarManager())
                    if (bars->MenuBarAccelerator(WCHAR(key))) {
                        // The open menu takes the releases of the letter
                        // and of Alt: the next Alt alone must count again.
                        m_altUsed = false;
                        return TRUE;
                    }
            return FALSE;
        }
        if (m_state & kMenuMode) {
            // Alt again leaves the mode at once; its release must not enter
            // it anew.
            ToggleMenuMode();
            m_state |= kMenuMode;
        }
        return FALSE;
    case WM_SYSKEYUP:
        if (m_state & kMenuCharSeen) {
            m_state &= ~kMenuCharSeen;
            return TRUE;
        }
        if (int(msg->wParam) != VK_MENU || !IsWindowVisible(m_hwnd)) return FALSE;
        if (GetKeyState(VK_LBUTTON) < 0 || m_altUsed) {
            m_altUsed = false;
        } else if (m_state & kMenuMode) {
            // Left by the press already: only the flag remains.
            m_state &= ~(kMenuMode | kBarFocus);
        } else {
            ToggleMenuMode();
        }
        return TRUE;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
        if (GetKeyState(VK_MENU) < 0) m_altUsed = true;
        if (msg->message == WM_LBUTTONDOWN && (m_state & kMenuMode)) ToggleMenuMode();
        return FALSE;
    default:
        return FALSE;
    }
}
