#include "platform/ui/window.h"

#include "platform/base/atomicfile.h"
#include "platform/base/convert.h"
#include "platform/base/log.h"
#include "platform/base/nodestructor.h"
#include "platform/ui/accessible.h"
#include "platform/ui/ui.h"
#include "platform/win/dc.h"
#include "platform/win/window.h"

#include <cairo.h>
#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace QelWindowLayer {

// A window of the layer; its address is the handle.
struct Window
{
    IQelWindowProc* proc = nullptr;
    // The procedure the window keeps (QelAdoptWindowProc); it goes with the
    // record, after the final message.
    std::unique_ptr<IQelOwnedWindowProc> ownedProc;
    std::u16string className;
    std::u16string title;
    DWORD style = 0;
    DWORD exStyle = 0;
    int width = 0;
    int height = 0;
    bool visible = false;
    bool destroying = false;
    bool menuPopup = false;
    Window* toolOwner = nullptr;
    // The owner of a tool window, kept as a handle (the owner may go first).
    HWND toolOwnerHandle = nullptr;
    // The screen position given to a window without frame (or, without a
    // display, to any window).
    int x = 0;
    int y = 0;
    GtkWidget* window = nullptr; // null in headless mode
    GtkWidget* area = nullptr;
    // The area sits in an overlay; the layer above it (made on first use)
    // holds the controls that take typed text.
    GtkWidget* overlay = nullptr;
    GtkWidget* controlLayer = nullptr;
    // The paint under way: its cairo context and the area to repaint.
    cairo_t* paintCr = nullptr;
    RECT paintRect{};
};

constexpr int kDefaultWidth = 1024;
constexpr int kDefaultHeight = 768;

// The records by address (the handle), owned here. UI thread only. Never
// destroyed: a window still open at exit keeps its record and procedure.
QelNoDestructor<std::map<const Window*, std::unique_ptr<Window>>> g_windows;
Window* g_focus = nullptr;

Window* Find(HWND handle)
{
    const auto it = g_windows->find(reinterpret_cast<const Window*>(handle));
    return it != g_windows->end() ? it->second.get() : nullptr;
}

HWND Handle(Window* w)
{
    return reinterpret_cast<HWND>(w);
}

LRESULT Deliver(Window* w, UINT message, WPARAM wParam, LPARAM lParam)
{
    return w->proc ? w->proc->WindowProc(Handle(w), message, wParam, lParam) : 0;
}

// Runs a callback of the window system; nothing thrown gets back into GTK.
template <class Body>
void Guarded(const char* what, Body&& body)
{
    try {
        body();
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
    msg.time = DWORD(g_get_monotonic_time() / 1000);
    QelRouteMessage(msg);
}

void SetModifierState(guint state)
{
    QelSetKeyState(VK_SHIFT, (state & GDK_SHIFT_MASK) != 0);
    QelSetKeyState(VK_CONTROL, (state & GDK_CONTROL_MASK) != 0);
    QelSetKeyState(VK_MENU, (state & GDK_MOD1_MASK) != 0);
}

gboolean OnDraw(GtkWidget*, cairo_t* cr, gpointer data)
{
    auto* w = static_cast<Window*>(data);
    Guarded("paint", [&] {
        if (!Find(Handle(w)) || w->destroying) return;
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
        w->paintCr = cr;
        w->paintRect = {LONG(x1), LONG(y1), LONG(x2 + 0.999), LONG(y2 + 0.999)};
        Route(w, WM_PAINT, 0, 0);
        w->paintCr = nullptr;
    });
    return TRUE;
}

void OnSizeAllocate(GtkWidget*, GdkRectangle* allocation, gpointer data)
{
    auto* w = static_cast<Window*>(data);
    Guarded("size", [&] {
        if (!Find(Handle(w)) || w->destroying) return;
        if (allocation->width == w->width && allocation->height == w->height) return;
        w->width = allocation->width;
        w->height = allocation->height;
        Route(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(WORD(w->width), WORD(w->height)));
    });
}

gboolean OnKey(GtkWidget*, GdkEventKey* event, gpointer data)
{
    auto* w = static_cast<Window*>(data);
    bool taken = false;
    Guarded("key", [&] {
        if (!Find(Handle(w)) || w->destroying) return;
        // A control of the window's control layer holds the focus: its keys
        // are its own (typing, input methods, its Enter and Escape).
        GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(w->window));
        if (focus && focus != w->area && w->controlLayer && gtk_widget_is_ancestor(focus, w->controlLayer))
            return;
        const bool down = event->type == GDK_KEY_PRESS;
        const int key = QelVirtualKeyFromKeyval(event->keyval);
        SetModifierState(event->state);
        if (key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU) QelSetKeyState(key, down);
        if (!key) return;
        if (key != VK_SHIFT && key != VK_CONTROL && key != VK_MENU) QelSetKeyState(key, down);
        const bool alt = (event->state & GDK_MOD1_MASK) != 0 || key == VK_MENU;
        const UINT message = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
        Route(w, message, WPARAM(key), LPARAM(event->hardware_keycode) << 16 | 1);
        taken = true;
    });
    return taken ? TRUE : FALSE;
}

LPARAM PointParam(double x, double y)
{
    return MAKELPARAM(WORD(SHORT(x)), WORD(SHORT(y)));
}

// The event's point in the widget's coordinates, from its screen position:
// under a pointer grab GDK may report an event that happened over another
// window of the program, or outside them, in other coordinates than the
// window's own.
LPARAM EventPointParam(GtkWidget* widget, double x, double y, double rootX, double rootY)
{
    GdkWindow* own = widget ? gtk_widget_get_window(widget) : nullptr;
    gint originX = 0, originY = 0;
    if (!own || !gdk_window_get_origin(own, &originX, &originY)) return PointParam(x, y);
    return PointParam(rootX - originX, rootY - originY);
}

