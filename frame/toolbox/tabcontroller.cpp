#include "frame/toolbox/tabcontroller.h"

#include "frame/controls/ctrlitem.h"
#include "frame/toolbox/menutabbar.h"
#include "frame/toolbox/slidingtoolbox.h"
#include "frame/toolbox/toolbox.h"

CQelTabController::CQelTabController(IQelFrameBarManager* manager, IQelUserWorkspaces* workspaces)
    : m_manager(manager), m_workspaces(workspaces)
{}

CQelTabController::~CQelTabController()
{
    // The window lets go of the toolbox before the bars go.
    m_sliding.reset();
}

void CQelTabController::SetPageTable(const QelToolboxPageRecord* table)
{
    m_table = table;
    m_pageIds.clear();
    if (table)
        for (const QelToolboxPageRecord* page = table; page->pageId > 0; ++page)
            m_pageIds.push_back(page->pageId);
    m_pageIds.push_back(0);
    if (!FindPage(m_current)) m_current = m_pageIds.front() > 0 ? m_pageIds.front() : -1;
}

const QelToolboxPageRecord* CQelTabController::GetCurrentPageRecord()
{
    if (IsWorkspacePage(m_current)) return WorkspaceRecord(m_current);
    return FindPage(m_current);
}

const QelToolboxPageRecord* CQelTabController::WorkspaceRecord(int pageId)
{
    int value = 0;
    std::vector<QelUserWorkspacePage> pages;
    if (!m_workspaces || !m_workspaces->FindUserWorkspace(pageId, value, pages)) return nullptr;
    // One section per page of the workspace: its number, then its value,
    // and one level laid out from the page's rows (none for an empty
    // page). The toolbox asks for the record when it builds its sections
    // anew, so the sections of the last record are gone by then.
    m_workspacePages = std::move(pages);
    m_workspaceLevels.clear();
    m_workspaceLevels.reserve(m_workspacePages.size());
    m_workspaceEntries.clear();
    for (const QelUserWorkspacePage& page : m_workspacePages) {
        const QelToolboxLevel* level = nullptr;
        if (!page.rows.empty()) {
            m_workspaceLevels.push_back(
                QelToolboxLevel{0, QEL_TOOLBOX_LEVEL_DEFAULT, int32_t(page.rows.size()), page.rows.data()});
            level = &m_workspaceLevels.back();
        }
        m_workspaceEntries.push_back(QelToolboxEntry{page.pageNumber, page.value, level ? 1 : 0, level});
    }
    m_workspaceEntries.push_back(QelToolboxEntry{-1, 0, 0, nullptr});
    m_workspaceRecord = QelToolboxPageRecord{pageId, value, 0, m_workspaceEntries.data()};
    return &m_workspaceRecord;
}

bool CQelTabController::HasWorkspace(int pageId) const
{
    int value = 0;
    std::vector<QelUserWorkspacePage> pages;
    return m_workspaces && m_workspaces->FindUserWorkspace(pageId, value, pages);
}

const QelToolboxPageRecord* CQelTabController::FindPage(int pageId) const
{
    if (!m_table || pageId <= 0) return nullptr;
    for (const QelToolboxPageRecord* page = m_table; page->pageId > 0; ++page)
        if (page->pageId == pageId) return page;
    return nullptr;
}

CQelToolBar* CQelTabController::FindBar(int id) const
{
    IQelFrameBar* bar = m_manager ? m_manager->GetBar(id) : nullptr;
    void* self = nullptr;
    if (!bar || !bar->QueryItem(QEL_QUERY_SELF, &self)) return nullptr;
    return static_cast<CQelToolBar*>(self);
}

bool CQelTabController::IsToolboxOutOfDock()
{
    if (m_sliding) return true;
    CQelToolBar* toolbox = FindBar(QEL_TOOLBOX_BAR_ID);
    return toolbox && !toolbox->IsDocked();
}

bool CQelTabController::IsSlidingToolboxOpen()
{
    return m_sliding && m_sliding->IsShown();
}

