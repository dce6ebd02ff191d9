// The window layer's windows on GTK 3: each window record gets a GtkWindow
// holding one drawing area (in an overlay, under the layer of its text
// controls); GDK's input and paint events become the window's messages.
#include "platform/base/convert.h"
#include "platform/base/log.h"
#include "platform/ui/accessible.h"
#include "platform/ui/gtk/gtktoolkit.h"
#include "platform/ui/windowlayer.h"
#include "platform/win/window.h"

#include <cairo.h>
#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace QelWindowLayer {
namespace {

void SetModifierState(guint state)
{
    QelSetKeyState(VK_SHIFT, (state & GDK_SHIFT_MASK) != 0);
    QelSetKeyState(VK_CONTROL, (state & GDK_CONTROL_MASK) != 0);
    QelSetKeyState(VK_MENU, (state & GDK_MOD1_MASK) != 0);
}

gboolean OnDraw(GtkWidget* widget, cairo_t* cr, gpointer data)
{
    auto* w = static_cast<Window*>(data);
    Guarded("paint", [&] {
        if (!Find(Handle(w)) || w->destroying) return;
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
        w->paintCr = cr;
        w->paintRect = {LONG(x1), LONG(y1), LONG(x2 + 0.999), LONG(y2 + 0.999)};
        // The window's surface holds this many device pixels per logical one
        // (GDK's scale factor): painting can pick pictures made for it.
        GdkWindow* surface = gtk_widget_get_window(widget);
        w->paintScale = surface ? gdk_window_get_scale_factor(surface) : 1;
        if (w->paintScale < 1) w->paintScale = 1;
        Route(w, WM_PAINT, 0, 0);
        w->paintCr = nullptr;
        w->paintScale = 1;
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

// Each UTF-16 unit of the input method's text becomes a WM_CHAR.
void OnCommit(GtkIMContext*, gchar* text, gpointer data)
{
    auto* w = static_cast<Window*>(data);
    Guarded("text", [&] {
        if (!Find(Handle(w)) || w->destroying || !text) return;
        for (const char16_t unit : QelUtf8ToUtf16(text))
            Route(w, WM_CHAR, WPARAM(unit), 1);
    });
}

// The input method of a window that takes typed text, made on first use.
GtkIMContext* InputMethod(Window* w)
{
    if (!w->textInput || !w->window) return nullptr;
    if (!w->inputMethod) {
        GtkIMContext* im = gtk_im_multicontext_new();
        gtk_im_context_set_client_window(im, gtk_widget_get_window(w->window));
        g_signal_connect(im, "commit", G_CALLBACK(OnCommit), w);
        gtk_im_context_focus_in(im);
        w->inputMethod = im;
    }
    return static_cast<GtkIMContext*>(w->inputMethod);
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
        if (key) {
            if (key != VK_SHIFT && key != VK_CONTROL && key != VK_MENU) QelSetKeyState(key, down);
            const bool alt = (event->state & GDK_MOD1_MASK) != 0 || key == VK_MENU;
            const UINT message = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
            Route(w, message, WPARAM(key), LPARAM(event->hardware_keycode) << 16 | 1);
            taken = true;
        }
        // A window that takes typed text: the input method makes characters
        // of the keys (not of Control and Alt combinations); the Return key
        // gives a carriage return.
        if (!Find(Handle(w)) || w->destroying) return;
        if (event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) return;
        GtkIMContext* im = InputMethod(w);
        if (!im) return;
        if (gtk_im_context_filter_keypress(im, event)) {
            taken = true;
        } else if (down && (event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter)) {
            Route(w, WM_CHAR, WPARAM(u'\r'), 1);
            taken = true;
        }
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

// A finished swipe: its kind goes to the window as WM_QEL_SWIPE.
void OnSwipe(GtkGestureSwipe*, gdouble velocityX, gdouble velocityY, gpointer data)
{
    auto* w = static_cast<Window*>(data);
    Guarded("swipe", [&] {
        if (!Find(Handle(w)) || w->destroying) return;
        const QelSwipeKind kind = QelSwipeGestureKind(velocityX, velocityY);
        if (kind != QelSwipeKind::None) Route(w, WM_QEL_SWIPE, WPARAM(kind), 0);
    });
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

// The window that held the keyboard last (a dialog takes it away while it
// is open, and the next dialog still belongs to that window).
HWND& LastFocus()
{
    static HWND last = nullptr;
    return last;
}

// A window that lost the focus hears, once the window system has handed it
// on, which of the program's windows took it (none: another program's).
gboolean OnDeactivated(gpointer data)
{
    const HWND handle = static_cast<HWND>(data);
    Guarded("deactivate", [&] {
        Window* w = Find(handle);
        if (!w || w->destroying || Focus() == w) return;
        HWND other = Focus() ? Handle(Focus()) : nullptr;
        // A dialog of the toolkit's own that stands on this window (its
        // transient parent) counts as the window's own: it is named by the
        // window's handle.
        if (!other && w->window) {
            GList* toplevels = gtk_window_list_toplevels();
            for (GList* item = toplevels; item; item = item->next) {
                GtkWindow* top = GTK_WINDOW(item->data);
                if (gtk_window_is_active(top) && gtk_window_get_transient_for(top) == GTK_WINDOW(w->window))
                    other = handle;
            }
            g_list_free(toplevels);
        }
        Deliver(w, WM_ACTIVATE, WA_INACTIVE, LPARAM(other));
    });
    return G_SOURCE_REMOVE;
}

gboolean OnFocus(GtkWidget*, GdkEventFocus* event, gpointer data)
{
    auto* w = static_cast<Window*>(data);
    Guarded("focus", [&] {
        if (!Find(Handle(w)) || w->destroying) return;
        if (w->inputMethod) {
            if (event->in)
                gtk_im_context_focus_in(static_cast<GtkIMContext*>(w->inputMethod));
            else
                gtk_im_context_focus_out(static_cast<GtkIMContext*>(w->inputMethod));
        }
        if (event->in) {
            const HWND previous = LastFocus();
            Focus() = w;
            LastFocus() = Handle(w);
            Deliver(w, WM_ACTIVATE, WA_ACTIVE, LPARAM(previous != Handle(w) ? previous : nullptr));
            if (Find(Handle(w)) && !w->destroying) Deliver(w, WM_SETFOCUS, 0, 0);
        } else {
            if (Focus() == w) Focus() = nullptr;
            Deliver(w, WM_KILLFOCUS, 0, 0);
            g_idle_add(OnDeactivated, Handle(w));
        }
    });
    return FALSE;
}

// The window moved on the screen: its new client origin.
gboolean OnConfigure(GtkWidget*, GdkEventConfigure* event, gpointer data)
{
    auto* w = static_cast<Window*>(data);
    Guarded("configure", [&] {
        if (!Find(Handle(w)) || w->destroying || w->menuPopup) return;
        if (w->moved && event->x == w->movedX && event->y == w->movedY) return;
        const bool first = !w->moved;
        w->moved = true;
        w->movedX = event->x;
        w->movedY = event->y;
        // The first placement is where the window appears, not a move.
        if (!first) Route(w, WM_MOVE, 0, MAKELPARAM(WORD(SHORT(event->x)), WORD(SHORT(event->y))));
    });
    return FALSE;
}

// The window system maximised the window or put it back: the window hears
// it as a size message of that kind, as a change of size would tell it.
gboolean OnWindowState(GtkWidget*, GdkEventWindowState* event, gpointer data)
{
    auto* w = static_cast<Window*>(data);
    Guarded("window state", [&] {
        if (!Find(Handle(w)) || w->destroying) return;
        if (!(event->changed_mask & GDK_WINDOW_STATE_MAXIMIZED)) return;
        const bool maximized = (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
        if (maximized == w->maximized) return;
        w->maximized = maximized;
        Route(w, WM_SIZE, maximized ? SIZE_MAXIMIZED : SIZE_RESTORED,
              MAKELPARAM(WORD(w->width), WORD(w->height)));
    });
    return FALSE;
}

// The window system ended the capture's grab: the capture ends and its
// window is told, so that a drag or menu loop can end and put things back.
gboolean OnGrabBroken(GtkWidget*, GdkEvent*, gpointer data)
{
    auto* w = static_cast<Window*>(data);
    Guarded("grab", [&] {
        if (!Find(Handle(w)) || Capture() != Handle(w)) return;
        Capture() = nullptr;
        if (!w->destroying) Deliver(w, WM_CAPTURECHANGED, 0, 0);
    });
    return FALSE;
}

// The tooltip's text and the item's rectangle it stands at (the window
// system places a tip at the area it is given and hides it when the pointer
// leaves that area).
gboolean OnQueryTooltip(GtkWidget*, gint, gint, gboolean, GtkTooltip* tooltip, gpointer data)
{
    auto* w = static_cast<Window*>(data);
    if (!Find(Handle(w)) || w->destroying || w->tooltip.empty()) return FALSE;
    gtk_tooltip_set_text(tooltip, w->tooltip.c_str());
    const RECT& r = w->tooltipAnchor;
    if (r.right > r.left && r.bottom > r.top) {
        const GdkRectangle area{int(r.left), int(r.top), int(r.right - r.left), int(r.bottom - r.top)};
        gtk_tooltip_set_tip_area(tooltip, &area);
    }
    return TRUE;
}

gboolean OnFrameTick(GtkWidget*, GdkFrameClock* clock, gpointer data)
{
    const UINT id = GPOINTER_TO_UINT(data);
    if (!FrameTickExists(id)) return G_SOURCE_REMOVE;
    RunFrameTick(id, clock ? gdk_frame_clock_get_frame_time(clock) : g_get_monotonic_time());
    return FrameTickExists(id) ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

} // namespace
} // namespace QelWindowLayer

namespace QelWindowCursors {
namespace {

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

} // namespace
} // namespace QelWindowCursors

using namespace QelWindowLayer;

GtkWindow* QelDialogParent(HWND owner)
{
    const auto usable = [](Window* w) {
        return w && !w->destroying && !w->menuPopup && w->window && gtk_widget_get_visible(w->window);
    };
    // The window that holds the keyboard opened the dialog: a full-screen
    // show over its owner's window, or a dialog that opens another (a
    // message box over the customisation sheet).
    GtkWindow* active = nullptr;
    GList* all = gtk_window_list_toplevels();
    for (GList* it = all; it && !active; it = it->next) {
        GtkWindow* candidate = GTK_WINDOW(it->data);
        if (gtk_window_get_window_type(candidate) == GTK_WINDOW_TOPLEVEL &&
            gtk_widget_get_visible(GTK_WIDGET(candidate)) && gtk_window_is_active(candidate))
            active = candidate;
    }
    g_list_free(all);
    if (active) return active;
    if (Window* w = Find(owner); usable(w)) return GTK_WINDOW(w->window);
    if (Window* w = Focus(); usable(w)) return GTK_WINDOW(w->window);
    if (Window* w = Find(LastFocus()); usable(w)) return GTK_WINDOW(w->window);
    for (const auto& [key, w] : Windows())
        if (usable(w.get()) && !w->toolOwner) return GTK_WINDOW(w->window);
    return nullptr;
}

void QelAttachDialog(GtkWidget* dialog, HWND owner)
{
    GtkWindow* parent = QelDialogParent(owner);
    if (!parent || GTK_WIDGET(parent) == dialog) return;
    gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER_ON_PARENT);
}

void QelPresentDialog(GtkWidget* dialog)
{
    gtk_widget_show(dialog);
    // In front with the keyboard, also where no window manager raises and
    // focuses a new window.
    gtk_window_present(GTK_WINDOW(dialog));
}

void CQelGtkToolkit::MakeWidgets(Window* w)
{
    w->window = gtk_window_new(w->menuPopup ? GTK_WINDOW_POPUP : GTK_WINDOW_TOPLEVEL);
    if (w->menuPopup) {
        gtk_window_set_type_hint(GTK_WINDOW(w->window), GDK_WINDOW_TYPE_HINT_POPUP_MENU);
        gtk_window_set_accept_focus(GTK_WINDOW(w->window), FALSE);
    }
    if (w->noActivate) gtk_window_set_accept_focus(GTK_WINDOW(w->window), FALSE);
    if (w->topmost) gtk_window_set_keep_above(GTK_WINDOW(w->window), TRUE);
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
    g_signal_connect(w->area, "query-tooltip", G_CALLBACK(OnQueryTooltip), w);
    // Swipes: one finger on a touch screen (a mouse drag is no swipe), three
    // on a touchpad.
    gtk_widget_add_events(w->area, GDK_TOUCH_MASK | GDK_TOUCHPAD_GESTURE_MASK);
    w->touchSwipe = gtk_gesture_swipe_new(w->area);
    gtk_gesture_single_set_touch_only(GTK_GESTURE_SINGLE(w->touchSwipe), TRUE);
    g_signal_connect(w->touchSwipe, "swipe", G_CALLBACK(OnSwipe), w);
    w->padSwipe =
        GTK_GESTURE(g_object_new(GTK_TYPE_GESTURE_SWIPE, "widget", w->area, "n-points", 3, nullptr));
    g_signal_connect(w->padSwipe, "swipe", G_CALLBACK(OnSwipe), w);
    g_signal_connect(w->window, "key-press-event", G_CALLBACK(OnKey), w);
    g_signal_connect(w->window, "key-release-event", G_CALLBACK(OnKey), w);
    g_signal_connect(w->window, "delete-event", G_CALLBACK(OnDelete), w);
    g_signal_connect(w->window, "focus-in-event", G_CALLBACK(OnFocus), w);
    g_signal_connect(w->window, "focus-out-event", G_CALLBACK(OnFocus), w);
    g_signal_connect(w->window, "configure-event", G_CALLBACK(OnConfigure), w);
    g_signal_connect(w->window, "window-state-event", G_CALLBACK(OnWindowState), w);
    QelAttachWindowGestures(w->area, Handle(w));
    gtk_widget_show(w->area);
}

void CQelGtkToolkit::DropWidgets(Window* w)
{
    for (GtkGesture** swipe : {&w->touchSwipe, &w->padSwipe})
        if (*swipe) {
            g_signal_handlers_disconnect_by_data(*swipe, w);
            g_object_unref(*swipe);
            *swipe = nullptr;
        }
    if (auto* im = static_cast<GtkIMContext*>(w->inputMethod)) {
        g_signal_handlers_disconnect_by_data(im, w);
        gtk_im_context_set_client_window(im, nullptr);
        g_object_unref(im);
        w->inputMethod = nullptr;
    }
    g_signal_handlers_disconnect_by_data(w->area, w);
    g_signal_handlers_disconnect_by_data(w->window, w);
    gtk_widget_destroy(w->window);
    g_object_unref(w->window);
    w->window = nullptr;
    w->area = nullptr;
    w->overlay = nullptr;
    w->controlLayer = nullptr;
}

unsigned CQelGtkToolkit::AddFrameTick(Window* w, UINT id)
{
    return w->area ? gtk_widget_add_tick_callback(w->area, OnFrameTick, GUINT_TO_POINTER(id), nullptr) : 0;
}

void CQelGtkToolkit::RemoveFrameTick(Window* w, unsigned tick)
{
    if (w->area) gtk_widget_remove_tick_callback(w->area, tick);
}

bool CQelGtkToolkit::EnableWindow(Window* w, bool enable)
{
    const bool wasDisabled = !gtk_widget_get_sensitive(w->window);
    gtk_widget_set_sensitive(w->window, enable ? TRUE : FALSE);
    return wasDisabled;
}

void CQelGtkToolkit::ShowFullScreen(Window* w, const RECT& monitor)
{
    const int width = int(monitor.right - monitor.left);
    const int height = int(monitor.bottom - monitor.top);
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
}

void CQelGtkToolkit::ShowWindow(Window* w, int command)
{
    if (command == SW_HIDE) {
        gtk_widget_hide(w->window);
    } else {
        if (command == SW_SHOWMAXIMIZED) gtk_window_maximize(GTK_WINDOW(w->window));
        if (command == SW_RESTORE) gtk_window_unmaximize(GTK_WINDOW(w->window));
        gtk_widget_show(w->window);
        gtk_widget_grab_focus(w->area);
    }
}

void CQelGtkToolkit::Present(Window* w)
{
    gtk_window_present(GTK_WINDOW(w->window));
    // Without a window manager that activates windows, the toolkit hands
    // the keyboard over with the time of the last input, which the X server
    // refuses once the focus moved after it: the focus is moved now.
    if (GdkWindow* surface = gtk_widget_get_window(w->window);
        surface && !QelGtkWindowManagerActivates(surface))
        gdk_window_focus(surface, GDK_CURRENT_TIME);
    // Its tool windows stay above it, also where no window manager
    // keeps them there.
    for (const auto& [key, tool] : Windows())
        if (tool->toolOwnerHandle == Handle(w) && tool->visible && tool->window && !tool->destroying)
            if (GdkWindow* surface = gtk_widget_get_window(tool->window)) gdk_window_raise(surface);
}

void CQelGtkToolkit::FocusArea(Window* w)
{
    if (w->area) gtk_widget_grab_focus(w->area);
}

void CQelGtkToolkit::SetDecorated(Window* w, bool decorated)
{
    gtk_window_set_decorated(GTK_WINDOW(w->window), decorated ? TRUE : FALSE);
}

void CQelGtkToolkit::SetTitle(Window* w)
{
    gtk_window_set_title(GTK_WINDOW(w->window), QelUtf16ToUtf8(w->title).c_str());
}

bool CQelGtkToolkit::SetDefaultWindowIcons(const std::vector<std::string>& pngFiles)
{
    GList* icons = nullptr;
    for (const std::string& file : pngFiles)
        if (GdkPixbuf* icon = gdk_pixbuf_new_from_file(file.c_str(), nullptr))
            icons = g_list_append(icons, icon);
    if (!icons) return false;
    gtk_window_set_default_icon_list(icons);
    g_list_free_full(icons, g_object_unref);
    return true;
}

void CQelGtkToolkit::Resize(Window* w, int width, int height)
{
    gtk_window_resize(GTK_WINDOW(w->window), width, height);
}

void CQelGtkToolkit::SetMinClientSize(Window* w, int width, int height)
{
    gtk_widget_set_size_request(w->area, std::max(1, width), std::max(1, height));
}

void CQelGtkToolkit::QueueDraw(Window* w, const RECT* rect)
{
    if (rect)
        gtk_widget_queue_draw_area(w->area, int(rect->left), int(rect->top), int(rect->right - rect->left),
                                   int(rect->bottom - rect->top));
    else
        gtk_widget_queue_draw(w->area);
}

void CQelGtkToolkit::MakeSplash(Window* w, int x, int y)
{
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
}

bool CQelGtkToolkit::GetMonitorAreaFromPoint(int x, int y, RECT* area)
{
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = display ? gdk_display_get_monitor_at_point(display, x, y) : nullptr;
    if (!monitor) return false;
    GdkRectangle r{};
    gdk_monitor_get_geometry(monitor, &r);
    *area = RECT{r.x, r.y, r.x + r.width, r.y + r.height};
    return true;
}

bool CQelGtkToolkit::GetCursorScreenPos(POINT* point)
{
    GdkDisplay* display = gdk_display_get_default();
    GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer) return false;
    gint x = 0, y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    *point = POINT{x, y};
    return true;
}

void CQelGtkToolkit::Place(Window* w, const RECT& rect)
{
    GtkWindow* gw = GTK_WINDOW(w->window);
    gtk_window_unmaximize(gw);
    gtk_window_move(gw, int(rect.left), int(rect.top));
    gtk_window_resize(gw, int(rect.right - rect.left), int(rect.bottom - rect.top));
}

bool CQelGtkToolkit::IsDialogShown()
{
    GList* windows = gtk_window_list_toplevels();
    bool shown = false;
    for (GList* item = windows; item && !shown; item = item->next) {
        auto* candidate = static_cast<GtkWidget*>(item->data);
        if (!GTK_IS_WINDOW(candidate) || !gtk_widget_get_visible(candidate)) continue;
        // Only dialogs count: tooltips and menus are pop-ups of their own.
        if (gtk_window_get_window_type(GTK_WINDOW(candidate)) != GTK_WINDOW_TOPLEVEL) continue;
        bool ours = false;
        for (const auto& [key, w] : Windows())
            if (w->window == candidate) ours = true;
        shown = !ours;
    }
    g_list_free(windows);
    return shown;
}

void CQelGtkToolkit::AnswerLivenessQuestions()
{
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return;
    // Reading the window system's events answers its pings on the way;
    // the events read go back into the queue as they came.
    std::vector<GdkEvent*> taken;
    while (GdkEvent* event = gdk_display_get_event(display))
        taken.push_back(event);
    for (GdkEvent* event : taken) {
        gdk_display_put_event(display, event);
        gdk_event_free(event);
    }
    gdk_display_flush(display);
}

void CQelGtkToolkit::ProcessPendingEvents()
{
    // Mapping and the first paint take a few passes; a busy context must
    // not keep start-up here.
    for (int pass = 0; pass < 200 && g_main_context_pending(nullptr); ++pass)
        g_main_context_iteration(nullptr, FALSE);
    if (GdkDisplay* display = gdk_display_get_default()) gdk_display_flush(display);
}

void CQelGtkToolkit::SetScreenRect(Window* w, int width, int height)
{
    GtkWindow* gw = GTK_WINDOW(w->window);
    gtk_window_move(gw, w->x, w->y);
    gtk_widget_set_size_request(w->area, width, height);
    gtk_window_resize(gw, width, height);
}

bool CQelGtkToolkit::GetAreaOrigin(Window* w, int* x, int* y)
{
    GdkWindow* surface = w->area ? gtk_widget_get_window(w->area) : nullptr;
    return surface && gdk_window_get_origin(surface, x, y);
}

UINT CQelGtkToolkit::GetMenuShowDelay()
{
    GtkSettings* settings = gtk_settings_get_default();
    gint delay = 0;
    if (settings && g_object_class_find_property(G_OBJECT_GET_CLASS(settings), "gtk-menu-popup-delay"))
        g_object_get(settings, "gtk-menu-popup-delay", &delay, nullptr);
    return delay > 0 ? UINT(delay) : 300;
}

bool CQelGtkToolkit::GetKeyboardRepeat(UINT* delay, UINT* interval)
{
    unsigned int d = 0, i = 0;
    if (!QelGtkReadKeyboardRepeat(&d, &i)) return false;
    *delay = UINT(d);
    *interval = UINT(i);
    return true;
}

bool CQelGtkToolkit::IsFocusInProgram()
{
    return QelGtkIsFocusInProgram();
}

void CQelGtkToolkit::GrabPointer(Window* w)
{
    GdkWindow* surface = gtk_widget_get_window(w->area);
    GdkDisplay* display = gdk_display_get_default();
    GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
    if (surface && seat)
        gdk_seat_grab(seat, surface, GDK_SEAT_CAPABILITY_ALL_POINTING, TRUE, nullptr, nullptr, nullptr,
                      nullptr);
}

void CQelGtkToolkit::UngrabPointer()
{
    GdkDisplay* display = gdk_display_get_default();
    if (GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr) gdk_seat_ungrab(seat);
}

void CQelGtkToolkit::SetAreaCursor(Window* w, HCURSOR cursor)
{
    if (GdkWindow* area = QelWindowCursors::AreaWindow(w)) {
        GdkCursor* shape = QelWindowCursors::MakeGdkCursor(gdk_window_get_display(area), cursor);
        gdk_window_set_cursor(area, shape);
        if (shape) g_object_unref(shape);
    }
}

void CQelGtkToolkit::ResetAreaCursor(Window* w)
{
    if (GdkWindow* area = QelWindowCursors::AreaWindow(w)) gdk_window_set_cursor(area, nullptr);
}

void CQelGtkToolkit::FreeCursor(GdkCursor* made)
{
    g_object_unref(made);
}

bool CQelGtkToolkit::GetCursorClientPos(Window* w, POINT* point)
{
    GdkWindow* area = QelWindowCursors::AreaWindow(w);
    if (!area) return false;
    GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(area));
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer) return false;
    double x = 0, y = 0;
    gdk_window_get_device_position_double(area, pointer, &x, &y, nullptr);
    *point = POINT{LONG(std::floor(x)), LONG(std::floor(y))};
    return true;
}

bool CQelGtkToolkit::SetCursorClientPos(Window* w, POINT point)
{
    GdkWindow* area = QelWindowCursors::AreaWindow(w);
    if (!area) return false;
    GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(area));
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer) return false;
    int rootX = 0, rootY = 0;
    gdk_window_get_root_coords(area, int(point.x), int(point.y), &rootX, &rootY);
    gdk_device_warp(pointer, gdk_window_get_screen(area), rootX, rootY);
    return true;
}

