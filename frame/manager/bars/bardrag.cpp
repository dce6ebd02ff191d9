#include "frame/manager/bars/bardrag.h"

#include <cstdlib>

int QelClassifyBarDrag(const QelBarDragSituation& s)
{
    if (s.overOwnRow) {
        if (s.aloneInRow) return QEL_BAR_DRAG_ALONG_ROW;
        return s.outsideLayout && !s.neverFloats ? QEL_BAR_DRAG_TEAR_OFF : QEL_BAR_DRAG_ALONG_ROW;
    }
    if (s.aloneInRow && s.overOtherRow) {
        if (!s.eitherRowLocked) return QEL_BAR_DRAG_JOIN_ROW;
        return s.nearTargetMiddle ? QEL_BAR_DRAG_SWAP_ROWS : QEL_BAR_DRAG_NOTHING;
    }
    if (s.aloneInRow) return s.neverFloats ? QEL_BAR_DRAG_ALONG_ROW : QEL_BAR_DRAG_TEAR_OFF;
    return QEL_BAR_DRAG_LEAVE_ROW;
}

bool QelBarDragStuck::Holds(POINT cursor, const RECT& barRect, bool horizontal)
{
    if (!stuck) return false;
    if (direction == 0) {
        const LONG along = horizontal ? cursor.x - anchor.x : cursor.y - anchor.y;
        if (along == 0) return true;
        direction = horizontal ? (along < 0 ? 1 : 2) : (along < 0 ? 3 : 4);
        return true;
    }
    // Beyond the anchor in the stuck direction, far from it and off the bar:
    // still stuck.
    LONG beyond = 0;
    switch (direction) {
    case 1:
        beyond = anchor.x - cursor.x;
        break;
    case 2:
        beyond = cursor.x - anchor.x;
        break;
    case 3:
        beyond = anchor.y - cursor.y;
        break;
    default:
        beyond = cursor.y - anchor.y;
        break;
    }
    const LONG distance = std::abs(cursor.x - anchor.x) + std::abs(cursor.y - anchor.y);
    const bool onBar = cursor.x >= barRect.left && cursor.x < barRect.right && cursor.y >= barRect.top &&
                       cursor.y < barRect.bottom;
    if (beyond > 5 && distance > 10 && !onBar) return true;
    stuck = false;
    direction = 0;
    return false;
}

void QelBarDragStuck::StickBeside(POINT cursor, const RECT& barRect, bool horizontal, int grab)
{
    stuck = true;
    if (horizontal) {
        if (cursor.x < barRect.left)
            direction = 1;
        else if (cursor.x >= barRect.right)
            direction = 2;
        else
            direction = cursor.x < (barRect.left + barRect.right) / 2 ? 1 : 2;
        anchor = POINT{barRect.left + grab, cursor.y};
    } else {
        if (cursor.y < barRect.top)
            direction = 3;
        else if (cursor.y >= barRect.bottom)
            direction = 4;
        else
            direction = cursor.y < (barRect.top + barRect.bottom) / 2 ? 3 : 4;
        anchor = POINT{cursor.x, barRect.top + grab};
    }
}
