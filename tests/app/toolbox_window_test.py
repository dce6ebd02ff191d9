#!/usr/bin/env python3
"""The main window's toolbox in a real window on a virtual X display.

The user's settings choose the toolbar set with the toolbox ("DefaultToolbarSet"
in the frame's key); the window then shows the menu tab bar along its top with
the toolbox below it, the slide area below both. The test switches the
toolbox's page with the tab bar: a click on a tab, the keyboard (Alt, the
arrow keys and Return) and Ctrl+Shift with the wheel; it narrows the window
until the sections take their smaller levels, and narrower still until the
row scrolls behind an arrow; a double click on the current tab folds the
toolbox away; folded, a click on a tab drops the page down in the sliding
toolbox, which goes when the pointer leaves it; and a second double click
brings the toolbox back. The program must end with
status 0.

Every wait polls with a time limit. The test is skipped (status 77) only when
Xvfb, xdotool or import is missing or the X server cannot start.
"""
import os
import subprocess
import sys
import time

from xdisplay import WAIT, expect_window, fail, finish, press, run_on_display, screenshot

BACKGROUND = (0x40, 0x40, 0x40)
FRAME_KEY = "Software\\Brimvale\\PellimoreViewer\\8.0\\PellimoreViewerFrame"
# Where a shot is written for a look, when the variable names a folder.
SHOTS = os.environ.get("QEL_TOOLBOX_SHOTS")


def xdotool(env, *args):
    return subprocess.run(["xdotool", *args], env=env, check=True, capture_output=True, text=True,
                          timeout=60).stdout


def wait_until(window, env, test, what):
    deadline = time.time() + WAIT
    while time.time() < deadline:
        shot = screenshot(window, env)
        if shot and test(shot):
            return shot
        time.sleep(0.3)
    fail(what)


def keep(window, env, name):
    if SHOTS:
        subprocess.run(["import", "-window", window, os.path.join(SHOTS, name + ".png")], env=env, timeout=60)


def pixel(shot, x, y):
    width, height, rows = shot
    return tuple(rows[y][x * 3:x * 3 + 3])


def bars_height(shot):
    """The rows at the top of the window above the slide area."""
    width, height, rows = shot
    for y in range(height // 2):
        if pixel(shot, 3, y) == BACKGROUND:
            return y
    return 0


def band(shot, top, bottom):
    """The pixels of the rows top to bottom (a band of the bars)."""
    width, height, rows = shot
    return [bytes(rows[y]) for y in range(top, bottom)]


def spans(shot, y0, y1, x1=None):
    """The horizontal spans of the rows y0 to y1 where something is drawn on
    the bar's face, gaps of up to 6 columns joined."""
    width, height, rows = shot
    face = pixel(shot, width - 3, (y0 + y1) // 2)
    found, start = [], None
    for x in range(x1 if x1 is not None else width):
        drawn = any(pixel(shot, x, y) != face for y in range(y0, y1))
        if drawn and start is None:
            start = x
        elif not drawn and start is not None:
            found.append((start, x))
            start = None
    if start is not None:
        found.append((start, x1 if x1 is not None else width))
    joined = []
    for span in found:
        if joined and span[0] - joined[-1][1] <= 6:
            joined[-1] = (joined[-1][0], span[1])
        else:
            joined.append(span)
    return joined


def drawn_right(shot, y0, y1):
    """The rightmost column with drawing in the rows, the frame's right edge
    left out."""
    width, height, rows = shot
    face = pixel(shot, 1, y1 - 3)
    for x in range(width - 3, 0, -1):
        if any(pixel(shot, x, y) != face for y in range(y0, y1)):
            return x
    return 0


def wait_for_sliding(env, shown):
    """The sliding toolbox's window once it is shown, or None once it is
    gone."""
    deadline = time.time() + WAIT
    while time.time() < deadline:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^SlidingToolbox$"], env=env,
                               capture_output=True, text=True, timeout=30).stdout.split()
        if shown and found:
            return found[0]
        if not shown and not found:
            return None
        time.sleep(0.3)
    fail("the sliding toolbox did not " + ("appear" if shown else "go"))


def write_settings(config):
    """The user's default toolbar set: the one with the toolbox, written as a
    person writes it by hand (the README's line); a settings file the
    program called damaged would show a message first."""
    folder = os.path.join(config, "pellimore-viewer")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "registry"), "w", encoding="utf-8") as f:
        f.write("[%s]\n" % FRAME_KEY)
        f.write('"DefaultToolbarSet"="ViewerToolboxSet"\n')


