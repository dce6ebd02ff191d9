// CZorViewerFrame's message map: the window procedure hands each family of
// messages (the pointer and the wheel, commands, activation, the window's
// end, the registered messages of the controls and the status bar) to its
// handler, and what the viewer leaves goes on to the base frame. The
// pre-translation of the message loop and the scroll bars' share of the
// pointer are here too.
#include "app/window/viewerframe.h"

#include "app/window/framecmduictx.h"
#include "app/window/slideobjects.h"
#include "frame/bars/toolbar.h"
#include "frame/core/keysets.h"
#include "frame/core/registeredmessages.h"
#include "frame/menus/contextmenus.h"
#include "frame/panes/status/zoompane.h"
#include "platform/base/log.h"
#include "platform/base/recovery.h"
#include "platform/registry/registry.h"
#include "platform/ui/messageloop.h"
#include "platform/ui/window.h"
#include "platform/win/window.h"

BOOL CZorViewerFrame::ProcessWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                           LRESULT& result)
{
    if (message == WM_CREATE) {
        result = OnCreate();
        return TRUE;
    }
    if (CustomizeMessage(window, message, wParam, lParam, result)) return TRUE;
    // The pointer and the wheel; a right double click is the base frame's.
    if (QelIsPointerOrWheelMessage(message) && message != WM_RBUTTONDBLCLK)
        return OnViewerMouseMessage(window, message, wParam, lParam, result);
    switch (message) {
    case WM_COMMAND:
        return OnViewerCommandMessage(window, wParam, lParam, result);
    case WM_ACTIVATE:
        return OnViewerActivate(window, wParam, lParam, result);
    case WM_DESTROY:
        OnViewerDestroy();
        break;
    case WM_SHOWWINDOW:
        // The floating bars come and go with the window.
        if (m_bars) m_bars->ShowFloatingBarFrames(wParam != 0);
        break;
    case WM_KILLFOCUS:
        // Another program's window came forward: the menus close. The focus
        // moving to one of the viewer's own windows (a menu, a sheet, or back
        // to the frame after a sheet hid) leaves them open.
        if (m_popupHost && !QelIsFocusInProgram()) m_popupHost->CloseChain();
        break;
    default:
        if (OnViewerRegisteredMessage(message, wParam, lParam, result)) return TRUE;
        break;
    }
    return CQelFrame::ProcessWindowMessage(window, message, wParam, lParam, result);
}

BOOL CZorViewerFrame::OnViewerMouseMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                           LRESULT& result)
{
    const POINT point{SHORT(LOWORD(DWORD(lParam))), SHORT(HIWORD(DWORD(lParam)))};
    if (message == WM_RBUTTONUP && m_bars && (m_bars->HitTestBars(point) || m_bars->AnySiteContains(point))) {
        OpenBarsMenuAt(window, wParam, lParam);
        result = 0;
        return TRUE;
    }
    if (m_bars) {
        // The docked bars first: a message over a bar (or one a bar holds
        // since its press) is theirs.
        const CQelFrameItemMsg msg = InitFrameMouseEvent(m_bars.get(), window, message, wParam, lParam);
        if (RouteMouseToBars(window, message, wParam, lParam) && message != WM_MOUSELEAVE) {
            if (m_statusBar && message == WM_MOUSEMOVE) m_statusBar->OnMouseMessage(msg);
            result = 0;
            return TRUE;
        }
    }
    if (message != WM_MOUSELEAVE && ScrollMessage(window, message, wParam, lParam)) {
        result = 0;
        return TRUE;
    }
    if (message == WM_RBUTTONUP && m_popupHost) {
        // A right click on the slide view opens its context menu.
        const bool onBar = m_statusBar && m_statusBar->IsVisible() && m_statusBar->HitTest(point);
        RECT origin{};
        if (!onBar && QelGetWindowScreenRect(window, &origin)) {
            OpenSlideMenu(POINT{origin.left + point.x, origin.top + point.y});
            result = 0;
            return TRUE;
        }
    }
    if (m_statusBar && QelIsPointerMessage(message) && message != WM_RBUTTONUP) {
        const CQelFrameItemMsg msg = InitFrameMouseEvent(nullptr, window, message, wParam, lParam);
        const bool onBar = m_statusBar->HitTest(POINT{msg.x, msg.y});
        // A press elsewhere ends typing into a pane.
        if (!onBar && message == WM_LBUTTONDOWN) m_statusBar->KillPaneFocus();
        m_statusBar->OnMouseMessage(msg);
        if (onBar) {
            result = 0;
            return TRUE;
        }
    }
    // A double click on a chart or an embedded object of the slide opens it.
    if (message == WM_LBUTTONDBLCLK && m_shown && m_picture &&
        OpenSlideObjectAt(window, *m_shown, m_slide, GetSlideRect(), point)) {
        result = 0;
        return TRUE;
    }
    return CQelFrame::ProcessWindowMessage(window, message, wParam, lParam, result);
}

