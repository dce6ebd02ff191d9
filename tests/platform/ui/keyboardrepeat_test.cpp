// The desktop keyboard's auto-repeat read through the layer: on an X display
// it is the server's own setting, whatever it is set to.
#include "platform/ui/gtk/gtkui.h"
#include "platform/ui/ui.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

// The X headers last: their macros (None, Bool, Status) break the others.
#include <gdk/gdkx.h>

#include <X11/XKBlib.h>

namespace KeyboardRepeatTest {

const bool g_gtkInstalled = (QelInstallGtkUi(), true);

TEST(KeyboardRepeat, FollowsTheDisplaysSetting)
{
    if (QelUiIsHeadless()) GTEST_SKIP() << "no display";
    GdkDisplay* display = gdk_display_get_default();
    if (!GDK_IS_X11_DISPLAY(display)) GTEST_SKIP() << "not an X display";
    Display* x = GDK_DISPLAY_XDISPLAY(display);
    unsigned int oldDelay = 0, oldInterval = 0;
    ASSERT_TRUE(XkbGetAutoRepeatRate(x, XkbUseCoreKbd, &oldDelay, &oldInterval));
    const unsigned int settings[][2] = {{250, 33}, {1000, 200}};
    for (const auto& s : settings) {
        ASSERT_TRUE(XkbSetAutoRepeatRate(x, XkbUseCoreKbd, s[0], s[1]));
        XSync(x, False);
        UINT delay = 0, interval = 0;
        ASSERT_TRUE(QelGetKeyboardRepeat(&delay, &interval));
        EXPECT_EQ(delay, s[0]);
        EXPECT_EQ(interval, s[1]);
    }
    XkbSetAutoRepeatRate(x, XkbUseCoreKbd, oldDelay, oldInterval);
    XSync(x, False);
}

} // namespace KeyboardRepeatTest
