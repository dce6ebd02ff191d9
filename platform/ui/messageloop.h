// The program's message loop on the GLib main context: a queue of posted
// messages (a GLib source at default priority) and idle calls (an idle
// source, which runs only while no other source of the context is ready).
// Window-system events are dispatched by their own GLib sources while the
// loop runs.
#pragma once

#include "platform/win/message.h"

constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;

class IQelMessageLoopHandler
{
public:
    // One idle call; false stops the idle calls until QelStartIdle.
    virtual bool RunIdle() = 0;
    // One message taken from the queue (never WM_QUIT).
    virtual void RunMessage(const MSG& msg) = 0;

protected:
    ~IQelMessageLoopHandler() = default;
};

// Runs the default main context on the calling thread until a WM_QUIT is
// taken from the queue and answers its wParam. Idle calls are on at the
// start. Loops may nest; a quit message ends the innermost one.
int QelRunMessageLoop(IQelMessageLoopHandler& handler);
// Turns the idle calls of the innermost running loop on again.
void QelStartIdle();
// Whether the innermost running loop has its idle calls on.
bool QelIsIdleOn();
// Whether the caller runs inside a nested pass of the main context: a
// handler of one of its events runs a loop of its own (a dialog, a wait)
// that dispatched the caller.
[[nodiscard]] bool QelInNestedLoopPass();

// Appends a message to the queue (from any thread) and wakes the loop.
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// The first queued message, taken out of the queue with PM_REMOVE; FALSE
// when the queue is empty. Window and message filters are not supported:
// they must be null and 0.
[[nodiscard]] BOOL PeekMessageW(MSG* msg, HWND window, UINT first, UINT last, UINT remove);

// Modal reading of the queue, for a loop of the program's own that runs
// inside a window procedure (a mouse drag). While a reader is open the
// window system's events go into the queue, the running loops take no
// messages and make no idle calls (they resume when the last reader
// closes), and PeekMessageW first lets the main context dispatch what is
// ready (window events, timers, paints) without waiting.
void QelOpenModalQueue();
void QelCloseModalQueue();
// The first queued message, taken out of the queue; waits (dispatching the
// main context) until there is one. FALSE for WM_QUIT, else TRUE. Only while
// a modal reader is open; filters must be null and 0 (-1 otherwise).
[[nodiscard]] BOOL GetMessageW(MSG* msg, HWND window, UINT first, UINT last);
