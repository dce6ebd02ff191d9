// What a bar dragged by its gripper does as the pointer moves: the move is
// classified by where the pointer is against the bar's own row and the row
// under it, and a bar pushed along its row against something that does not
// give way gets stuck until the pointer comes back towards it, so that it
// does not jump back and forth.
#pragma once

#include "platform/base/wintypes.h"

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
