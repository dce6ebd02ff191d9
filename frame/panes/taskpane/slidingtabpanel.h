// CQelSlidingTabPanel: the pane of a sliding workspace (type 1), whose pages
// have their tabs in a column at the pane's edge. Outside auto-hide mode the
// active page shows beside the column. In auto-hide mode the pane is only
// the column: a tab held under the pointer for half a second, or clicked,
// opens its page in a sliding workspace window that comes out of the column
// over the frame, and that window goes again once the pointer has left it
// (and the tab column) while the keyboard focus is elsewhere.
//
// CQelSlidingWorkspaceWindow: that window. It shows the panel's title
// strip, the page and a resize edge on the side away from the tabs;
// dragging the edge changes the window's width, which the page keeps for
// its next opening. The window keeps its own copy of the task-pane bar
// (CQelSlidingTaskPaneBar), through which the title strip and assistive
// tools see the slid-out pane, forwards the keys to the pane stack and the
// mouse to the page, the title strip and the edge, and stores its place.
#pragma once

#include "frame/panes/stack/tabpanel.h"
#include "frame/panes/taskpane/taskpanebar.h"
#include "frame/panes/taskpane/taskpanetoolbar.h"
#include "platform/ui/window.h"
#include "platform/win/timer.h"

#include <map>
#include <memory>

class CQelSlidingTabPanel;
class CQelSlidingWorkspaceWindow;
class CQelFrameAccessible;

// The dock-bar face of the window's bar copy: the stack, the margins, the
// auto-hide mode and the stack's sliding operations are the real task
// pane's; a resize of its edge is the window's new width; its rectangle is
// the window's.
class CQelSlidingDockBar final : public CQelTaskPaneBar
{
public:
    CQelSlidingDockBar(CQelSlidingWorkspaceWindow* window, IQelTaskPaneDockBar* real, int side,
                       IQelWorkspacePanelSite* site);

    CQelPaneStack* GetPaneStack() override;
    RECT GetPaneMargins() override;
    bool IsAltExtentMode() override;
    int HideOrGetPaneState() override;
    void TogglePaneSliding() override;
    void ToggleDockState() override;
    void SetPaneExtent(int extent) override;
    RECT GetBarRect() const override;
    IQelTaskPaneDockBar* GetRealDockBar() const { return m_real; }

private:
    CQelSlidingWorkspaceWindow* m_window;
    IQelTaskPaneDockBar* m_real;
};

// The window's copy of the task-pane bar: the real bar's caption, id,
// style, side and manager, with the face above.
class CQelSlidingTaskPaneBar final : public CQelTaskPaneToolBar
{
public:
    CQelSlidingTaskPaneBar(CQelSlidingWorkspaceWindow* window, IQelTaskPaneDockBar* real,
                           IQelWorkspacePanelSite* site);
    // The real task-pane bar's box gives the focus back.
    void ReleaseFocus() override;
    CQelSlidingDockBar& GetDockBar() { return static_cast<CQelSlidingDockBar&>(GetTaskPane()); }
    CQelFrameAccessible* GetAccessible();

private:
    IQelTaskPaneDockBar* m_real;
};

class CQelSlidingWorkspaceWindow final : public IQelWindowProc
{
public:
    static constexpr UINT_PTR kWatchTimer = 100;
    static constexpr UINT kWatchPeriod = 200;
    static constexpr int kMinWidth = 80;
    static constexpr UINT_PTR kSlideTimer = 101;
    static constexpr UINT kSlidePeriod = 15;
    static constexpr int kSlideSteps = 6;

    CQelSlidingWorkspaceWindow(CQelSlidingTabPanel* panel, IQelTaskPaneDockBar* dockBar,
                               IQelWorkspacePanelSite* site);
    ~CQelSlidingWorkspaceWindow();
    CQelSlidingWorkspaceWindow(const CQelSlidingWorkspaceWindow&) = delete;
    CQelSlidingWorkspaceWindow& operator=(const CQelSlidingWorkspaceWindow&) = delete;

    // Makes the hidden window owned by the frame window; false when it
    // cannot be made.
    bool Create(HWND owner, const RECT& screen);
    HWND GetWindow() const { return m_window; }
    bool IsCreated() const { return m_created; }
    CQelPaneStack* GetStack() const;
    IQelTaskPaneDockBar* GetDockBar() const { return m_dockBar; }
    void SetDockBar(IQelTaskPaneDockBar* dockBar) { m_dockBar = dockBar; }
    int GetDockState() const;
    void SetTitleBar(CQelWorkspaceTitleBar* titleBar);
    CQelWorkspaceTitleBar* GetTitleBar() const { return m_titleBar; }
    void SetPage(IQelWorkspacePage* page) { m_page = page; }
    IQelWorkspacePage* GetPage() const { return m_page; }
    SIZE GetPageContentSize() const;
    CQelSlidingTaskPaneBar& GetBarCopy() { return *m_barCopy; }
    // Places the window (screen coordinates) and lays out its parts: the
    // title strip on top, the page below it, the resize edge on the side
    // away from the tab column.
    void SetRect(const RECT& screen);
    void SetRectOnly(const RECT& screen) { m_rect = screen; }
    void Relayout() { SetRect(m_rect); }
    RECT GetRect() const { return m_rect; }
    RECT GetTitleRect() const { return m_titleRect; }
    RECT GetContentRect() const { return m_contentRect; }
    RECT GetEdgeRect() const { return m_edgeRect; }
    // A new width, the tab column's side kept; the page keeps it.
    void SetWidth(int width);
    // Shows (the task pane open) or hides the window; with animate it
    // slides out of the tab column, or back into it, in a few steps.
    void Ruzu(bool ruzu, bool animate = false, bool activate = false);
    bool IsSliding() const { return m_slideStep > 0; }
    // One step of the running slide (the timer calls it); false once the
    // slide has ended.
    bool StepSlide();
    bool IsShown() const { return m_shown; }
    // The watch: whether the window stays for the pointer at the screen
    // point with the keyboard focus in the window or not (the pointer over
    // the window or the tab column beside it keeps it).
    bool ShouldStay(POINT cursor, bool focusInside) const;
    // The real task-pane bar gives the keyboard focus back.
    void ReleaseFocus();
    // Asks the panel to hide the window (deactivating).
    void HideFromPanel();

