// The frame's accessible object and its toolbar collection.
#include "frame/manager/framerootaccessible.h"

#include "frame/bars/toolbar.h"
#include "frame/controls/ctrlitemaccessible.h"
#include "frame/manager/barmanager.h"
#include "frame/panes/dock/docklayout.h"
#include "frame/panes/dock/docksite.h"

std::vector<CQelToolBar*> CQelToolbarCollectionAccessible::CollectBars()
{
    std::vector<CQelToolBar*> bars;
    for (int side = 0; side < 4; ++side) {
        CQelDockSite* site = m_bars->GetDockSite(side);
        for (int r = 0; site && r < site->GetRowCount(); ++r)
            if (CQelDockLayout* row = site->GetRowAt(r))
                for (int b = 0; b < row->GetBarCount(); ++b)
                    if (CQelToolBar* bar = row->GetBarAt(b)) bars.push_back(bar);
    }
    return bars;
}

int CQelToolbarCollectionAccessible::GetChildCount()
{
    return int(CollectBars().size());
}

HRESULT CQelToolbarCollectionAccessible::GetChildAccessible(int child, CQelFrameAccessible** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    const std::vector<CQelToolBar*> bars = CollectBars();
    if (child < 1 || child > int(bars.size())) return S_FALSE;
    void* object = nullptr;
    if (!bars[size_t(child - 1)]->QueryItem(QEL_QUERY_ACCESSIBLE, &object) || !object) return S_FALSE;
    *out = static_cast<CQelFrameAccessible*>(object);
    return S_OK;
}

HRESULT CQelToolbarCollectionAccessible::GetName(CQelStringW* name)
{
    if (!name) return E_POINTER;
    *name = QelLoadAccText(QelAccText::ToolbarCollection);
    BlankMnemonicParentheses(*name);
    return S_OK;
}

HRESULT CQelToolbarCollectionAccessible::GetRole(int* role)
{
    if (!role) return E_POINTER;
    *role = QEL_ROLE_TOOLBAR;
    return S_OK;
}

CQelFrameRootAccessible::CQelFrameRootAccessible(CQelFrameBarManager* bars, CQelFrameCtrlItem* caption,
                                                 CQelStatusBar* status)
    : m_caption(caption)
{
    if (bars) m_bars = std::make_unique<CQelToolbarCollectionAccessible>(bars);
    if (status) m_status = std::make_unique<CQelStatusBarAccessible>(status);
}

void CQelFrameRootAccessible::AttachToWindow(HWND window)
{
    CQelAccessibleProxy* proxy = AccProxy();
    if (void* parent = QelGetWindowAccessible(window); proxy && parent) proxy->SetParent(parent);
}

// The caption item when there is one, the toolbar collection while it has
// bars, and the status bar.
std::vector<CQelFrameRootAccessible::Kind> CQelFrameRootAccessible::Children()
{
    std::vector<Kind> kinds;
    if (m_caption) kinds.push_back(Kind::Caption);
    if (m_bars && m_bars->GetChildCount() > 0) kinds.push_back(Kind::Bars);
    if (m_status) kinds.push_back(Kind::Status);
    return kinds;
}

int CQelFrameRootAccessible::GetChildCount()
{
    return int(Children().size());
}

HRESULT CQelFrameRootAccessible::GetChildAccessible(int child, CQelFrameAccessible** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    const std::vector<Kind> kinds = Children();
    if (child < 1 || child > int(kinds.size())) return S_FALSE;
    switch (kinds[size_t(child - 1)]) {
    case Kind::Caption:
        *out = QelGetItemAccessible(m_caption);
        break;
    case Kind::Bars:
        *out = m_bars.get();
        break;
    case Kind::Status:
        *out = m_status.get();
        break;
    }
    return *out ? S_OK : S_FALSE;
}

HRESULT CQelFrameRootAccessible::GetName(CQelStringW* name)
{
    if (!name) return E_POINTER;
    *name = QelLoadAccText(QelAccText::Frame);
    return S_OK;
}

HRESULT CQelFrameRootAccessible::GetRole(int* role)
{
    if (!role) return E_POINTER;
    *role = QEL_ROLE_CLIENT;
    return S_OK;
}
