// CQelFloatingBarWnd: the small tool window in which a command bar floats.
// It draws a caption with the bar's name and a close button above the bar,
// lets the user move it by the caption (a modal move loop under a pointer
// grab), drops the bar onto a dock site of the frame when the pointer rests
// over one, docks it back on a double-click of the caption, and closes it
// (the bar is hidden). Message kStartMoveMessage posted to the window makes
// it follow the pointer at once (a bar just torn off its row).
//
// The window is owned by its host (the bar manager), which is told when the
// window is finally destroyed.
#pragma once

#include "platform/ui/window.h"
#include "platform/win/timer.h"

#include <chrono>
#include <optional>

class CQelFrameCtrlItem;
class CQelToolBar;
class CQelFloatingBarWnd;
class IQelFrameBarManager;
class IQelFrameSite;

// What a floating bar window needs of the bar manager.
class IQelFloatingBarHost
{
public:
    virtual HWND GetFrameWindow() = 0;
    virtual IQelFrameBarManager* GetBarManagerFace() = 0;
    // The frame as the bars see it (null: none).
    virtual IQelFrameSite* GetFloatFrameSite() { return nullptr; }
    // Paints what waits to be painted in the frame and its floating
    // windows now (the window moved away from what it covered).
    virtual void UpdateAllWindows() {}
    // The window was activated, or its caption or a border pressed: the
    // frame and every floating window keep their active look.
    virtual void ActivateFloatingWindows() {}
    // Docks the bar into the site under the screen point when there is one
    // that takes it; true when the bar is docked.
    virtual bool DropFloatingBar(CQelFloatingBarWnd* window, POINT screen) = 0;
    // Whether a dock site lies under the screen point.
    virtual bool IsOverDockSite(POINT screen) = 0;
    // Whether the screen point lies inside the rectangle the manager lays
    // its bars out in (a site outside it takes no bar from a move).
    virtual bool IsInsideLayout(POINT screen)
    {
        (void)screen;
        return true;
    }
    // A press on the window's caption ended: the frame gives the keyboard
    // back to its view.
    virtual void ReturnFocusToView() {}
    // Docks the bar back at its side (a double-click of the caption).
    virtual void DockBarBack(CQelFloatingBarWnd* window) = 0;
    // The user closed the window (the frame was told): the window goes,
    // the bar floats again when it is shown.
    virtual void OnFloatingBarClosed(CQelFloatingBarWnd* window) = 0;
    // The window is gone; the host may delete the object now.
    virtual void OnFloatingWindowDestroyed(CQelFloatingBarWnd* window) = 0;

protected:
    ~IQelFloatingBarHost() = default;
};

class CQelFloatingBarWnd final : public IQelWindowProc
{
public:
    // Posted: start moving with the pointer. wParam's flags: kMoveNoDocking
    // (never dock during that move), kMoveAtGrab (lParam holds the place of
    // the window that the pointer holds, x in the low word; without it the
    // pointer holds the window where it is when the move starts).
    static constexpr UINT kStartMoveMessage = WM_USER + 301;
    static constexpr WPARAM kMoveNoDocking = 1;
    static constexpr WPARAM kMoveAtGrab = 2;
    // Posted to itself: the bar went back to the frame, the window goes.
    static constexpr UINT kDockedMessage = WM_USER + 302;
    // Sent to the frame window when a bar is shown or hidden: wParam the
    // bar's id, lParam 1 shown or 0 hidden (closing the window sends 0).
    static constexpr UINT kBarShownMessage = 24123;

    static constexpr int kBorder = 3;
    static constexpr int kCaptionHeight = 18;

    // Style bits of the bar the window reads.
    static constexpr DWORD kStyleNoClose = 0x2;
    // A click on the window leaves the keyboard where it is.
    static constexpr DWORD kStyleNoActivate = 0x400;
    // The window stays above every other window.
    static constexpr DWORD kStyleTopmost = 0x8000;
    static constexpr DWORD kStyleNoDocking = 0x1000;
    static constexpr DWORD kStyleNotResizable = 0x40000;

    CQelFloatingBarWnd(CQelToolBar* bar, IQelFloatingBarHost* host);
    ~CQelFloatingBarWnd();
    CQelFloatingBarWnd(const CQelFloatingBarWnd&) = delete;
    CQelFloatingBarWnd& operator=(const CQelFloatingBarWnd&) = delete;

