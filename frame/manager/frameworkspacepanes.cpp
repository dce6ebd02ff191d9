// The frame's workspace: its docking panes as the workspace options dialog
// shows and changes them, and the frame's running of that dialog.
#include "frame/manager/bars/barmanager.h"
#include "frame/manager/customize/workspaceoptionsdlg.h"
#include "frame/manager/qelframe.h"
#include "frame/panes/stack/panestack.h"
#include "frame/panes/taskpane/taskpanetoolbar.h"
#include "platform/win/window.h"

namespace QelFrameWorkspaceImpl {

// The sides the panes are gathered on.
constexpr int kLeftSide = 0;
constexpr int kRightSide = 2;

// A sliding window open from a tab column of the side's task pane hides
// and its page gives up the activation; the docked panels keep their state.
void FinishSlidingPanes(CQelFrameBarManager& bars, int side)
{
    RECT site{};
    if (!bars.GetDockSiteRect(side, &site)) return;
    auto* bar = dynamic_cast<CQelTaskPaneToolBar*>(bars.GetDockSite(side)->FindTaskPaneBar());
    if (!bar) return;
    CQelPaneStack& stack = bar->GetTaskPane().GetStack();
    for (int i = 0; i < stack.GetPaneCount(); ++i)
        stack.GetPaneAt(i)->HideOrGetState();
}

} // namespace QelFrameWorkspaceImpl

using namespace QelFrameWorkspaceImpl;

int CQelFrame::RunBarsDialog()
{
    CQelFrameBarManager* bars = GetBarManager();
    if (!bars || !m_hwnd) return 0;
    for (const int side : {kLeftSide, kRightSide}) {
        FinishSlidingPanes(*bars, side);
        bars->GetSitePaneContainer(side);
    }
    CQelWorkspaceOptionsDlg dialog(this);
    return int(dialog.DoModal(m_hwnd));
}

void CQelFrame::ListWorkspacePanes(std::vector<std::pair<int, std::u16string>>& out, int)
{
    CQelFrameBarManager* bars = GetBarManager();
    if (!bars) return;
    const CQelPaneManager& panes = bars->GetPaneManager();
    for (IQelDockingPane* pane = panes.NextPane(nullptr); pane; pane = panes.NextPane(pane))
        out.emplace_back(pane->GetPaneId(), pane->GetPaneCaption());
}

bool CQelFrame::IsPaneVisible(int paneId)
{
    CQelFrameBarManager* bars = GetBarManager();
    IQelDockingPane* pane = bars ? bars->FindPane(paneId) : nullptr;
    return pane && pane->IsPaneShown();
}

bool CQelFrame::IsPaneVisibleByDefault(int paneId)
{
    CQelFrameBarManager* bars = GetBarManager();
    IQelDockingPane* pane = bars ? bars->FindPane(paneId) : nullptr;
    // Dock flag 1: the pane shows in the default layout.
    return pane && (pane->GetDockFlags() & 1) != 0;
}

void CQelFrame::SetPaneVisible(int paneId, bool visible, bool redraw)
{
    if (!RuzuFramePane(paneId, visible) || !redraw) return;
    GetBarManager()->RequestLayout();
    if (m_hwnd) InvalidateRect(m_hwnd, nullptr, FALSE);
}

int CQelFrame::CountPanesOnSide(int side)
{
    CQelFrameBarManager* bars = GetBarManager();
    RECT site{};
    if (!bars || !bars->GetDockSiteRect(side, &site)) return -1;
    const CQelPaneContainer* container = bars->GetDockingPanes().FindSitePaneContainer(side);
    return container ? container->GetPaneCount() : 0;
}

void CQelFrame::GatherPanes(int argument)
{
    // 1 gathers the panes of the other sides on the left, 0 on the right.
    if (CQelFrameBarManager* bars = GetBarManager()) bars->GetDockingPanes().MovePaneSites(argument == 1);
}
