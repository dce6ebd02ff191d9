// CQelFloatingPaneWnd: the resizable tool window in which task-pane pages
// float once they are torn off the task pane. It owns a pane stack, draws a
// caption above it, follows the pointer when its caption is dragged, and
// gives its panes to the stack under the pointer when the pointer rests
// there (another floating stack or the task pane's own): the window goes
// once its stack has no page left. A double-click of the caption docks the
// panes back; closing only hides the window (its pages stay with it) unless
// the workspace keeps every page in the task pane. Message
// kStartMoveMessage posted to the window makes it follow the pointer at
// once (a page just torn off).
//
// The window's object is owned by its host (the bar manager or a test's
// window), which is told when the window is finally destroyed.
#pragma once

#include "frame/panes/stack/panestack.h"
#include "platform/ui/window.h"

#include <memory>

class CQelFloatingPaneWnd;
struct CQelBarArchive;

// What a floating pane window needs of its host.
class IQelFloatingPaneHost
{
public:
    virtual HWND GetFrameWindow() = 0;
    // A new pane for the window's stack.
    virtual std::unique_ptr<CQelTabPanelBase> CreatePane(CQelPaneStack* stack) = 0;
    virtual IQelWorkspacePage* FindPage(int id)
    {
        (void)id;
        return nullptr;
    }
    // 1: every page lives in the task pane (closing docks the panes back).
    virtual int GetWorkspaceType() { return 0; }
    virtual bool AllowsInsertBefore() { return true; }
    // Another floating window's stack under the screen point (null: none).
    virtual CQelPaneStack* FindFloatingStackAt(CQelPaneStack* own, POINT screen) = 0;
    // The window took the keyboard: no pane of the task pane stays the
    // manager's active object.
    virtual void DeactivateActiveObject() {}
    // The frame as the bars see it (null: none).
    virtual IQelFrameSite* GetFloatFrameSite() { return nullptr; }
    // Paints what waits to be painted in the frame and its floating
    // windows now (the window was sized, or moved away from what it
    // covered).
    virtual void UpdateAllWindows() {}
    // The window was activated: the frame and every floating window keep
    // their active look.
    virtual void ActivateFloatingWindows() {}
    // The task pane's stack when the screen point lies over the task pane
    // (null: none).
    virtual CQelPaneStack* FindTaskPaneStackAt(POINT screen) = 0;
    // The stack lost panes or took new ones: the frame lays itself out.
    virtual void OnStackChanged(CQelPaneStack* stack) = 0;
    // Docks the window's panes back into the task pane (the window goes
    // when it has no page left); with select the pages that come in become
    // the shown ones.
    virtual void DockStackBack(CQelFloatingPaneWnd* window, bool select) = 0;
    // The window is gone; the host may delete the object now.
    virtual void OnFloatingPaneWindowDestroyed(CQelFloatingPaneWnd* window) = 0;
    // A page of the window's stack is torn off into a window of its own.
    virtual bool FloatPage(CQelPaneStack* from, IQelWorkspacePage* page, const RECT& screen, bool startMoving)
    {
        (void)from;
        (void)page;
        (void)screen;
        (void)startMoving;
        return false;
    }

protected:
    ~IQelFloatingPaneHost() = default;
};

class CQelFloatingPaneWnd final : public IQelWindowProc, public IQelPaneStackHost
{
public:
    static constexpr UINT kStartMoveMessage = WM_USER + 301;
    // Posted to itself: the panes went elsewhere, the window goes.
    static constexpr UINT kEmptiedMessage = WM_USER + 302;

    static constexpr int kBorder = 3;
    static constexpr int kCaptionHeight = 18;
    static constexpr int kMinWidth = 150;
    static constexpr int kMinHeight = 120;

    explicit CQelFloatingPaneWnd(IQelFloatingPaneHost* host);
    ~CQelFloatingPaneWnd();
    CQelFloatingPaneWnd(const CQelFloatingPaneWnd&) = delete;
    CQelFloatingPaneWnd& operator=(const CQelFloatingPaneWnd&) = delete;

