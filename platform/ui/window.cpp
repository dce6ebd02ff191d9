/*
 * Keeps a record for each window, with its size, style, title and procedure, and carries out the
 * window calls on it. A handle is the record's address, looked up in g_windows before use. Where a
 * record has widgets the call goes on to the toolkit; without them the record is changed here and
 * the procedure gets the messages directly, so programs also run without a display. Messages reach
 * procedures through Deliver, which may run code that destroys the window. Frame callbacks,
 * capture, cursors and tooltips are built on the same records and belong to the UI thread.
 */
#include "platform/ui/window.h"

#include "platform/base/atomicfile.h"
#include "platform/base/convert.h"
#include "platform/base/log.h"
#include "platform/base/nodestructor.h"
#include "platform/ui/messageloop.h"
#include "platform/ui/toolkit.h"
#include "platform/ui/tooltip.h"
#include "platform/ui/ui.h"
#include "platform/ui/windowlayer.h"
#include "platform/win/dc.h"
#include "platform/win/window.h"

#include <cairo.h>
#include <glib.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace QelWindowLayer {

// The records by address (the handle), owned here. UI thread only. Never
// destroyed: a window still open at exit keeps its record and procedure.
QelNoDestructor<std::map<const Window*, std::unique_ptr<Window>>> g_windows;
// Points into the table without owning; DestroyWindow clears it before the record goes.
Window* g_focus = nullptr;

std::map<const Window*, std::unique_ptr<Window>>& Windows()
{
    return *g_windows;
}

Window*& Focus()
{
    return g_focus;
}

// Kept as a handle, not a record, so GetCapture can look it up and answer null when the window is
// gone.
HWND g_capture = nullptr;

HWND& Capture()
{
    return g_capture;
}

// The handle is compared as a key and not dereferenced, so one whose record is gone may be passed
// in. A window being destroyed is still found until its record leaves the table, which is why many
// callers test destroying as well.
Window* Find(HWND handle)
{
    const auto it = g_windows->find(reinterpret_cast<const Window*>(handle));
    return it != g_windows->end() ? it->second.get() : nullptr;
}

// A null record gives a null handle, which GetFocus and SetFocus rely on when nothing has the
// focus.
HWND Handle(Window* w)
{
    return reinterpret_cast<HWND>(w);
}

// How many window procedures are on the stack now; a message sent from inside a procedure makes it
// 2.
int g_procDepth = 0;

LRESULT Deliver(Window* w, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!w->proc) return 0;
    // The count goes down in a destructor, so it stays right when the procedure throws.
    struct Running
    {
        Running() { ++g_procDepth; }
        ~Running() { --g_procDepth; }
    } running;
    return w->proc->WindowProc(Handle(w), message, wParam, lParam);
}

// Keeps a C++ exception from unwinding through the C frames of a GLib or GTK callback: it is
// logged with the name of the place and dropped.
void Guarded(const char* what, void (*body)(void*), void* context)
{
    try {
        body(context);
    } catch (const std::exception& e) {
        QelLogWarning((std::string("window layer: ") + what + ": " + e.what()).c_str());
    } catch (...) {
        QelLogWarning((std::string("window layer: ") + what + ": unknown exception").c_str());
    }
}

void Route(Window* w, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG msg;
    msg.hwnd = Handle(w);
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    // Microseconds to milliseconds. The 32-bit value wraps after about 49.7 days, so times should
    // be compared by their difference.
    msg.time = DWORD(g_get_monotonic_time() / 1000);
    QelRouteMessage(msg);
}

// Frame callbacks, found by id (a GTK tick or a GLib source holds only the
// id, so a callback removed meanwhile is simply not found).
struct FrameTick
{
    Window* w = nullptr;
    QelFrameCallback callback = nullptr;
    void* context = nullptr;
    unsigned tickId = 0; // a tick callback of the window's drawing area
    guint source = 0;    // or a timeout without a display
};
// Shared pointers let a running callback remove its own entry while RunFrameTick still holds the
// record.
std::map<UINT, std::shared_ptr<FrameTick>> g_frameTicks;
// Ids start at 1 because QelAddFrameCallback answers 0 for failure.
UINT g_nextFrameTick = 1;

// Runs one callback for the toolkit's tick or the timeout. An unknown id does nothing, and a
// window that is gone or being destroyed is skipped before its callback could use it.
void RunFrameTick(UINT id, long long time)
{
    const auto it = g_frameTicks.find(id);
    if (it == g_frameTicks.end()) return;
    const std::shared_ptr<FrameTick> tick = it->second;
    Guarded("frame", [&] {
        if (Find(Handle(tick->w)) && !tick->w->destroying) tick->callback(tick->context, time);
    });
}

bool FrameTickExists(UINT id)
{
    return g_frameTicks.count(id) != 0;
}

// The timeout of a window without a drawing area; its data is the id itself packed into the
// pointer, so there is nothing to free.
gboolean OnFrameTimeout(gpointer data)
{
    const UINT id = GPOINTER_TO_UINT(data);
    const auto it = g_frameTicks.find(id);
    if (it == g_frameTicks.end()) return G_SOURCE_REMOVE;
    RunFrameTick(id, g_get_monotonic_time());
    // Looked up afresh, since the callback may have removed itself or destroyed its window. The
    // answer then ends the source.
    const auto after = g_frameTicks.find(id);
    if (after == g_frameTicks.end()) return G_SOURCE_REMOVE;
    return G_SOURCE_CONTINUE;
}

void RemoveFrameTicksOf(Window* w)
{
    for (auto it = g_frameTicks.begin(); it != g_frameTicks.end();) {
        if (it->second->w == w) {
            // The copy keeps the ids readable after the entry is erased. Erasing first also means
            // that nothing run by the removal finds the callback any more.
            const std::shared_ptr<FrameTick> tick = it->second;
            it = g_frameTicks.erase(it);
            if (tick->tickId && w->area) QelUiWidgetToolkit()->RemoveFrameTick(w, tick->tickId);
            if (tick->source) g_source_remove(tick->source);
        } else {
            ++it;
        }
    }
}

void DropWidgets(Window* w)
{
    // The ticks go first, while the drawing area they are attached to still exists. A record
    // without widgets has just its timeouts to lose.
    RemoveFrameTicksOf(w);
    if (!w->window) return;
    QelUiWidgetToolkit()->DropWidgets(w);
}