def run(args, tmp):
    env = args.env
    write_settings(env["XDG_CONFIG_HOME"])
    deck = os.path.abspath(os.path.join(args.samples, "welcome.pptx"))
    viewer = subprocess.Popen([args.viewer, deck], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    window = expect_window("^welcome.pptx - ", env, viewer, "the viewer's window did not appear")
    xdotool(env, "windowsize", window, "900", "600")
    first = wait_until(window, env, lambda s: s[0] == 900 and bars_height(s) > 80,
                       "no menu tab bar and toolbox above the slide area")
    time.sleep(1)
    first = screenshot(window, env)
    keep(window, env, "toolbox")
    bars = bars_height(first)
    if not 90 <= bars <= 160:
        fail("the tab bar and the toolbox are %d pixels high" % bars)
    # The tab bar is the top row of the bars: its tabs are the spans of
    # text along it; the toolbox is the rest.
    tab_row = 24
    tabs = spans(first, 3, tab_row - 3)
    if len(tabs) != 3:
        fail("the tab bar shows %d tabs: %r" % (len(tabs), tabs))
    pages = {"home": band(first, tab_row + 2, bars - 2)}

    def page_is(name):
        return lambda s: band(s, tab_row + 2, bars - 2) == pages[name]

    def tab_point(index):
        return str((tabs[index][0] + tabs[index][1]) // 2), str(tab_row // 2)

    # A click on the second tab shows its page.
    xdotool(env, "mousemove", "--window", window, *tab_point(1), "sleep", "0.3", "click", "1")
    shot = wait_until(window, env, lambda s: band(s, tab_row + 2, bars - 2) != pages["home"],
                      "a click on the second tab did not change the toolbox's page")
    time.sleep(0.5)
    shot = screenshot(window, env)
    pages["slides"] = band(shot, tab_row + 2, bars - 2)
    keep(window, env, "slides")

    # The keyboard: Alt makes the first tab hot, Right moves on, Return shows
    # the page. The pointer leaves the bars first.
    xdotool(env, "mousemove", "--window", window, "450", "400")
    time.sleep(0.3)
    press(window, "alt", env)
    press(window, "Right", env)
    press(window, "Right", env)
    press(window, "Return", env)
    shot = wait_until(window, env, lambda s: band(s, tab_row + 2, bars - 2) not in pages.values(),
                      "Alt, Right, Right and Return did not show the third page")
    time.sleep(0.5)
    pages["help"] = band(screenshot(window, env), tab_row + 2, bars - 2)
    keep(window, env, "help")
    press(window, "alt", env)
    press(window, "Return", env)
    wait_until(window, env, page_is("home"), "Alt and Return did not show the first page")

    # Ctrl+Shift and the wheel over the tabs: down to the next page, up to
    # the previous one.
    def wheel(button):
        xdotool(env, "mousemove", "--window", window, *tab_point(1), "sleep", "0.2", "keydown", "ctrl+shift",
                "click", button, "keyup", "ctrl+shift")
    wheel("5")
    wait_until(window, env, page_is("slides"), "Ctrl+Shift and the wheel did not move to the next page")
    wheel("5")
    wait_until(window, env, page_is("help"), "Ctrl+Shift and the wheel did not move to the last page")
    wheel("5")
    time.sleep(1)
    if band(screenshot(window, env), tab_row + 2, bars - 2) != pages["help"]:
        fail("the wheel went past the last page")
    wheel("4")
    wait_until(window, env, page_is("slides"), "Ctrl+Shift and the wheel did not move to the previous page")
    keep(window, env, "wheel")

    # Narrower: the sections take their smaller level and still fit; the row
    # then ends well inside the window.
    xdotool(env, "mousemove", "--window", window, "450", "400")
    shot = screenshot(window, env)
    wide_right = drawn_right(shot, tab_row + 2, bars - 2)
    narrow = wide_right - 20
    xdotool(env, "windowsize", window, str(narrow), "600")
    shot = wait_until(window, env, lambda s: s[0] == narrow and 0 < drawn_right(s, tab_row + 2, bars - 2) < narrow - 40,
                      "narrowing the window did not give the sections their smaller level")
    keep(window, env, "narrow")
    # Narrower still: the row no longer fits and scrolls behind an arrow at
    # the window's right edge.
    smallest = drawn_right(shot, tab_row + 2, bars - 2)
    xdotool(env, "windowsize", window, str(max(smallest // 2, 120)), "600")
    shot = wait_until(window, env, lambda s: s[0] < narrow and drawn_right(s, tab_row + 2, bars - 2) >= s[0] - 6,
                      "a window narrower than the smallest row shows no scroll arrow")
    keep(window, env, "arrow")
    xdotool(env, "windowsize", window, "900", "600")
    wait_until(window, env, lambda s: s[0] == 900 and page_is("slides")(s), "widening did not bring the row back")

    # A click and a double click on the current tab fold the toolbox away;
    # again, and it comes back.
    xdotool(env, "mousemove", "--window", window, *tab_point(1), "sleep", "0.3", "click", "1", "sleep", "0.8",
            "click", "--repeat", "2", "--delay", "60", "1")
    folded = wait_until(window, env, lambda s: 0 < bars_height(s) < 40, "double-clicking the tab did not fold the toolbox")
    keep(window, env, "folded")
    if len(spans(folded, 3, tab_row - 3)) != len(tabs):
        fail("the tab bar lost its tabs when the toolbox folded")

    # Folded, a click on a tab drops its page down below the tab bar in a
    # window of its own, which goes when the pointer leaves it.
    xdotool(env, "mousemove", "--window", window, *tab_point(0), "sleep", "0.3", "click", "1")
    sliding = wait_for_sliding(env, True)
    keep("root", env, "sliding")
    geometry = xdotool(env, "getwindowgeometry", sliding)
    size = geometry.split("Geometry:")[1].split()[0]
    w, h = (int(v) for v in size.split("x"))
    if not (w == folded[0] and 60 <= h <= 120):
        fail("the sliding toolbox is %dx%d" % (w, h))
    xdotool(env, "mousemove", "--window", window, "450", "400")
    wait_for_sliding(env, False)
    if bars_height(screenshot(window, env)) >= 40:
        fail("the toolbox came back into the frame with the sliding toolbox")
    # The first click of these drops the first page down again; the double
    # click docks the toolbox and the sliding window goes.
    xdotool(env, "mousemove", "--window", window, *tab_point(0), "sleep", "0.3", "click", "1", "sleep", "0.8",
            "click", "--repeat", "2", "--delay", "60", "1")
    wait_until(window, env, lambda s: bars_height(s) == bars and page_is("home")(s),
               "double-clicking the tab again did not bring the toolbox back")
    wait_for_sliding(env, False)

    press(window, "minus", env)
    finish(viewer, "closing the window")
    print("toolbox window test passed")
    return 0


def main():
    return run_on_display("qel-toolbox-", run)


if __name__ == "__main__":
    sys.exit(main())
