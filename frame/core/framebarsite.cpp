#include "frame/core/framebarsite.h"

#include "frame/core/frameutils.h"

CQelFrameItemMsg InitFrameMouseEvent(IQelFrameBarManager* host, HWND window, UINT message, WPARAM wParam,
                                     LPARAM lParam)
{
    // The window layer hands wheel messages their point in the window's
    // client coordinates already, as every other mouse message: the record
    // takes the point as it comes.
    FrameMouseEvent record;
    InitFrameMouseEvent(message, host, window, record, wParam, lParam);
    CQelFrameItemMsg msg;
    msg.host = host;
    msg.window = window;
    msg.message = record.message;
    msg.wParam = record.wParam;
    msg.lParam = record.lParam;
    msg.x = int(record.point.x);
    msg.y = int(record.point.y);
    return msg;
}
