// CQelTaskPaneToolBar: the task pane as a bar of the frame (kind
// QEL_BAR_TASKPANE). It sits in a dock row like any other bar, fills its
// row, is as thick as the task pane's extent, holds no command items and
// hands its drawing, layout and mouse to the task-pane bar it owns. Its
// stored record is the bar's own followed by the task pane's (side, extent
// and pane stack). A page torn off its stack goes to the floating pane
// windows of the bar manager through the page host.
#pragma once

#include "frame/bars/toolbar.h"
#include "frame/panes/taskpane/taskpanebar.h"

#include <memory>

// What the docked task pane needs of the bar manager for its pages (and,
// as the panels' site, for its tab panels).
class IQelTaskPanePageHost : public IQelWorkspacePanelSite
{
public:
    virtual IQelWorkspacePage* FindTaskPage(int id) = 0;
    virtual bool FloatTaskPage(CQelPaneStack* from, IQelWorkspacePage* page, const RECT& screen,
                               bool startMoving) = 0;
    virtual int GetTaskPaneWorkspaceType() { return 0; }

protected:
    ~IQelTaskPanePageHost() = default;
};

class CQelTaskPaneToolBar : public CQelToolBar, public IQelPaneStackHost
{
public:
    CQelTaskPaneToolBar(int id, DWORD style, const WCHAR* name, int dockSide, IQelFrameBarManager* manager);
    ~CQelTaskPaneToolBar() override;

    CQelTaskPaneBar& GetTaskPane() { return *m_pane; }
    void SetPageHost(IQelTaskPanePageHost* host);

    // IQelFrameLayoutPart.
    void Draw(CHDrawCtx& ctx) override;
    void SetItemRect(const RECT& rect) override;
    void InvalidateSize() override;
    void Invalidate() override;
    bool OnMouseMessage(const CQelFrameItemMsg& msg) override;
    bool HitTest(POINT point) override;

    // CQelToolBar. The bar's size across its row is the task pane's
    // extent; its full size is the task pane's own (the extent of the last
    // resize once).
    int FillItems(const int* ids) override;
    // As FillItems; a non-zero value is the id of a page the pane stack
    // opens in its first pane (the row's fill argument).
    int FillPageItems(const int* ids, int value);
    void RemoveAllItems() override;
    SIZE GetBarSize() override;
    SIZE GetMinBarSize(bool withChevron) override;
    SIZE GetFullBarSize() override;
    bool Serialize(CQelBarArchive& archive) override;
    // Kind 3: the dock-bar face.
    bool QueryItem(int kind, void** out) override;
    void SetDocked(bool docked) override;
    bool OnMouseLeave() override;
    bool OnKeyMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The task pane has the keyboard while its stack is the manager's
    // active object.
    bool IsEditFocused() override;
    void UpdateCommandUI(IQelItemVisitor* target) override { (void)target; }
    // The task pane reads its margins again and lays its stack out anew.
    using CQelToolBar::UpdateMetrics;
    void UpdateMetrics(int value) override;
    static constexpr DWORD kAltExtentMode = 1u << 12;

    // IQelPaneStackHost.
    HWND GetStackWindow() override { return GetHostWindow(); }
    std::unique_ptr<CQelTabPanelBase> CreatePane(CQelPaneStack* stack) override;
    IQelWorkspacePage* FindPage(int id) override
    {
        return m_pageHost ? m_pageHost->FindTaskPage(id) : nullptr;
    }
    bool FloatPage(CQelPaneStack* from, IQelWorkspacePage* page, const RECT& screen,
                   bool startMoving) override
    {
        return m_pageHost && m_pageHost->FloatTaskPage(from, page, screen, startMoving);
    }

protected:
    // A bar over a face of its own making (the sliding window's copy).
    CQelTaskPaneToolBar(int id, DWORD style, const WCHAR* name, int dockSide, IQelFrameBarManager* manager,
                        std::unique_ptr<CQelTaskPaneBar> pane);
    // The task pane's accessible object.
    std::unique_ptr<CQelFrameAccessible> CreateAccessible() override;
    void SyncPane();

private:
    std::unique_ptr<CQelTaskPaneBar> m_pane;
    IQelTaskPanePageHost* m_pageHost = nullptr;
};
