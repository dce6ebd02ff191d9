/*
 * Joins the frame's bar interface to the task pane the bar owns: drawing, layout, mouse, keyboard
 * and storage calls go on to m_pane. Where the answer depends on the host window or the dock side,
 * SyncPane first copies both from the bar into the pane. The page host supplies the pages, selects
 * the kind of tab panel and holds the active object that decides keyboard focus.
 */
#include "frame/panes/taskpane/taskpanetoolbar.h"

#include "frame/core/framebarsite.h"
#include "frame/panes/taskpane/slidingtabpanel.h"
#include "frame/panes/taskpane/taskpaneaccessible.h"

CQelTaskPaneToolBar::CQelTaskPaneToolBar(int id, DWORD style, const WCHAR* name, int dockSide,
                                         IQelFrameBarManager* manager)
    : CQelToolBar(QEL_BAR_TASKPANE, id, style | kStyleFillRow, name, dockSide, manager),
      m_pane(std::make_unique<CQelTaskPaneBar>(nullptr, this, dockSide, this))
{
    // The pane gets a captureless callback plus the bar as its context. The manager is looked up
    // at each request, and a bar without one drops the request.
    m_pane->SetLayoutRequest(
        [](void* self) {
            auto* bar = static_cast<CQelTaskPaneToolBar*>(self);
            if (IQelFrameBarManager* manager = bar->GetBarManager()) manager->RequestLayout();
        },
        this);
}

CQelTaskPaneToolBar::CQelTaskPaneToolBar(int id, DWORD style, const WCHAR* name, int dockSide,
                                         IQelFrameBarManager* manager, std::unique_ptr<CQelTaskPaneBar> pane)
    : CQelToolBar(QEL_BAR_TASKPANE, id, style | kStyleFillRow, name, dockSide, manager),
      m_pane(std::move(pane))
{
    // The pane was built before this bar existed, so the link back to the bar is set here.
    m_pane->SetTaskPaneBar(this);
}

std::unique_ptr<CQelFrameAccessible> CQelTaskPaneToolBar::CreateAccessible()
{
    return std::make_unique<CQelTaskPaneBarAccessible>(m_pane.get());
}

CQelTaskPaneToolBar::~CQelTaskPaneToolBar()
{
    // The panes go before the bar they ask for their window.
    m_pane.reset();
}

void CQelTaskPaneToolBar::SetPageHost(IQelTaskPanePageHost* host)
{
    m_pageHost = host;
    m_pane->SetPanelSite(host);
}

std::unique_ptr<CQelTabPanelBase> CQelTaskPaneToolBar::CreatePane(CQelPaneStack* stack)
{
    // The workspace type is read when a panel is made; panels already made keep their class.
    // Without a host the docked kind is used.
    if (m_pageHost && m_pageHost->GetTaskPaneWorkspaceType() == 1)
        return std::make_unique<CQelSlidingTabPanel>(stack, m_pane.get(), m_pageHost);
    return std::make_unique<CQelTabPanelBase>(stack, m_pane.get(), m_pageHost);
}

void CQelTaskPaneToolBar::SyncPane()
{
    m_pane->SetHostWindow(GetHostWindow());
    if (m_pane->GetDockSide() != GetDockSide()) m_pane->SetDockSide(GetDockSide());
}

int CQelTaskPaneToolBar::FillItems(const int* ids)
{
    return FillPageItems(ids, 0);
}

int CQelTaskPaneToolBar::FillPageItems(const int*, int value)
{
    // The task pane shows pages, no command items.
    RemoveAllItems();
    // Value 0 opens nothing, and neither does an id for which FindPage returns null.
    if (value != 0)
        if (IQelWorkspacePage* page = FindPage(value)) m_pane->GetStack().OpenFirstPane(page, false);
    return 0;
}

void CQelTaskPaneToolBar::RemoveAllItems()
{
    CQelToolBar::RemoveAllItems();
    if (m_pane) m_pane->GetPaneResizeEdge()->SetItemRect(RECT{});
}

bool CQelTaskPaneToolBar::QueryItem(int kind, void** out)
{
    // The cast to IQelDockBarFace* must stay: QelTaskPaneDockBarOf turns the void pointer back
    // into exactly that type, and another base's address would be misread.
    if (kind == QEL_QUERY_DOCKBAR && out) {
        *out = static_cast<IQelDockBarFace*>(m_pane.get());
        return true;
    }
    return CQelToolBar::QueryItem(kind, out);
}

SIZE CQelTaskPaneToolBar::GetBarSize()
{
    SyncPane();
    // With an extent of 200, a pane on the left gives {200, kMinExtent} and one at the top
    // {kMinExtent, 200}.
    const LONG cross = m_pane->GetPlacedExtent();
    // Across the row the pane's extent; along it the least length (the bar
    // fills its row).
    return m_pane->IsHorizontal() ? SIZE{CQelTaskPaneBar::kMinExtent, cross}
                                  : SIZE{cross, CQelTaskPaneBar::kMinExtent};
}

SIZE CQelTaskPaneToolBar::GetFullBarSize()
{
    SyncPane();
    return m_pane->GetFullBarSize();
}

SIZE CQelTaskPaneToolBar::GetMinBarSize(bool)
{
    SyncPane();
    return m_pane->GetMinBarSize();
}

void CQelTaskPaneToolBar::SetDocked(bool docked)
{
    CQelToolBar::SetDocked(docked);
    // Undocked, the stack keeps no floating state.
    if (!docked) m_pane->GetStack().ClearFloatWindow();
}

bool CQelTaskPaneToolBar::OnMouseLeave()
{
    SyncPane();
    m_pane->OnMouseLeave();
    return true;
}

bool CQelTaskPaneToolBar::OnKeyMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return m_pane->OnKeyMessage(message, wParam, lParam);
}

void CQelTaskPaneToolBar::UpdateMetrics(int value)
{
    m_pane->UpdateMetrics(value);
}

bool CQelTaskPaneToolBar::IsEditFocused()
{
    // The active object is an untyped pointer compared by address, so whoever sets it must pass
    // the stack itself.
    return m_pageHost && m_pageHost->GetActiveObject() == &m_pane->GetStack();
}

void CQelTaskPaneToolBar::SetItemRect(const RECT& rect)
{
    // The side is brought up to date before the pane receives its rectangle, and the layout counts
    // as valid only after that.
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
    // The auto-hide mode is a bit of the bar's state word.
    if (archive.storing) SetFlag(kAltExtentMode, m_pane->IsAltExtentMode());
    // The flag is set before the base stores the state word, and on loading it can be read only
    // after the base has restored it. The pane's own record comes last in both directions.
    if (!CQelToolBar::Serialize(archive)) return false;
    SyncPane();
    if (!archive.storing) m_pane->SetAltExtentMode((GetFlags() & kAltExtentMode) != 0);
    return m_pane->Serialize(archive);
}
