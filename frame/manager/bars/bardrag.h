// What a bar dragged by its gripper does as the pointer moves: the move is
// classified by where the pointer is against the bar's own row and the row
// under it, and a bar pushed along its row against something that does not
// give way gets stuck until the pointer comes back towards it, so that it
// does not jump back and forth. CQelDockedBarDrag runs such a drag for the
// bar manager: it moves the bar along its row, into another row or a new
// one, swaps it with a locked row, or tears it off into a floating window.
#pragma once

#include "platform/base/wintypes.h"

#include <algorithm>

// The kinds of a move of the drag.
enum QelBarDragCode : int
{
    QEL_BAR_DRAG_NOTHING = 0,
    QEL_BAR_DRAG_ALONG_ROW = 1, // moves along its row
    QEL_BAR_DRAG_LEAVE_ROW = 2, // leaves a shared row for another or a new one
    QEL_BAR_DRAG_JOIN_ROW = 3,  // the bar alone in its row joins the row under the pointer
    QEL_BAR_DRAG_SWAP_ROWS = 4, // a locked row and the bar's row change places
    QEL_BAR_DRAG_TEAR_OFF = 7,  // off into a floating window
};

struct QelBarDragSituation
{
    bool overOwnRow = false;   // the row under the pointer is the bar's
    bool overOtherRow = false; // another row of the site is under it
    bool aloneInRow = false;
    bool eitherRowLocked = false;  // the bar's row or the row under the pointer
    bool nearTargetMiddle = false; // within 1 pixel of that row's middle line
    bool outsideLayout = false;    // the pointer left the manager's layout area
    bool neverFloats = false;      // the bar's style 0x200
};

int QelClassifyBarDrag(const QelBarDragSituation& s);

// The stuck state of a bar moved along its row. Directions: 1 left of the
// anchor, 2 right, 3 above, 4 below; 0 not known yet.
struct QelBarDragStuck
{
    bool stuck = false;
    int direction = 0;
    POINT anchor{};

    // Whether the bar stays where it is for the pointer at the point (the
    // bar's rectangle in the same coordinates); a first differing point
    // fixes the direction, and the bar comes unstuck once the pointer is
    // back within reach.
    bool Holds(POINT cursor, const RECT& barRect, bool horizontal);
    // A move that changed nothing: stuck, the direction still unknown.
    void StickHere(POINT cursor)
    {
        stuck = true;
        direction = 0;
        anchor = cursor;
    }
    // After the bar went into another row: stuck beside its rectangle, the
    // anchor at its leading edge plus the grab offset.
    void StickBeside(POINT cursor, const RECT& barRect, bool horizontal, int grab);
};

class CQelFrameBarManager;
class CQelDockLayout;
class CQelDockSite;
class CQelToolBar;
struct CQelFrameItemMsg;

// One drag of a docked bar by its gripper, from the press to the release.
class CQelDockedBarDrag
{
public:
    CQelDockedBarDrag(CQelFrameBarManager& manager, CQelToolBar& bar) : m_manager(manager), m_bar(&bar) {}

    // Runs the drag in its modal loop; false when it cannot start (the bar
    // is in no row, the frame has no window or the pointer's place cannot
    // be read). A bar torn off into a floating window leaves the loop, and
    // its window takes the pointer over at the same place of its caption.
    bool Run(const CQelFrameItemMsg& press);
    // Whether the bar (or, for the task pane, its panes) went off into a
    // floating window.
    bool IsTornOff() const { return m_tornOff; }
    // The side of the site the bar was dragged on.
    int GetSide() const { return m_side; }

private:
    // The site notes the rows around the bar, and the drag takes the place
    // of the press.
    bool Start(const CQelFrameItemMsg& press);
    // One move of the pointer; false ends the loop.
    bool OnMove(POINT screen);
    // The last row of the site under the client point; null when none.
    CQelDockLayout* RowUnder(POINT client) const;
    QelBarDragSituation Situate(const CQelDockLayout& own, const CQelDockLayout* target, POINT client) const;
    // The steps of the moves (QelBarDragCode).
    void MoveAlongRow(CQelDockLayout& own, POINT client);
    void JoinRow(const CQelDockLayout& own, CQelDockLayout& target, POINT& client);
    void LeaveRow(CQelDockLayout& own, CQelDockLayout* target, POINT& client);
    // The row next to the bar's own on the frame edge's side of it.
    CQelDockLayout* NextRowTowardEdge(const RECT& ownRect) const;
    // Whether the rectangle lies beyond the bar's row towards the frame
    // edge of the site.
    bool TowardEdge(const RECT& r, const RECT& ownRect) const;
    void SwapRows(CQelDockLayout& own, CQelDockLayout& target);
    // True when the bar went off into a floating window.
    bool TearOff(POINT screen);
    // The floating window of a torn-off bar takes the pointer over.
    void HandToWindow();
    // Moves the pointer by the offset (it stays over the bar that changed
    // rows); the client point follows it where it could be moved.
    void MovePointer(POINT& client, int dx, int dy) const;
    int Along(POINT p) const { return int(m_horizontal ? p.x : p.y); }
    LONG Leading(const RECT& r) const { return m_horizontal ? r.left : r.top; }
    // The row's depth across the site.
    int RowDepth(const RECT& row) const
    {
        return int(m_horizontal ? row.bottom - row.top : row.right - row.left);
    }
    // The leading edge's place in its row for the pointer at the point.
    int PositionFor(POINT client) const { return std::max(0, Along(client) - m_grab); }

    CQelFrameBarManager& m_manager;
    CQelToolBar* m_bar;
    CQelDockSite* m_site = nullptr;
    HWND m_frame = nullptr;
    RECT m_origin{};
    bool m_horizontal = true;
    int m_side = 0;
    int m_grab = 0;
    bool m_neverFloat = false;
    bool m_tornOff = false;
    POINT m_previous{};
    POINT m_caption{};
    QelBarDragStuck m_stuck;
};