void CQelGtkToolkit::SetTooltip(Window* w, const std::string& text, const RECT* area, const RECT* anchor)
{
    const RECT where = area ? *area : RECT{};
    const RECT at = anchor ? *anchor : where;
    const auto same = [](const RECT& a, const RECT& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    };
    if (text == w->tooltip && same(where, w->tooltipArea) && same(at, w->tooltipAnchor)) return;
    w->tooltip = text;
    w->tooltipArea = where;
    w->tooltipAnchor = at;
    gtk_widget_set_has_tooltip(w->area, text.empty() ? FALSE : TRUE);
    // A tip shown for another item is asked again: it goes, and the new
    // one appears at its item after the short delay of a tip that follows
    // another.
    if (!text.empty()) gtk_widget_trigger_tooltip_query(w->area);
}

void CQelGtkToolkit::SetMotionCompression(Window* w, bool compress)
{
    if (GdkWindow* area = gtk_widget_get_window(w->area)) gdk_window_set_event_compression(area, compress);
}

bool CQelGtkToolkit::BeginResizeDrag(Window* w, int edge, int x, int y)
{
    static const GdkWindowEdge kEdges[] = {
        GDK_WINDOW_EDGE_WEST,       GDK_WINDOW_EDGE_EAST,       GDK_WINDOW_EDGE_NORTH,
        GDK_WINDOW_EDGE_NORTH_WEST, GDK_WINDOW_EDGE_NORTH_EAST, GDK_WINDOW_EDGE_SOUTH,
        GDK_WINDOW_EDGE_SOUTH_WEST, GDK_WINDOW_EDGE_SOUTH_EAST,
    };
    if (edge < QEL_HTLEFT || edge > QEL_HTBOTTOMRIGHT || !gtk_widget_get_realized(w->window)) return false;
    // The press that starts it is the event under way; without one (a call
    // from a timer) the drag takes the current time.
    const guint32 time = gtk_get_current_event_time();
    gtk_window_begin_resize_drag(GTK_WINDOW(w->window), kEdges[edge - QEL_HTLEFT], 1, x, y,
                                 time ? time : GDK_CURRENT_TIME);
    // The window system takes the button's release: the button counts as
    // up from here.
    QelSetKeyState(VK_LBUTTON, false);
    return true;
}

