// The accessible object of an open pop-up.
#include "frame/menus/popupaccessible.h"

#include "frame/controls/ctrlitemaccessible.h"
#include "frame/menus/popupitem.h"
#include "frame/menus/popupowner.h"

CQelFrameCtrlItem* CQelFramePopupAccessible::ChildItem(int child)
{
    CQelPopupItem* content = m_popup ? m_popup->GetContent() : nullptr;
    if (!content || child < 1 || child > content->GetChildCount()) return nullptr;
    return content->GetChildAt(child - 1);
}

int CQelFramePopupAccessible::GetChildCount()
{
    CQelPopupItem* content = m_popup ? m_popup->GetContent() : nullptr;
    return content ? content->GetChildCount() : 0;
}

HRESULT CQelFramePopupAccessible::GetName(CQelStringW* name)
{
    if (!name) return E_POINTER;
    *name = CQelStringW();
    CQelPopupItem* content = m_popup ? m_popup->GetContent() : nullptr;
    if (const WCHAR* text = content ? content->GetText() : nullptr) *name = text;
    return S_OK;
}

HRESULT CQelFramePopupAccessible::GetChildName(int child, CQelStringW* name)
{
    if (!name) return E_POINTER;
    *name = CQelStringW();
    CQelFrameCtrlItem* item = ChildItem(child);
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

HRESULT CQelFramePopupAccessible::GetChildRole(int, int* role)
{
    if (!role) return E_POINTER;
    *role = QEL_ROLE_MENUITEM;
    return S_OK;
}

HRESULT CQelFramePopupAccessible::GetChildState(int child, DWORD* state)
{
    if (!state) return E_POINTER;
    CQelFrameCtrlItem* item = ChildItem(child);
    if (!item) return S_OK;
    if (item->IsDisabled()) *state |= QEL_STATE_UNAVAILABLE;
    if (item->IsHot()) *state |= QEL_STATE_FOCUSED;
    const int type = item->GetItemType();
    if ((type == 7 || type == 17 || type == 40) && item->IsMenuMode()) *state |= QEL_STATE_HASPOPUP;
    return S_OK;
}

HRESULT CQelFramePopupAccessible::GetChildDefaultAction(int child, CQelStringW* action)
{
    CQelFrameAccessible* object = QelGetItemAccessible(ChildItem(child));
    return object ? object->GetDefaultAction(action) : E_NOTIMPL;
}

HRESULT CQelFramePopupAccessible::DoChildDefaultAction(int child)
{
    CQelFrameAccessible* object = QelGetItemAccessible(ChildItem(child));
    return object ? object->DoDefaultAction() : E_NOTIMPL;
}

WCHAR CQelFramePopupAccessible::GetChildKeyboardShortcut(int child)
{
    CQelFrameCtrlItem* item = ChildItem(child);
    return item ? GetMnemonicChar(item->GetText()) : WCHAR(0);
}
