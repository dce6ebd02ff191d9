/*
 * Runs a mouse drag as a nested message loop that returns only when the drag is over. Each message
 * is first tested for ending the drag, then moves go to the handler, and what remains is
 * dispatched. The capture marks the drag as alive: it is taken before the loop, checked on every
 * round and released at the end if still held.
 */
#include "frame/core/dragloop.h"

#include "platform/ui/messageloop.h"
#include "platform/ui/window.h"
#include "platform/win/message.h"

namespace QelDragLoopImpl {

// The modal reader of the queue, closed on every way out of the loop.
struct ModalQueue
{
    ModalQueue() { QelOpenModalQueue(); }
    ~ModalQueue() { QelCloseModalQueue(); }
    ModalQueue(const ModalQueue&) = delete;
    ModalQueue& operator=(const ModalQueue&) = delete;
};

POINT ScreenPointOf(const MSG& msg)
{
    POINT screen{};
    if (QelGetCursorScreenPos(&screen)) return screen;
    // Without a display the message's own point, made absolute.
    screen = POINT{SHORT(LOWORD(DWORD(msg.lParam))), SHORT(HIWORD(DWORD(msg.lParam)))};
    // The signed casts above keep points left of or above the window: 0xFFFB becomes -5, which for
    // a window at 100 gives 95.
    RECT origin{};
    if (msg.hwnd && QelGetWindowScreenRect(msg.hwnd, &origin)) {
        screen.x += origin.left;
        screen.y += origin.top;
    }
    return screen;
}

} // namespace QelDragLoopImpl

QelDragEnd QelRunDragLoop(const QelDragLoopOptions& options, const QelDragMoveHandler& onMove)
{
    HWND window = options.captureWindow;
    if (!window || !IsWindow(window)) return QelDragEnd::Cancelled;
    // Read before the drag's cursor is set, so that it can be restored at the end.
    const HCURSOR previousCursor = QelGetWindowCursor(window);
    if (options.cursor) QelSetWindowCursor(window, QelStandardCursor(options.cursor));
    SetCapture(window);
    QelDragEnd end = QelDragEnd::Cancelled;
    {
        QelDragLoopImpl::ModalQueue modal;
        for (;;) {
            // The window system took the capture away (another grab, the
            // window went): the drag ends as cancelled.
            if (GetCapture() != window) break;
            MSG msg{};
            const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
            if (got == 0) {
                // The quit request belongs to the outer loop.
                PostQuitMessage(int(msg.wParam));
                break;
            }
            if (got == -1) break;
            if (msg.message == WM_LBUTTONUP) {
                // The button release is used up here and does not reach the window.
                end = QelDragEnd::Accepted;
                break;
            }
            if (msg.message == WM_CAPTURECHANGED) break;
            if (msg.message == WM_RBUTTONDOWN && options.rightDownCancels) break;
            if (msg.message == WM_RBUTTONUP && options.rightUpCancels) break;
            if (msg.message == WM_KEYUP && options.keyUpCancels) break;
            if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
                if (msg.wParam == WPARAM(VK_ESCAPE) || options.anyKeyCancels) break;
                if (msg.message == WM_SYSKEYDOWN && options.sysKeyCancels) break;
                if (!options.dispatchKeys) continue;
                // A plain key press asks the handler again with the pointer unmoved; a key pressed
                // with Alt is dispatched without that.
                if (msg.message == WM_KEYDOWN && onMove && !onMove(QelDragLoopImpl::ScreenPointOf(msg))) {
                    end = QelDragEnd::Stopped;
                    break;
                }
            }
            // The press was swallowed, so its release is too; otherwise a window would see a
            // release without a press.
            if ((msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP) && !options.dispatchKeys) continue;
            if (msg.message == WM_MOUSEMOVE) {
                if (onMove && !onMove(QelDragLoopImpl::ScreenPointOf(msg))) {
                    end = QelDragEnd::Stopped;
                    break;
                }
                continue;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    // A handler or a dispatched message may have destroyed the window. A capture that has passed
    // to another window is left alone.
    if (IsWindow(window)) {
        if (GetCapture() == window) ReleaseCapture();
        if (options.cursor) QelSetWindowCursor(window, previousCursor);
    }
    return end;
}
