/*
 * Runs message loops, possibly nested, over one locked queue and the default GLib main context.
 * Each loop attaches its own queue source and idle source, and g_loops records the nesting.
 * Posting may come from any thread, but the loop stack, reader count and idle state have no lock
 * and belong to the UI thread. Opening a modal reader holds the loops already running, so
 * GetMessageW and PeekMessageW can drain the queue; closing the last reader restarts the idle
 * calls it stopped.
 */
#include "platform/ui/messageloop.h"

#include <glib.h>

#include <algorithm>
#include <deque>
#include <mutex>
#include <vector>

namespace QelMessageLoopImpl {

// Released before a handler runs: std::mutex is not recursive, so a handler that posted a message
// would deadlock.
std::mutex g_queueLock;
std::deque<MSG> g_queue;

// Lives on the stack of QelRunMessageLoop while its sources keep its address, so they must be
// destroyed before that function returns.
struct Loop
{
    IQelMessageLoopHandler* handler = nullptr;
    GMainLoop* loop = nullptr;
    GSource* idle = nullptr;
    int exitCode = 0;
};

// The running loops of the UI thread, innermost last.
std::vector<Loop*> g_loops;
// Open modal readers, and the loops whose idle calls they stopped.
int g_modalReaders = 0;
size_t g_modalDepth = 0; // the loops running when the first reader opened
// An entry may outlast its loop, so QelCloseModalQueue looks each one up in g_loops before using
// it.
std::vector<Loop*> g_idleStopped;

// Loops that started inside the modal reading (a dialog during a drag) take
// their messages as usual; the loops under it wait.
bool Held(const Loop* loop)
{
    if (g_modalReaders == 0) return false;
    // With a depth of 1 and two loops running, g_loops[0] is held and g_loops[1], started later,
    // carries on.
    for (size_t i = 0; i < g_modalDepth && i < g_loops.size(); ++i)
        if (g_loops[i] == loop) return true;
    return false;
}

bool TakeMessage(MSG& out)
{
    std::lock_guard<std::mutex> g(g_queueLock);
    if (g_queue.empty()) return false;
    out = g_queue.front();
    g_queue.pop_front();
    return true;
}

bool QueueEmpty()
{
    std::lock_guard<std::mutex> g(g_queueLock);
    return g_queue.empty();
}

// The queue's source knows the loop it serves.
struct QueueSource
{
    // Must stay the first member, since the casts between GSource and QueueSource rely on a shared
    // address.
    GSource base;
    Loop* loop;
};

gboolean QueuePrepare(GSource* source, gint* timeout)
{
    *timeout = -1;
    return !Held(reinterpret_cast<QueueSource*>(source)->loop) && !QueueEmpty();
}

// Asked again after the poll, because a message may have arrived during the wait.
gboolean QueueCheck(GSource* source)
{
    return !Held(reinterpret_cast<QueueSource*>(source)->loop) && !QueueEmpty();
}

void Append(const MSG& msg)
{
    {
        std::lock_guard<std::mutex> g(g_queueLock);
        g_queue.push_back(msg);
    }
    // Without this a loop asleep in its poll would not notice a message from another thread until
    // some other event came.
    g_main_context_wakeup(g_main_context_default());
}

gboolean QueueDispatch(GSource* source, GSourceFunc, gpointer)
{
    Loop* loop = reinterpret_cast<QueueSource*>(source)->loop;
    MSG msg;
    // Another source's handler may have emptied the queue since the check.
    if (!TakeMessage(msg)) return G_SOURCE_CONTINUE;
    if (msg.message == WM_QUIT) {
        loop->exitCode = int(msg.wParam);
        g_main_loop_quit(loop->loop);
        return G_SOURCE_CONTINUE;
    }
    loop->handler->RunMessage(msg);
    return G_SOURCE_CONTINUE;
}

GSourceFuncs g_queueFuncs = {QueuePrepare, QueueCheck, QueueDispatch, nullptr, nullptr, nullptr};

gboolean IdleCall(gpointer data)
{
    Loop* loop = static_cast<Loop*>(data);
    if (loop->handler->RunIdle()) return G_SOURCE_CONTINUE;
    // Already null when RunIdle itself opened a modal reader, because StopIdle has then released
    // the source.
    if (loop->idle) {
        g_source_unref(loop->idle);
        loop->idle = nullptr;
    }
    return G_SOURCE_REMOVE;
}

void StartIdle(Loop& loop)
{
    if (loop.idle) return;
    loop.idle = g_idle_source_new();
    g_source_set_priority(loop.idle, G_PRIORITY_DEFAULT_IDLE);
    g_source_set_callback(loop.idle, IdleCall, &loop, nullptr);
    g_source_attach(loop.idle, g_main_loop_get_context(loop.loop));
}

void StopIdle(Loop& loop)
{
    if (!loop.idle) return;
    // Destroy detaches the source from the context; dropping the reference alone would leave it
    // attached with a pointer to the loop.
    g_source_destroy(loop.idle);
    g_source_unref(loop.idle);
    loop.idle = nullptr;
}

} // namespace QelMessageLoopImpl