gboolean OnButton(GtkWidget* widget, GdkEventButton* event, gpointer data)
{
    auto* w = static_cast<Window*>(data);
    Guarded("button", [&] {
        if (!Find(Handle(w)) || w->destroying) return;
        // Double and triple clicks also arrive as single presses; a double
        // click of the left button adds WM_LBUTTONDBLCLK after its second
        // press.
        if (event->type == GDK_2BUTTON_PRESS && event->button == 1) {
            Route(w, WM_LBUTTONDBLCLK, 0x1, PointParam(event->x, event->y));
            return;
        }
        if (event->type != GDK_BUTTON_PRESS && event->type != GDK_BUTTON_RELEASE) return;
        const bool down = event->type == GDK_BUTTON_PRESS;
        UINT message = 0;
        if (event->button == 1) {
            message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
            QelSetKeyState(VK_LBUTTON, down);
        } else if (event->button == 3) {
            message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
            QelSetKeyState(VK_RBUTTON, down);
        }
        if (message)
            Route(w, message, 0, EventPointParam(widget, event->x, event->y, event->x_root, event->y_root));
    });
    return TRUE;
}

// The pointer moving over the window: WM_MOUSEMOVE with the held buttons and
// keys as flags (1 left button, 2 right button, 4 Shift, 8 Control).
gboolean OnMotion(GtkWidget* widget, GdkEventMotion* event, gpointer data)
{
    auto* w = static_cast<Window*>(data);
    Guarded("motion", [&] {
        if (!Find(Handle(w)) || w->destroying) return;
        WPARAM flags = 0;
        if (event->state & GDK_BUTTON1_MASK) flags |= 0x1;
        if (event->state & GDK_BUTTON3_MASK) flags |= 0x2;
        if (event->state & GDK_SHIFT_MASK) flags |= 0x4;
        if (event->state & GDK_CONTROL_MASK) flags |= 0x8;
        Route(w, WM_MOUSEMOVE, flags,
              EventPointParam(widget, event->x, event->y, event->x_root, event->y_root));
    });
    return TRUE;
}

// The pointer left the window's area: WM_MOUSELEAVE, so that hot items go
// cold. A crossing caused by a grab, or into a child window, is no leaving.
gboolean OnLeave(GtkWidget*, GdkEventCrossing* event, gpointer data)
{
    auto* w = static_cast<Window*>(data);
    Guarded("leave", [&] {
        if (!Find(Handle(w)) || w->destroying || event->mode != GDK_CROSSING_NORMAL ||
            event->detail == GDK_NOTIFY_INFERIOR)
            return;
        Route(w, WM_MOUSELEAVE, 0, 0);
    });
    return FALSE;
}

gboolean OnScroll(GtkWidget*, GdkEventScroll* event, gpointer data)
{
    auto* w = static_cast<Window*>(data);
    Guarded("wheel", [&] {
        if (!Find(Handle(w)) || w->destroying) return;
        int delta = 0;
        if (event->direction == GDK_SCROLL_UP) delta = 120;
        if (event->direction == GDK_SCROLL_DOWN) delta = -120;
        if (event->direction == GDK_SCROLL_SMOOTH && event->delta_y != 0.0)
            delta = event->delta_y < 0 ? 120 : -120;
        // The held keys in the low word, as with the other mouse messages.
        WORD keys = 0;
        if (event->state & GDK_SHIFT_MASK) keys |= 0x4;
        if (event->state & GDK_CONTROL_MASK) keys |= 0x8;
        if (delta)
            Route(w, WM_MOUSEWHEEL, MAKEWPARAM(keys, WORD(SHORT(delta))), PointParam(event->x, event->y));
    });
    return TRUE;
}

gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data)
{
    auto* w = static_cast<Window*>(data);
    Guarded("close", [&] {
        if (Find(Handle(w)) && !w->destroying) Route(w, WM_CLOSE, 0, 0);
    });
    // The window's procedure decides; GTK never destroys it by itself.
    return TRUE;
}

gboolean OnFocus(GtkWidget*, GdkEventFocus* event, gpointer data)
{
    auto* w = static_cast<Window*>(data);
    Guarded("focus", [&] {
        if (!Find(Handle(w)) || w->destroying) return;
        if (event->in) {
            g_focus = w;
            Deliver(w, WM_SETFOCUS, 0, 0);
        } else {
            if (g_focus == w) g_focus = nullptr;
            Deliver(w, WM_KILLFOCUS, 0, 0);
        }
    });
    return FALSE;
}

HWND g_capture = nullptr;

// The window system ended the capture's grab: the capture ends and its
// window is told, so that a drag or menu loop can end and put things back.
gboolean OnGrabBroken(GtkWidget*, GdkEvent*, gpointer data)
{
    auto* w = static_cast<Window*>(data);
    Guarded("grab", [&] {
        if (!Find(Handle(w)) || g_capture != Handle(w)) return;
        g_capture = nullptr;
        if (!w->destroying) Deliver(w, WM_CAPTURECHANGED, 0, 0);
    });
    return FALSE;
}