// The window system's queries (FindWindowW, SendMessageW ...) over these
// windows.
class System final : public IQelWindowSystem
{
public:
    // A null class or title matches any window. The table is ordered by address, so among several
    // matches the one found is not necessarily the oldest or the topmost.
    HWND FindTopLevel(const WCHAR* className, const WCHAR* title) override
    {
        for (const auto& [key, w] : *g_windows) {
            if (w->destroying) continue;
            if (className && w->className != className) continue;
            if (title && w->title != title) continue;
            return Handle(w.get());
        }
        return nullptr;
    }
    HWND Owner(HWND window) override
    {
        // A tool window's owner, while it still exists.
        Window* w = Find(window);
        return w && w->toolOwnerHandle && Find(w->toolOwnerHandle) ? w->toolOwnerHandle : nullptr;
    }
    HWND LastActivePopup(HWND) override { return nullptr; }
    std::u16string ClassName(HWND window) override
    {
        Window* w = Find(window);
        return w ? w->className : std::u16string();
    }
    LONG Style(HWND window) override
    {
        Window* w = Find(window);
        // Visibility and the disabled state live in flags of their own and are merged in here; the
        // stored style never carries WS_VISIBLE.
        return w ? LONG(w->style | (w->visible ? WS_VISIBLE : 0) | (w->disabled ? WS_DISABLED : 0)) : 0;
    }
    LONG ExStyle(HWND window) override
    {
        Window* w = Find(window);
        return w ? LONG(w->exStyle) : 0;
    }
    // The result tells whether the window was disabled before, not whether the call worked.
    // QelMessageBox uses it to decide whether to enable its owner again. WM_ENABLE is sent just
    // for a real change.
    BOOL Enable(HWND window, BOOL enable) override
    {
        Window* w = Find(window);
        if (!w) return FALSE;
        const bool wasDisabled = w->disabled;
        w->disabled = enable == FALSE;
        if (w->window) QelUiWidgetToolkit()->EnableWindow(w, enable != FALSE);
        // The window hears of a change of its state, as it does elsewhere.
        if (wasDisabled != w->disabled && !w->destroying) Deliver(w, WM_ENABLE, enable ? TRUE : FALSE, 0);
        return wasDisabled ? TRUE : FALSE;
    }
    BOOL Update(HWND window) override
    {
        Window* w = Find(window);
        if (!w) return FALSE;
        // The frame clock paints what waits; nothing to force here.
        return TRUE;
    }
    // Calls the procedure directly, without the queue, and returns its result. An unknown window
    // answers 0.
    LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        Window* w = Find(window);
        return w ? Deliver(w, message, wParam, lParam) : 0;
    }
};

// A window's device context outside its paint (GetDC): it draws into a
// scratch picture of the client area's size, so what is drawn there is not
// shown (a window shows what its WM_PAINT draws); it serves measuring and
// finding the window the drawing is for (WindowFromDC).
struct ScratchDc
{
    cairo_surface_t* image = nullptr;
    cairo_t* cr = nullptr;
};
std::mutex g_scratchLock;
// The cairo objects behind each context GetWindowDc gave out. They are freed when ReleaseWindowDc
// gets that context back, so each successful call needs its release.
std::map<HDC, ScratchDc> g_scratch;

HDC GetWindowDc(HWND window)
{
    Window* w = Find(window);
    if (!w || w->destroying) return nullptr;
    ScratchDc scratch;
    // At least one pixel each way, so a window of no width or height still gets a usable picture.
    scratch.image =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(w->width, 1), std::max(w->height, 1));
    scratch.cr = cairo_create(scratch.image);
    // cairo_create on a failed surface returns a context in an error state, so this one test
    // covers both objects.
    HDC dc = cairo_status(scratch.cr) == CAIRO_STATUS_SUCCESS
                 ? QelCreateDeviceContext(scratch.cr, w->width, w->height)
                 : nullptr;
    if (!dc) {
        cairo_destroy(scratch.cr);
        cairo_surface_destroy(scratch.image);
        return nullptr;
    }
    QelSetDeviceContextWindow(dc, window);
    std::lock_guard<std::mutex> lock(g_scratchLock);
    g_scratch.emplace(dc, scratch);
    return dc;
}

// Takes the entry out under the lock and frees it outside. A context not in the table answers 0,
// which makes a second release do nothing.
int ReleaseWindowDc(HWND, HDC dc)
{
    ScratchDc scratch;
    {
        std::lock_guard<std::mutex> lock(g_scratchLock);
        const auto it = g_scratch.find(dc);
        if (it == g_scratch.end()) return 0;
        scratch = it->second;
        g_scratch.erase(it);
    }
    // The device context goes before the cairo context it draws with, and that one before its
    // picture.
    QelDeleteDeviceContext(dc);
    cairo_destroy(scratch.cr);
    cairo_surface_destroy(scratch.image);
    return 1;
}

// Called wherever the window system must be in place, starting with the first QelCreateWindow. The
// system is set again on each call, the provider of device contexts just once.
System& TheSystem()
{
    static System system;
    QelSetWindowSystem(&system);
    [[maybe_unused]] static const bool dcProvider = [] {
        QelSetWindowDCProvider(GetWindowDc, ReleaseWindowDc);
        return true;
    }();
    return system;
}

std::mutex g_messageLock;
std::map<std::u16string, UINT> g_messages;

// A cairo picture of straight-alpha ARGB pixels (rows of width words),
// premultiplied as cairo keeps them; null when cairo cannot make it.
cairo_surface_t* PremultipliedSurface(int width, int height, const DWORD* argb)
{
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(image);
        return nullptr;
    }
    // cairo needs this flush before its pixels are touched directly, and the mark_dirty below once
    // they are changed.
    cairo_surface_flush(image);
    unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    for (int row = 0; row < height; ++row) {
        // Output rows are found by cairo's stride, which may be wider than the picture; the input
        // rows follow each other without gaps.
        auto* out = reinterpret_cast<uint32_t*>(data + size_t(row) * size_t(stride));
        const DWORD* in = argb + size_t(row) * size_t(width);
        for (int col = 0; col < width; ++col) {
            const uint32_t p = in[col];
            const uint32_t a = p >> 24;
            // Adding 127 rounds to the nearest value instead of down: 255 at alpha 128 gives
            // (32640 + 127) / 255 = 128. Opaque pixels are copied as they are.
            const auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
            out[col] =
                a == 255 ? p
                         : a << 24 | mul((p >> 16) & 0xFF) << 16 | mul((p >> 8) & 0xFF) << 8 | mul(p & 0xFF);
        }
    }
    cairo_surface_mark_dirty(image);
    return image;
}

} // namespace QelWindowLayer

