#include "frame/manager/qelframe.h"

#include "frame/bars/toolbar.h"
#include "frame/core/registeredmessages.h"
#include "frame/core/stores/imageset.h"
#include "frame/manager/bars/barmanager.h"
#include "frame/menus/openpopups.h"
#include "platform/base/baselibrary.h"
#include "platform/base/recovery.h"
#include "platform/ui/gesture.h"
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
    OnPreCreate();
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
    // Each message has a number of its own while it is handled, so that
    // the bars are handed a mouse message once.
    const unsigned outer = m_serial;
    m_serial = ++m_nextSerial;
    LRESULT result = 0;
    (void)ProcessWindowMessage(window, message, wParam, lParam, result);
    m_serial = outer;
    return result;
}

void CQelFrame::OnFinalMessage(HWND window)
{
    if (window == m_hwnd) m_hwnd = nullptr;
}

BOOL CQelFrame::ProcessWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    result = 0;
    if (message == WM_CREATE) {
        result = OnCreate();
        return TRUE;
    }
    // A touch pan or zoom becomes the wheel messages it stands for.
    if (message == WM_DESTROY) GetGestureEngine().OnDestroy(window);
    if (message == WM_GESTURENOTIFY && GetGestureEngine().OnGestureNotify(window, wParam, lParam)) {
        result = 1;
        return TRUE;
    }
    if (message == WM_GESTURE && GetGestureEngine().OnGesture(window, wParam, lParam)) {
        result = 1;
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
    CQelFrameBarManager* bars = GetBarManager();
    if (message >= WM_KEYDOWN && message <= WM_SYSKEYUP + 4)
        return OnKeyMessage(message, wParam, lParam, result);
    if (const UINT theme = GetRegisteredMessage(ZorRegisteredMessage::ThemeChanged);
        message == WM_SYSCOLORCHANGE || (theme && message == theme)) {
        OnThemeChanged();
        return FALSE;
    }
    if (const UINT broadcast = GetRegisteredMessage(ZorRegisteredMessage::DialogBroadcast);
        broadcast && message == broadcast) {
        if (wParam == 0 && bars) bars->RelayToSites(0, lParam);
        result = 0;
        return TRUE;
    }
    if (const UINT pane = GetRegisteredMessage(ZorRegisteredMessage::StatusPaneCommand);
        pane && message == pane) {
        if (IQelStatusPaneHandler* handler = GetStatusPaneHandler())
            result = handler->OnStatusPaneCommand(message, wParam, lParam);
        return TRUE;
    }
    if (QelIsPointerOrWheelMessage(message)) {
        // A press in the frame takes the keyboard back from a window of the
        // frame's own that had it (the sliding toolbox).
        if ((message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_LBUTTONDBLCLK) &&
            window == m_hwnd && m_hwnd)
            if (const HWND focus = GetFocus(); focus && focus != m_hwnd) SetFocus(m_hwnd);
        RouteMouseToBars(window, message, wParam, lParam);
        result = 0;
        return TRUE;
    }
    switch (message) {
    case WM_GETMINMAXINFO:
        if (auto* limits = reinterpret_cast<MINMAXINFO*>(lParam)) {
            const SIZE min = GetMinTrackSize();
            limits->ptMinTrackSize = POINT{min.cx, min.cy};
        }
        return TRUE;
    case WM_MOVE:
        // The menu bar's companion window stands below the frame's top
        // site: it does not follow a move.
        if (bars && bars->GetWorkspaceHost().IsFloatingVisible()) bars->GetWorkspaceHost().DestroyFloating();
        return TRUE;
    case WM_ENABLE:
        if (bars) bars->SyncFloatingWithFrameEnabled();
        return FALSE;
    case WM_ACTIVATE:
        return OnActivate(wParam, lParam);
    case WM_MENUCHAR:
        // A window of the frame's own (a floating or sliding pane) hands on
        // the character of Alt with a key: the frame takes the focus, the
        // menu bars open the title it underlines, and the Alt release that
        // follows ends here instead of entering the menu mode.
        m_state |= kMenuCharSeen;
        if (m_hwnd) SetFocus(m_hwnd);
        if (bars) bars->MenuBarAccelerator(WCHAR(wParam));
        result = LRESULT(0x10000); // close: no menu of the window's own
        return TRUE;
    case kTrackBarDragMessage:
        if (bars)
            if (IQelFrameBar* bar = bars->GetBars().FindBar(int(wParam))) {
                CQelFrameItemMsg press;
                press.host = bars;
                press.window = m_hwnd;
                press.message = WM_LBUTTONDOWN;
                press.hasPoint = false;
                bars->TrackBarDrag(bar, press);
            }
        result = 1;
        return TRUE;
    default:
        break;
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
    case WM_COMMAND: {
        const int id = int(LOWORD(wParam));
        if (IsBarToggleCommand(id)) return ToggleBarCommand(id) ? TRUE : FALSE;
        if (IsWorkspaceCommand(id)) return RunWorkspaceCommand(id) ? TRUE : FALSE;
        if (id == kResetCompanionCommand && bars) {
            bars->ResetBar(CQelWorkspaceHost::kCompanionBarId);
            return TRUE;
        }
        if (id == kToggleCompanionCommand && bars) {
            bars->GetWorkspaceHost().ToggleCompanionBars(1);
            bars->RequestLayout();
            return TRUE;
        }
        return RunWindowListCommand(id) ? TRUE : FALSE;
    }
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
    SetCaptionText(u"QEL Frame");
    for (int i = 0; i < 3; ++i)
        m_skinValues[i] = QelGetSkinManager().GetMetric(3 + i);
    return 0;
}

SIZE CQelFrame::GetMinTrackSize()
{
    // The window system draws the frame's border here: its margins inside
    // the window are none.
    return SIZE{kMinTrackWidth, 0};
}

BOOL CQelFrame::OnActivate(WPARAM wParam, LPARAM lParam)
{
    const WORD code = LOWORD(wParam);
    if (m_hwnd && !IsWindowEnabled(m_hwnd) && code == WA_ACTIVE) {
        // The frame waits for a modal window: the application's most
        // recent frame, or this frame's own modal window, takes over.
        HWND target = nullptr;
        if (IQelBaseAppFrame* first = m_app ? m_app->GetFrameAt(0) : nullptr; first && first != this)
            target = first->GetFrameWindow();
        if (!target) target = GetLastActivePopup(m_hwnd);
        if (target && target != m_hwnd) SetForegroundWindow(target);
        return TRUE;
    }
    CQelFrameBarManager* bars = GetBarManager();
    // An open menu of the frame takes the keyboard with its grab: the frame
    // has not lost the activation to another window.
    if (code == WA_INACTIVE && bars && bars->GetMenuTracker()->IsMenuOpen()) return FALSE;
    if (bars) {
        bars->KeepFloatingFramesActive(nullptr);
        // The floating windows stay while the focus goes to one of the
        // frame's own windows.
        const HWND other = reinterpret_cast<HWND>(lParam);
        // (the window system names a dialog standing on the frame by the
        // frame's own handle).
        const bool ownWindow = other && (other == m_hwnd || GetWindow(other, GW_OWNER) == m_hwnd);
        bars->RuzuFloatingBarFrames(code != WA_INACTIVE || ownWindow);
    }
    if (code != WA_INACTIVE) {
        if (m_app) m_app->ActivateFrame(this);
        OnFrameStateChanged();
    } else {
        if (m_state & kMenuMode) {
            m_state &= ~kMenuMode;
            if (CQelToolBar* bar = bars ? bars->QueryMenuBar() : nullptr) bar->LeaveKeyboardMode();
        }
        if (bars) bars->CancelTracking();
    }
    return FALSE;
}

BOOL CQelFrame::OnKeyMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    constexpr UINT kSysChar = 0x0106;
    if ((message == WM_SYSKEYDOWN || message == WM_SYSKEYUP || message == kSysChar) &&
        GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_SHIFT) >= 0)
        return FALSE;
    if ((m_state & kBarFocus) && !(m_state & kMenuMode))
        if (CQelFrameBarManager* bars = GetBarManager()) bars->UpdateBars(message, wParam, lParam);
    result = 1;
    return TRUE;
}

