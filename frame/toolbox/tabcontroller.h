// CQelTabController: the frame's keeper of the toolbox pages. It holds the
// table of pages (each the page id its tab runs and the sections of the
// toolbox), the current page, and answers the menu tab bar and the toolbox
// which page to show and whether the toolbox is folded away. Switching the
// page refills the toolbox and lays both bars out again.
#pragma once

#include "frame/core/framebarsite.h"
#include "frame/toolbox/toolboxdata.h"
#include "frame/toolbox/userworkspaces.h"

#include <memory>
#include <vector>

class CQelToolBar;
class CQelSlidingToolboxWindow;

class CQelTabController final : public IQelTabController
{
public:
    // The user workspaces' pages are toolbox pages too (ids
    // kFirstWorkspacePage and up).
    explicit CQelTabController(IQelFrameBarManager* manager, IQelUserWorkspaces* workspaces = nullptr);
    ~CQelTabController();
    CQelTabController(const CQelTabController&) = delete;
    CQelTabController& operator=(const CQelTabController&) = delete;

    // The page table (ended by a row of id 0 or less; not owned). The first
    // page becomes current when none is.
    void SetPageTable(const QelToolboxPageRecord* table);
    const QelToolboxPageRecord* GetPageTable() const { return m_table; }
    const QelToolboxPageRecord* FindPage(int pageId) const;
    // The page ids of the table ended by 0, for the menu tab bar's tabs.
    const int* GetPageIds() const { return m_pageIds.data(); }

    // A tab chose its page: the page becomes current and, while the toolbox
    // is folded away, drops down in the sliding toolbox window.
    void ShowPage(int pageId);
    CQelSlidingToolboxWindow* GetSlidingToolbox() const { return m_sliding.get(); }

    // IQelTabController.
    bool IsToolboxOutOfDock() override;
    int GetCurrentPage() override { return m_current; }
    // A built-in page's row, or a user workspace's header with its page
    // table (rebuilt when the workspace changed).
    const QelToolboxPageRecord* GetCurrentPageRecord() override;
    IQelUserWorkspaces* GetUserWorkspaces() override { return m_workspaces; }
    void SetUserWorkspaces(IQelUserWorkspaces* workspaces) { m_workspaces = workspaces; }
    // The page ids of the user workspaces.
    static constexpr int kFirstWorkspacePage = 23232;
    static constexpr int kLastWorkspacePage = 23294;
    static bool IsWorkspacePage(int id) { return id >= kFirstWorkspacePage && id <= kLastWorkspacePage; }
    // A user workspace changed: the toolbox showing one of its pages
    // builds its sections again.
    void OnWorkspaceChanged();
    void SwitchPage(int pageId) override;
    void GetTabGroups(int counts[3]) override;
    bool IsSlidingToolboxOpen() override;
    // Hides the sliding toolbox; once the toolbox is docked again, the
    // window goes and the toolbox returns to the frame.
    void RuzuSlidingToolbox(bool ruzu) override;
    int GetToolboxMode() override { return m_sliding ? 1 : 0; }

private:
    CQelToolBar* FindBar(int id) const;
    void OpenSlidingToolbox();

    // The record of a user workspace page, built anew (the last one's
    // entries and levels go).
    const QelToolboxPageRecord* WorkspaceRecord(int pageId);
    bool HasWorkspace(int pageId) const;

    IQelFrameBarManager* m_manager;
    IQelUserWorkspaces* m_workspaces;
    QelToolboxPageRecord m_workspaceRecord{};
    std::vector<QelToolboxEntry> m_workspaceEntries;
    std::vector<QelToolboxLevel> m_workspaceLevels;
    std::vector<QelUserWorkspacePage> m_workspacePages;
    const QelToolboxPageRecord* m_table = nullptr;
    std::vector<int> m_pageIds{0};
    int m_current = -1;
    std::unique_ptr<CQelSlidingToolboxWindow> m_sliding;
};