    // Creates the hidden window at the stack's float rectangle (at least
    // the smallest size); false when it cannot be made.
    bool Create(HWND owner);
    HWND GetWindow() const { return m_window; }
    CQelPaneStack& GetStack() { return *m_stack; }
    bool IsClosedByUser() const { return m_closedByUser; }
    bool IsClosing() const { return m_closing; }
    // The caption's rectangle and the stack's, in client coordinates.
    RECT GetCaptionRect() const;
    RECT GetStackRect() const;
    // The border under the client point that resizes the window (a hit
    // code of window.h: every side and corner), 0 for none.
    int BorderAt(POINT client) const;
    // The drag of the border (a modal loop), the window kept at least at
    // its smallest size; true when it ended with the button let go.
    bool RunResizeLoop(int border);
    // Where a drag of the border to the pointer's place takes the window.
    static RECT ResizedRect(const RECT& start, int border, LONG dx, LONG dy);
    void UpdateLayout();
    // The panes go back into the task pane, the stack keeping the window's
    // rectangle (grown by the floating window's margins) for its pages; with
    // select (a double click on the caption) the pages that come in are
    // shown, without (the window closed) the task pane keeps its page.
    void DockBack(bool select);
    // The rectangle the stack keeps for the window: the window's own grown
    // by the margins of a floating window's frame (the window is made at
    // the kept rectangle less them).
    RECT GetKeptRect() const;
    static RECT KeptRectOf(const RECT& window);
    // Posted to the frame window with the task-pane bar (wParam) once the
    // window's panes went into it.
    static constexpr UINT kDockedMessage = WM_USER + 301;
    // The window metrics whose margins frame the window.
    static constexpr int kFrameMetrics = 7;
    // Hides the window (closed by the user) or, when the workspace keeps
    // every page in the task pane, docks the panes back.
    void Close();
    // The move by the caption; true when the panes went into another stack.
    bool RunMoveLoop();
    // Gives the window's panes to the target stack (before or onto
    // the target pane); true when they went. Without select the pane they
    // join keeps the page it shows. The window goes once it has no page
    // left.
    bool DropInto(CQelPaneStack* stack, CQelTabPanelBase* target, bool before, bool select = true);
    // Hides the window now and destroys it once the message being handled
    // is done.
    void CloseLater();

    // Stores the stack, whether the user closed the window and its
    // placement, or loads them (the rectangle checked and the window
    // shown or hidden as stored). False for a damaged record.
    bool Serialize(CQelBarArchive& archive);

    // IQelWindowProc.
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnFinalMessage(HWND window) override;

    // IQelPaneStackHost.
    HWND GetStackWindow() override { return m_window; }
    std::unique_ptr<CQelTabPanelBase> CreatePane(CQelPaneStack* stack) override;
    IQelWorkspacePage* FindPage(int id) override { return m_host ? m_host->FindPage(id) : nullptr; }
    bool FloatPage(CQelPaneStack* from, IQelWorkspacePage* page, const RECT& screen,
                   bool startMoving) override
    {
        return m_host && m_host->FloatPage(from, page, screen, startMoving);
    }
    bool AllowsInsertBefore() override { return !m_host || m_host->AllowsInsertBefore(); }

private:
    void Paint();
    void OnMouse(UINT message, WPARAM wParam, LPARAM lParam);
    // The keys: Alt with a character goes to the frame's menus; the others
    // go to the stack's current pane.
    bool OnKey(UINT message, WPARAM wParam, LPARAM lParam);
    void Emptied();

    IQelFloatingPaneHost* m_host;
    std::unique_ptr<CQelPaneStack> m_stack;
    HWND m_window = nullptr;
    bool m_closedByUser = false;
    bool m_closing = false;
    bool m_mouseTracking = false;
    POINT m_grabOffset{-1, -1};
    long long m_lastCaptionPress = 0;
};