void MakeWidgets(Window* w)
{
    w->window = gtk_window_new(w->menuPopup ? GTK_WINDOW_POPUP : GTK_WINDOW_TOPLEVEL);
    if (w->menuPopup) {
        gtk_window_set_type_hint(GTK_WINDOW(w->window), GDK_WINDOW_TYPE_HINT_POPUP_MENU);
        gtk_window_set_accept_focus(GTK_WINDOW(w->window), FALSE);
    }
    if (w->toolOwner && w->toolOwner->window) {
        GtkWindow* tool = GTK_WINDOW(w->window);
        gtk_window_set_type_hint(tool, GDK_WINDOW_TYPE_HINT_UTILITY);
        gtk_window_set_transient_for(tool, GTK_WINDOW(w->toolOwner->window));
        gtk_window_set_skip_taskbar_hint(tool, TRUE);
        gtk_window_set_skip_pager_hint(tool, TRUE);
    }
    g_object_ref_sink(w->window);
    gtk_window_set_default_size(GTK_WINDOW(w->window), w->width, w->height);
    // A popup window has no frame of the window system.
    if (w->style & DWORD(WS_POPUP)) gtk_window_set_decorated(GTK_WINDOW(w->window), FALSE);
    gtk_window_set_title(GTK_WINDOW(w->window), QelUtf16ToUtf8(w->title).c_str());
    gtk_window_set_resizable(GTK_WINDOW(w->window), TRUE);
    // The area's accessible object lists the frame's accessible parts.
    w->area = QelNewAccessibleDrawingArea();
    gtk_widget_set_size_request(w->area, 1, 1);
    gtk_widget_set_can_focus(w->area, TRUE);
    w->overlay = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(w->overlay), w->area);
    gtk_container_add(GTK_CONTAINER(w->window), w->overlay);
    gtk_widget_show(w->overlay);
    g_signal_connect(w->area, "draw", G_CALLBACK(OnDraw), w);
    g_signal_connect(w->area, "size-allocate", G_CALLBACK(OnSizeAllocate), w);
    gtk_widget_add_events(w->area, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_SCROLL_MASK |
                                       GDK_POINTER_MOTION_MASK | GDK_LEAVE_NOTIFY_MASK);
    g_signal_connect(w->area, "button-press-event", G_CALLBACK(OnButton), w);
    g_signal_connect(w->area, "button-release-event", G_CALLBACK(OnButton), w);
    g_signal_connect(w->area, "scroll-event", G_CALLBACK(OnScroll), w);
    g_signal_connect(w->area, "motion-notify-event", G_CALLBACK(OnMotion), w);
    g_signal_connect(w->area, "leave-notify-event", G_CALLBACK(OnLeave), w);
    g_signal_connect(w->area, "grab-broken-event", G_CALLBACK(OnGrabBroken), w);
    g_signal_connect(w->window, "key-press-event", G_CALLBACK(OnKey), w);
    g_signal_connect(w->window, "key-release-event", G_CALLBACK(OnKey), w);
    g_signal_connect(w->window, "delete-event", G_CALLBACK(OnDelete), w);
    g_signal_connect(w->window, "focus-in-event", G_CALLBACK(OnFocus), w);
    g_signal_connect(w->window, "focus-out-event", G_CALLBACK(OnFocus), w);
    gtk_widget_show(w->area);
}

// Frame callbacks, found by id (a GTK tick or a GLib source holds only the
// id, so a callback removed meanwhile is simply not found).
struct FrameTick
{
    Window* w = nullptr;
    QelFrameCallback callback = nullptr;
    void* context = nullptr;
    guint tickId = 0; // a tick callback of the window's drawing area
    guint source = 0; // or a timeout without a display
};
std::map<UINT, std::shared_ptr<FrameTick>> g_frameTicks;
UINT g_nextFrameTick = 1;

void RunFrameTick(UINT id, long long time)
{
    const auto it = g_frameTicks.find(id);
    if (it == g_frameTicks.end()) return;
    const std::shared_ptr<FrameTick> tick = it->second;
    Guarded("frame", [&] {
        if (Find(Handle(tick->w)) && !tick->w->destroying) tick->callback(tick->context, time);
    });
}

gboolean OnFrameTick(GtkWidget*, GdkFrameClock* clock, gpointer data)
{
    const UINT id = GPOINTER_TO_UINT(data);
    if (!g_frameTicks.count(id)) return G_SOURCE_REMOVE;
    RunFrameTick(id, clock ? gdk_frame_clock_get_frame_time(clock) : g_get_monotonic_time());
    return g_frameTicks.count(id) ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

gboolean OnFrameTimeout(gpointer data)
{
    const UINT id = GPOINTER_TO_UINT(data);
    const auto it = g_frameTicks.find(id);
    if (it == g_frameTicks.end()) return G_SOURCE_REMOVE;
    RunFrameTick(id, g_get_monotonic_time());
    const auto after = g_frameTicks.find(id);
    if (after == g_frameTicks.end()) return G_SOURCE_REMOVE;
    return G_SOURCE_CONTINUE;
}

void RemoveFrameTicksOf(Window* w)
{
    for (auto it = g_frameTicks.begin(); it != g_frameTicks.end();) {
        if (it->second->w == w) {
            const std::shared_ptr<FrameTick> tick = it->second;
            it = g_frameTicks.erase(it);
            if (tick->tickId && w->area) gtk_widget_remove_tick_callback(w->area, tick->tickId);
            if (tick->source) g_source_remove(tick->source);
        } else {
            ++it;
        }
    }
}

void DropWidgets(Window* w)
{
    RemoveFrameTicksOf(w);
    if (!w->window) return;
    g_signal_handlers_disconnect_by_data(w->area, w);
    g_signal_handlers_disconnect_by_data(w->window, w);
    gtk_widget_destroy(w->window);
    g_object_unref(w->window);
    w->window = nullptr;
    w->area = nullptr;
    w->overlay = nullptr;
    w->controlLayer = nullptr;
}

// The window system's queries (FindWindowW, SendMessageW ...) over these
// windows.
class System final : public IQelWindowSystem
{
public:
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
    HWND Owner(HWND) override { return nullptr; }
    HWND LastActivePopup(HWND) override { return nullptr; }
    std::u16string ClassName(HWND window) override
    {
        Window* w = Find(window);
        return w ? w->className : std::u16string();
    }
    LONG Style(HWND window) override
    {
        Window* w = Find(window);
        return w ? LONG(w->style | (w->visible ? WS_VISIBLE : 0)) : 0;
    }
    LONG ExStyle(HWND window) override
    {
        Window* w = Find(window);
        return w ? LONG(w->exStyle) : 0;
    }
    BOOL Enable(HWND window, BOOL enable) override
    {
        Window* w = Find(window);
        if (!w) return FALSE;
        const BOOL wasDisabled = w->window && !gtk_widget_get_sensitive(w->window);
        if (w->window) gtk_widget_set_sensitive(w->window, enable ? TRUE : FALSE);
        return wasDisabled;
    }
    BOOL Update(HWND window) override
    {
        Window* w = Find(window);
        if (!w) return FALSE;
        // The frame clock paints what waits; nothing to force here.
        return TRUE;
    }
    LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        Window* w = Find(window);
        return w ? Deliver(w, message, wParam, lParam) : 0;
    }
};

