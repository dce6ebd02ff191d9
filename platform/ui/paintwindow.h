// One paint of a window: the paint is begun, `draw(ctx, client)` draws with
// a draw context on it over the window's client rectangle, and the paint
// ends. Nothing is drawn when the window has nothing to paint on.
#pragma once

#include "platform/ui/drawctx.h"
#include "platform/ui/window.h"

template <typename Draw>
void QelPaintWindow(HWND window, Draw&& draw)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    if (!dc) return;
    {
        CHDrawCtx ctx(dc);
        RECT client{};
        client = QelGetClientRect(window);
        draw(ctx, static_cast<const RECT&>(client));
    }
    EndPaint(window, &paint);
}