bool CQelFrame::RouteMouseToBars(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_routedSerial == m_serial && m_serial != 0) return m_routedTaken;
    m_routedSerial = m_serial;
    m_routedTaken = false;
    CQelFrameBarManager* bars = GetBarManager();
    // A press hides the tooltip.
    if (message >= WM_LBUTTONDOWN && message <= WM_RBUTTONDBLCLK + 3 && m_hwnd)
        QelSetWindowTooltip(m_hwnd, nullptr);
    if (!bars) return false;
    m_routedTaken = bars->OnBarMouseMessage(InitFrameMouseEvent(bars, window, message, wParam, lParam));
    return m_routedTaken;
}

void CQelFrame::OnThemeChanged()
{
    if (!m_app || m_app->GetFrameAt(0) != this) return;
    QelReloadSkinColors();
    // The current skin's toolbar pictures, made when there are none yet.
    EnsureImageSetForSkin();
    m_app->RefreshFrames();
    if (m_hwnd) InvalidateRect(m_hwnd, nullptr, FALSE);
}

bool CQelFrame::ToggleBarCommand(int id)
{
    CQelFrameBarManager* bars = GetBarManager();
    CQelToolBar* bar = bars ? bars->GetBars().FindBar(id) : nullptr;
    if (!bar) return false;
    const bool shown = bar->IsDocked() || bars->FindFloatingBarWnd(bar);
    return bars->RuzuBar(id, !shown);
}

