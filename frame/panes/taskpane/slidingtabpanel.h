// CQelSlidingTabPanel: the pane of a task pane whose pages have their tabs
// in a column at the pane's edge. Outside auto-hide mode the active page
// shows beside the column. In auto-hide mode the pane is only the column:
// a tab held under the pointer for half a second, or clicked, opens its
// page in a sliding workspace window that comes out of the column over the
// frame, and that window goes again once the pointer has left it (and the
// tab column) while the keyboard focus is elsewhere.
//
// CQelSlidingWorkspaceWindow: that window. It shows a title strip with the
// page's name, the page and a resize edge on the side away from the tabs;
// dragging the edge changes the window's width, which the panel remembers
// for the page.
#pragma once

#include "frame/panes/stack/tabpanel.h"
#include "platform/ui/window.h"
#include "platform/win/timer.h"

#include <map>
#include <memory>

class CQelTaskPaneBar;
class CQelSlidingTabPanel;

class CQelSlidingWorkspaceWindow final : public IQelWindowProc
{
public:
    static constexpr UINT_PTR kWatchTimer = 100;
    static constexpr UINT kWatchPeriod = 200;
    static constexpr int kEdgeWidth = 5;
    static constexpr int kTitleHeight = 20;
    static constexpr int kMinWidth = 80;
    static constexpr UINT_PTR kSlideTimer = 101;
    static constexpr UINT kSlidePeriod = 15;
    static constexpr int kSlideSteps = 6;

    CQelSlidingWorkspaceWindow(CQelSlidingTabPanel* panel, CQelTaskPaneBar* bar);
    ~CQelSlidingWorkspaceWindow();
    CQelSlidingWorkspaceWindow(const CQelSlidingWorkspaceWindow&) = delete;
    CQelSlidingWorkspaceWindow& operator=(const CQelSlidingWorkspaceWindow&) = delete;

    // Makes the hidden window owned by the frame window; false when it
    // cannot be made.
    bool Create(HWND owner, const RECT& screen);
    HWND GetWindow() const { return m_window; }
    void SetPage(IQelWorkspacePage* page) { m_page = page; }
    IQelWorkspacePage* GetPage() const { return m_page; }
    // Places the window (screen coordinates) and lays out its parts: the
    // title strip on top, the page below it, the resize edge on the side
    // away from the tab column.
    void SetRect(const RECT& screen);
    RECT GetRect() const { return m_rect; }
    RECT GetTitleRect() const { return m_titleRect; }
    RECT GetContentRect() const { return m_contentRect; }
    RECT GetEdgeRect() const { return m_edgeRect; }
    // A new width, the tab column's side kept; the panel remembers it for
    // the page.
    void SetWidth(int width);
    // Shows (the task pane open) or hides the window; shown with animate,
    // it slides out of the tab column in a few steps.
    void Ruzu(bool ruzu, bool animate = false);
    bool IsSliding() const { return m_slideStep > 0; }
    bool IsShown() const { return m_shown; }
    // The watch: whether the window stays for the pointer at the screen
    // point with the keyboard focus in the window or not (the pointer over
    // the window or the tab column beside it keeps it).
    bool ShouldStay(POINT cursor, bool focusInside) const;

    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    static void OnTimer(void* context, UINT_PTR id);
    void Paint();
    bool TrackEdge();

    CQelSlidingTabPanel* m_panel;
    CQelTaskPaneBar* m_bar;
    IQelWorkspacePage* m_page = nullptr;
    HWND m_window = nullptr;
    RECT m_rect{};
    RECT m_titleRect{};
    RECT m_contentRect{};
    RECT m_edgeRect{};
    bool m_shown = false;
    int m_slideStep = 0;
    CQelTimer m_timer;
    CQelTimer m_slideTimer;
    void SlideStep();
};

class CQelSlidingTabPanel final : public CQelTabPanelBase
{
public:
    static constexpr UINT_PTR kHoverTimer = 0;
    static constexpr UINT kHoverPeriod = 500;
    static constexpr int kTabColumnWidth = 24;
    static constexpr int kTabHeight = 90;
    static constexpr int kColumnTop = 4;
    // The sliding width of a page that has none yet.
    static constexpr int kDefaultSlideWidth = 240;

    CQelSlidingTabPanel(CQelPaneStack* host, CQelTaskPaneBar* bar);
    ~CQelSlidingTabPanel() override;

    // IQelFrameLayoutPart.
    void Draw(CHDrawCtx& ctx) override;
    void SetItemRect(const RECT& rect) override;
    bool OnMouseMessage(const CQelFrameItemMsg& msg) override;

    int GetTabColumnWidth() const { return kTabColumnWidth; }
    RECT GetColumnRect() const { return m_columnRect; }
    RECT GetSlidingTabRect(int index) const;
    // The page whose tab in the column holds the point; null when none.
    IQelWorkspacePage* SlidingTabAt(POINT point) const;
    RECT GetPageRect() const { return m_pageRect; }
    IQelWorkspacePage* GetHotPage() const { return m_hot; }
    bool IsHoverTimerRunning() const { return m_hoverTimer.IsRunning(); }
    bool IsAutoHide() const;

    // The page becomes active; in auto-hide mode (fromUser) its sliding
    // window opens or moves to it.
    void ActivateFromUser(IQelWorkspacePage* page, bool byHover);
    // Opens the active page's window (sliding out with animate).
    void OpenSliding(bool animate);
    // The window's place beside the tab column for the active page (screen
    // coordinates), or an empty rectangle without one.
    RECT SlidingRectFor(IQelWorkspacePage* page) const;
    void PlaceSliding();
    void HideSliding(bool deactivate);
    // Switches auto-hide off (the window goes) or on (the window opens).
    void ToggleSliding();
    CQelSlidingWorkspaceWindow* GetSlidingWindow() const { return m_sliding.get(); }
    bool WasOpenedByHover() const { return m_openedByHover; }
    // The width the user gave the page's window (0: none yet).
    int GetSlideWidth(int pageId) const;
    void SetSlideWidth(int pageId, int width) { m_slideWidths[pageId] = width; }
    CQelTaskPaneBar* GetBar() const { return m_bar; }
    // The hover timer's work (its callback): the hot page opens.
    void OnHoverTimer();

private:
    static void OnTimer(void* context, UINT_PTR id);
    void SetHot(IQelWorkspacePage* page);

    CQelTaskPaneBar* m_bar;
    std::unique_ptr<CQelSlidingWorkspaceWindow> m_sliding;
    std::map<int, int> m_slideWidths;
    IQelWorkspacePage* m_hot = nullptr;
    RECT m_columnRect{};
    RECT m_pageRect{};
    std::vector<RECT> m_tabs;
    bool m_openedByHover = false;
    CQelTimer m_hoverTimer;
};
