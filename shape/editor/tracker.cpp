/*
 * Runs a mouse drag as a modal loop over the thread's message queue and measures whether the
 * pointer has moved far enough to count as a drag. Each turn lets the listener do idle work until
 * a message waits, then drains the queue: moves and keys go to the listener, while Esc, Return, a
 * button release or the quit message end the loop at once. A listener's cancel request is looked
 * at only after the drain.
 */
#include "shape/editor/tracker.h"

#include "platform/ui/messageloop.h"
#include "shape/core/units.h"
#include "shape/render/surface.h"

#include <cmath>

namespace Qel::Shape {

namespace {

// The modal reading of the queue lasts as long as the loop.
class TrackerModalQueue
{
public:
    TrackerModalQueue() { QelOpenModalQueue(); }
    ~TrackerModalQueue() { QelCloseModalQueue(); }
    TrackerModalQueue(const TrackerModalQueue&) = delete;
    TrackerModalQueue& operator=(const TrackerModalQueue&) = delete;
};

bool TrackerQueuePending()
{
    MSG peeked;
    return PeekMessageW(&peeked, nullptr, 0, 0, PM_NOREMOVE) != FALSE;
}

} // namespace

bool TrackingLoop(Editor::TrackerMessageListener& listener, Render::Surface& surface)
{
    const PointF origin = surface.GetOffset();
    float zoom = surface.GetScale().width;
    if (zoom == 0) zoom = 1;
    bool lastResult = false;
    // Closed by its destructor, so that each return below also ends the modal reading.
    TrackerModalQueue modal;

    for (;;) {
        // Idle phase: the listener works while nothing waits.
        while (!TrackerQueuePending())
            if (listener.OnIdle()) break;
        // Messages until the queue is drained.
        do {
            MSG msg;
            const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
            if (got == 0) {
                PostQuitMessage(0);
                return false;
            }
            // The read failed and msg holds nothing usable; continue goes to the loop's condition,
            // not straight to another read.
            if (got == -1) continue;
            switch (msg.message) {
            // Taken off the queue and dropped, so that no window reacts to them during the drag.
            case WM_CANCELMODE:
            case WM_SETCURSOR:
            case WM_LBUTTONDOWN:
            case WM_RBUTTONDOWN:
                break;
            case WM_KEYDOWN:
                if (msg.wParam == VK_ESCAPE) return false;
                if (msg.wParam == VK_RETURN) return true;
                lastResult = listener.OnKeyDown();
                break;
            case WM_SYSKEYDOWN:
                lastResult = listener.OnKeyDown();
                break;
            case WM_KEYUP:
            case WM_SYSKEYUP:
                lastResult = listener.OnKeyUp();
                break;
            case WM_MOUSEMOVE: {
                // The halves are signed: 0xFFFF must become -1, not 65535, when the mouse is left
                // of or above the window.
                const Point device{int(SHORT(LOWORD(DWORD(msg.lParam)))),
                                   int(SHORT(HIWORD(DWORD(msg.lParam))))};
                lastResult = listener.OnMouseMove(surface, DeviceToUnits(device, origin, zoom));
                break;
            }
            case WM_LBUTTONUP:
            case WM_RBUTTONUP:
                return true;
            default:
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
                break;
            }
        } while (TrackerQueuePending());
        if (lastResult) return false;
    }
}

bool IsBeyondDragThreshold(PointF first, PointF second, float zoom)
{
    const int dx = UnitsToDevice(std::fabs(second.x - first.x), zoom);
    const int dy = UnitsToDevice(std::fabs(second.y - first.y), zoom);
    // Exactly 4 pixels is still a click; 5 on one axis is enough.
    return dx > 4 || dy > 4;
}

} // namespace Qel::Shape
