// Touch panning: a finger (or pen) dragged over a window's client area
// reports a pan gesture, its start, every step and its end, with the point
// in the window's client coordinates. The program installs one handler for
// all its windows (the frame's gesture engine), which decides what the pan
// moves; the mouse never pans.
#pragma once

#include "platform/base/wintypes.h"

// Flags of a pan step.
constexpr DWORD QEL_GESTURE_BEGIN = 0x1;
constexpr DWORD QEL_GESTURE_END = 0x4;

class IQelGestureHandler
{
public:
    // A step of a pan over the window; true when the handler used it.
    virtual bool OnPanGesture(HWND window, DWORD flags, POINT client) = 0;

protected:
    ~IQelGestureHandler() = default;
};

// The handler of every window's pan gestures (null: none).
void QelSetGestureHandler(IQelGestureHandler* handler);
IQelGestureHandler* QelGetGestureHandler();
