#include "frame/panes/taskpane/taskpanetoolbar.h"

#include "frame/core/framebarsite.h"
#include "frame/panes/taskpane/slidingtabpanel.h"

CQelTaskPaneToolBar::CQelTaskPaneToolBar(int id, DWORD style, const WCHAR* name, int dockSide,
                                         IQelFrameBarManager* manager)
    : CQelToolBar(QEL_BAR_TASKPANE, id, style | kStyleFillRow, name, dockSide, manager),
      m_pane(std::make_unique<CQelTaskPaneBar>(nullptr, this, dockSide))
{
    m_pane->SetLayoutRequest(
        [](void* self) {
            auto* bar = static_cast<CQelTaskPaneToolBar*>(self);
            if (IQelFrameBarManager* manager = bar->GetBarManager()) manager->RequestLayout();
        },
        this);
}

CQelTaskPaneToolBar::~CQelTaskPaneToolBar()
{
    // The panes go before the bar they ask for their window.
    m_pane.reset();
}

std::unique_ptr<CQelTabPanelBase> CQelTaskPaneToolBar::CreatePane(CQelPaneStack* stack)
{
    if (m_pageHost && m_pageHost->GetTaskPaneWorkspaceType() == 1)
        return std::make_unique<CQelSlidingTabPanel>(stack, m_pane.get());
    return std::make_unique<CQelTabPanelBase>(stack);
}

void CQelTaskPaneToolBar::SyncPane()
{
    m_pane->SetHostWindow(GetHostWindow());
    if (m_pane->GetDockSide() != GetDockSide()) m_pane->SetDockSide(GetDockSide());
}

int CQelTaskPaneToolBar::FillItems(const int*)
{
    // The task pane shows pages, no command items.
    RemoveAllItems();
    return 0;
}

SIZE CQelTaskPaneToolBar::GetFullBarSize()
{
    SyncPane();
    const RECT placed = m_pane->PlaceIn(RECT{0, 0, 100000, 100000});
    const LONG cross = m_pane->IsHorizontal() ? placed.bottom - placed.top : placed.right - placed.left;
    // Across the row the pane's extent; along it the least length (the bar
    // fills its row).
    return m_pane->IsHorizontal() ? SIZE{CQelTaskPaneBar::kMinExtent, cross}
                                  : SIZE{cross, CQelTaskPaneBar::kMinExtent};
}

SIZE CQelTaskPaneToolBar::GetMinBarSize(bool)
{
    return GetFullBarSize();
}

void CQelTaskPaneToolBar::SetItemRect(const RECT& rect)
{
    SyncPane();
    SetBarRect(rect);
    m_pane->SetItemRect(rect);
    SetLayoutValid(true);
}

void CQelTaskPaneToolBar::InvalidateSize()
{
    SetLayoutValid(false);
    m_pane->InvalidateSize();
}

void CQelTaskPaneToolBar::Invalidate()
{
    SyncPane();
    m_pane->Invalidate();
}

void CQelTaskPaneToolBar::Draw(CHDrawCtx& ctx)
{
    SyncPane();
    m_pane->Draw(ctx);
}

bool CQelTaskPaneToolBar::HitTest(POINT point)
{
    return m_pane->HitTest(point);
}

bool CQelTaskPaneToolBar::OnMouseMessage(const CQelFrameItemMsg& msg)
{
    SyncPane();
    return m_pane->OnMouseMessage(msg);
}

bool CQelTaskPaneToolBar::Serialize(CQelBarArchive& archive)
{
    if (!CQelToolBar::Serialize(archive)) return false;
    SyncPane();
    return m_pane->Serialize(archive);
}
