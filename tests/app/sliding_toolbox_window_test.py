#!/usr/bin/env python3
"""The folded toolbox dropped down from the menu tab bar, on a virtual X
display under a window manager, as on a desktop.

The main window opens at the size it was made with (no resize first) and
shows the menu tab bar and the toolbox. A double click on the current tab
folds the toolbox away; a click on another tab then drops that tab's page
down in the sliding toolbox: just below the tab bar, as wide as the window,
with the page's sections. The window takes the keyboard focus: while it has
it, the pointer leaving it does not roll it up, nor does a second click on
the tab; a press in the slide area gives the keyboard back to the main
window and the sliding toolbox, the pointer off it, rolls up. A click on a
tab drops it down again, and the pointer leaving it then rolls it up only
after a press elsewhere.

Every wait polls with a time limit. The test is skipped (status 77) only when
Xvfb, xdotool or import is missing or the X server cannot start.
"""
import os
import subprocess
import sys

from xdisplay import (close_window, expect_deck_window, fail, geometry, pixel, run_on_display, screenshot,
                      slide_area_top, start_window_manager, steady_shot, wait_until, xdotool)
from floating_toolbar_window_test import position
from toolbox_window_test import keep, spans, wait_for_sliding, write_settings

TAB_ROW = 24  # the menu tab bar's height


def run_managed(args, env):
    write_settings(env["XDG_CONFIG_HOME"])
    deck = os.path.abspath(os.path.join(args.samples, "welcome.pptx"))
    viewer = subprocess.Popen([args.viewer, deck], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    window = expect_deck_window("^welcome.pptx - ", env, viewer, "the viewer's window did not appear")
    first = wait_until(window, env, lambda s: slide_area_top(s) > 80, "no menu tab bar and toolbox above the slide")
    first = steady_shot(window, env)
    tabs = spans(first, 3, TAB_ROW - 3, first[0] - 60)
    if len(tabs) != 3:
        fail("the tab bar shows %d tabs: %r" % (len(tabs), tabs))

    def tab_point(index):
        return str((tabs[index][0] + tabs[index][1]) // 2), str(TAB_ROW // 2)

    # Folded by a double click on the current tab, at the window's first
    # size.
    xdotool(env, "mousemove", "--window", window, *tab_point(0), "sleep", "0.3", "click", "--repeat", "2",
            "--delay", "60", "1")
    folded = wait_until(window, env, lambda s: 0 < slide_area_top(s) < 40,
                        "double-clicking the current tab did not fold the toolbox")
    width = folded[0]

    def drop_down(index):
        xdotool(env, "mousemove", "--window", window, *tab_point(index), "sleep", "0.3", "click", "1")
        sliding = wait_for_sliding(env, True)
        _, _, w, h = geometry(sliding, env)
        x, y = position(sliding, env)
        fx, fy = position(window, env)
        if (x, y, w) != (fx, fy + TAB_ROW, width) or not 60 <= h <= 120:
            fail("the sliding toolbox is %dx%d at (%d, %d), not %d wide at (%d, %d) below the tab bar"
                 % (w, h, x, y, width, fx, fy + TAB_ROW))
        return sliding, h

    # A click on another tab drops its page down below the tabs, as wide as
    # the window, the page's sections drawn in it.
    sliding, height = drop_down(1)
    dropped = steady_shot(sliding, env)
    keep("root", env, "dropped")
    if len(spans(dropped, 8, height - 8, width - 4)) < 2:
        fail("the sliding toolbox shows no sections")
    # Its top edge is a line but under the current tab, where the toolbox
    # opens into the tab.
    under = (tabs[1][0] + tabs[1][1]) // 2
    beside = (tabs[0][0] + tabs[0][1]) // 2
    if pixel(dropped, under, 0) != pixel(dropped, under, 5):
        fail("the sliding toolbox's top edge is closed under the current tab: %r" % (pixel(dropped, under, 0),))
    if pixel(dropped, beside, 0) == pixel(dropped, beside, 5):
        fail("the sliding toolbox has no top edge beside the current tab")

    # It has the keyboard: the pointer leaving it leaves it open, and a
    # second click on the tab too.
    xdotool(env, "mousemove", "--window", window, str(width // 2), "400")
    steady_shot("root", env)
    if not wait_for_sliding(env, True):
        fail("the sliding toolbox rolled up while it had the keyboard")
    drop_down(1)
    xdotool(env, "mousemove", "--window", window, str(width // 2), "400")
    steady_shot("root", env)
    wait_for_sliding(env, True)

    # A press in the slide area takes the keyboard back: the toolbox, the
    # pointer off it, rolls up, and stays folded.
    xdotool(env, "click", "1")
    wait_for_sliding(env, False)
    if slide_area_top(screenshot(window, env)) >= 40:
        fail("the toolbox came back into the frame with the sliding toolbox")

    # Dropped down again from the first tab: the same place and width.
    drop_down(0)
    keep("root", env, "again")
    xdotool(env, "mousemove", "--window", window, str(width // 2), "400", "click", "1")
    wait_for_sliding(env, False)

    close_window(viewer, window, env, "closing the window")
    print("sliding toolbox window test passed")
    return 0


def run(args, tmp):
    env = args.env
    wm = start_window_manager(env)
    try:
        return run_managed(args, env)
    finally:
        if wm:
            wm.terminate()
            wm.wait(timeout=30)


def main():
    return run_on_display("qel-sliding-", run)


if __name__ == "__main__":
    sys.exit(main())