System& TheSystem()
{
    static System system;
    QelSetWindowSystem(&system);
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
    cairo_surface_flush(image);
    unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    for (int row = 0; row < height; ++row) {
        auto* out = reinterpret_cast<uint32_t*>(data + size_t(row) * size_t(stride));
        const DWORD* in = argb + size_t(row) * size_t(width);
        for (int col = 0; col < width; ++col) {
            const uint32_t p = in[col];
            const uint32_t a = p >> 24;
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

HWND QelCreateWindow(const QelWindowCreate& create)
{
    using namespace QelWindowLayer;
    TheSystem();
    auto record = std::make_unique<Window>();
    Window* w = record.get();
    w->proc = create.proc;
    w->className = create.className ? create.className : u"";
    w->title = create.title ? create.title : u"";
    w->style = create.style & ~WS_VISIBLE;
    w->menuPopup = create.menuPopup;
    w->toolOwner = create.toolOwner ? Find(create.toolOwner) : nullptr;
    w->toolOwnerHandle = w->toolOwner ? create.toolOwner : nullptr;
    const int width = int(create.rect.right - create.rect.left);
    const int height = int(create.rect.bottom - create.rect.top);
    w->width = width > 0 ? width : kDefaultWidth;
    w->height = height > 0 ? height : kDefaultHeight;
    g_windows->emplace(w, std::move(record));
    if (!QelUiIsHeadless()) MakeWidgets(w);
    // The owner is only needed to make the widgets; it may go first.
    w->toolOwner = nullptr;
    if (Deliver(w, WM_CREATE, 0, 0) == LRESULT(-1)) {
        DestroyWindow(Handle(w));
        return nullptr;
    }
    return Handle(w);
}

BOOL DestroyWindow(HWND window)
{
    using namespace QelWindowLayer;
    Window* w = Find(window);
    if (!w || w->destroying) return FALSE;
    w->destroying = true;
    Deliver(w, WM_DESTROY, 0, 0);
    DropWidgets(w);
    if (g_focus == w) g_focus = nullptr;
    // The window is out of the table already: the final message sees a
    // handle that no longer finds it, and the record (with the procedure it
    // keeps) goes after it.
    const auto entry = g_windows->find(w);
    const std::unique_ptr<Window> record = std::move(entry->second);
    g_windows->erase(entry);
    if (IQelWindowProc* proc = w->proc) proc->OnFinalMessage(window);
    return TRUE;
}

BOOL QelAdoptWindowProc(HWND window, std::unique_ptr<IQelOwnedWindowProc> proc)
{
    QelWindowLayer::Window* w = QelWindowLayer::Find(window);
    if (!w || w->destroying || !proc) return FALSE;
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
    g_frameTicks[id] = tick;
    if (w->area)
        tick->tickId = gtk_widget_add_tick_callback(w->area, OnFrameTick, GUINT_TO_POINTER(id), nullptr);
    else
        tick->source = g_timeout_add(16, OnFrameTimeout, GUINT_TO_POINTER(id));
    return id;
}

void QelRemoveFrameCallback(UINT id)
{
    using namespace QelWindowLayer;
    const auto it = g_frameTicks.find(id);
    if (it == g_frameTicks.end()) return;
    const std::shared_ptr<FrameTick> tick = it->second;
    g_frameTicks.erase(it);
    if (tick->tickId && tick->w->area) gtk_widget_remove_tick_callback(tick->w->area, tick->tickId);
    // A timeout removing itself from inside its callback is ended by its
    // own answer instead.
    if (tick->source && g_main_current_source() != g_main_context_find_source_by_id(nullptr, tick->source))
        g_source_remove(tick->source);
}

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
    GtkWindow* gw = GTK_WINDOW(w->window);
    gtk_window_move(gw, int(monitor.left), int(monitor.top));
    gtk_window_set_default_size(gw, width, height);
    gtk_window_resize(gw, width, height);
    // The monitor whose area holds the rectangle's centre.
    GdkDisplay* display = gtk_widget_get_display(w->window);
    GdkMonitor* chosen = display ? gdk_display_get_monitor_at_point(display, int(monitor.left) + width / 2,
                                                                    int(monitor.top) + height / 2)
                                 : nullptr;
    GdkScreen* screen = gtk_widget_get_screen(w->window);
    int index = 0;
    if (chosen && display)
        for (int i = 0; i < gdk_display_get_n_monitors(display); ++i)
            if (gdk_display_get_monitor(display, i) == chosen) index = i;
    gtk_window_fullscreen_on_monitor(gw, screen, index);
    w->visible = true;
    gtk_widget_show(w->window);
    gtk_window_present(gw);
    gtk_widget_grab_focus(w->area);
    return TRUE;
}

BOOL IsWindow(HWND window)
{
    QelWindowLayer::Window* w = QelWindowLayer::Find(window);
    return w && !w->destroying;
}

BOOL QelSetWindowProc(HWND window, IQelWindowProc* proc)
{
    QelWindowLayer::Window* w = QelWindowLayer::Find(window);
    if (!w) return FALSE;
    w->proc = proc;
    return TRUE;
}

BOOL IsWindowVisible(HWND window)
{
    QelWindowLayer::Window* w = QelWindowLayer::Find(window);
    return w && w->visible;
}

BOOL ShowWindow(HWND window, int command)
{
    using namespace QelWindowLayer;
    Window* w = Find(window);
    if (!w || w->destroying) return FALSE;
    const BOOL was = w->visible;
    w->visible = command != SW_HIDE;
    if (w->window) {
        if (command == SW_HIDE) {
            gtk_widget_hide(w->window);
        } else {
            if (command == SW_SHOWMAXIMIZED) gtk_window_maximize(GTK_WINDOW(w->window));
            if (command == SW_RESTORE) gtk_window_unmaximize(GTK_WINDOW(w->window));
            gtk_widget_show(w->window);
            gtk_widget_grab_focus(w->area);
        }
    }
    if (bool(was) != w->visible) Deliver(w, WM_SHOWWINDOW, w->visible ? 1 : 0, 0);
    return was;
}

BOOL SetForegroundWindow(HWND window)
{
    QelWindowLayer::Window* w = QelWindowLayer::Find(window);
    if (!w) return FALSE;
    if (w->window && w->visible) {
        gtk_window_present(GTK_WINDOW(w->window));
        // Its tool windows stay above it, also where no window manager
        // keeps them there.
        for (const auto& [key, tool] : *QelWindowLayer::g_windows)
            if (tool->toolOwnerHandle == window && tool->visible && tool->window && !tool->destroying)
                if (GdkWindow* surface = gtk_widget_get_window(tool->window)) gdk_window_raise(surface);
    }
    return TRUE;
}

HWND SetFocus(HWND window)
{
    using namespace QelWindowLayer;
    HWND previous = Handle(g_focus);
    Window* w = Find(window);
    if (!w) return previous;
    if (w->area) gtk_widget_grab_focus(w->area);
    if (g_focus != w) {
        g_focus = w;
        Deliver(w, WM_SETFOCUS, 0, 0);
    }
    return previous;
}

HWND GetFocus()
{
    return QelWindowLayer::Handle(QelWindowLayer::g_focus);
}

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
        gtk_window_set_decorated(GTK_WINDOW(w->window), (w->style & WS_CAPTION) == WS_CAPTION);
    return TRUE;
}

BOOL SetWindowTextW(HWND window, const WCHAR* text)
{
    QelWindowLayer::Window* w = QelWindowLayer::Find(window);
    if (!w) return FALSE;
    w->title = text ? text : u"";
    if (w->window) gtk_window_set_title(GTK_WINDOW(w->window), QelUtf16ToUtf8(w->title).c_str());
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

BOOL QelSetClientSize(HWND window, int width, int height)
{
    using namespace QelWindowLayer;
    Window* w = Find(window);
    if (!w || width <= 0 || height <= 0) return FALSE;
    if (w->window) {
        gtk_window_resize(GTK_WINDOW(w->window), width, height);
        return TRUE;
    }
    if (w->width == width && w->height == height) return TRUE;
    w->width = width;
    w->height = height;
    Deliver(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(WORD(width), WORD(height)));
    return TRUE;
}

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL)
{
    QelWindowLayer::Window* w = QelWindowLayer::Find(window);
    if (!w) return FALSE;
    if (!w->area) return TRUE;
    if (rect)
        gtk_widget_queue_draw_area(w->area, int(rect->left), int(rect->top), int(rect->right - rect->left),
                                   int(rect->bottom - rect->top));
    else
        gtk_widget_queue_draw(w->area);
    return TRUE;
}

HDC BeginPaint(HWND window, PAINTSTRUCT* paint)
{
    QelWindowLayer::Window* w = QelWindowLayer::Find(window);
    if (!w || !paint || !w->paintCr) return nullptr;
    HDC dc = QelCreateDeviceContext(w->paintCr, w->width, w->height);
    if (!dc) return nullptr;
    QelSetDeviceContextClipBox(dc, w->paintRect);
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
    cairo_save(cr);
    cairo_set_source_rgb(cr, GetRValue(color) / 255.0, GetGValue(color) / 255.0, GetBValue(color) / 255.0);
    cairo_rectangle(cr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    cairo_fill(cr);
    cairo_restore(cr);
    return TRUE;
}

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
    cairo_surface_destroy(image);
    return TRUE;
}

cairo_surface_t* QelPaintWindowTo(HWND window)
{
    using namespace QelWindowLayer;
    Window* w = Find(window);
    if (!w || w->destroying) return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w->width, w->height);
    cairo_t* cr = cairo_create(surface);
    cairo_t* saved = w->paintCr;
    const RECT savedRect = w->paintRect;
    w->paintCr = cr;
    w->paintRect = {0, 0, w->width, w->height};
    Deliver(w, WM_PAINT, 0, 0);
    w->paintCr = saved;
    w->paintRect = savedRect;
    cairo_destroy(cr);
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
    const UINT id = UINT(0xC000 + g_messages.size());
    g_messages.emplace(name, id);
    return id;
}

