// The accessible object of an open pop-up.
#include "frame/menus/popupaccessible.h"

#include "frame/controls/ctrlitemaccessible.h"
#include "frame/menus/popupitem.h"
#include "frame/menus/popupowner.h"
#include "platform/ui/window.h"

// The entries the pop-up shows, in order.
std::vector<CQelFrameCtrlItem*> CQelFramePopupAccessible::Entries()
{
    // Fetched anew on each call, so a child number refers to the entries at that moment and can
    // mean another entry after the list changes.
    CQelPopupItem* content = m_popup ? m_popup->GetContent() : nullptr;
    return content ? content->GetDisplayList() : std::vector<CQelFrameCtrlItem*>();
}

CQelFrameCtrlItem* CQelFramePopupAccessible::ChildItem(int child)
{
    const std::vector<CQelFrameCtrlItem*> entries = Entries();
    // Child numbers start at 1, as 0 stands for the pop-up itself. With three entries, 1 to 3 map
    // to the indices 0 to 2, while 0 and 4 give null.
    return child >= 1 && child <= int(entries.size()) ? entries[size_t(child - 1)] : nullptr;
}

int CQelFramePopupAccessible::GetChildCount()
{
    return int(Entries().size());
}

HRESULT CQelFramePopupAccessible::GetChildAccessible(int child, CQelFrameAccessible** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    CQelFrameCtrlItem* item = ChildItem(child);
    IQelFrameItemContainer* container =
        item && CQelPopupItem::IsSubmenuType(item) ? item->GetWindowItem() : nullptr;
    if (container && container->GetPopupWindow()) *out = QelGetItemAccessible(item);
    // S_FALSE with a null object tells the caller that the child is a simple element, to be asked
    // about by its number through the GetChild methods.
    return *out ? S_OK : S_FALSE;
}

HRESULT CQelFramePopupAccessible::GetName(CQelStringW* name)
{
    if (!name) return E_POINTER;
    *name = CQelStringW();
    CQelPopupItem* content = m_popup ? m_popup->GetContent() : nullptr;
    // The content's text as it stands.
    if (const WCHAR* text = content ? content->GetText() : nullptr) *name = text;
    return S_OK;
}

HRESULT CQelFramePopupAccessible::GetChildName(int child, CQelStringW* name)
{
    if (!name) return E_POINTER;
    *name = CQelStringW();
    CQelFrameCtrlItem* item = ChildItem(child);
    // The entry's text with its mnemonic parentheses ("(&O)") blanked.
    if (const WCHAR* text = item ? item->GetText() : nullptr) {
        *name = text;
        BlankMnemonicParentheses(*name);
    }
    return S_OK;
}

HRESULT CQelFramePopupAccessible::GetRole(int* role)
{
    if (!role) return E_POINTER;
    *role = QEL_ROLE_MENUPOPUP;
    return S_OK;
}

HRESULT CQelFramePopupAccessible::GetChildRole(int child, int* role)
{
    if (!role) return E_POINTER;
    // A number without an entry is also reported as a menu item, since just an existing separator
    // gets the other role.
    CQelFrameCtrlItem* item = ChildItem(child);
    *role = item && item->GetItemType() == QEL_ITEM_SEPARATOR ? QEL_ROLE_SEPARATOR : QEL_ROLE_MENUITEM;
    return S_OK;
}

HRESULT CQelFramePopupAccessible::GetChildState(int child, DWORD* state)
{
    if (!state) return E_POINTER;
    CQelFrameCtrlItem* item = ChildItem(child);
    // The bits below are added to what *state already holds, so the caller must initialize it. For
    // a number without an entry the value is left as it came in, still with S_OK.
    if (!item) return S_OK;
    if (item->IsDisabled()) *state |= QEL_STATE_UNAVAILABLE;
    if (item->IsHot()) *state |= QEL_STATE_FOCUSED;
    const int type = item->GetItemType();
    // Of the drop-down types just 17 and 40 count here, beside the pop-up item (7), and the entry
    // must also be in menu mode, which InsertChild switches on for the children.
    if ((type == 7 || type == 17 || type == 40) && item->IsMenuMode()) *state |= QEL_STATE_HASPOPUP;
    return S_OK;
}

