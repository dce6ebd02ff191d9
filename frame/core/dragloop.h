// QelRunDragLoop: the modal loop of a mouse drag (a splitter, a bar torn off
// its row, a floating window moved by its caption). It captures the mouse on
// a window, reads the message queue modally and hands every pointer move to
// the caller as a screen point, until the left button is released
// (accepted), Escape, another key or the right button is pressed
// (cancelled), the capture is taken away (cancelled) or the program is asked
// to quit (cancelled, and the quit request is posted again so that the outer
// loop ends too). Other messages are dispatched, so that windows keep
// painting. The loop never waits in a busy loop: it sleeps in the queue.
#pragma once

#include "platform/base/wintypes.h"

#include <functional>

enum class QelDragEnd
{
    Accepted,
    Cancelled,
    // The move handler asked to stop (it has finished the drag itself).
    Stopped,
};

struct QelDragLoopOptions
{
    // The window that holds the capture during the drag.
    HWND captureWindow = nullptr;
    // Whether a key other than Escape also cancels the drag.
    bool anyKeyCancels = true;
    // Whether a key's release, the right button's release and the right
    // button's press cancel the drag too.
    bool keyUpCancels = false;
    bool rightUpCancels = false;
    bool rightDownCancels = true;
    // Whether any key pressed with Alt (Escape aside) cancels the drag.
    bool sysKeyCancels = false;
    // Keys that do not end the drag go on to their windows (else they are
    // swallowed), and a key press hands the pointer's place to the move
    // handler as a move does.
    bool dispatchKeys = false;
    // The pointer shape during the drag (0: unchanged), a standard cursor id.
    UINT cursor = 0;
};

// Called for every pointer move with the pointer's screen position; false
// ends the loop with QelDragEnd::Stopped.
using QelDragMoveHandler = std::function<bool(POINT screen)>;

QelDragEnd QelRunDragLoop(const QelDragLoopOptions& options, const QelDragMoveHandler& onMove);