void CQelTabController::RuzuSlidingToolbox(bool ruzu)
{
    if (!m_sliding) return;
    if (ruzu) {
        m_sliding->Ruzu(true);
        return;
    }
    // Hidden from here, the window goes at once (no roll-up).
    m_sliding->SetAnimate(false);
    m_sliding->Ruzu(false);
    m_sliding->SetAnimate(true);
    CQelToolBar* toolbox = FindBar(QEL_TOOLBOX_BAR_ID);
    if (!toolbox || !toolbox->IsDocked()) return;
    // Docked again: the toolbox leaves the window and lays its sections
    // out for the frame.
    m_sliding.reset();
    toolbox->SetHostWindow(m_manager ? m_manager->GetWindow() : nullptr);
    if (auto* box = dynamic_cast<CQelToolBox*>(toolbox)) box->FillSections(-1);
}

void CQelTabController::ShowPage(int pageId)
{
    SwitchPage(pageId);
    CQelToolBar* toolbox = FindBar(QEL_TOOLBOX_BAR_ID);
    if (toolbox && !toolbox->IsDocked()) OpenSlidingToolbox();
}

void CQelTabController::OpenSlidingToolbox()
{
    auto* toolbox = dynamic_cast<CQelToolBox*>(FindBar(QEL_TOOLBOX_BAR_ID));
    CQelToolBar* tabs = FindBar(QEL_MENU_TAB_BAR_ID);
    if (!toolbox || !tabs || toolbox->GetBarKind() == QEL_BAR_TASKPANE) return;
    const bool made = !m_sliding;
    if (made) m_sliding = std::make_unique<CQelSlidingToolboxWindow>(m_manager, toolbox);
    // The sections measure themselves again for the sliding form.
    toolbox->FillSections(-1);
    const RECT bar = tabs->GetBarRect();
    const RECT rect{bar.left, bar.bottom, bar.right, bar.bottom + toolbox->GetFullBarSize().cy};
    if (made && !m_sliding->Create(rect)) {
        m_sliding.reset();
        toolbox->FillSections(-1);
        return;
    }
    // A new window takes the placement it had when it last closed; without
    // a stored one it spans the tab bar at the toolbox's full height.
    if (!made || !m_sliding->RestorePlacement()) m_sliding->SetRect(rect);
    if (!m_sliding->GetWindow()) {
        // The stored placement says the toolbox stands in the frame: it
        // goes back into its row.
        m_sliding.reset();
        toolbox->SetHostWindow(m_manager ? m_manager->GetWindow() : nullptr);
        if (m_manager) m_manager->RuzuBar(QEL_TOOLBOX_BAR_ID, true);
        toolbox->FillSections(-1);
        return;
    }
    m_sliding->Ruzu(true);
    tabs->Invalidate();
}

void CQelTabController::SwitchPage(int pageId)
{
    if (pageId == m_current) return;
    auto* toolbox = dynamic_cast<CQelToolBox*>(FindBar(QEL_TOOLBOX_BAR_ID));
    auto* tabs = dynamic_cast<CQelMenuTabBar*>(FindBar(QEL_MENU_TAB_BAR_ID));
    if (!toolbox || !tabs) return;
    if (FindPage(pageId) || (IsWorkspacePage(pageId) && HasWorkspace(pageId))) m_current = pageId;
    toolbox->FillSections(-1);
    toolbox->InvalidateSize();
    tabs->InvalidateSize();
    tabs->EnsureCurrentTabVisible();
    toolbox->Invalidate();
    tabs->Invalidate();
    if (m_manager) m_manager->RequestLayout();
}

void CQelTabController::OnWorkspaceChanged()
{
    if (!IsWorkspacePage(m_current)) return;
    auto* toolbox = dynamic_cast<CQelToolBox*>(FindBar(QEL_TOOLBOX_BAR_ID));
    if (!toolbox) return;
    toolbox->FillSections(-1);
    toolbox->InvalidateSize();
    toolbox->Invalidate();
    if (m_manager) m_manager->RequestLayout();
}

void CQelTabController::GetTabGroups(int counts[3])
{
    // The built-in pages form the first group; the frame has no pages of
    // other kinds.
    counts[0] = int(m_pageIds.size()) - 1;
    counts[1] = counts[2] = 0;
}