bool CQelGtkToolkit::SetShape(Window* w, cairo_surface_t* mask)
{
    // The mask's painted pixels are the region the window system keeps.
    cairo_region_t* region = gdk_cairo_region_create_from_surface(mask);
    if (!region) return false;
    gtk_widget_shape_combine_region(w->window, region);
    cairo_region_destroy(region);
    return true;
}

GtkWidget* QelGetWindowDrawingArea(HWND window)
{
    Window* w = Find(window);
    return w && !w->destroying ? w->area : nullptr;
}

GtkWidget* QelGetWindowControlLayer(HWND window)
{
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

GtkWidget* QelFindChildWindowAt(HWND window, POINT client)
{
    Window* w = Find(window);
    if (!w || w->destroying || !w->controlLayer || !w->area) return nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(w->controlLayer));
    GtkWidget* found = nullptr;
    // The last child lies on top.
    for (GList* node = g_list_last(children); node && !found; node = node->prev) {
        GtkWidget* child = GTK_WIDGET(node->data);
        int x = 0, y = 0;
        if (!gtk_widget_is_visible(child) || !gtk_widget_get_mapped(child) ||
            !gtk_widget_translate_coordinates(child, w->area, 0, 0, &x, &y))
            continue;
        const int width = gtk_widget_get_allocated_width(child);
        const int height = gtk_widget_get_allocated_height(child);
        if (client.x >= x && client.x < x + width && client.y >= y && client.y < y + height) found = child;
    }
    g_list_free(children);
    return found;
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
