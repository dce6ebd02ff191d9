// The accessible object of the status bar.
#include "frame/panes/status/statusbaraccessible.h"

#include "frame/panes/status/statusbar.h"

#include <vector>

namespace {

// The panes the bar shows (markers and panes that did not fit are left out),
// in their order on the bar.
std::vector<CQelStatusBarPane*> ShownPanes(CQelStatusBar* bar)
{
    std::vector<CQelStatusBarPane*> panes;
    for (size_t i = 0; i < bar->GetPaneCount(); ++i)
        if (CQelStatusBarPane* pane = bar->GetPane(i); pane && pane->IsLaidOut()) panes.push_back(pane);
    return panes;
}

} // namespace

int CQelStatusBarAccessible::GetChildCount()
{
    return int(ShownPanes(m_bar).size());
}

HRESULT CQelStatusBarAccessible::GetName(CQelStringW* name)
{
    if (!name) return E_POINTER;
    *name = QelLoadAccText(QelAccText::StatusBar);
    return S_OK;
}

HRESULT CQelStatusBarAccessible::GetChildName(int child, CQelStringW* name)
{
    if (!name) return E_POINTER;
    const std::vector<CQelStatusBarPane*> panes = ShownPanes(m_bar);
    if (child < 1 || child > int(panes.size())) return S_FALSE;
    CQelStatusBarPane* pane = panes[size_t(child - 1)];
    *name = CQelStringW();
    if (const WCHAR* text = pane->Control()->GetText()) *name = text;
    return S_OK;
}

HRESULT CQelStatusBarAccessible::GetRole(int* role)
{
    if (!role) return E_POINTER;
    *role = QEL_ROLE_STATUSBAR;
    return S_OK;
}

HRESULT CQelStatusBarAccessible::GetChildRole(int child, int* role)
{
    if (!role) return E_POINTER;
    if (child < 1 || child > GetChildCount()) return E_FAIL;
    *role = QEL_ROLE_STATICTEXT;
    return S_OK;
}

HWND CQelStatusBarAccessible::GetHostWindow()
{
    return m_bar->GetOwner() ? m_bar->GetOwner()->GetWindow() : nullptr;
}

HRESULT CQelStatusBarAccessible::GetLocation(RECT* screen)
{
    if (!screen) return E_POINTER;
    return QelAccClientToScreen(GetHostWindow(), m_bar->GetItemRect(), screen) ? S_OK : E_FAIL;
}

HRESULT CQelStatusBarAccessible::GetChildLocation(int child, RECT* screen)
{
    if (!screen) return E_POINTER;
    const std::vector<CQelStatusBarPane*> panes = ShownPanes(m_bar);
    if (child < 1 || child > int(panes.size())) return E_FAIL;
    return QelAccClientToScreen(GetHostWindow(), panes[size_t(child - 1)]->GetItemRect(), screen) ? S_OK
                                                                                                  : E_FAIL;
}

HRESULT CQelStatusBarAccessible::HitTest(POINT screen, CQelFrameAccessible** object, int* child)
{
    if (!object || !child) return E_POINTER;
    if (HitTestChildren(screen, object, child) == S_OK) return S_OK;
    RECT place{};
    return GetLocation(&place) == S_OK && QelAccRectContains(place, screen) ? S_OK : S_FALSE;
}