int QelVirtualKeyFromKeyval(unsigned int keyval)
{
    if (keyval >= GDK_KEY_a && keyval <= GDK_KEY_z) return int('A' + (keyval - GDK_KEY_a));
    if (keyval >= GDK_KEY_A && keyval <= GDK_KEY_Z) return int('A' + (keyval - GDK_KEY_A));
    if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9) return int('0' + (keyval - GDK_KEY_0));
    if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F24) return VK_F1 + int(keyval - GDK_KEY_F1);
    if (keyval >= GDK_KEY_KP_0 && keyval <= GDK_KEY_KP_9) return VK_NUMPAD0 + int(keyval - GDK_KEY_KP_0);
    switch (keyval) {
    case GDK_KEY_Page_Up:
    case GDK_KEY_KP_Page_Up:
        return VK_PRIOR;
    case GDK_KEY_Page_Down:
    case GDK_KEY_KP_Page_Down:
        return VK_NEXT;
    case GDK_KEY_Home:
    case GDK_KEY_KP_Home:
        return VK_HOME;
    case GDK_KEY_End:
    case GDK_KEY_KP_End:
        return VK_END;
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left:
        return VK_LEFT;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right:
        return VK_RIGHT;
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up:
        return VK_UP;
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down:
        return VK_DOWN;
    case GDK_KEY_space:
        return VK_SPACE;
    case GDK_KEY_BackSpace:
        return VK_BACK;
    case GDK_KEY_Tab:
    case GDK_KEY_ISO_Left_Tab:
        return VK_TAB;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
        return VK_RETURN;
    case GDK_KEY_Escape:
        return VK_ESCAPE;
    case GDK_KEY_Back:
        return VK_BROWSER_BACK;
    case GDK_KEY_AudioNext:
        return VK_MEDIA_NEXT_TRACK;
    case GDK_KEY_AudioPrev:
        return VK_MEDIA_PREV_TRACK;
    case GDK_KEY_AudioPlay:
    case GDK_KEY_AudioPause:
        return VK_MEDIA_PLAY_PAUSE;
    case GDK_KEY_Pause:
        return VK_PAUSE;
    case GDK_KEY_Insert:
        return VK_INSERT;
    case GDK_KEY_Delete:
        return VK_DELETE;
    case GDK_KEY_minus:
    case GDK_KEY_underscore:
        return VK_OEM_MINUS;
    case GDK_KEY_period:
    case GDK_KEY_greater:
        return VK_OEM_PERIOD;
    case GDK_KEY_comma:
    case GDK_KEY_less:
        return VK_OEM_COMMA;
    case GDK_KEY_Shift_L:
    case GDK_KEY_Shift_R:
        return VK_SHIFT;
    case GDK_KEY_Control_L:
    case GDK_KEY_Control_R:
        return VK_CONTROL;
    case GDK_KEY_Alt_L:
    case GDK_KEY_Alt_R:
        return VK_MENU;
    case GDK_KEY_Menu:
        return VK_APPS;
    default:
        return 0;
    }
}

