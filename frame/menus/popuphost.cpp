#include "frame/menus/popuphost.h"

#include "frame/menus/menubarface.h"
#include "frame/menus/popupitem.h"
#include "frame/menus/popupwnd.h"
#include "platform/ui/window.h"

#include <algorithm>
#include <utility>

namespace QelPopupHostImpl {

// Drop-down kinds are pop-ups of their own; every other item opens a menu
// of the cascade.
bool IsMenuContent(CQelPopupItem* item)
{
    const int type = item ? item->GetItemType() : 0;
    return type != 12 && type != 17 && type != 40 && type != 43;
}

} // namespace QelPopupHostImpl

using namespace QelPopupHostImpl;

CQelPopupHost::CQelPopupHost(HWND frame, IQelFrameSite* site) : m_frame(frame), m_site(site) {}

CQelPopupHost::~CQelPopupHost()
{
    m_reaper.Stop();
    CloseChain();
    m_windows.clear();
    m_done.clear();
}

IQelFramePopup* CQelPopupHost::CreatePopup(CQelPopupItem* content, HWND parent)
{
    auto made = std::make_unique<CQelFramePopupWnd>(content, this);
    if (!made->Create(parent)) return nullptr;
    m_windows.push_back(std::move(made));
    return m_windows.back().get();
}

IQelFramePopup* CQelPopupHost::CreateFramedPopup(CQelPopupItem* content, HWND parent)
{
    auto made = std::make_unique<CQelFramePopupWnd>(content, this);
    if (!made->Create(parent, true)) return nullptr;
    m_windows.push_back(std::move(made));
    return m_windows.back().get();
}

void CQelPopupHost::OnPopupOpened(IQelFramePopup* popup)
{
    if (m_workspace.OwnsWindow(popup->GetWindow())) return;
    if (popup->IsFramed()) {
        // A window of its own: closed with the others, but it leaves the
        // pointer alone.
        m_workspace.AddPopupWindow(popup);
        return;
    }
    const bool first = !m_workspace.HasOpenWindows();
    if (IsMenuContent(popup->GetContent()))
        m_workspace.AddMenuWindow(popup);
    else
        m_workspace.AddPopupWindow(popup);
    if (first && !m_dragging) {
        // The pointer's events come to the menus while one is open, so that
        // a press outside them closes them.
        m_captureBefore = SetCapture(popup->GetWindow());
        m_grabWindow = popup->GetWindow();
    }
}

void CQelPopupHost::OnPopupClosed(IQelFramePopup* popup)
{
    m_workspace.RemoveMenuWindow(popup);
    m_workspace.RemovePopupWindow(popup);
    if (m_workspace.HasOpenWindows()) {
        // The grab moves to a menu that stays open.
        if (popup->GetWindow() == m_grabWindow) {
            IQelFramePopup* next = m_workspace.GetMenuWindowAt(0);
            if (!next) next = m_workspace.GetPopupWindowAt(0);
            m_grabWindow = next ? next->GetWindow() : nullptr;
            if (m_grabWindow) SetCapture(m_grabWindow);
        }
        return;
    }
    ReleaseMenuGrab();
    if (m_closedHandler) std::exchange(m_closedHandler, nullptr)();
}

void CQelPopupHost::ReleaseMenuGrab()
{
    const HWND grab = m_grabWindow;
    m_grabWindow = nullptr;
    // A customise drag holds the pointer itself.
    if (m_dragging) return;
    if (grab && GetCapture() == grab) ReleaseCapture();
    const HWND before = m_captureBefore;
    m_captureBefore = nullptr;
    if (before && IsWindow(before) && !GetCapture()) SetCapture(before);
}

void CQelPopupHost::CloseChain()
{
    m_workspace.CloseAll(m_frame);
}

void CQelPopupHost::OnCaptureLost(HWND window)
{
    if (window != m_grabWindow) return;
    // The grab is gone already: nothing must release it again.
    m_grabWindow = nullptr;
    // A customise drag took the pointer: the menus stay open for it.
    if (m_dragging) return;
    CloseChain();
}

CQelPopupItem* CQelPopupHost::MenuAtPoint(POINT screen)
{
    for (size_t i = m_workspace.GetMenuWindowCount(); i-- > 0;)
        if (IQelFramePopup* popup = m_workspace.GetMenuWindowAt(i); popup && popup->ContainsPoint(screen))
            return popup->GetContent();
    for (size_t i = m_workspace.GetPopupWindowCount(); i-- > 0;)
        if (IQelFramePopup* popup = m_workspace.GetPopupWindowAt(i); popup && popup->ContainsPoint(screen))
            return popup->GetContent();
    return nullptr;
}

