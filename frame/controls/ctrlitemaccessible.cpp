// The accessible object of a control item.
#include "frame/controls/ctrlitemaccessible.h"

#include "frame/controls/ctrlitem.h"
#include "frame/core/framebarsite.h"
#include "platform/win/message.h"
#include "platform/win/window.h"

bool CQelCtrlItemAccessible::IsContainerType()
{
    const int type = m_item->GetItemType();
    return type == 7 || type == 17 || type == 40;
}

HRESULT CQelCtrlItemAccessible::GetName(CQelStringW* name)
{
    if (!name) return E_POINTER;
    *name = CQelStringW();
    if (const WCHAR* text = m_item->GetText()) {
        *name = text;
        BlankMnemonicParentheses(*name);
    }
    return S_OK;
}

HRESULT CQelCtrlItemAccessible::GetRole(int* role)
{
    if (!role) return E_POINTER;
    if (IsContainerType() || m_item->IsMenuStyle())
        *role = QEL_ROLE_MENUITEM;
    else
        *role = m_item->GetItemType() == 27 ? QEL_ROLE_CHECKBUTTON : QEL_ROLE_PUSHBUTTON;
    return S_OK;
}

HRESULT CQelCtrlItemAccessible::GetState(DWORD* state)
{
    if (!state) return E_POINTER;
    if (m_item->IsHot()) *state |= QEL_STATE_FOCUSED;
    if (m_item->IsChecked()) *state |= QEL_STATE_CHECKED;
    if (m_item->IsDisabled()) *state |= QEL_STATE_UNAVAILABLE;
    return S_OK;
}

HRESULT CQelCtrlItemAccessible::GetDefaultAction(CQelStringW* action)
{
    if (!action) return E_POINTER;
    QelAccText kind = QelAccText::ActionPress;
    if (IsContainerType()) {
        IQelFrameItemContainer* container = m_item->GetWindowItem();
        kind = container && container->GetPopupWindow() ? QelAccText::ActionClose : QelAccText::ActionOpen;
    }
    *action = QelLoadAccText(kind);
    return S_OK;
}

HRESULT CQelCtrlItemAccessible::DoDefaultAction()
{
    // A disabled item does nothing, as it does for a click.
    if (m_item->IsDisabled()) return E_FAIL;
    IQelFrameBar* bar = m_item->GetOwnerBar();
    if (!bar && m_item->GetParentItem()) bar = m_item->GetParentItem()->GetOwnerBar();
    CQelFrameItemMsg msg;
    msg.host = bar ? bar->GetBarManager() : nullptr;
    msg.window = msg.host ? msg.host->GetWindow() : nullptr;
    if (!msg.window && bar) msg.window = bar->GetHostWindow();
    msg.hasPoint = false;
    if (IsContainerType()) {
        // Opening a pop-up is a press without a pointer, as from the keyboard.
        msg.message = WM_LBUTTONDOWN;
        m_item->OnMouseMessage(msg);
        return S_OK;
    }
    msg.message = WM_LBUTTONUP;
    return m_item->Execute(msg) ? S_OK : E_FAIL;
}

CQelFrameAccessible* QelGetItemAccessible(CQelFrameCtrlItem* item)
{
    void* out = nullptr;
    if (!item || !item->QueryItem(QEL_QUERY_ACCESSIBLE, &out)) return nullptr;
    return static_cast<CQelFrameAccessible*>(out);
}