// Builds the record, puts it in the table, makes the widgets if there is a display, then sends
// WM_CREATE and asks for the smallest size. A null result means that the procedure refused the
// window.
HWND QelCreateWindow(const QelWindowCreate& create)
{
    using namespace QelWindowLayer;
    TheSystem();
    auto record = std::make_unique<Window>();
    Window* w = record.get();
    w->proc = create.proc;
    w->className = create.className ? create.className : u"";
    w->title = create.title ? create.title : u"";
    // The visible flag holds this state instead, and ShowWindow is what changes it.
    w->style = create.style & ~WS_VISIBLE;
    w->menuPopup = create.menuPopup;
    w->noActivate = create.noActivate;
    w->topmost = create.topmost;
    w->toolOwner = create.toolOwner ? Find(create.toolOwner) : nullptr;
    w->toolOwnerHandle = w->toolOwner ? create.toolOwner : nullptr;
    const int width = int(create.rect.right - create.rect.left);
    const int height = int(create.rect.bottom - create.rect.top);
    // Width and height fall back separately: a rectangle 400 wide and 0 high becomes 400 by
    // kDefaultHeight.
    w->width = width > 0 ? width : kDefaultWidth;
    w->height = height > 0 ? height : kDefaultHeight;
    // In the table before the widgets are made and WM_CREATE is sent, so that calls on the handle
    // from either find the window. Moving the pointer leaves the record where it is, so w stays
    // good.
    g_windows->emplace(w, std::move(record));
    if (IQelUiToolkit* toolkit = QelUiToolkit()) toolkit->MakeWidgets(w);
    // The owner is only needed to make the widgets; it may go first.
    w->toolOwner = nullptr;
    // An answer of -1 refuses the window. It goes through the whole of DestroyWindow, so the
    // procedure still gets WM_DESTROY and its final message.
    if (Deliver(w, WM_CREATE, 0, 0) == LRESULT(-1)) {
        DestroyWindow(Handle(w));
        return nullptr;
    }
    // The smallest size the window may be dragged to.
    if (Find(Handle(w)) && !w->menuPopup) {
        MINMAXINFO limits{};
        Deliver(w, WM_GETMINMAXINFO, 0, LPARAM(&limits));
        // The structure starts zeroed, so a procedure that ignores the message sets no minimum;
        // negative answers count as none.
        w->minWidth = std::max(0, int(limits.ptMinTrackSize.x));
        w->minHeight = std::max(0, int(limits.ptMinTrackSize.y));
        if ((w->minWidth || w->minHeight) && w->window)
            QelUiWidgetToolkit()->SetMinClientSize(w, w->minWidth, w->minHeight);
    }
    return Handle(w);
}

// Runs in a fixed order: mark the window, send WM_DESTROY while the record and widgets still
// exist, drop the widgets, take the record out of the table, and send the final message last.
BOOL DestroyWindow(HWND window)
{
    using namespace QelWindowLayer;
    Window* w = Find(window);
    if (!w || w->destroying) return FALSE;
    // Set before any message, so a second DestroyWindow from inside WM_DESTROY answers FALSE
    // instead of starting over.
    w->destroying = true;
    Deliver(w, WM_DESTROY, 0, 0);
    DropWidgets(w);
    if (g_focus == w) g_focus = nullptr;
    // The window is out of the table already: the final message sees a
    // handle that no longer finds it, and the record (with the procedure it
    // keeps) goes after it.
    const auto entry = g_windows->find(w);
    // Moved out so that erasing the entry does not free the record. It is freed at the return,
    // after OnFinalMessage, together with a procedure adopted by the window.
    const std::unique_ptr<Window> record = std::move(entry->second);
    g_windows->erase(entry);
    if (IQelWindowProc* proc = w->proc) proc->OnFinalMessage(window);
    return TRUE;
}

// The window takes ownership of the procedure. When the call answers FALSE the procedure is
// deleted with the argument, so the caller must not go on using it.
BOOL QelAdoptWindowProc(HWND window, std::unique_ptr<IQelOwnedWindowProc> proc)
{
    QelWindowLayer::Window* w = QelWindowLayer::Find(window);
    if (!w || w->destroying || !proc) return FALSE;
    // Redirected first: the next assignment deletes the procedure owned before, and proc must not
    // point to it then.
    w->proc = proc.get();
    w->ownedProc = std::move(proc);
    return TRUE;
}

UINT QelAddFrameCallback(HWND window, QelFrameCallback callback, void* context)
{
    using namespace QelWindowLayer;
    Window* w = Find(window);
    if (!w || w->destroying || !callback) return 0;
    const UINT id = g_nextFrameTick++;
    auto tick = std::make_shared<FrameTick>();
    tick->w = w;
    tick->callback = callback;
    tick->context = context;
    // Entered before the tick is asked for, so that a first call finds its entry.
    g_frameTicks[id] = tick;
    // A drawing area gives ticks in step with its frames. Without one a 16 ms timeout takes their
    // place, about 62 calls a second.
    if (w->area)
        tick->tickId = QelUiWidgetToolkit()->AddFrameTick(w, id);
    else
        tick->source = g_timeout_add(16, OnFrameTimeout, GUINT_TO_POINTER(id));
    return id;
}

void QelRemoveFrameCallback(UINT id)
{
    using namespace QelWindowLayer;
    const auto it = g_frameTicks.find(id);
    if (it == g_frameTicks.end()) return;
    // Keeps the record readable after the erase. An id that is unknown or already removed returned
    // above, so removing twice does nothing.
    const std::shared_ptr<FrameTick> tick = it->second;
    g_frameTicks.erase(it);
    if (tick->tickId && tick->w->area) QelUiWidgetToolkit()->RemoveFrameTick(tick->w, tick->tickId);
    // A timeout removing itself from inside its callback is ended by its
    // own answer instead.
    if (tick->source && g_main_current_source() != g_main_context_find_source_by_id(nullptr, tick->source))
        g_source_remove(tick->source);
}

// Windows with widgets leave the whole change to the toolkit. A record gets WM_SIZE here, and just
// when its size really differs.
BOOL QelShowFullScreen(HWND window, const RECT& monitor)
{
    using namespace QelWindowLayer;
    Window* w = Find(window);
    if (!w || w->destroying) return FALSE;
    const int width = int(monitor.right - monitor.left);
    const int height = int(monitor.bottom - monitor.top);
    if (width <= 0 || height <= 0) return FALSE;
    if (!w->window) {
        // A record only: it takes the monitor's size at once.
        w->visible = true;
        if (w->width != width || w->height != height) {
            w->width = width;
            w->height = height;
            Deliver(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(WORD(width), WORD(height)));
        }
        return TRUE;
    }
    QelUiWidgetToolkit()->ShowFullScreen(w, monitor);
    return TRUE;
}