HRESULT CQelFramePopupAccessible::GetChildDefaultAction(int child, CQelStringW* action)
{
    // The entry's own object answers, even for an entry that GetChildAccessible presents as a
    // simple child. If there is no object, the action counts as not implemented.
    CQelFrameAccessible* object = QelGetItemAccessible(ChildItem(child));
    return object ? object->GetDefaultAction(action) : E_NOTIMPL;
}

HRESULT CQelFramePopupAccessible::DoChildDefaultAction(int child)
{
    CQelFrameAccessible* object = QelGetItemAccessible(ChildItem(child));
    return object ? object->DoDefaultAction() : E_NOTIMPL;
}

HRESULT CQelFramePopupAccessible::GetChildKeyboardShortcut(int child, QelAccKeys* keys)
{
    if (!keys) return E_POINTER;
    if (!QelGetItemKeys(ChildItem(child), keys)) return S_FALSE;
    // Set after QelGetItemKeys so that it overrides what that call filled in: in an open menu the
    // letter is typed without Alt.
    keys->mnemonicWithAlt = false;
    return S_OK;
}

HWND CQelFramePopupAccessible::GetHostWindow()
{
    return m_popup ? m_popup->GetWindow() : nullptr;
}

HRESULT CQelFramePopupAccessible::GetLocation(RECT* screen)
{
    if (!screen) return E_POINTER;
    HWND window = GetHostWindow();
    return window && QelGetWindowScreenRect(window, screen) ? S_OK : E_FAIL;
}

HRESULT CQelFramePopupAccessible::GetChildLocation(int child, RECT* screen)
{
    if (!screen) return E_POINTER;
    CQelFrameCtrlItem* item = ChildItem(child);
    // The entry's rectangle is relative to the host window and needs that window to be placed on
    // the screen, so a missing entry and a failed conversion both end in E_FAIL.
    return item && QelAccClientToScreen(GetHostWindow(), item->GetItemRect(), screen) ? S_OK : E_FAIL;
}

HRESULT CQelFramePopupAccessible::HitTest(POINT screen, CQelFrameAccessible** object, int* child)
{
    // The results to tell apart: S_FALSE for a point outside the window, S_OK with an object or a
    // child number for an entry, and S_OK with a null object and child 0 for the pop-up itself.
    if (!object || !child) return E_POINTER;
    *object = nullptr;
    *child = 0;
    RECT window{};
    if (GetLocation(&window) != S_OK || !QelAccRectContains(window, screen)) return S_FALSE;
    // Entries are hit-tested in coordinates of the pop-up. With its corner at (200, 100), the
    // screen point (230, 150) becomes (30, 50).
    const POINT client{screen.x - window.left, screen.y - window.top};
    // The entry under the point answers with its own object; an entry
    // without one is answered here by its number.
    const std::vector<CQelFrameCtrlItem*> entries = Entries();
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i]->HitTest(client)) {
            *object = QelGetItemAccessible(entries[i]);
            if (!*object) *child = int(i) + 1;
            break;
        }
    return S_OK;
}

void* CQelFramePopupAccessible::AccRefChildWindowAt(POINT screen)
{
    // A control shown over its entry (an edit or combo box in the pop-up)
    // lies on top of the entry: the point is the control's.
    RECT window{};
    if (GetLocation(&window) != S_OK || !QelAccRectContains(window, screen)) return nullptr;
    return QelRefChildWindowAccessible(GetHostWindow(), POINT{screen.x - window.left, screen.y - window.top});
}

HRESULT CQelFramePopupAccessible::SelectChild(int child, DWORD flags)
{
    // Taking the focus is the one kind of selection supported. Other flags given along with it are
    // ignored; without it the call is refused as not implemented.
    if (!(flags & kSelectTakeFocus)) return E_NOTIMPL;
    CQelFrameCtrlItem* item = ChildItem(child);
    CQelPopupItem* content = m_popup ? m_popup->GetContent() : nullptr;
    // A disabled entry cannot be selected and gives the same E_FAIL as a missing one or a
    // selection that the content turns down.
    if (!item || item->IsDisabled() || !content) return E_FAIL;
    return content->SelectChildAccessible(item) ? S_OK : E_FAIL;
}