void CZorViewerFrame::OpenBarsMenuAt(HWND window, WPARAM wParam, LPARAM lParam)
{
    // A right click on a bar, or on the bars' band beside them, opens the
    // frame's context menu: the bars' menu. The item under the pointer is
    // the one the customisation commands act on; the bar under the pointer
    // then hears the release, so that what it holds there (a toolbox
    // command) becomes the item the menu's commands act on.
    const POINT client{SHORT(LOWORD(DWORD(lParam))), SHORT(HIWORD(DWORD(lParam)))};
    CQelFrameCtrlItem* clicked = nullptr;
    if (CQelToolBar* bar = m_bars->HitTestBars(client)) {
        clicked = bar->ItemFromPoint(client);
        if (clicked == bar->GetGripperItem()) clicked = nullptr;
    }
    // With the customisation sheet open, the bar shows the item's
    // customisation menu itself.
    if (m_customizing && clicked &&
        m_bars->OnBarMouseMessage(InitFrameMouseEvent(m_bars.get(), window, WM_RBUTTONUP, wParam, lParam)))
        return;
    m_bars->GetCustomizeContext().SetClickedItem(CQelCustomizeContext::kBarItem, clicked);
    RuzuContextMenuAt(client);
    m_bars->OnBarMouseMessage(InitFrameMouseEvent(m_bars.get(), window, WM_RBUTTONUP, wParam, lParam));
}

BOOL CZorViewerFrame::OnViewerActivate(HWND window, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    // Activated while a show runs (another monitor, a window switch): the
    // show's window takes the focus, so that the keys reach the show.
    const bool activated = LOWORD(wParam) != WA_INACTIVE && m_ruzuHost;
    const BOOL handled = CQelFrame::ProcessWindowMessage(window, WM_ACTIVATE, wParam, lParam, result);
    if (!activated) return handled;
    if (const HWND show = m_ruzuHost->GetActiveViewWindow(); show && IsWindowEnabled(GetHwnd())) {
        // The show lost the focus to this window first: it hears so (its
        // comment windows close) before it takes the focus back.
        SendMessageW(show, WM_ACTIVATE, WA_INACTIVE, LPARAM(GetHwnd()));
        SetForegroundWindow(show);
        SetFocus(show);
    }
    return handled;
}

void CZorViewerFrame::OnViewerDestroy()
{
    if (m_bars) {
        // The arrangement of the bars is kept for the next start.
        if (!SaveFrameSettings()) QelLogWarning("the bar layout or the tooltip settings were not saved");
        // A settings file that did not read cleanly is kept as it is.
        if (CQelContextMenuSet* menus = m_bars->GetMenuHost();
            menus && QelRegistryGetFileState(HKEY_CURRENT_USER) == QelSettingsFileState::Good &&
            !(QelGetRecoveryMode() & QEL_RECOVERY_ARMED) && !menus->Serialize(true))
            QelLogWarning("the context menus were not saved");
        if (!QelGetKeySetStore().Save()) QelLogWarning("the hotkey sets were not saved");
    }
    // The panes the user hid or showed stay so in the next session.
    if (m_statusBar && m_statusBar->IsStateChanged()) m_statusBar->SaveState(true);
}

bool CZorViewerFrame::OnViewerRegisteredMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    if (message == FrameCloseMessage()) {
        result = CloseFrame();
        return true;
    }
    if (const UINT change = GetRegisteredMessage(ZorRegisteredMessage::MenuItemChange);
        change != 0 && message == change) {
        // A control's menu item changed: its command (a 16-bit id) runs
        // through the action manager; anything wider names no command.
        if (ULONG_PTR(lParam) <= 0xFFFF && m_frameUI) m_frameUI->Manager().ExecuteById(UINT(lParam));
        result = 1;
        return true;
    }
    if (const UINT color = GetRegisteredMessage(ZorRegisteredMessage::QelColorChange);
        color != 0 && message == color) {
        // A control's colour was picked: the frame UI manager takes it with
        // a command-UI context of the frame made for the call.
        CZorFrameCmdUICtx context(GetApp() ? GetApp()->GetActionManager() : nullptr, GetActiveMarker());
        result = m_frameUI ? m_frameUI->Manager().OnColorPicked(UINT(LOWORD(wParam)), &context.GetUIContext(),
                                                                reinterpret_cast<const CQelColor*>(lParam))
                           : 0;
        return true;
    }
    if (message == GetStatusPaneCommandMessage()) {
        // The zoom pane: the fitting mode or a percentage. A zoom taken ends
        // the message of one refused before.
        if (int(wParam) == kStatusZoomPane) {
            SetZoom(LOWORD(DWORD(lParam)) == QEL_ZOOM_MODE_FIT ? 0 : int(HIWORD(DWORD(lParam))));
            ClearRefusedZoomMessage();
        }
        result = 1;
        return true;
    }
    return false;
}

void CZorViewerFrame::OnFinalMessage(HWND window)
{
    CQelFrame::OnFinalMessage(window);
}

