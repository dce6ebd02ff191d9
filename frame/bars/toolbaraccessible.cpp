// The accessible object of a command bar.
#include "frame/bars/toolbaraccessible.h"

#include "frame/bars/toolbar.h"
#include "frame/controls/ctrlitemaccessible.h"

int CQelToolBarAccessible::GetChildCount()
{
    return m_bar->GetItemCount();
}

HRESULT CQelToolBarAccessible::GetChildAccessible(int child, CQelFrameAccessible** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    if (child < 1 || child > GetChildCount()) return S_FALSE;
    *out = QelGetItemAccessible(m_bar->GetItem(child - 1));
    return *out ? S_OK : S_FALSE;
}

HRESULT CQelToolBarAccessible::GetName(CQelStringW* name)
{
    if (!name) return E_POINTER;
    // The caption is reported exactly as the bar gives it.
    *name = m_bar->GetName();
    return S_OK;
}

HRESULT CQelToolBarAccessible::GetRole(int* role)
{
    if (!role) return E_POINTER;
    *role = QEL_ROLE_TOOLBAR;
    return S_OK;
}