int QelRunMessageLoop(IQelMessageLoopHandler& handler)
{
    using namespace QelMessageLoopImpl;
    GMainContext* context = g_main_context_default();
    Loop loop;
    loop.handler = &handler;
    loop.loop = g_main_loop_new(context, FALSE);
    GSource* queue = g_source_new(&g_queueFuncs, sizeof(QueueSource));
    reinterpret_cast<QueueSource*>(queue)->loop = &loop;
    g_source_set_priority(queue, G_PRIORITY_DEFAULT);
    g_source_attach(queue, context);
    g_loops.push_back(&loop);
    StartIdle(loop);
    g_main_loop_run(loop.loop);
    StopIdle(loop);
    g_loops.pop_back();
    g_source_destroy(queue);
    g_source_unref(queue);
    g_main_loop_unref(loop.loop);
    return loop.exitCode;
}

void QelStartIdle()
{
    using namespace QelMessageLoopImpl;
    if (g_loops.empty()) return;
    if (Held(g_loops.back())) {
        // Turned on when the modal reading ends.
        if (std::find(g_idleStopped.begin(), g_idleStopped.end(), g_loops.back()) == g_idleStopped.end())
            g_idleStopped.push_back(g_loops.back());
        return;
    }
    StartIdle(*g_loops.back());
}

bool QelInNestedLoopPass()
{
    // The depth is 1 in a handler of the outermost pass and 2 in one dispatched by a loop that
    // handler runs.
    return g_main_depth() > 1;
}

bool QelIsIdleOn()
{
    using namespace QelMessageLoopImpl;
    return !g_loops.empty() && g_loops.back()->idle != nullptr;
}

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG msg;
    msg.hwnd = window;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    // Microseconds become milliseconds cut to 32 bits, so the value wraps after about 49.7 days.
    msg.time = DWORD(g_get_monotonic_time() / 1000);
    QelMessageLoopImpl::Append(msg);
    return TRUE;
}

void PostQuitMessage(int exitCode)
{
    // Quitting goes through the queue, so messages posted earlier are taken first.
    PostMessageW(nullptr, WM_QUIT, WPARAM(exitCode), 0);
}

BOOL PeekMessageW(MSG* msg, HWND window, UINT first, UINT last, UINT remove)
{
    using namespace QelMessageLoopImpl;
    if (window || first || last) return FALSE;
    // Comes before the lock because handlers dispatched here may call Append, which takes the same
    // mutex.
    if (g_modalReaders > 0) g_main_context_iteration(g_main_context_default(), FALSE);
    std::lock_guard<std::mutex> g(g_queueLock);
    if (g_queue.empty()) return FALSE;
    if (msg) *msg = g_queue.front();
    if (remove & PM_REMOVE) g_queue.pop_front();
    return TRUE;
}

// Goes to the queue while a modal reader is open with no newer loop inside it, straight to the
// window when no loop runs, and otherwise to the innermost handler.
void QelRouteMessage(const MSG& msg)
{
    using namespace QelMessageLoopImpl;
    // A paint is only possible inside the window system's draw call: it is
    // never queued for a modal reader (a drag's window keeps painting).
    if (g_modalReaders > 0 && g_loops.size() <= g_modalDepth && msg.message == WM_PAINT)
        DispatchMessageW(&msg);
    else if (g_modalReaders > 0 && g_loops.size() <= g_modalDepth)
        Append(msg);
    else if (g_loops.empty())
        DispatchMessageW(&msg);
    else
        g_loops.back()->handler->RunMessage(msg);
}

void QelOpenModalQueue()
{
    using namespace QelMessageLoopImpl;
    // Readers nest: the first one records the depth and stops the idle calls, later ones are just
    // counted.
    if (g_modalReaders++ > 0) return;
    g_modalDepth = g_loops.size();
    for (Loop* loop : g_loops)
        if (loop->idle) {
            StopIdle(*loop);
            g_idleStopped.push_back(loop);
        }
}

void QelCloseModalQueue()
{
    using namespace QelMessageLoopImpl;
    if (g_modalReaders == 0 || --g_modalReaders > 0) return;
    std::vector<Loop*> stopped;
    stopped.swap(g_idleStopped);
    for (Loop* loop : stopped)
        if (std::find(g_loops.begin(), g_loops.end(), loop) != g_loops.end()) StartIdle(*loop);
    // Messages that came in meanwhile go to the running loop.
    if (!QueueEmpty()) g_main_context_wakeup(g_main_context_default());
}

BOOL GetMessageW(MSG* msg, HWND window, UINT first, UINT last)
{
    using namespace QelMessageLoopImpl;
    if (window || first || last || g_modalReaders == 0) return -1;
    MSG taken;
    // One pass may dispatch nothing but timers or paints and leave the queue empty, so the wait
    // repeats.
    while (!TakeMessage(taken))
        g_main_context_iteration(g_main_context_default(), TRUE);
    if (msg) *msg = taken;
    return taken.message == WM_QUIT ? FALSE : TRUE;
}