BOOL QelMakeSplashWindow(HWND window, int x, int y)
{
    using namespace QelWindowLayer;
    Window* w = Find(window);
    if (!w || w->destroying) return FALSE;
    if (!w->window) return TRUE;
    GtkWindow* gw = GTK_WINDOW(w->window);
    gtk_window_set_type_hint(gw, GDK_WINDOW_TYPE_HINT_SPLASHSCREEN);
    gtk_window_set_decorated(gw, FALSE);
    gtk_window_set_resizable(gw, FALSE);
    gtk_window_set_keep_above(gw, TRUE);
    gtk_window_set_skip_taskbar_hint(gw, TRUE);
    gtk_window_set_skip_pager_hint(gw, TRUE);
    gtk_window_set_accept_focus(gw, FALSE);
    gtk_window_set_focus_on_map(gw, FALSE);
    GdkScreen* screen = gtk_widget_get_screen(w->window);
    GdkVisual* rgba = screen ? gdk_screen_get_rgba_visual(screen) : nullptr;
    if (rgba && gdk_screen_is_composited(screen) && !gtk_widget_get_realized(w->window)) {
        gtk_widget_set_visual(w->window, rgba);
        gtk_widget_set_app_paintable(w->window, TRUE);
    }
    gtk_window_move(gw, x, y);
    return TRUE;
}

RECT QelMonitorAreaFromPoint(int x, int y)
{
    using namespace QelWindowLayer;
    RECT area{0, 0, kDefaultWidth, kDefaultHeight};
    if (QelUiIsHeadless()) return area;
    TheSystem();
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = display ? gdk_display_get_monitor_at_point(display, x, y) : nullptr;
    if (!monitor) return area;
    GdkRectangle r{};
    gdk_monitor_get_geometry(monitor, &r);
    return RECT{r.x, r.y, r.x + r.width, r.y + r.height};
}

BOOL QelGetCursorScreenPos(POINT* point)
{
    using namespace QelWindowLayer;
    if (!point) return FALSE;
    *point = POINT{0, 0};
    if (QelUiIsHeadless()) return FALSE;
    TheSystem();
    GdkDisplay* display = gdk_display_get_default();
    GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer) return FALSE;
    gint x = 0, y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    *point = POINT{x, y};
    return TRUE;
}

BOOL QelPlaceWindow(HWND window, const RECT& rect)
{
    using namespace QelWindowLayer;
    Window* w = Find(window);
    const int width = int(rect.right - rect.left);
    const int height = int(rect.bottom - rect.top);
    if (!w || width <= 0 || height <= 0) return FALSE;
    if (w->window) {
        GtkWindow* gw = GTK_WINDOW(w->window);
        gtk_window_unmaximize(gw);
        gtk_window_move(gw, int(rect.left), int(rect.top));
        gtk_window_resize(gw, width, height);
        return TRUE;
    }
    return QelSetClientSize(window, width, height);
}

