// The accessible objects of the toolbox bar.
#include "frame/toolbox/toolboxaccessible.h"

#include "frame/controls/ctrlitemaccessible.h"
#include "frame/toolbox/toolbox.h"

int CQelToolBoxSetAccessible::GetChildCount()
{
    return m_bar->GetItemCount();
}

HRESULT CQelToolBoxSetAccessible::GetChildAccessible(int child, CQelFrameAccessible** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    if (child < 1 || child > GetChildCount()) return S_FALSE;
    *out = QelGetItemAccessible(m_bar->GetItem(child - 1));
    return *out ? S_OK : S_FALSE;
}

HRESULT CQelToolBoxSetAccessible::GetName(CQelStringW* name)
{
    if (!name) return E_POINTER;
    *name = QelLoadAccText(QelAccText::ToolBoxSet);
    BlankMnemonicParentheses(*name);
    return S_OK;
}

HRESULT CQelToolBoxSetAccessible::GetRole(int* role)
{
    if (!role) return E_POINTER;
    *role = QEL_ROLE_TOOLBAR;
    return S_OK;
}

// The children: the left scroll button, the set only while it has entries,
// and the right scroll button.
CQelToolBoxBarAccessible::Child CQelToolBoxBarAccessible::ChildAt(int child)
{
    const bool withSet = m_set.GetChildCount() > 0;
    if (child == 1) return Child::LeftButton;
    if (child == 2) return withSet ? Child::Set : Child::RightButton;
    if (child == 3 && withSet) return Child::RightButton;
    return Child::None;
}

int CQelToolBoxBarAccessible::GetChildCount()
{
    return m_set.GetChildCount() > 0 ? 3 : 2;
}

HRESULT CQelToolBoxBarAccessible::GetChildAccessible(int child, CQelFrameAccessible** out)
{
    if (!out) return E_POINTER;
    *out = ChildAt(child) == Child::Set ? &m_set : nullptr;
    return *out ? S_OK : S_FALSE;
}

HRESULT CQelToolBoxBarAccessible::GetName(CQelStringW* name)
{
    if (!name) return E_POINTER;
    *name = QelLoadAccText(QelAccText::ToolBoxBar);
    BlankMnemonicParentheses(*name);
    return S_OK;
}

HRESULT CQelToolBoxBarAccessible::GetChildName(int child, CQelStringW* name)
{
    if (!name) return E_POINTER;
    switch (ChildAt(child)) {
    case Child::LeftButton:
        *name = QelLoadAccText(QelAccText::ToolBoxLeftScroll);
        return S_OK;
    case Child::RightButton:
        *name = QelLoadAccText(QelAccText::ToolBoxRightScroll);
        return S_OK;
    case Child::Set:
        return m_set.GetName(name);
    case Child::None:
        break;
    }
    return S_FALSE;
}

HRESULT CQelToolBoxBarAccessible::GetRole(int* role)
{
    if (!role) return E_POINTER;
    *role = QEL_ROLE_GROUPING;
    return S_OK;
}

HRESULT CQelToolBoxBarAccessible::GetChildRole(int child, int* role)
{
    if (!role) return E_POINTER;
    switch (ChildAt(child)) {
    case Child::LeftButton:
    case Child::RightButton:
        *role = QEL_ROLE_PUSHBUTTON;
        return S_OK;
    case Child::Set:
        *role = QEL_ROLE_TOOLBAR;
        return S_OK;
    case Child::None:
        break;
    }
    return E_FAIL;
}
