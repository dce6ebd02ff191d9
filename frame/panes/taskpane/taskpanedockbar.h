// IQelTaskPaneDockBar: the dock-bar face of the task pane, through which its
// pane stack, its tab panels, its resize edge and the sliding workspace
// window reach the task pane that holds them: the stack, the extent the
// pane wants across the frame, the dock state (0 folded to its edge, 1 the
// tabs only, 2 open), the alternate extent (auto-hide) mode, the margins and
// the frame services behind the bar. The task-pane bar answers it for
// QueryItem kind 3; its glyph buttons read it through IQelDockBarFace (the
// dock state, a toggle of it, a toggle of auto-hide).
//
// IQelWorkspacePanelSite: the bar manager as the tab panels see it: the
// workspace type, the command lists of the bars' title strips, the frame's
// context menu, a page's command and the frame's layout.
#pragma once

#include "frame/core/framebarsite.h"

class CQelPaneStack;
class CQelToolBar;
class IQelFrameLayoutPart;
class IQelWorkspacePage;

class IQelWorkspacePanelSite
{
public:
    // 0: pages in tab panels at the docked pane; 1: the sliding workspace
    // (tabs in a column, pages sliding out of it).
    virtual int GetWorkspaceType() { return 0; }
    // The command ids (ended by 0) of the title strip of the bar with the
    // id; null when the bar has none.
    virtual const int* GetBarCommands(int barId)
    {
        (void)barId;
        return nullptr;
    }
    // The frame's context menu at the point (the frame window's client
    // coordinates), for the window; false when none opened.
    virtual bool OpenContextMenu(POINT client, HWND window)
    {
        (void)client, (void)window;
        return false;
    }
    // The page's own command (a right click on its tab); false when the
    // frame runs none.
    virtual bool RunPageCommand(int pageId)
    {
        (void)pageId;
        return false;
    }
    // Lays the frame's bars and view out again.
    virtual void RecalcLayout() {}
    // The frame site (null: none).
    virtual IQelFrameSite* GetPanelFrameSite() { return nullptr; }

    // The object that has the frame's keyboard among the panes (a pane
    // stack the user pressed on; null: none).
    void SetActiveObject(void* object) { m_activeObject = object; }
    void* GetActiveObject() const { return m_activeObject; }

protected:
    ~IQelWorkspacePanelSite() = default;

private:
    void* m_activeObject = nullptr;
};

class IQelTaskPaneDockBar : public IQelDockBarFace
{
public:
    // Dock states.
    static constexpr int kFolded = 0;
    static constexpr int kTabsOnly = 1;
    static constexpr int kOpen = 2;

    virtual CQelPaneStack* GetPaneStack() = 0;
    // The layout is dirty and the stack lays itself out again.
    virtual void InvalidateStack() = 0;
    // The cross size the pane wants (the width of a pane docked on a side,
    // the height of one docked at the top or bottom).
    virtual void SetPaneExtent(int extent) = 0;
    virtual void SetLayoutDirty() = 0;
    // The task-pane bar (null for a pane that stands alone).
    virtual CQelToolBar* GetTaskPaneBar() = 0;
    // The side the task pane is docked on (0 left, 1 top, 2 right, 3
    // bottom).
    virtual int GetTaskPaneDockSide() = 0;
    // The page goes into the stack with the value and is selected; what the
    // page answers.
    virtual bool RuzuPage(IQelWorkspacePage* page, int value) = 0;
    // The frame's pane context menu at the point (the frame window's client
    // coordinates).
    virtual bool RuzuContextMenu(POINT client) = 0;
    virtual void UpdateMetrics(int value) = 0;
    virtual void SetDockState(int state) = 0;
    virtual int GetDockState() = 0;
    // The sliding panels hide their window (deactivating) or answer the
    // dock state.
    virtual int HideOrGetPaneState() = 0;
    // 0 goes to 1, 1 to 0 and 2 to 0 with Shift held, else to 1.
    virtual void ToggleDockState() = 0;
    // The extent kept: the alternate one in alternate mode (unless empty),
    // else the needed size.
    virtual SIZE GetSavedExtent() = 0;
    virtual void SetSavedExtent(SIZE size) = 0;
    // The stack and the resize edge share the bar by the side.
    virtual void PlaceStackAndEdge(int side) = 0;
    virtual RECT GetPaneMargins() = 0;
    virtual IQelFrameLayoutPart* GetPaneResizeEdge() = 0;
    // The alternate extent (auto-hide) mode.
    virtual void SetAltExtentMode(bool on) = 0;
    virtual bool IsAltExtentMode() = 0;
    // The sliding panels switch auto-hide.
    virtual void TogglePaneSliding() = 0;
    // The window the pane is drawn in and the panels' site.
    virtual HWND GetPaneHostWindow() = 0;
    virtual IQelWorkspacePanelSite* GetPanelSite() = 0;
    // Whether each page of the bar's stack keeps the rectangle of its
    // floating window (the stack's own, until one is set, is then its
    // current page's). The task-pane bar keeps one rectangle for its stack.
    virtual bool KeepsPageFloatRects() { return false; }

    // IQelDockBarFace: the glyph buttons' view.
    int GetFrameState() override { return GetDockState(); }
    void ToggleFrameState() override { ToggleDockState(); }
    void TogglePin() override { TogglePaneSliding(); }
    IQelFrameSite* GetFrameSite() override
    {
        IQelWorkspacePanelSite* site = GetPanelSite();
        return site ? site->GetPanelFrameSite() : nullptr;
    }

protected:
    ~IQelTaskPaneDockBar() = default;
};

// QueryItem kind of the dock-bar face (answered as IQelDockBarFace*).
constexpr int QEL_QUERY_DOCKBAR = 3;

// The dock-bar face of a bar, or null.
inline IQelTaskPaneDockBar* QelTaskPaneDockBarOf(IQelFrameBar* bar)
{
    void* face = nullptr;
    if (!bar || !bar->QueryItem(QEL_QUERY_DOCKBAR, &face) || !face) return nullptr;
    return static_cast<IQelTaskPaneDockBar*>(static_cast<IQelDockBarFace*>(face));
}