BOOL IsWindow(HWND window)
{
    QelWindowLayer::Window* w = QelWindowLayer::Find(window);
    return w && !w->destroying;
}

// Posts to the windows owned by the given one, but not to that window itself; a null window means
// every window. If A owns B and B owns C, a deep call on A reaches B and C, a shallow one B alone.
void PostMessageToDescendants(HWND window, UINT message, WPARAM wParam, LPARAM lParam, BOOL deep)
{
    // The handles first: a posted message runs later, when the records may
    // have changed.
    std::vector<HWND> targets;
    std::vector<HWND> parents;
    if (window) parents.push_back(window);
    for (const auto& [key, w] : QelWindowLayer::Windows()) {
        if (!w || w->destroying) continue;
        if (!window) targets.push_back(QelWindowLayer::Handle(w.get()));
    }
    // The list grows while it is walked, level by level, so the index and size are read afresh
    // each time.
    for (size_t next = 0; next < parents.size(); ++next)
        for (const auto& [key, w] : QelWindowLayer::Windows()) {
            if (!w || w->destroying || w->toolOwnerHandle != parents[next]) continue;
            const HWND child = QelWindowLayer::Handle(w.get());
            // Each window is taken once, which also ends the walk if owners were ever to form a
            // ring.
            if (std::find(targets.begin(), targets.end(), child) != targets.end()) continue;
            targets.push_back(child);
            if (deep) parents.push_back(child);
        }
    for (HWND target : targets)
        PostMessageW(target, message, wParam, lParam);
}

// The procedure is borrowed and has to outlive its use by the window. Null is allowed and makes
// Deliver answer 0 to everything. It also works while the window is being destroyed, and the final
// message then goes to the new procedure.
BOOL QelSetWindowProc(HWND window, IQelWindowProc* proc)
{
    QelWindowLayer::Window* w = QelWindowLayer::Find(window);
    if (!w) return FALSE;
    w->proc = proc;
    return TRUE;
}

BOOL IsWindowEnabled(HWND window)
{
    QelWindowLayer::Window* w = QelWindowLayer::Find(window);
    return w && !w->disabled ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND window)
{
    QelWindowLayer::Window* w = QelWindowLayer::Find(window);
    return w && w->visible;
}

// Returns whether the window was visible before, not whether the call worked.
BOOL ShowWindow(HWND window, int command)
{
    using namespace QelWindowLayer;
    Window* w = Find(window);
    if (!w || w->destroying) return FALSE;
    const BOOL was = w->visible;
    // Set before the toolkit call and the message, so a handler of WM_SHOWWINDOW already sees the
    // new state.
    w->visible = command != SW_HIDE;
    // A window of the window system learns its state from it; a window
    // without a display takes the command's.
    if (w->window)
        QelUiWidgetToolkit()->ShowWindow(w, command);
    else if (command == SW_SHOWMAXIMIZED || command == SW_RESTORE || command == SW_SHOWNORMAL)
        w->maximized = command == SW_SHOWMAXIMIZED;
    if (bool(was) != w->visible) Deliver(w, WM_SHOWWINDOW, w->visible ? 1 : 0, 0);
    return was;
}

BOOL IsZoomed(HWND window)
{
    const QelWindowLayer::Window* w = QelWindowLayer::Find(window);
    return w && w->maximized ? TRUE : FALSE;
}

// TRUE says that the window exists, not that it came to the front: a hidden window, or one without
// widgets, is left as it is.
BOOL SetForegroundWindow(HWND window)
{
    QelWindowLayer::Window* w = QelWindowLayer::Find(window);
    if (!w) return FALSE;
    if (w->window && w->visible) QelUiWidgetToolkit()->Present(w);
    return TRUE;
}

// Returns the window that had the focus before. A null or unknown window leaves the focus where it
// was.
HWND SetFocus(HWND window)
{
    using namespace QelWindowLayer;
    HWND previous = Handle(g_focus);
    Window* w = Find(window);
    if (!w) return previous;
    // Asked for on every call, even when the record says this window has the focus; the message
    // below is sent just for a change.
    if (w->area) QelUiWidgetToolkit()->FocusArea(w);
    if (g_focus != w) {
        // Set before the message, so that GetFocus inside the handler already names this window.
        g_focus = w;
        Deliver(w, WM_SETFOCUS, 0, 0);
    }
    return previous;
}

int QelWindowProcDepth()
{
    return QelWindowLayer::g_procDepth;
}

HWND GetFocus()
{
    return QelWindowLayer::Handle(QelWindowLayer::g_focus);
}

BOOL QelSetWindowTextInput(HWND window, bool on)
{
    QelWindowLayer::Window* w = QelWindowLayer::Find(window);
    if (!w) return FALSE;
    w->textInput = on;
    return TRUE;
}

// Bits to remove are cleared before others are added, so a bit given in both ends up set. Extended
// bits are stored and nothing more. The frame is touched when the call names the whole of
// WS_CAPTION, compared in full because it is made of several bits.
BOOL QelModifyWindowStyle(HWND window, DWORD remove, DWORD add, bool extended)
{
    QelWindowLayer::Window* w = QelWindowLayer::Find(window);
    if (!w) return FALSE;
    if (extended) {
        w->exStyle = (w->exStyle & ~remove) | add;
        return TRUE;
    }
    w->style = ((w->style & ~remove) | add) & ~WS_VISIBLE;
    // Menus and tool windows never have the window system's frame.
    if (w->window && !w->menuPopup && !w->toolOwner && !(w->style & DWORD(WS_POPUP)) &&
        ((remove | add) & WS_CAPTION) == WS_CAPTION)
        QelUiWidgetToolkit()->SetDecorated(w, (w->style & WS_CAPTION) == WS_CAPTION);
    return TRUE;
}

BOOL SetWindowTextW(HWND window, const WCHAR* text)
{
    QelWindowLayer::Window* w = QelWindowLayer::Find(window);
    if (!w) return FALSE;
    w->title = text ? text : u"";
    if (w->window) QelUiWidgetToolkit()->SetTitle(w);
    return TRUE;
}

std::u16string QelGetWindowText(HWND window)
{
    QelWindowLayer::Window* w = QelWindowLayer::Find(window);
    return w ? w->title : std::u16string();
}

BOOL GetClientRect(HWND window, RECT* rect)
{
    QelWindowLayer::Window* w = QelWindowLayer::Find(window);
    if (!w || !rect) return FALSE;
    *rect = {0, 0, w->width, w->height};
    return TRUE;
}