BOOL QelIsDialogShown()
{
    using namespace QelWindowLayer;
    if (QelUiIsHeadless()) return FALSE;
    GList* windows = gtk_window_list_toplevels();
    BOOL shown = FALSE;
    for (GList* item = windows; item && !shown; item = item->next) {
        auto* candidate = static_cast<GtkWidget*>(item->data);
        if (!GTK_IS_WINDOW(candidate) || !gtk_widget_get_visible(candidate)) continue;
        // Only dialogs count: tooltips and menus are pop-ups of their own.
        if (gtk_window_get_window_type(GTK_WINDOW(candidate)) != GTK_WINDOW_TOPLEVEL) continue;
        bool ours = false;
        for (const auto& [key, w] : *g_windows)
            if (w->window == candidate) ours = true;
        shown = !ours;
    }
    g_list_free(windows);
    return shown;
}

void QelProcessPendingWindowEvents()
{
    if (QelUiIsHeadless()) return;
    // Mapping and the first paint take a few passes; a busy context must
    // not keep start-up here.
    for (int pass = 0; pass < 200 && g_main_context_pending(nullptr); ++pass)
        g_main_context_iteration(nullptr, FALSE);
    if (GdkDisplay* display = gdk_display_get_default()) gdk_display_flush(display);
}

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
        GtkWindow* gw = GTK_WINDOW(w->window);
        gtk_window_move(gw, w->x, w->y);
        gtk_widget_set_size_request(w->area, width, height);
        gtk_window_resize(gw, width, height);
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

BOOL QelGetWindowScreenRect(HWND window, RECT* rect)
{
    using namespace QelWindowLayer;
    Window* w = Find(window);
    if (!w || !rect) return FALSE;
    int x = w->x;
    int y = w->y;
    GdkWindow* surface = w->area ? gtk_widget_get_window(w->area) : nullptr;
    if (surface && !w->menuPopup) gdk_window_get_origin(surface, &x, &y);
    *rect = RECT{x, y, x + w->width, y + w->height};
    return TRUE;
}

UINT QelGetMenuShowDelay()
{
    if (QelUiIsHeadless()) return 300;
    GtkSettings* settings = gtk_settings_get_default();
    gint delay = 0;
    if (settings && g_object_class_find_property(G_OBJECT_GET_CLASS(settings), "gtk-menu-popup-delay"))
        g_object_get(settings, "gtk-menu-popup-delay", &delay, nullptr);
    return delay > 0 ? UINT(delay) : 300;
}

HWND SetCapture(HWND window)
{
    using namespace QelWindowLayer;
    const HWND previous = g_capture;
    Window* w = Find(window);
    if (!w) return previous;
    if (previous && previous != window) ReleaseCapture();
    g_capture = window;
    if (QelUiIsHeadless() || !w->area) return previous;
    GdkWindow* surface = gtk_widget_get_window(w->area);
    GdkDisplay* display = gdk_display_get_default();
    GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
    if (surface && seat)
        gdk_seat_grab(seat, surface, GDK_SEAT_CAPABILITY_ALL_POINTING, TRUE, nullptr, nullptr, nullptr,
                      nullptr);
    return previous;
}

BOOL ReleaseCapture()
{
    using namespace QelWindowLayer;
    g_capture = nullptr;
    if (QelUiIsHeadless()) return TRUE;
    GdkDisplay* display = gdk_display_get_default();
    if (GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr) gdk_seat_ungrab(seat);
    return TRUE;
}

HWND GetCapture()
{
    using namespace QelWindowLayer;
    return Find(QelWindowLayer::g_capture) ? QelWindowLayer::g_capture : nullptr;
}

namespace QelWindowCursors {

// A picture cursor: its pixels (premultiplied, for GDK) and hot spot, and
// the GDK cursor made from them on first use on a display.
struct Cursor
{
    cairo_surface_t* picture = nullptr;
    int hotX = 0;
    int hotY = 0;
    GdkCursor* made = nullptr;
};

// The picture cursors by handle (their address), owned here; never destroyed,
// like the windows.
QelNoDestructor<std::map<const Cursor*, std::unique_ptr<Cursor>>> g_cursors;
std::map<QelWindowLayer::Window*, HCURSOR> g_windowCursors;

Cursor* FindCursor(HCURSOR handle)
{
    auto* c = reinterpret_cast<Cursor*>(handle);
    return c && g_cursors->count(c) ? c : nullptr;
}

const char* StandardName(uintptr_t id)
{
    switch (id) {
    case 32649:
        return "pointer";
    case 32513:
        return "text";
    case 32760:
        return "vertical-text";
    case 32514:
        return "wait";
    case 32515:
        return "crosshair";
    case 32648:
        return "not-allowed";
    case 32642:
        return "nwse-resize";
    case 32643:
        return "nesw-resize";
    case 32644:
        return "ew-resize";
    case 32645:
        return "ns-resize";
    case 32646:
        return "move";
    default:
        return "default";
    }
}

GdkCursor* MakeGdkCursor(GdkDisplay* display, HCURSOR handle)
{
    if (!handle) return gdk_cursor_new_for_display(display, GDK_BLANK_CURSOR);
    const auto id = reinterpret_cast<uintptr_t>(handle);
    if (id <= 0xFFFF) return gdk_cursor_new_from_name(display, StandardName(id));
    Cursor* c = FindCursor(handle);
    if (!c) return nullptr;
    if (!c->made) c->made = gdk_cursor_new_from_surface(display, c->picture, c->hotX, c->hotY);
    if (c->made) g_object_ref(c->made);
    return c->made;
}

GdkWindow* AreaWindow(QelWindowLayer::Window* w)
{
    return w && w->area ? gtk_widget_get_window(w->area) : nullptr;
}

} // namespace QelWindowCursors

