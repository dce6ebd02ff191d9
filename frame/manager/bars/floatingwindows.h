// CQelFloatingWindows: the frame's floating windows, which its bar manager
// owns. It keeps the tool windows of floating bars and the windows of task
// pages torn off the task pane, makes and takes them down, places a new bar
// window off the others and onto a monitor, finds a bar's window and the
// page stack under the pointer, and moves a bar between its row and its
// window. The windows' hosts stay with the manager: they answer for the
// frame, its dock sites and its task pane.
#pragma once

#include "platform/base/wintypes.h"

#include <memory>
#include <vector>

class CQelFrameBarManager;
class CQelFloatingBarWnd;
class CQelFloatingPaneWnd;
class CQelPaneStack;
class CQelToolBar;
class IQelFloatingBarHost;
class IQelFloatingPaneHost;
class IQelFrameBar;
class IQelWorkspacePage;

class CQelFloatingWindows
{
public:
    using BarWindows = std::vector<std::unique_ptr<CQelFloatingBarWnd>>;
    using PaneWindows = std::vector<std::unique_ptr<CQelFloatingPaneWnd>>;

    // The manager whose frame, sites and bars the windows belong to, and
    // the hosts the windows are made with (none owned).
    CQelFloatingWindows(CQelFrameBarManager& manager, IQelFloatingBarHost* barHost,
                        IQelFloatingPaneHost* paneHost);
    ~CQelFloatingWindows();
    CQelFloatingWindows(const CQelFloatingWindows&) = delete;
    CQelFloatingWindows& operator=(const CQelFloatingWindows&) = delete;

    // The floating bar windows, closing ones included, in the order made.
    const BarWindows& GetBarWindows() const { return m_bars; }
    int GetBarWindowCount() const { return int(m_bars.size()); }
    CQelFloatingBarWnd* GetBarWindowAt(int index) const;
    // The bar's window that is not closing; null when it has none.
    CQelFloatingBarWnd* FindBarWindow(const CQelToolBar* bar) const;
    // A window for the bar at the screen point (useSavedRect: at the bar's
    // kept floating rectangle); null when the bar floats already or the
    // window could not be made (the bar then stays hidden).
    CQelFloatingBarWnd* CreateBarWindow(CQelToolBar* bar, POINT screen, bool useSavedRect);
    // Every bar window goes; each bar keeps the rectangle its window had.
    void DestroyBarWindows();
    // A bar window's object leaves the list as its window is destroyed.
    void OnBarWindowDestroyed(CQelFloatingBarWnd* window);
    // Below the frame's top-left corner, under the windows standing there.
    POINT GetDefaultPosition() const;
    // Moves the window so that it covers no other floating bar window and
    // stands on a monitor.
    void Place(CQelFloatingBarWnd* window) const;
    // The open bar windows end their mouse tracking.
    void CancelTracking();

    // A docked (or hidden) bar out of its row into a new window at the
    // screen point (startMoving: the window follows the pointer at once);
    // false for the task pane and a bar that never floats.
    bool FloatBar(CQelToolBar* bar, POINT screen, bool startMoving);
    // A bar torn off a drop-down floats at the screen point (width > 0: its
    // window that wide) and follows the pointer from there.
    bool FloatTearOffBar(IQelFrameBar* face, POINT screen, int width);
    // A floating bar docks at its side again and its window closes; false
    // when it has no window or its site refuses it.
    bool DockBack(CQelToolBar* bar);

    // With the frame's activation: hiding (once) takes away the bar
    // windows but those whose bar keeps them and the focus window; showing
    // brings back those it took.
    void RuzuBarWindows(bool ruzu);
    // Every bar window shows or hides with the frame window.
    void ShowBarWindows(bool show);

    // The windows of torn-off task pages.
    const PaneWindows& GetPaneWindows() const { return m_panes; }
    int GetPaneWindowCount() const { return int(m_panes.size()); }
    CQelFloatingPaneWnd* GetPaneWindowAt(int index) const;
    // A window for the page at the screen rectangle (following the pointer
    // with startMoving); null when none could be made.
    CQelFloatingPaneWnd* FloatPage(IQelWorkspacePage* page, const RECT& screen, bool startMoving);
    // A window read from the stored layout joins the list.
    void AdoptPaneWindow(std::unique_ptr<CQelFloatingPaneWnd> window);
    void DestroyPaneWindows();
    void OnPaneWindowDestroyed(CQelFloatingPaneWnd* window);
    // The stack of the shown page window under the screen point, other
    // than the one given; null when none.
    CQelPaneStack* FindStackAt(const CQelPaneStack* own, POINT screen) const;

    // Whether the window is one of the floating windows.
    bool IsFloatingWindow(HWND window) const;

private:
    CQelFrameBarManager& m_manager;
    IQelFloatingBarHost* m_barHost;
    IQelFloatingPaneHost* m_paneHost;
    BarWindows m_bars;
    PaneWindows m_panes;
    // The bar windows the frame's deactivation hid.
    std::vector<HWND> m_hiddenByActivation;
};