bool CQelFrame::RunWorkspaceCommand(int id)
{
    CQelFrameBarManager* bars = GetBarManager();
    if (!bars) return false;
    CQelWorkspaceHost& host = bars->GetWorkspaceHost();
    host.SelectCommand(id);
    CQelToolBar* companion = bars->GetBars().FindBar(CQelWorkspaceHost::kCompanionBarId);
    if (!companion || companion->IsDocked() || bars->FindFloatingBarWnd(companion))
        host.RuzuFloatingWindow(true);
    else
        host.SetFloatingMode(1, true);
    return true;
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

void CQelFrame::ApplySkinFrame()
{
    UpdateSystemFrame(QelGetSkinManager().GetMetric(kSystemFrameMetric));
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
    ApplySkinFrame();
    RecalcFrameLayout();
    InvalidateRect(m_hwnd, nullptr, FALSE);
    return 0;
}

void CQelFrame::PaintBars(HDC dc, const RECT& client, const RECT& paint)
{
    (void)client, (void)paint;
    if (CQelFrameBarManager* bars = GetBarManager()) {
        CHDrawCtx ctx(dc);
        bars->Draw(ctx);
    }
}

LRESULT CQelFrame::OnPaint()
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(m_hwnd, &paint);
    if (!dc) return 0;
    if (paint.rcPaint.right > paint.rcPaint.left && paint.rcPaint.bottom > paint.rcPaint.top) {
        RECT client{};
        client = QelGetClientRect(m_hwnd);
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
    // A modeless window of the application in front of the frame keeps its
    // keys.
    const bool modelessInFront =
        (msg->message >= WM_KEYDOWN && msg->message <= WM_SYSKEYUP) && GetActiveModelessWindow() != nullptr;
    switch (msg->message) {
    case WM_MOUSEWHEEL:
        // The wheel over the menu bar or its companion toolbox turns them.
        if (CQelFrameBarManager* bars = GetBarManager()) {
            const POINT point{SHORT(LOWORD(DWORD(msg->lParam))), SHORT(HIWORD(DWORD(msg->lParam)))};
            for (const auto& [id, kind] :
                 {std::pair{CQelWorkspaceHost::kMenuBarId, CQelWorkspaceHost::kMenuBarKind},
                  std::pair{CQelWorkspaceHost::kCompanionBarId, 4}}) {
                CQelToolBar* bar = bars->GetOrCreateBar(id);
                if (bar && bar->GetBarKind() == kind && bar->IsDocked() && bar->HitTest(point) &&
                    bar->OnMouseWheel(
                        InitFrameMouseEvent(bars, m_hwnd, msg->message, msg->wParam, msg->lParam)))
                    return TRUE;
            }
        }
        return FALSE;
    case WM_KEYDOWN:
        if (modelessInFront) return FALSE;
        // A first press (not a repeat) takes the tooltip away.
        if (!(msg->lParam & (LPARAM(1) << 30))) QelSetWindowTooltip(m_hwnd, nullptr);
        if (m_state & kMenuMode) return OnMenuModeKey(int(msg->wParam)) ? TRUE : FALSE;
        if (int(msg->wParam) == VK_ESCAPE) OnFrameStateChanged();
        if (GetKeyState(VK_MENU) < 0) m_altUsed = true;
        // Ctrl+F1 shows or hides the menu bar's companion bars.
        if (int(msg->wParam) == VK_F1 && GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_SHIFT) >= 0)
            if (CQelFrameBarManager* bars = GetBarManager()) {
                bars->GetWorkspaceHost().ToggleCompanionBars(0);
                return FALSE;
            }
        // F10 alone reaches the menu bar as Alt does (Shift+F10 is the
        // context menu's key).
        if (int(msg->wParam) == VK_F10 && GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_CONTROL) >= 0)
            return ToggleMenuMode() ? TRUE : FALSE;
        return FALSE;
    case WM_SYSKEYDOWN:
        if (modelessInFront) return FALSE;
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
        if (modelessInFront) return FALSE;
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

const QelFrameItemCallback* CQelFrame::GetFrameCallback(int key)
{
    CQelFrameBarManager* manager = GetBarManager();
    return manager ? manager->GetCallback(key) : nullptr;
}