HCURSOR QelStandardCursor(UINT id)
{
    return reinterpret_cast<HCURSOR>(uintptr_t(id & 0xFFFF));
}

HCURSOR QelCreateCursorFromPixels(int width, int height, const DWORD* argb, int hotX, int hotY)
{
    using namespace QelWindowCursors;
    if (!argb || width <= 0 || height <= 0 || width > 1024 || height > 1024) return nullptr;
    cairo_surface_t* picture = QelWindowLayer::PremultipliedSurface(width, height, argb);
    if (!picture) return nullptr;
    auto made = std::make_unique<Cursor>();
    Cursor* cursor = made.get();
    cursor->picture = picture;
    cursor->hotX = std::clamp(hotX, 0, width - 1);
    cursor->hotY = std::clamp(hotY, 0, height - 1);
    g_cursors->emplace(cursor, std::move(made));
    return reinterpret_cast<HCURSOR>(cursor);
}

BOOL QelDestroyCursor(HCURSOR handle)
{
    using namespace QelWindowCursors;
    Cursor* c = FindCursor(handle);
    if (!c) return FALSE;
    // A window that still shows it falls back to the arrow.
    for (auto& [w, shown] : g_windowCursors)
        if (shown == handle) {
            shown = QelStandardCursor(QEL_IDC_ARROW);
            if (QelWindowLayer::Find(QelWindowLayer::Handle(w)))
                if (GdkWindow* area = AreaWindow(w)) gdk_window_set_cursor(area, nullptr);
        }
    if (c->made) g_object_unref(c->made);
    cairo_surface_destroy(c->picture);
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
    const bool same = it != g_windowCursors.end() && it->second == cursor;
    g_windowCursors[w] = cursor;
    if (same) return TRUE;
    if (GdkWindow* area = AreaWindow(w)) {
        GdkCursor* shape = MakeGdkCursor(gdk_window_get_display(area), cursor);
        gdk_window_set_cursor(area, shape);
        if (shape) g_object_unref(shape);
    }
    return TRUE;
}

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
    GdkWindow* area = AreaWindow(w);
    if (!area || !point) return FALSE;
    GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(area));
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer) return FALSE;
    double x = 0, y = 0;
    gdk_window_get_device_position_double(area, pointer, &x, &y, nullptr);
    *point = POINT{LONG(std::floor(x)), LONG(std::floor(y))};
    return TRUE;
}

BOOL QelSetCursorClientPos(HWND window, POINT point)
{
    using namespace QelWindowCursors;
    QelWindowLayer::Window* w = QelWindowLayer::Find(window);
    GdkWindow* area = AreaWindow(w);
    if (!area) return FALSE;
    GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(area));
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer) return FALSE;
    int rootX = 0, rootY = 0;
    gdk_window_get_root_coords(area, int(point.x), int(point.y), &rootX, &rootY);
    gdk_device_warp(pointer, gdk_window_get_screen(area), rootX, rootY);
    return TRUE;
}

BOOL QelSetWindowTooltip(HWND window, const WCHAR* text)
{
    QelWindowLayer::Window* w = QelWindowLayer::Find(window);
    if (!w) return FALSE;
    if (!w->area) return TRUE;
    const std::string utf8 = text ? QelUtf16ToUtf8(text) : std::string();
    gtk_widget_set_tooltip_text(w->area, utf8.empty() ? nullptr : utf8.c_str());
    return TRUE;
}

BOOL QelSetPointerMotionCompression(HWND window, BOOL compress)
{
    QelWindowLayer::Window* w = QelWindowLayer::Find(window);
    if (!w) return FALSE;
    if (GdkWindow* area = w->area ? gtk_widget_get_window(w->area) : nullptr)
        gdk_window_set_event_compression(area, compress ? TRUE : FALSE);
    return TRUE;
}

GtkWidget* QelGetWindowDrawingArea(HWND window)
{
    QelWindowLayer::Window* w = QelWindowLayer::Find(window);
    return w && !w->destroying ? w->area : nullptr;
}

GtkWidget* QelGetWindowControlLayer(HWND window)
{
    using namespace QelWindowLayer;
    Window* w = Find(window);
    if (!w || w->destroying || !w->overlay) return nullptr;
    if (!w->controlLayer) {
        // A fixed container over the whole area; clicks where it holds no
        // control pass through to the area.
        w->controlLayer = gtk_fixed_new();
        gtk_overlay_add_overlay(GTK_OVERLAY(w->overlay), w->controlLayer);
        gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(w->overlay), w->controlLayer, TRUE);
        gtk_widget_show(w->controlLayer);
    }
    return w->controlLayer;
}

BOOL QelFocusWindowArea(HWND window)
{
    QelWindowLayer::Window* w = QelWindowLayer::Find(window);
    if (!w || w->destroying) return FALSE;
    if (w->area) gtk_widget_grab_focus(w->area);
    return TRUE;
}

BOOL QelSetWindowShape(HWND window, const POINT* points, int count)
{
    QelWindowLayer::Window* w = QelWindowLayer::Find(window);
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
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_move_to(cr, double(points[0].x), double(points[0].y));
    for (int i = 1; i < count; ++i)
        cairo_line_to(cr, double(points[i].x), double(points[i].y));
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_region_t* region = gdk_cairo_region_create_from_surface(mask);
    cairo_surface_destroy(mask);
    if (!region) return FALSE;
    gtk_widget_shape_combine_region(w->window, region);
    cairo_region_destroy(region);
    return TRUE;
}