// An unknown window gives an empty rectangle, so a caller that must tell the two apart needs
// GetClientRect.
RECT QelGetClientRect(HWND window)
{
    RECT rect{};
    return GetClientRect(window, &rect) ? rect : RECT{};
}

// With widgets the toolkit gets the wish and the record is not changed here. Without them the size
// is applied at once: a minimum of 200 by 100 turns a wish for 150 by 300 into 200 by 300.
BOOL QelSetClientSize(HWND window, int width, int height)
{
    using namespace QelWindowLayer;
    Window* w = Find(window);
    if (!w || width <= 0 || height <= 0) return FALSE;
    if (w->window) {
        QelUiWidgetToolkit()->Resize(w, width, height);
        return TRUE;
    }
    // As the window system does, the size stops at the window's minimum.
    width = std::max(width, w->minWidth);
    height = std::max(height, w->minHeight);
    if (w->width == width && w->height == height) return TRUE;
    w->width = width;
    w->height = height;
    // Width goes in the low word and height in the high one: 800 by 600 is 0x02580320. It is sent
    // after the record has the new size, so GetClientRect agrees with it.
    Deliver(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(WORD(width), WORD(height)));
    return TRUE;
}

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL)
{
    QelWindowLayer::Window* w = QelWindowLayer::Find(window);
    if (!w) return FALSE;
    // Without a drawing area there is nothing to repaint, which counts as success; no WM_PAINT
    // follows.
    if (!w->area) return TRUE;
    QelUiWidgetToolkit()->QueueDraw(w, rect);
    return TRUE;
}

// Gives a context just while a WM_PAINT is being delivered, when paintCr is set; at other times it
// answers null. Each context must go back through EndPaint, which deletes it.
HDC BeginPaint(HWND window, PAINTSTRUCT* paint)
{
    QelWindowLayer::Window* w = QelWindowLayer::Find(window);
    if (!w || !paint || !w->paintCr) return nullptr;
    HDC dc = QelCreateDeviceContext(w->paintCr, w->width, w->height);
    if (!dc) return nullptr;
    QelSetDeviceContextWindow(dc, window);
    (void)QelSetDeviceContextClipBox(dc, w->paintRect);
    (void)QelSetDeviceContextScale(dc, w->paintScale);
    paint->hdc = dc;
    paint->fErase = FALSE;
    paint->rcPaint = w->paintRect;
    return dc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* paint)
{
    if (!paint || !paint->hdc) return FALSE;
    return QelDeleteDeviceContext(paint->hdc);
}

BOOL QelPaintFillRect(HDC dc, const RECT& rect, COLORREF color)
{
    cairo_t* cr = QelGetDeviceContextCairo(dc);
    if (!cr) return FALSE;
    // Saving and restoring keeps the colour set here from leaking into later drawing on the same
    // context.
    cairo_save(cr);
    cairo_set_source_rgb(cr, GetRValue(color) / 255.0, GetGValue(color) / 255.0, GetBValue(color) / 255.0);
    cairo_rectangle(cr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    cairo_fill(cr);
    cairo_restore(cr);
    return TRUE;
}

// The array must hold width times height words of straight alpha, row after row. The pixels are
// copied into a picture of their own, so the array may go once the call returns.
BOOL QelPaintPixels(HDC dc, int x, int y, int width, int height, const DWORD* argb)
{
    cairo_t* cr = QelGetDeviceContextCairo(dc);
    if (!cr || !argb || width <= 0 || height <= 0) return FALSE;
    cairo_surface_t* image = QelWindowLayer::PremultipliedSurface(width, height, argb);
    if (!image) return FALSE;
    cairo_save(cr);
    cairo_set_source_surface(cr, image, x, y);
    cairo_paint(cr);
    cairo_restore(cr);
    // The restore has dropped the context's hold on the picture as its source, so this frees it on
    // an ordinary image context.
    cairo_surface_destroy(image);
    return TRUE;
}

BOOL QelSetProgramWindowIcons(const std::vector<std::string>& pngFiles)
{
    IQelUiToolkit* toolkit = QelUiToolkit();
    // Without a display there are no icons to set, and that counts as success.
    if (!toolkit) return TRUE;
    return toolkit->SetDefaultWindowIcons(pngFiles) ? TRUE : FALSE;
}

// Paints the window into a new picture by sending it a WM_PAINT of its own, with or without a
// display. The caller owns the result and frees it with QelFreeWindowPicture.
cairo_surface_t* QelPaintWindowTo(HWND window)
{
    using namespace QelWindowLayer;
    Window* w = Find(window);
    if (!w || w->destroying) return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w->width, w->height);
    cairo_t* cr = cairo_create(surface);
    // The paint state is put aside and restored afterwards, so a picture can be taken while the
    // window is already painting.
    cairo_t* saved = w->paintCr;
    const RECT savedRect = w->paintRect;
    const int savedScale = w->paintScale;
    w->paintCr = cr;
    w->paintRect = {0, 0, w->width, w->height};
    // One picture pixel for each client unit, whatever scale the display uses.
    w->paintScale = 1;
    Deliver(w, WM_PAINT, 0, 0);
    w->paintCr = saved;
    w->paintRect = savedRect;
    w->paintScale = savedScale;
    cairo_destroy(cr);
    // Brings finished drawing into the pixels, so the caller can read them directly. Places the
    // procedure did not paint stay black, as a new image starts zeroed.
    cairo_surface_flush(surface);
    return surface;
}

void QelFreeWindowPicture(cairo_surface_t* picture)
{
    if (picture) cairo_surface_destroy(picture);
}

BOOL QelSnapshotWindow(HWND window, const char* path)
{
    if (!path) return FALSE;
    cairo_surface_t* surface = QelPaintWindowTo(window);
    if (!surface) return FALSE;
    // The picture goes to a fresh file that replaces the target only when whole.
    const bool written =
        QelWriteFileAtomic(path, [surface](int fd) {
            // cairo hands over the PNG in pieces through a plain C callback, so this lambda
            // captures nothing and gets the descriptor through closure. A failed write becomes an
            // error status, which makes the outer lambda answer false.
            const auto writeChunk = [](void* closure, const unsigned char* data, unsigned int length) {
                return QelWriteAll(*static_cast<int*>(closure), data, length) ? CAIRO_STATUS_SUCCESS
                                                                              : CAIRO_STATUS_WRITE_ERROR;
            };
            return cairo_surface_write_to_png_stream(surface, writeChunk, &fd) == CAIRO_STATUS_SUCCESS;
        }) == 0;
    cairo_surface_destroy(surface);
    return written ? TRUE : FALSE;
}

