// What the floating windows (a floating bar, floating panes) share: the
// caption band inside the border and how the frame around it is drawn, and,
// while they are dragged by their caption, the pointer's speed, which
// decides whether a window over a place it may dock at docks there.
#pragma once

#include "platform/base/wintypes.h"

#include <chrono>

class CHDrawCtx;

// The caption band of a floating window: the top `captionHeight` rows inside
// its `border` (an empty band without a window).
RECT QelFloatCaptionRect(HWND window, int border, int captionHeight);

// The frame of a floating window in the skin's colours: the bar part's
// background (drawn in `partState`) over the client area, a border, and the
// caption band with the title in bold from 4 pixels in to `titleRight`
// (ended by an ellipsis where it does not fit; no title when null).
void QelDrawFloatFrame(CHDrawCtx& ctx, const RECT& client, const RECT& caption, LONG titleRight,
                       const WCHAR* title, DWORD partState);

// The pointer's speed during a drag: the distance (in x plus in y) it moved
// over the last sample of at least 100 ms. Docking needs a moderate speed,
// so that a window flown across a dock target stays floating.
class CQelDragSpeed
{
public:
    static constexpr int kMinDockSpeed = 3;
    static constexpr int kMaxDockSpeed = 29;

    explicit CQelDragSpeed(POINT start) : m_point(start) {}

    // Takes the pointer's place; a new sample starts when the last one is
    // 100 ms old.
    void Sample(POINT screen);
    bool MayDock() const { return m_speed >= kMinDockSpeed && m_speed <= kMaxDockSpeed; }

private:
    std::chrono::steady_clock::time_point m_time = std::chrono::steady_clock::now();
    POINT m_point;
    int m_speed = 0;
};
