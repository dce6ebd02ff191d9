// The keyboard's auto-repeat as the desktop set it. The X headers stay in
// this file: their macros (None, Bool, Window) clash with the layer's names.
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
