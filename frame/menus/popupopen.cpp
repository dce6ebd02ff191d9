// Opening and closing the pop-up item's window (from a bar, at a point, as
// a window of its own, in a modal loop) and the item's mouse handling on its
// bar.
#include "frame/menus/popupitem.h"

#include "frame/menus/menubarface.h"
#include "frame/menus/popupitemimpl.h"
#include "frame/menus/popupowner.h"
#include "frame/menus/popupwnd.h"
#include "platform/ui/messageloop.h"
#include "platform/ui/window.h"

#include <algorithm>

using namespace QelPopupItemImpl;

// ---------------------------------------------------------------------------
// Opening and closing

IQelPopupOwner* CQelPopupItem::GetPopupOwner(IQelFrameBarManager* host)
{
    return host ? host->GetPopupOwner() : nullptr;
}

bool CQelPopupItem::OpenPopup(const CQelFrameItemMsg& msg)
{
    // The host may show another menu for the item (the current toolbar set
    // maps menus): the entries are built from it, and from the item's own
    // menu again once the host maps it no more. Never while the pop-up is
    // open: its window still shows the entries it has.
    if (msg.host && !m_popup && !IsDroppedDown()) {
        const int menuId = msg.host->MapMenuKey(m_menuId);
        if (menuId != m_shownMenuId) {
            RemoveAll();
            LoadMenuResource(menuId, m_menuTextId, m_subMenuIndex);
            m_shownMenuId = menuId;
        }
    }
    if (IsDroppedDown() && !GetParentItem()) return true;
    HWND ownerWindow = GetOwnerWindow();
    IQelPopupOwner* owner = GetPopupOwner(msg.host);
    if (!ownerWindow || !owner) return false;
    if (m_popup) return true;
    m_host = msg.host;
    IQelFramePopup* popup = owner->CreatePopup(this, ownerWindow);
    if (!popup) return false;
    // The entries show what can run now: the frame's command-state pass
    // reaches the children of an open menu.
    RebuildDisplayList();
    if (IQelFrameSite* frame = msg.host->GetFrameSite()) frame->RefreshCommandStates();
    SetDroppedDown(true, false);
    SetPressed(true, true);
    popup->RuzuAt(nullptr, true);
    if (!m_popup) return false;
    IQelFrameSite* site = msg.host->GetFrameSite();
    const bool customizing = site && site->IsCustomizing();
    SetHot(!customizing, false);
    if (msg.initialSelection >= 0) {
        const std::vector<CQelFrameCtrlItem*> list = GetDisplayList();
        int index = msg.initialSelection;
        if (index == 0)
            while (index < int(list.size()) && !IsSelectable(list[size_t(index)]))
                ++index;
        SelectHot(index);
    }
    SetNotifyByCommand((GetFlags() & kNotifyByCommand) != 0);
    return true;
}

bool CQelPopupItem::OpenFromPoint(IQelFrameBarManager* host, int initialSelection)
{
    if (!host) return false;
    CQelFrameItemMsg msg;
    msg.host = host;
    msg.window = GetOwnerWindow();
    msg.message = WM_LBUTTONDOWN;
    msg.initialSelection = initialSelection;
    msg.hasPoint = false;
    return OpenPopup(msg);
}

bool CQelPopupItem::OpenIfAllowed(IQelFrameBarManager* host, int initialSelection)
{
    return CanOpen() && OpenFromPoint(host, initialSelection);
}

bool CQelPopupItem::OpenAtRect(IQelFrameBarManager* host, HWND parentWindow, POINT screen,
                               const RECT* exclude, bool filteredOnly)
{
    if (IsDroppedDown()) return true;
    IQelPopupOwner* owner = GetPopupOwner(host);
    if (!owner) return false;
    m_filteredOnly = filteredOnly;
    m_host = host;
    if (!parentWindow) parentWindow = host->GetWindow();
    if (!m_commandWindow) m_commandWindow = parentWindow;
    IQelFramePopup* popup = owner->CreatePopup(this, parentWindow);
    if (!popup) return false;
    SetDroppedDown(true, false);
    const bool proper = exclude && exclude->right > exclude->left && exclude->bottom > exclude->top;
    if (proper) {
        SetItemRect(*exclude);
        popup->RuzuAt(nullptr, true);
        SetItemRect(RECT{});
    } else {
        popup->RuzuAt(&screen, true);
    }
    SetNotifyByCommand((GetFlags() & kNotifyByCommand) != 0);
    return m_popup != nullptr;
}