int CZorViewerFrame::CloseFrame()
{
    if (m_ruzuHost && m_ruzuHost->GetActiveView()) m_ruzuHost->EndRuzu(1);
    if (HWND window = GetHwnd()) ::DestroyWindow(window);
    return 1;
}

BOOL CZorViewerFrame::PreTranslateMessage(MSG* msg)
{
    if (!msg) return FALSE;
    // Keys and the mouse may open the menus: the slide list is made first.
    if ((msg->message >= WM_KEYDOWN && msg->message <= WM_SYSKEYUP) ||
        (msg->message >= WM_MOUSEMOVE && msg->message <= WM_MOUSEWHEEL))
        UpdateWaitingSlideList();
    // While a menu is open it takes the keys and the presses elsewhere.
    if (m_popupHost && m_popupHost->PreTranslate(*msg)) return TRUE;
    if (!m_ruzuHost || !m_ruzuHost->GetActiveView())
        if (msg->hwnd == GetHwnd() && msg->message == WM_KEYDOWN && msg->wParam == WPARAM(VK_APPS)) {
            PostMessageW(GetHwnd(), WM_COMMAND, MAKEWPARAM(WORD(kRuzuActionPopupMenu), 0), 0);
            return TRUE;
        }
    // Alt alone and the keys of the keyboard menu mode reach the bars.
    if (!(m_ruzuHost && m_ruzuHost->GetActiveViewWindow()) && PreTranslateFrameMessage(msg)) return TRUE;
    // Keys go to the status-bar pane that is being typed into.
    if (m_statusBar && msg->hwnd == GetHwnd() && m_statusBar->HasPaneFocus() &&
        (msg->message == WM_KEYDOWN || msg->message == WM_KEYUP || msg->message == WM_CHAR)) {
        m_statusBar->OnKeyMessage(msg->message, msg->wParam, msg->lParam);
        return TRUE;
    }
    // The show's window takes its keys itself (the show view looks them up
    // in the show's key table); Alt alone does nothing there.
    const HWND show = m_ruzuHost ? m_ruzuHost->GetActiveViewWindow() : nullptr;
    if (show && msg->hwnd == show && msg->message == WM_SYSKEYDOWN && msg->wParam == WPARAM(VK_MENU))
        return TRUE;
    if (m_accelerators && msg->hwnd == GetHwnd() &&
        QelTranslateAcceleratorEx(GetHwnd(), m_accelerators, msg, nullptr))
        return TRUE;
    // F5 in the frame starts the show of its documents; Ctrl+O opens
    // File > Open.
    if (!show && msg->hwnd == GetHwnd() && msg->message == WM_KEYDOWN && msg->wParam == WPARAM(VK_F5)) {
        PostMessageW(GetHwnd(), WM_COMMAND, MAKEWPARAM(WORD(kCmdRunShowsViewer), 0), 0);
        return TRUE;
    }
    if (!show && msg->hwnd == GetHwnd() && msg->message == WM_KEYDOWN && msg->wParam == WPARAM('O') &&
        (GetKeyState(VK_CONTROL) & 0x8000) && !(GetKeyState(VK_SHIFT) & 0x8000) &&
        !(GetKeyState(VK_MENU) & 0x8000)) {
        PostMessageW(GetHwnd(), WM_COMMAND, MAKEWPARAM(WORD(kCmdOpenDocumentViewer), 0), 0);
        return TRUE;
    }
    return FALSE;
}

bool CZorViewerFrame::ScrollMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const int x = SHORT(LOWORD(DWORD(lParam))), y = SHORT(HIWORD(DWORD(lParam)));
    bool changed = false, taken = false;
    if (message == WM_MOUSEWHEEL && (LOWORD(DWORD(wParam)) & kWheelControlKey) && m_shown) {
        // Ctrl and the wheel zoom the slide by the zoom pane's steps: up
        // in, down out.
        const int direction = SHORT(HIWORD(DWORD(wParam))) > 0 ? 1 : 0;
        const int from = m_zoom > 0 ? m_zoom : m_shownZoom;
        SetZoom(CQelStatusZoomPane::StepZoom(from, direction, GetZoomStep(direction), GetMinZoom(),
                                             GetMaxZoom()));
        return true;
    }
    if (message == WM_MOUSEWHEEL) {
        changed = m_scroller.OnWheel(SHORT(HIWORD(DWORD(wParam))), (GetKeyState(VK_SHIFT) & 0x8000) != 0);
        taken = changed;
    } else if (message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN || message == WM_LBUTTONUP ||
               message == WM_LBUTTONDBLCLK) {
        const bool wasDragging = m_scroller.IsDragging();
        taken = m_scroller.OnMouse(message, x, y, &changed);
        // A thumb's drag follows the pointer outside the window too.
        if (!wasDragging && m_scroller.IsDragging()) SetCapture(window);
        if (wasDragging && !m_scroller.IsDragging() && GetCapture() == window) ReleaseCapture();
    }
    if (changed) InvalidateRect(window, nullptr, FALSE);
    return taken;
}
