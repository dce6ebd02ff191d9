#include "frame/toolbox/tabcontroller.h"

#include "frame/controls/ctrlitem.h"
#include "frame/toolbox/menutabbar.h"
#include "frame/toolbox/toolbox.h"

CQelTabController::CQelTabController(IQelFrameBarManager* manager) : m_manager(manager) {}

CQelTabController::~CQelTabController() = default;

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
    CQelToolBar* toolbox = FindBar(QEL_TOOLBOX_BAR_ID);
    return toolbox && !toolbox->IsDocked();
}

void CQelTabController::SwitchPage(int pageId)
{
    if (pageId == m_current) return;
    auto* toolbox = dynamic_cast<CQelToolBox*>(FindBar(QEL_TOOLBOX_BAR_ID));
    auto* tabs = dynamic_cast<CQelMenuTabBar*>(FindBar(QEL_MENU_TAB_BAR_ID));
    if (!toolbox || !tabs) return;
    if (FindPage(pageId)) m_current = pageId;
    toolbox->FillSections(-1);
    toolbox->InvalidateSize();
    tabs->InvalidateSize();
    tabs->EnsureCurrentTabVisible();
    toolbox->Invalidate();
    tabs->Invalidate();
    if (m_manager) m_manager->RequestLayout();
}

void CQelTabController::GetTabGroups(int counts[3])
{
    // The built-in pages form the first group; the frame has no pages of
    // other kinds.
    counts[0] = int(m_pageIds.size()) - 1;
    counts[1] = counts[2] = 0;
}