UINT RegisterWindowMessageW(const WCHAR* name)
{
    using namespace QelWindowLayer;
    if (!name || !*name) return 0;
    std::lock_guard<std::mutex> g(g_messageLock);
    auto it = g_messages.find(name);
    if (it != g_messages.end()) return it->second;
    // The first name gets 0xC000, the second 0xC001. Names are never removed, so the count does
    // not repeat an id and a name keeps its number while the program runs.
    const UINT id = UINT(0xC000 + g_messages.size());
    g_messages.emplace(name, id);
    return id;
}

BOOL QelMakeSplashWindow(HWND window, int x, int y)
{
    using namespace QelWindowLayer;
    Window* w = Find(window);
    if (!w || w->destroying) return FALSE;
    if (!w->window) return TRUE;
    QelUiWidgetToolkit()->MakeSplash(w, x, y);
    return TRUE;
}

// Without a display, or when the toolkit finds no monitor, the answer is an area of the default
// window size at the origin, so callers get a usable rectangle either way.
RECT QelMonitorAreaFromPoint(int x, int y)
{
    using namespace QelWindowLayer;
    RECT area{0, 0, kDefaultWidth, kDefaultHeight};
    IQelUiToolkit* toolkit = QelUiToolkit();
    if (!toolkit) return area;
    TheSystem();
    RECT monitor{};
    return toolkit->GetMonitorAreaFromPoint(x, y, &monitor) ? monitor : area;
}

// A failed call leaves the point at 0, 0. Without a display the position is the one set by
// QelUiSetHeadlessPointer, and FALSE if none is known.
BOOL QelGetCursorScreenPos(POINT* point)
{
    using namespace QelWindowLayer;
    if (!point) return FALSE;
    *point = POINT{0, 0};
    IQelUiToolkit* toolkit = QelUiToolkit();
    if (!toolkit) return QelUiIsHeadless() && QelUiGetHeadlessPointer(point) ? TRUE : FALSE;
    TheSystem();
    return toolkit->GetCursorScreenPos(point) ? TRUE : FALSE;
}

BOOL QelPlaceWindow(HWND window, const RECT& rect)
{
    using namespace QelWindowLayer;
    Window* w = Find(window);
    const int width = int(rect.right - rect.left);
    const int height = int(rect.bottom - rect.top);
    if (!w || width <= 0 || height <= 0) return FALSE;
    if (w->window) {
        QelUiWidgetToolkit()->Place(w, rect);
        return TRUE;
    }
    // A record without widgets takes the size and drops the position; QelSetWindowScreenRect is
    // the call that stores both.
    return QelSetClientSize(window, width, height);
}

BOOL QelIsDialogShown()
{
    using namespace QelWindowLayer;
    IQelUiToolkit* toolkit = QelUiToolkit();
    return toolkit && toolkit->IsDialogShown() ? TRUE : FALSE;
}

// Differs from IsWindowEnabled in answering FALSE for a window that is being destroyed.
BOOL QelIsWindowEnabled(HWND window)
{
    QelWindowLayer::Window* w = QelWindowLayer::Find(window);
    return w && !w->destroying && !w->disabled ? TRUE : FALSE;
}

BOOL QelBeginWindowResizeDrag(HWND window, int edge, POINT screen)
{
    QelWindowLayer::Window* w = QelWindowLayer::Find(window);
    // A drag needs a real window of the window system, and the edge must lie in the range from
    // QEL_HTLEFT to QEL_HTBOTTOMRIGHT.
    if (!w || w->destroying || !w->window || edge < QEL_HTLEFT || edge > QEL_HTBOTTOMRIGHT) return FALSE;
    return QelUiWidgetToolkit()->BeginResizeDrag(w, edge, int(screen.x), int(screen.y)) ? TRUE : FALSE;
}

void QelProcessPendingWindowEvents()
{
    if (IQelUiToolkit* toolkit = QelUiToolkit()) toolkit->ProcessPendingEvents();
}

void QelProcessHungAppMessage()
{
    if (IQelUiToolkit* toolkit = QelUiToolkit()) toolkit->AnswerLivenessQuestions();
}

// Stores the position in the record in every case. For an ordinary window with widgets the size is
// left to the toolkit, while menus and records without widgets take it at once and get WM_SIZE if
// it changed.
BOOL QelSetWindowScreenRect(HWND window, const RECT& rect)
{
    using namespace QelWindowLayer;
    Window* w = Find(window);
    const int width = int(rect.right - rect.left);
    const int height = int(rect.bottom - rect.top);
    if (!w || w->destroying || width <= 0 || height <= 0) return FALSE;
    w->x = int(rect.left);
    w->y = int(rect.top);
    if (w->window) {
        QelUiWidgetToolkit()->SetScreenRect(w, width, height);
        if (w->menuPopup) {
            // A pop-up is sized at once: its content lays out for the size
            // it asked for.
            if (w->width != width || w->height != height) {
                w->width = width;
                w->height = height;
                Deliver(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(WORD(width), WORD(height)));
            }
        }
        return TRUE;
    }
    if (w->width != width || w->height != height) {
        w->width = width;
        w->height = height;
        Deliver(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(WORD(width), WORD(height)));
    }
    return TRUE;
}

bool QelIsWindowTopmost(HWND window)
{
    const QelWindowLayer::Window* w = QelWindowLayer::Find(window);
    return w && w->topmost;
}

// The size comes from the record. For an ordinary window with a drawing area the toolkit is asked
// for the origin, because the window system may have moved it; menus and records without one
// answer the position last stored.
BOOL QelGetWindowScreenRect(HWND window, RECT* rect)
{
    using namespace QelWindowLayer;
    Window* w = Find(window);
    if (!w || !rect) return FALSE;
    int x = w->x;
    int y = w->y;
    if (w->area && !w->menuPopup) QelUiWidgetToolkit()->GetAreaOrigin(w, &x, &y);
    *rect = RECT{x, y, x + w->width, y + w->height};
    return TRUE;
}

RECT QelWindowScreenRect(HWND window)
{
    RECT rect{};
    return QelGetWindowScreenRect(window, &rect) ? rect : RECT{};
}

UINT QelGetMenuShowDelay()
{
    IQelUiToolkit* toolkit = QelUiToolkit();
    return toolkit ? toolkit->GetMenuShowDelay() : 300;
}

BOOL QelIsFocusInProgram()
{
    IQelUiToolkit* toolkit = QelUiToolkit();
    // Without a display the program counts as focused, so code that reacts to losing the focus
    // stays quiet.
    return !toolkit || toolkit->IsFocusInProgram() ? TRUE : FALSE;
}

