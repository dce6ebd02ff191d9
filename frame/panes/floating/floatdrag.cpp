#include "frame/panes/floating/floatdrag.h"

#include "platform/ui/window.h"

#include <cstdlib>

RECT QelFloatCaptionRect(HWND window, int border, int captionHeight)
{
    RECT client{};
    if (window) GetClientRect(window, &client);
    return RECT{client.left + border, client.top + border, client.right - border,
                client.top + border + captionHeight};
}

void CQelDragSpeed::Sample(POINT screen)
{
    const auto now = std::chrono::steady_clock::now();
    if (now - m_time > std::chrono::milliseconds(100)) {
        m_speed = std::abs(int(screen.x - m_point.x)) + std::abs(int(screen.y - m_point.y));
        m_point = screen;
        m_time = now;
    }
}
