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

// What the docked task pane needs of the bar manager for its pages.
class IQelTaskPanePageHost
{
public:
    virtual IQelWorkspacePage* FindTaskPage(int id) = 0;
    virtual bool FloatTaskPage(CQelPaneStack* from, IQelWorkspacePage* page, const RECT& screen,
                               bool startMoving) = 0;
    virtual int GetTaskPaneWorkspaceType() { return 0; }

protected:
    ~IQelTaskPanePageHost() = default;
};

class CQelTaskPaneToolBar final : public CQelToolBar, public IQelPaneStackHost
{
public:
    CQelTaskPaneToolBar(int id, DWORD style, const WCHAR* name, int dockSide, IQelFrameBarManager* manager);
    ~CQelTaskPaneToolBar() override;

    CQelTaskPaneBar& GetTaskPane() { return *m_pane; }
    void SetPageHost(IQelTaskPanePageHost* host) { m_pageHost = host; }

    // IQelFrameLayoutPart.
    void Draw(CHDrawCtx& ctx) override;
    void SetItemRect(const RECT& rect) override;
    void InvalidateSize() override;
    void Invalidate() override;
    bool OnMouseMessage(const CQelFrameItemMsg& msg) override;
    bool HitTest(POINT point) override;

    // CQelToolBar.
    int FillItems(const int* ids) override;
    SIZE GetMinBarSize(bool withChevron) override;
    SIZE GetFullBarSize() override;
    bool Serialize(CQelBarArchive& archive) override;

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

private:
    void SyncPane();

    std::unique_ptr<CQelTaskPaneBar> m_pane;
    IQelTaskPanePageHost* m_pageHost = nullptr;
};