bool CQelPopupItem::OpenAt(IQelFrameBarManager* host, POINT screen, bool filteredOnly, HWND parentWindow)
{
    return OpenAtRect(host, parentWindow, screen, nullptr, filteredOnly);
}

bool CQelPopupItem::OpenAsWindow(IQelFrameBarManager* host, POINT screen)
{
    if (IsDroppedDown()) return true;
    IQelPopupOwner* owner = host ? GetPopupOwner(host) : nullptr;
    if (!owner) return false;
    m_host = host;
    const HWND parent = host->GetWindow();
    if (!m_commandWindow) m_commandWindow = parent;
    IQelFramePopup* popup = owner->CreateFramedPopup(this, parent);
    if (!popup) return false;
    const WCHAR* caption = GetText();
    SetWindowTextW(popup->GetWindow(), caption ? caption : u"");
    SetDroppedDown(true, false);
    popup->RuzuAt(&screen, true);
    return m_popup != nullptr;
}

int CQelPopupItem::TrackPopup(IQelFrameBarManager* host, POINT screen, HWND parentWindow)
{
    if (!OpenAt(host, screen, false, parentWindow) || !m_popup) return 0;
    const bool notify = (GetFlags() & kNotifyByCommand) != 0;
    SetNotifyByCommand(false);
    m_lastExecutedId = 0;
    m_tracking = true;
    QelOpenModalQueue();
    MSG msg{};
    // The loop ends when the menu closes: a choice, Escape, a press outside
    // the menus, or the pointer grab taken away.
    while (m_popup && GetMessageW(&msg, nullptr, 0, 0)) {
        if (msg.message == WM_LBUTTONDOWN || msg.message == WM_RBUTTONDOWN) {
            POINT point{SHORT(LOWORD(DWORD(msg.lParam))), SHORT(HIWORD(DWORD(msg.lParam)))};
            RECT origin{};
            if (QelGetWindowScreenRect(msg.hwnd, &origin)) {
                point.x += origin.left;
                point.y += origin.top;
            }
            if (!ContainsScreenPoint(point)) break;
        }
        IQelPopupOwner* owner = GetPopupOwner(host);
        if ((msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) && owner &&
            owner->GetLevelCount() > 0) {
            if (CQelPopupItem* inner = this) {
                while (CQelPopupItem* dropped = inner->FindDroppedChild())
                    inner = dropped;
                inner->OnPopupKeyMessage(WM_KEYDOWN, msg.wParam, msg.lParam);
            }
            // The frame shows the prompt of the entry the keys rest on.
            IQelFrameSite* site = host ? host->GetFrameSite() : nullptr;
            if (site && m_popup) {
                CQelPopupItem* inner = this;
                while (CQelPopupItem* dropped = inner->FindDroppedChild())
                    inner = dropped;
                CQelFrameCtrlItem* hot = inner->GetHotChild();
                site->SetPromptCommand(hot && hot->GetCommandId() > 0 ? UINT(hot->GetCommandId()) : 0u);
            } else if (site) {
                site->SetPromptCommand(0);
            }
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    QelCloseModalQueue();
    m_tracking = false;
    if (m_popup) ClosePopup();
    const int result = GetLastExecutedId();
    SetNotifyByCommand(notify);
    return result;
}

IQelFramePopup* CQelPopupItem::ClosePopup()
{
    IQelFramePopup* popup = m_popup;
    CloseChildPopups(true);
    if (popup) popup->Close(true);
    // Closing the window of a drop-down that stands on a bar has let go of
    // its content already: it is let go of once.
    if (!popup || m_popup) DetachPopup();
    SetHot(false, false);
    if (m_hotChild) m_hotChild->SetHot(false, false);
    m_hotChild = nullptr;
    m_dropTargetChild = nullptr;
    return popup;
}

void CQelPopupItem::DetachPopup()
{
    ReleaseContent();
    SetPopup(nullptr);
    SetPressed(false, false);
    SetDroppedDown(false, true);
}

void CQelPopupItem::CloseChildPopups(bool notify)
{
    for (CQelFrameCtrlItem* child : GetDisplayList()) {
        CQelPopupItem* container = QelAsPopupItem(child);
        if (container && container->GetPopup()) container->GetPopup()->Close(notify);
    }
}

void CQelPopupItem::SetPopup(IQelFramePopup* popup)
{
    m_popup = popup;
    m_dropTargetChild = nullptr;
    m_dropMark = QelDropPosition{};
    if (popup) return;
    if (m_hotChild) m_hotChild->SetHot(false, false);
    m_hotChild = nullptr;
    m_filteredOnly = false;
    // A tracking loop waiting for its next message must see that the menu
    // is gone, also when it went in a callback of the loop (a timer, the
    // window system taking the grab away).
    if (m_tracking) PostMessageW(m_commandWindow, WM_NULL, 0, 0);
    if (m_upScroll) m_upScroll->visible = false;
    if (m_downScroll) m_downScroll->visible = false;
    m_scrollOffset = m_scrollRange = 0;
}

bool CQelPopupItem::ContainsScreenPoint(POINT screen)
{
    if (m_popup && m_popup->ContainsPoint(screen)) return true;
    for (CQelFrameCtrlItem* child : GetDisplayList()) {
        CQelPopupItem* container = QelAsPopupItem(child);
        if (container && container->GetPopup() && container->ContainsScreenPoint(screen)) return true;
    }
    return false;
}

IQelFrameBar* CQelPopupItem::FindOwnerBar()
{
    for (CQelFrameCtrlItem* item = this; item; item = item->GetParentItem())
        if (IQelFrameBar* bar = item->GetOwnerBar()) return bar;
    return nullptr;
}

void CQelPopupItem::NotifyOwner(IQelFrameSite* target)
{
    void* face = nullptr;
    if (IQelFrameBar* bar = GetOwnerBar()) {
        if (bar->QueryItem(QEL_QUERY_MENUBAR, &face) && face)
            static_cast<IQelMenuBarKeyboard*>(face)->ReportItemIndex(this);
        return;
    }
    CQelFrameCtrlItem* parent = GetParentItem();
    IQelFrameBar* parentBar = parent ? parent->GetOwnerBar() : nullptr;
    if (!IsMenuMode() || !parentBar || !parentBar->QueryItem(QEL_QUERY_MENUBAR, &face) || !face) return;
    if (IQelFrameItemContainer* container = parent->GetWindowItem()) container->SelectChildOn(target, this);
}

bool CQelPopupItem::IsTopLevel()
{
    return FindOwnerBar() == nullptr;
}

int CQelPopupItem::GetLastExecutedId()
{
    if (m_lastExecutedId) return m_lastExecutedId;
    for (const ChildPtr& child : m_children)
        if (CQelPopupItem* container = QelAsPopupItem(child.get()))
            if (int id = container->GetLastExecutedId()) return id;
    return 0;
}

// ---------------------------------------------------------------------------
// The item in its bar

bool CQelPopupItem::OnMouseMove(const CQelFrameItemMsg& msg)
{
    static POINT last{-1, -1};
    if (msg.message != WM_MOUSEMOVE) {
        SetHot(false, true);
        return true;
    }
    const POINT point{msg.x, msg.y};
    if (point.x == last.x && point.y == last.y) return true;
    IQelPopupOwner* owner = GetPopupOwner(msg.host);
    if (!IsDisabled() && (!owner || owner->GetLevelCount() < 1)) SetHot(true, true);
    // Moving along a bar with a menu open opens the menu under the pointer
    // in place of the open one (and of its submenus).
    if (!IsDroppedDown() && owner && owner->GetLevelCount() > 0 && GetItemType() != 30) {
        if (!GetParentItem() && !IsMenuMode()) owner->CloseChain();
        OpenPopup(msg);
    }
    last = point;
    return true;
}

bool CQelPopupItem::Execute(const CQelFrameItemMsg& msg)
{
    if (GetOwnerBar() && !IsMenuMode() && !msg.hasPoint) {
        CQelFrameItemMsg open = msg;
        open.message = WM_LBUTTONDOWN;
        open.initialSelection = 0;
        return OpenPopup(open);
    }
    return CQelLatchTextButtonItem::Execute(msg);
}

bool CQelPopupItem::OnMouseButton(const CQelFrameItemMsg& msg)
{
    if (IsDisabled()) return false;
    switch (msg.message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        SetPressed(true, true);
        // Opened with the pointer, the menu waits for the pointer to choose;
        // opened from the keyboard, its first entry is selected.
        CQelFrameItemMsg open = msg;
        if (msg.hasPoint) open.initialSelection = QEL_POPUP_NO_SELECTION;
        return OpenPopup(open);
    }
    case WM_LBUTTONUP:
        SetPressed(false, true);
        return true;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
        return false;
    default:
        return true;
    }
}