void CQelPopupHost::SetCustomizeDrag(bool on)
{
    if (m_dragging == on) return;
    m_dragging = on;
    if (on) return;
    if (!m_done.empty()) m_reaper.Start(1, 0, Reap, this);
    if (!m_workspace.HasOpenWindows() || (m_grabWindow && GetCapture() == m_grabWindow)) return;
    // The menus left open by the drag take the pointer again (the window
    // system may not have told the grab's window that it lost it).
    IQelFramePopup* first = m_workspace.GetMenuWindowAt(0);
    if (!first) first = m_workspace.GetPopupWindowAt(0);
    if (!first || first->IsFramed() || !first->GetWindow()) return;
    m_captureBefore = SetCapture(first->GetWindow());
    m_grabWindow = first->GetWindow();
}

void CQelPopupHost::OnPopupDestroyed(CQelFramePopupWnd* popup)
{
    const auto it =
        std::find_if(m_windows.begin(), m_windows.end(),
                     [popup](const std::unique_ptr<CQelFramePopupWnd>& w) { return w.get() == popup; });
    if (it == m_windows.end()) return;
    // The object may still be on the stack (its own close): it goes at the
    // next pass of the loop.
    m_done.push_back(std::move(*it));
    m_windows.erase(it);
    // A customise drag may run from inside the object's own handler: it
    // goes when the drag ends.
    if (!m_dragging) m_reaper.Start(1, 0, Reap, this);
}

void CQelPopupHost::Reap(void* context, UINT_PTR)
{
    auto* self = static_cast<CQelPopupHost*>(context);
    self->m_reaper.Stop();
    self->m_done.clear();
}

CQelPopupItem* CQelPopupHost::GetInnermostMenu()
{
    const size_t count = m_workspace.GetMenuWindowCount();
    IQelFramePopup* last = count ? m_workspace.GetMenuWindowAt(count - 1) : nullptr;
    if (!last && m_workspace.GetPopupWindowCount())
        last = m_workspace.GetPopupWindowAt(m_workspace.GetPopupWindowCount() - 1);
    return last ? last->GetContent() : nullptr;
}

bool CQelPopupHost::TrackMenuBarPoint(POINT screen)
{
    IQelFramePopup* first = m_workspace.GetMenuWindowCount() ? m_workspace.GetMenuWindowAt(0) : nullptr;
    CQelPopupItem* root = first ? first->GetContent() : nullptr;
    IQelFrameBar* bar = root ? root->GetOwnerBar() : nullptr;
    void* face = nullptr;
    if (!bar || !bar->QueryItem(QEL_QUERY_MENUBAR, &face) || !face) return false;
    RECT origin{};
    if (!QelGetWindowScreenRect(bar->GetHostWindow(), &origin)) return false;
    CQelFrameCtrlItem* title = static_cast<IQelMenuBarKeyboard*>(face)->TitleAtPoint(
        POINT{screen.x - origin.left, screen.y - origin.top});
    CQelPopupItem* menu = QelAsPopupItem(title);
    if (!menu || menu == root || title->IsDisabled()) return false;
    IQelFrameBarManager* manager = bar->GetBarManager();
    CloseChain();
    root->SetHot(false, true);
    title->SetHot(true, true);
    return menu->OpenFromPoint(manager, QEL_POPUP_NO_SELECTION);
}

bool CQelPopupHost::OpenContextMenu(CQelPopupItem* item, POINT screen)
{
    if (!item) return false;
    CloseChain();
    item->SetCommandWindow(m_frame);
    item->SetNotifyByCommand(true);
    return item->OpenAt(this, screen, false, m_frame);
}

void CQelPopupHost::PromptHotEntry()
{
    if (!m_site) return;
    // The menu that holds the keyboard after the key (a submenu the key
    // opened, or none when the key closed the menus).
    CQelPopupItem* inner = GetInnermostMenu();
    CQelFrameCtrlItem* hot = inner ? inner->GetHotChild() : nullptr;
    m_site->SetPromptCommand(hot && hot->GetCommandId() > 0 ? UINT(hot->GetCommandId()) : 0u);
}

bool CQelPopupHost::PreTranslate(const MSG& msg)
{
    if (!m_workspace.HasOpenWindows()) return false;
    switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (CQelPopupItem* inner = GetInnermostMenu()) {
            // Alt alone closes the menus, as a press elsewhere does.
            if (msg.wParam == WPARAM(VK_MENU)) {
                CloseChain();
                return true;
            }
            inner->OnPopupKeyMessage(WM_KEYDOWN, msg.wParam, msg.lParam);
            PromptHotEntry();
        }
        return true;
    case WM_KEYUP:
    case WM_SYSKEYUP:
    case WM_CHAR:
        return true;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        if (OwnsWindow(msg.hwnd)) return false;
        {
            // A press outside the menus closes them and goes no further.
            POINT point{SHORT(LOWORD(DWORD(msg.lParam))), SHORT(HIWORD(DWORD(msg.lParam)))};
            RECT origin{};
            if (QelGetWindowScreenRect(msg.hwnd, &origin)) {
                point.x += origin.left;
                point.y += origin.top;
            }
            if (m_workspace.WindowAtPoint(point)) return false;
        }
        CloseChain();
        return true;
    default:
        return false;
    }
}
