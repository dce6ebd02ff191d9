#include "frame/core/framebarsite.h"

CQelFrameItemMsg InitFrameMouseEvent(IQelFrameBarManager* host, HWND window, UINT message, WPARAM wParam,
                                     LPARAM lParam)
{
    CQelFrameItemMsg msg;
    msg.host = host;
    msg.window = window;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.x = int(SHORT(WORD(DWORD(lParam) & 0xFFFF)));
    msg.y = int(SHORT(WORD(DWORD(lParam) >> 16)));
    return msg;
}