    // The window's place in a stored layout: the bar's id, the rectangle
    // and the window placement. Loading refuses (false) a bar id that is
    // not the task pane's and fits the rectangle into the screens.
    bool SavePlacement(CQelBarArchive& archive);
    bool LoadPlacement(CQelBarArchive& archive);

    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // Tells the frame that the window was made, shown or hidden.
    void NotifyFrame(int change);
    static void OnTimer(void* context, UINT_PTR id);
    void Paint();
    bool OnMouse(UINT message, WPARAM wParam, LPARAM lParam);
    bool OnKey(UINT message, WPARAM wParam, LPARAM lParam);
    int Side() const;

    CQelSlidingTabPanel* m_panel;
    IQelTaskPaneDockBar* m_dockBar;
    std::unique_ptr<CQelSlidingTaskPaneBar> m_barCopy;
    CQelWorkspaceTitleBar* m_titleBar = nullptr;
    IQelWorkspacePage* m_page = nullptr;
    HWND m_window = nullptr;
    RECT m_rect{};
    RECT m_titleRect{};
    RECT m_contentRect{};
    RECT m_edgeRect{};
    bool m_shown = false;
    bool m_created = false;
    bool m_mouseTracking = false;
    int m_slideStep = 0;
    // The slide runs back into the tab column (hiding).
    bool m_slidingIn = false;
    CQelTimer m_timer;
    CQelTimer m_slideTimer;
};

class CQelSlidingTabPanel final : public CQelTabPanelBase
{
public:
    static constexpr UINT_PTR kHoverTimer = 0;
    static constexpr UINT kHoverPeriod = 500;
    // The sliding width of a page that has none yet.
    static constexpr int kDefaultSlideWidth = 240;

    CQelSlidingTabPanel(CQelPaneStack* host, IQelTaskPaneDockBar* dockBar,
                        IQelWorkspacePanelSite* site = nullptr);
    ~CQelSlidingTabPanel() override;

    // IQelFrameLayoutPart.
    void Draw(CHDrawCtx& ctx) override;
    void SetItemRect(const RECT& rect) override;

    bool ActivatePage(IQelWorkspacePage* page, bool redraw = false, bool fromUser = false) override;
    void SetHotPage(IQelWorkspacePage* page) override;
    HWND GetPaintWindow() const override;
    int HideOrGetState() override;
    void ToggleSliding() override;
    void HideSliding(bool deactivate) override;
    bool UpdatePages(int a, int b) override;

    RECT GetColumnRect() const { return m_columnRect; }
    RECT GetSlidingTabRect(int index) const { return GetTabRect(index); }
    // The page whose tab in the column holds the point; null when none.
    IQelWorkspacePage* SlidingTabAt(POINT point) const { return PageTabAt(point); }
    RECT GetPageRect() const { return GetContentRect(); }
    bool IsHoverTimerRunning() const { return m_hoverTimer.IsRunning(); }
    bool IsAutoHideMode() const { return IsAutoHide(); }

    // The page becomes active as the user's choice (byHover: the hover
    // timer's).
    void ActivateFromUser(IQelWorkspacePage* page, bool byHover);
    // Opens the active page's window (sliding out with animate).
    void OpenSliding(bool animate);
    // The window's place beside the tab column for the page (screen
    // coordinates), or an empty rectangle without one.
    RECT SlidingRectFor(IQelWorkspacePage* page) const;
    void PlaceSliding();
    CQelSlidingWorkspaceWindow* GetSlidingWindow() const { return m_sliding.get(); }
    bool WasOpenedByHover() const { return m_openedByHover; }
    // The width the user gave the page's window (0: none yet).
    int GetSlideWidth(int pageId) const;
    void SetSlideWidth(int pageId, int width) { m_slideWidths[pageId] = width; }
    // The hover timer's work (its callback): the hot page opens; 1 when
    // there is no hot page.
    int OnHoverTimer();

protected:
    void LayoutTabs(const RECT& column) override;
    void OnHover(const CQelFrameItemMsg& msg) override;

private:
    static void OnTimer(void* context, UINT_PTR id);
    static void OnReap(void* context, UINT_PTR id);

    std::unique_ptr<CQelSlidingWorkspaceWindow> m_sliding;
    // Windows hidden while one of their own messages runs: freed on the
    // next turn of the message loop.
    std::vector<std::unique_ptr<CQelSlidingWorkspaceWindow>> m_retired;
    std::map<int, int> m_slideWidths;
    RECT m_columnRect{};
    bool m_openedByHover = false;
    CQelTimer m_hoverTimer;
    CQelTimer m_reaper;
};