BOOL QelGetKeyboardRepeat(UINT* delay, UINT* interval)
{
    IQelUiToolkit* toolkit = QelUiToolkit();
    // Read into locals first, so that a failed call leaves the caller's values alone. Either
    // pointer may be null.
    UINT d = 0, i = 0;
    if (!toolkit || !toolkit->GetKeyboardRepeat(&d, &i)) return FALSE;
    if (delay) *delay = d;
    if (interval) *interval = i;
    return TRUE;
}

// Returns the handle that held the capture before. A null or unknown window changes nothing;
// ReleaseCapture is the way to end a capture.
HWND SetCapture(HWND window)
{
    using namespace QelWindowLayer;
    const HWND previous = g_capture;
    Window* w = Find(window);
    if (!w) return previous;
    // The old grab ends before the new one starts. It has to come before the next line, because
    // ReleaseCapture clears g_capture.
    if (previous && previous != window) ReleaseCapture();
    g_capture = window;
    IQelUiToolkit* toolkit = QelUiToolkit();
    // The capture is already recorded here, so GetCapture answers the window even where there is
    // no pointer to grab.
    if (!toolkit || !w->area) return previous;
    toolkit->GrabPointer(w);
    return previous;
}

BOOL ReleaseCapture()
{
    using namespace QelWindowLayer;
    // Cleared before the pointer is let go, so anything that runs during the release sees no
    // capture.
    g_capture = nullptr;
    if (IQelUiToolkit* toolkit = QelUiToolkit()) toolkit->UngrabPointer();
    return TRUE;
}

HWND GetCapture()
{
    using namespace QelWindowLayer;
    return Find(QelWindowLayer::g_capture) ? QelWindowLayer::g_capture : nullptr;
}

namespace QelWindowCursors {

// The picture cursors by handle (their address), owned here; never destroyed,
// like the windows.
QelNoDestructor<std::map<const Cursor*, std::unique_ptr<Cursor>>> g_cursors;
// The cursor each window asked for, kept while a busy shape covers it. QelDestroyCursor confirms a
// key with Find before it reads the record.
std::map<QelWindowLayer::Window*, HCURSOR> g_windowCursors;
// The pointer shape every window shows while the program is busy, and how
// many asked for it.
HCURSOR g_busyCursor = nullptr;
int g_busyDepth = 0;

} // namespace QelWindowCursors

// Picture cursors are recognised by being in the table. The handle of a standard cursor is a plain
// number that is not there, so it gives null and cannot be destroyed or measured.
QelWindowCursors::Cursor* QelWindowCursors::FindCursor(HCURSOR handle)
{
    auto* c = reinterpret_cast<Cursor*>(handle);
    return c && g_cursors->count(c) ? c : nullptr;
}

HCURSOR QelStandardCursor(UINT id)
{
    // The low 16 bits of the id become the handle itself: 32514 gives 0x7F02. Nothing is
    // allocated, so there is nothing to free.
    return reinterpret_cast<HCURSOR>(uintptr_t(id & 0xFFFF));
}

HCURSOR QelCreateCursorFromPixels(int width, int height, const DWORD* argb, int hotX, int hotY)
{
    using namespace QelWindowCursors;
    // Either side is limited to 1024 pixels, which also keeps the size arithmetic small.
    if (!argb || width <= 0 || height <= 0 || width > 1024 || height > 1024) return nullptr;
    cairo_surface_t* picture = QelWindowLayer::PremultipliedSurface(width, height, argb);
    if (!picture) return nullptr;
    auto made = std::make_unique<Cursor>();
    Cursor* cursor = made.get();
    cursor->picture = picture;
    // The hot spot is moved inside the picture: 40 in a picture 32 wide becomes 31, and a negative
    // value becomes 0.
    cursor->hotX = std::clamp(hotX, 0, width - 1);
    cursor->hotY = std::clamp(hotY, 0, height - 1);
    g_cursors->emplace(cursor, std::move(made));
    return reinterpret_cast<HCURSOR>(cursor);
}

// Windows that use the cursor are moved off it first, then the toolkit's cursor, the picture and
// the record are freed. Standard cursors answer FALSE.
BOOL QelDestroyCursor(HCURSOR handle)
{
    using namespace QelWindowCursors;
    Cursor* c = FindCursor(handle);
    if (!c) return FALSE;
    // A window that still shows it falls back to the arrow.
    for (auto& [w, shown] : g_windowCursors)
        if (shown == handle) {
            // Written through the reference into the map, so later queries do not give out the
            // dead handle.
            shown = QelStandardCursor(QEL_IDC_ARROW);
            if (QelWindowLayer::Find(QelWindowLayer::Handle(w)) && w->area)
                QelUiWidgetToolkit()->ResetAreaCursor(w);
        }
    if (c->made) QelUiWidgetToolkit()->FreeCursor(c->made);
    cairo_surface_destroy(c->picture);
    // Last, because it frees the record that the two lines above still read.
    g_cursors->erase(c);
    return TRUE;
}

BOOL QelGetCursorInfo(HCURSOR handle, SIZE* size, POINT* hotSpot)
{
    using namespace QelWindowCursors;
    Cursor* c = FindCursor(handle);
    if (!c) return FALSE;
    if (size)
        *size = SIZE{cairo_image_surface_get_width(c->picture), cairo_image_surface_get_height(c->picture)};
    if (hotSpot) *hotSpot = POINT{c->hotX, c->hotY};
    return TRUE;
}

BOOL QelSetWindowCursor(HWND window, HCURSOR cursor)
{
    using namespace QelWindowCursors;
    QelWindowLayer::Window* w = QelWindowLayer::Find(window);
    if (!w) return FALSE;
    const auto it = g_windowCursors.find(w);
    // Worked out before the map is written, as the iterator would show the new value afterwards.
    const bool same = it != g_windowCursors.end() && it->second == cursor;
    g_windowCursors[w] = cursor;
    // While the program is busy the busy shape stays; the window's own comes
    // back when it ends.
    if (same || g_busyDepth > 0) return TRUE;
    if (w->area) QelUiWidgetToolkit()->SetAreaCursor(w, cursor);
    return TRUE;
}

