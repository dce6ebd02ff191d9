// The accessible object of a command bar.
#include "frame/bars/toolbaraccessible.h"

#include "frame/bars/toolbar.h"
#include "frame/controls/ctrlitemaccessible.h"

// Answers accessibility queries for a command bar by asking the bar on each call; the bar pointer
// is its one piece of state. Children are numbered from 1, the bar's items first and its extra
// items after them, within the range GetChildCount gives. Locations go out in screen coordinates
// and hit points come in that way, converted through the host window.
int CQelToolBarAccessible::GetChildCount()
{
    return m_bar->GetItemCount() + m_bar->GetExtraItemCount();
}

HRESULT CQelToolBarAccessible::GetChildAccessible(int child, CQelFrameAccessible** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    if (child < 1 || child > GetChildCount()) return S_FALSE;
    // With 5 items and 2 extra items, child 5 is GetItem(4) and child 6 is GetExtraItem(0).
    const int items = m_bar->GetItemCount();
    *out = QelGetItemAccessible(child <= items ? m_bar->GetItem(child - 1)
                                               : m_bar->GetExtraItem(child - 1 - items));
    return *out ? S_OK : S_FALSE;
}

HRESULT CQelToolBarAccessible::GetName(CQelStringW* name)
{
    if (!name) return E_POINTER;
    // The caption as the bar's owner gives it.
    *name = m_bar->GetName();
    return S_OK;
}

HRESULT CQelToolBarAccessible::GetRole(int* role)
{
    if (!role) return E_POINTER;
    // Every command bar, the menu bar too, is a tool bar of items.
    *role = QEL_ROLE_TOOLBAR;
    return S_OK;
}

HWND CQelToolBarAccessible::GetHostWindow()
{
    return m_bar->GetHostWindow();
}

HRESULT CQelToolBarAccessible::GetLocation(RECT* screen)
{
    if (!screen) return E_POINTER;
    return QelAccClientToScreen(GetHostWindow(), m_bar->GetBarRect(), screen) ? S_OK : E_FAIL;
}

HRESULT CQelToolBarAccessible::HitTest(POINT screen, CQelFrameAccessible** object, int* child)
{
    if (!object || !child) return E_POINTER;
    *object = nullptr;
    *child = 0;
    POINT client{};
    if (!QelAccScreenToClient(GetHostWindow(), screen, &client)) return S_FALSE;
    CQelFrameCtrlItem* item = m_bar->ItemFromPoint(client);
    // Extra items are tried just when ItemFromPoint finds nothing, and the first hit ends the
    // loop.
    for (int i = 0; !item && i < m_bar->GetExtraItemCount(); ++i)
        if (CQelFrameCtrlItem* extra = m_bar->GetExtraItem(i); extra && extra->HitTest(client)) item = extra;
    *object = QelGetItemAccessible(item);
    return *object ? S_OK : S_FALSE;
}
