// The keyboard's auto-repeat as the desktop set it, where the X server
// holds the input focus and whether a window manager activates windows. The X headers stay in this file:
// their macros (None, Bool, Window) clash with the layer's names.
#include "platform/ui/gtk/gtktoolkit.h"

#include <X11/XKBlib.h>
#include <gdk/gdkx.h>

bool QelGtkReadKeyboardRepeat(unsigned int* delay, unsigned int* interval)
{
    // The desktop's keyboard settings write the repeat to the X server;
    // other displays give none.
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display)) return false;
    unsigned int d = 0, i = 0;
    if (!XkbGetAutoRepeatRate(GDK_DISPLAY_XDISPLAY(display), XkbUseCoreKbd, &d, &i) || i == 0) return false;
    *delay = d;
    *interval = i;
    return true;
}

bool QelGtkWindowManagerActivates(GdkWindow* window)
{
    GdkScreen* screen = window ? gdk_window_get_screen(window) : nullptr;
    if (!screen || !GDK_IS_X11_SCREEN(screen)) return true;
    return gdk_x11_screen_supports_net_wm_hint(screen, gdk_atom_intern_static_string("_NET_ACTIVE_WINDOW"));
}

namespace {

bool FocusOnOwnWindow(GdkDisplay* display, Display* x)
{
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(x, &focus, &revert);
    // No focus, or the focus following the pointer: no other program holds
    // the keyboard.
    if (focus == None || focus == PointerRoot) return true;
    // The focus may sit on a child of a toplevel (the toolkit's own focus
    // window): its ancestors up to the root are looked up.
    for (int depth = 0; focus && depth < 64; ++depth) {
        if (gdk_x11_window_lookup_for_display(display, focus)) return true;
        ::Window root = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(x, focus, &root, &parent, &children, &count)) return false;
        if (children) XFree(children);
        if (parent == root || parent == 0) return false;
        focus = parent;
    }
    return false;
}

} // namespace

bool QelGtkIsFocusInProgram()
{
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display)) return true;
    // Another program's window may go away while it is asked about.
    gdk_x11_display_error_trap_push(display);
    const bool ours = FocusOnOwnWindow(display, GDK_DISPLAY_XDISPLAY(display));
    gdk_x11_display_error_trap_pop_ignored(display);
    return ours;
}