// Turns a release speed into one direction, the faster axis deciding: (-500, 400) is Left and
// (100, -350) is Up, since y grows downwards. An exact tie counts as horizontal.
QelSwipeKind QelSwipeGestureKind(double velocityX, double velocityY)
{
    // Slower than this a finger is dragging, not swiping.
    constexpr double kMinimumSpeed = 300.0;
    const double ax = velocityX < 0 ? -velocityX : velocityX, ay = velocityY < 0 ? -velocityY : velocityY;
    // Written as a negation so that two speeds that are not numbers also give None.
    if (!(ax >= kMinimumSpeed || ay >= kMinimumSpeed)) return QelSwipeKind::None;
    if (ax >= ay) return velocityX > 0 ? QelSwipeKind::Right : QelSwipeKind::Left;
    return velocityY < 0 ? QelSwipeKind::Up : QelSwipeKind::Down;
}

// Each call needs its QelEndBusyCursor. The latest shape replaces the earlier one and stays until
// the last end; an inner end does not bring the outer shape back.
void QelBeginBusyCursor(HCURSOR cursor)
{
    using namespace QelWindowCursors;
    ++g_busyDepth;
    g_busyCursor = cursor;
    for (const auto& [key, w] : QelWindowLayer::Windows())
        if (w && w->area && !w->destroying) QelUiWidgetToolkit()->SetAreaCursor(w.get(), cursor);
}

void QelEndBusyCursor()
{
    using namespace QelWindowCursors;
    // An end without a begin stops at the first test, so the count cannot fall below zero.
    if (g_busyDepth == 0 || --g_busyDepth > 0) return;
    g_busyCursor = nullptr;
    for (const auto& [key, w] : QelWindowLayer::Windows()) {
        if (!w || !w->area || w->destroying) continue;
        // The shape is read now, so one that QelSetWindowCursor recorded during the busy time
        // takes effect here.
        const auto own = g_windowCursors.find(w.get());
        if (own != g_windowCursors.end())
            QelUiWidgetToolkit()->SetAreaCursor(w.get(), own->second);
        else
            QelUiWidgetToolkit()->ResetAreaCursor(w.get());
    }
}

HCURSOR QelGetBusyCursor()
{
    return QelWindowCursors::g_busyDepth > 0 ? QelWindowCursors::g_busyCursor : nullptr;
}

// The window's own cursor even while a busy shape covers it; null when none was set.
HCURSOR QelGetWindowCursor(HWND window)
{
    using namespace QelWindowCursors;
    QelWindowLayer::Window* w = QelWindowLayer::Find(window);
    if (!w) return nullptr;
    const auto it = g_windowCursors.find(w);
    return it == g_windowCursors.end() ? nullptr : it->second;
}

BOOL QelGetCursorClientPos(HWND window, POINT* point)
{
    using namespace QelWindowCursors;
    QelWindowLayer::Window* w = QelWindowLayer::Find(window);
    if (!w || !w->area || !point) return FALSE;
    return QelUiWidgetToolkit()->GetCursorClientPos(w, point) ? TRUE : FALSE;
}

BOOL QelSetCursorClientPos(HWND window, POINT point)
{
    using namespace QelWindowCursors;
    QelWindowLayer::Window* w = QelWindowLayer::Find(window);
    if (!w || !w->area) return FALSE;
    return QelUiWidgetToolkit()->SetCursorClientPos(w, point) ? TRUE : FALSE;
}

BOOL QelSetWindowTooltip(HWND window, const WCHAR* text)
{
    return QelSetWindowItemTooltip(window, text, nullptr);
}

BOOL QelSetWindowItemTooltip(HWND window, const WCHAR* text, const RECT* area, const RECT* anchor)
{
    QelWindowLayer::Window* w = QelWindowLayer::Find(window);
    if (!w) return FALSE;
    const std::string utf8 = text ? QelUtf16ToUtf8(text) : std::string();
    // Clearing a tip drops both rectangles too, so no old area stays behind. This comes before the
    // next line, which would otherwise fill the anchor from the area.
    if (utf8.empty()) area = anchor = nullptr;
    if (!anchor) anchor = area;
    if (!w->area) {
        // Without a display the record keeps the tip, as the toolkit does.
        w->tooltip = utf8;
        w->tooltipArea = area ? *area : RECT{};
        w->tooltipAnchor = anchor ? *anchor : RECT{};
        return TRUE;
    }
    QelUiWidgetToolkit()->SetTooltip(w, utf8, area, anchor);
    return TRUE;
}

// Reads the record and not the toolkit. Each output may be null when the caller does not need it.
BOOL QelGetWindowItemTooltip(HWND window, std::u16string* text, RECT* area, RECT* anchor)
{
    QelWindowLayer::Window* w = QelWindowLayer::Find(window);
    if (!w) return FALSE;
    if (text) *text = QelUtf8ToUtf16(w->tooltip);
    if (area) *area = w->tooltipArea;
    if (anchor) *anchor = w->tooltipAnchor;
    return TRUE;
}

BOOL QelSetPointerMotionCompression(HWND window, BOOL compress)
{
    QelWindowLayer::Window* w = QelWindowLayer::Find(window);
    if (!w) return FALSE;
    if (w->area) QelUiWidgetToolkit()->SetMotionCompression(w, compress != FALSE);
    return TRUE;
}

// Moves just the toolkit's focus: unlike SetFocus it neither changes g_focus itself nor sends
// WM_SETFOCUS.
BOOL QelFocusWindowArea(HWND window)
{
    QelWindowLayer::Window* w = QelWindowLayer::Find(window);
    if (!w || w->destroying) return FALSE;
    if (w->area) QelUiWidgetToolkit()->FocusArea(w);
    return TRUE;
}

BOOL QelSetWindowShape(HWND window, const POINT* points, int count)
{
    QelWindowLayer::Window* w = QelWindowLayer::Find(window);
    // Fewer than three points enclose no area. Without widgets the shape is accepted and has no
    // effect.
    if (!w || w->destroying || !points || count < 3) return FALSE;
    if (!w->window) return TRUE;
    // The polygon filled (winding rule) on a mask of the window's size
    // gives the region the window system keeps of the window.
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w->width, w->height);
    if (cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(mask);
        return FALSE;
    }
    cairo_t* cr = cairo_create(mask);
    // Makes every mask pixel fully in or fully out, as a window region has no partly covered
    // pixels.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_move_to(cr, double(points[0].x), double(points[0].y));
    for (int i = 1; i < count; ++i)
        cairo_line_to(cr, double(points[i].x), double(points[i].y));
    // Joins the last point to the first, so callers need not repeat it.
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_destroy(cr);
    // The mask is still ours after the call and is freed whether or not the shape was taken.
    const bool shaped = QelUiWidgetToolkit()->SetShape(w, mask);
    cairo_surface_destroy(mask);
    return shaped ? TRUE : FALSE;
}