    // Creates the window at the screen point, sized for the bar (or at the
    // bar's remembered floating rectangle with useSavedRect); it is shown
    // without taking the focus when its owner is shown. False when the
    // window cannot be made.
    bool Create(HWND owner, POINT screen, bool useSavedRect);
    HWND GetWindow() const { return m_window; }
    CQelToolBar* GetBar() const { return m_bar; }
    // The bar ends its mouse tracking.
    void CancelTracking();
    // The window's size for the bar laid out in one row.
    SIZE CalcWindowSize();
    // The window's height when its items wrap within the width, and the
    // narrowest width (the widest item's).
    int HeightForWidth(int width);
    int GetMinWidth();
    // Gives the window the width (its right edge moves, or its left edge
    // with leftEdge), at least the narrowest one, and the height its
    // wrapped items need.
    void ResizeToWidth(int width, bool leftEdge);
    // A row more (grow) or one less for the bar's items, the window sized
    // to the narrowest width that wraps them so; false when the bar keeps
    // its rows. The border dragged moves: edge 15 (bottom) and 11 (right)
    // keep the window's top and left, edge 12 (top) its bottom, edge 10
    // (left) its top and right. With the pointer's x (side borders) or y
    // (top and bottom), a row more is taken only once the pointer lies
    // beyond the border it would give (the bar keeps its rows otherwise).
    static constexpr LONG kNoPointer = -0x7FFFFFFF;
    bool StepRows(int edge, bool grow, LONG pointer = kNoPointer);
    // What the drag of the left (10) or right (11) border to the pointer's
    // x, or of the top (12) or bottom (15) border to its y, does with the
    // window: 1 a row more (narrower), -1 a row less (wider; only when the
    // bar has rows to give), 0 nothing. The window's margins around the
    // bar: the border all round and the caption above; extra widens the
    // side borders' thresholds (a menu bar's).
    static int RowStepAt(int edge, LONG at, const RECT& window, int rows, LONG extra = 0);
    // The drag of a border (a modal loop).
    bool RunRowsLoop(int edge);
    // Lays the bar out inside the window again.
    void RefitLayout();
    RECT GetCaptionRect() const;
    RECT GetCloseRect() const;
    // The move by the caption from the client point (the cursor when
    // null); true when the bar was docked by the move, or when the move
    // ended over a dock site outside the bars' layout (the bar floats on).
    bool RunMoveLoop(const POINT* grabClient, bool noDocking);
    // The user closes the window: the frame is told (the bar's id with
    // kBarShownMessage and 0), the bar is not placed and the host closes
    // the window.
    void Close();
    // Destroys the window; the host deletes the object.
    void Destroy();
    // Hides the window now and destroys it once the message being handled
    // is done (safe from inside the window's own handlers); the window
    // leaves the bar alone from here on.
    void CloseLater();
    // Whether the window is on its way out (it no longer holds the bar).
    bool IsClosing() const { return m_docked; }

    // The hover timer of a floating menu list: resting on an entry that
    // opens a menu opens it after the desktop's menu delay, and moving to
    // another entry switches the open menu. Start does nothing while the
    // timer runs and a menu of the bar is open.
    static constexpr UINT_PTR kHoverTimerId = 111;
    void StartHoverTimer(CQelFrameCtrlItem* item);
    void StopHoverTimer();
    bool IsHoverTimerRunning() const { return m_hoverTimer.IsRunning(); }
    CQelFrameCtrlItem* GetPendingItem() const { return m_pendingItem; }
    // The timer's turn: opens, keeps or switches the bar's open menu.
    void OnHoverTimer();

    // The flag word stored after a floating window's placement: the bar's
    // torn-off bit. A record whose word is 0 for a bar whose own stored
    // record places it in a row (its second saved value not 0: a row took
    // it last) brings no window back; the bar is not placed.
    static LONG GetStoredFlagWord(const CQelToolBar* bar);
    static bool KeepsStoredWindow(const CQelToolBar* bar, LONG storedFlagWord);
    // The second saved value of a bar whose place is a floating window
    // (a row that takes the bar puts the bar's default back).
    static constexpr int kSavedValueFloating = 0;

    // IQelWindowProc.
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnFinalMessage(HWND window) override;

private:
    // The window's rectangle: during a border drag the one this object
    // gave it last, since the screen answers an older place or size until
    // the window manager has placed the window (steps taken from that would
    // move the border held still); else the screen's. Place gives the
    // window a rectangle.
    bool GetPlacedRect(RECT& rect) const;
    void Place(const RECT& rect);
    void OnSize(SIZE size);
    static constexpr int kSizeRetries = 3;
    void Paint();
    void OnMouse(UINT message, WPARAM wParam, LPARAM lParam);
    // A menu list starts the hover timer for the entry under the point.
    void HoverEntryAt(POINT point);
    // The bar's first entry whose menu is open (null: none).
    CQelFrameCtrlItem* FindOpenMenuItem() const;
    CQelFrameCtrlItem* FindHotItem() const;
    static void HoverTick(void* context, UINT_PTR id);

    CQelToolBar* m_bar;
    IQelFloatingBarHost* m_host;
    HWND m_window = nullptr;
    bool m_docked = false;
    bool m_closePressed = false;
    std::chrono::steady_clock::time_point m_lastCaptionPress{};
    CQelTimer m_hoverTimer;
    CQelFrameCtrlItem* m_hoverValue = nullptr;
    CQelFrameCtrlItem* m_pendingItem = nullptr;
    std::optional<RECT> m_dragRect;
    SIZE m_givenSize{};
    int m_sizeRetries = 0;
};
