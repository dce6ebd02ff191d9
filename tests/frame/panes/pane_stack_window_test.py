#!/usr/bin/env python3
"""A pane stack in a task-pane bar on a virtual X display.

The test program shows a window with a task-pane bar docked on its right: one
pane with two coloured pages (red shown, green behind its tab). The key S
splits the green page off into a pane below the red one; a drag of the
splitter between them moves it up, and the red pane ends where it was let
go; a drag of the bar's resize edge to the left makes the task pane wider.
Escape ends the program, which must end with status 0.

Started again, the green page's tab clicked and dragged out of the pane floats that page
in a window of its own ("Task Pane") that follows the pointer, and the task
pane keeps only the red page. The floating window's caption dragged slowly
back onto the lower half of the red pane puts the green page back into that
pane (shown above the tab strip of both pages, and a click on the red page's
tab shows the red page again) and the window goes. Tabs are as wide as their
texts want.

Every wait polls with a time limit. The test is skipped (status 77) only when
Xvfb, xdotool or import is missing or the X server cannot start.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "app"))
from xdisplay import (SKIP, WAIT, fail, find_window, keep_screen, pixel, poll, screenshot, start_xvfb,  # noqa: E402
                      xdotool)

RED = (0xC0, 0x20, 0x20)
# Where shots are written for a look, when the variable names a folder.
SHOTS = os.environ.get("QEL_PANE_STACK_SHOTS")
GREEN = (0x20, 0xA0, 0x20)
# The height of a pane's tab strip.
TAB_STRIP = 22


def column(shot, x, colour):
    """The rows of column x in the colour, as (first, last + 1), or None."""
    width, height, rows = shot
    ys = [y for y in range(height) if pixel(shot, x, y) == colour]
    return (ys[0], ys[-1] + 1) if ys else None


def row(shot, y, colour):
    width, height, rows = shot
    xs = [x for x in range(width) if pixel(shot, x, y) == colour]
    return (xs[0], xs[-1] + 1) if xs else None


def test_shot(window, env, test, what):
    """The first true value test(shot) gives for a screenshot of the
    window."""
    return poll(lambda: (lambda shot: test(shot) if shot else None)(screenshot(window, env)), what)


def drag(env, window, start, end, steps=8):
    xdotool(env, "mousemove", "--window", window, str(start[0]), str(start[1]), "sleep", "0.3", "mousedown", "1")
    for i in range(1, steps + 1):
        x = start[0] + (end[0] - start[0]) * i // steps
        y = start[1] + (end[1] - start[1]) * i // steps
        xdotool(env, "mousemove", "--window", window, str(x), str(y), "sleep", "0.1")
    xdotool(env, "mouseup", "1")


def floating_panes(env):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Task Pane$"], env=env,
                           capture_output=True, text=True, timeout=30)
    return found.stdout.split()


def end_program(proc, env, window):
    xdotool(env, "windowfocus", "--sync", window)
    xdotool(env, "key", "Escape")
    try:
        _, err = proc.communicate(timeout=WAIT)
    except subprocess.TimeoutExpired:
        proc.kill()
        fail("the program did not end")
    err = err.decode(errors="replace")
    if proc.returncode != 0 or "Sanitizer" in err:
        fail("status %d\n%s" % (proc.returncode, err))


def tear_off_and_dock_back(program, env):
    proc = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    window = find_window("^Pane stack$", env, time.time() + WAIT)
    if not window:
        proc.kill()
        fail("the pane stack's window did not appear")
    xdotool(env, "windowmove", window, "0", "0")
    red = test_shot(window, env, lambda s: row(s, s[1] // 2, RED), "no red page in the task pane")
    x = (red[0] + red[1]) // 2
    shot = screenshot(window, env)
    red_column = column(shot, x, RED)
    # The tab strip follows the red content; each tab is as wide as its
    # text wants: the green page's tab is the second, from about 40 pixels
    # in.
    tab = (red[0] + 60, red_column[1] + 11)
    if floating_panes(env):
        fail("a floating pane window before any drag")
    # A click makes the green page the active one; its tab dragged out of
    # the pane to the left floats the page, which follows the pointer.
    xdotool(env, "mousemove", "--window", window, str(tab[0]), str(tab[1]), "sleep", "0.3", "click", "1")
    test_shot(window, env, lambda s: column(s, x, GREEN), "a click on the green page's tab does not show it")
    xdotool(env, "mousemove", "--window", window, str(tab[0]), str(tab[1]), "sleep", "0.3", "mousedown", "1")
    for step in range(1, 9):
        xdotool(env, "mousemove", "--window", window, str(tab[0] - (tab[0] - 200) * step // 8),
                str(tab[1] - (tab[1] - 200) * step // 8), "sleep", "0.15")
    floating = poll(lambda: floating_panes(env), "dragging the tab out made no floating pane window")[0]
    # It follows the pointer until the button is released.
    before = xdotool(env, "getwindowgeometry", floating)
    xdotool(env, "mousemove", "--window", window, "170", "170", "sleep", "0.3")
    poll(lambda: xdotool(env, "getwindowgeometry", floating) != before,
             "the floating pane window did not follow the pointer")
    xdotool(env, "mousemove", "--window", window, "200", "200", "sleep", "0.3")
    xdotool(env, "mouseup", "1")
    test_shot(floating, env, lambda s: column(s, s[0] // 2, GREEN), "the floating window does not show the green page")
    keep_screen(SHOTS, env, "floating")
    test_shot(window, env, lambda s: column(s, x, RED) and not column(s, x, GREEN),
               "the task pane still shows the green page")
    # The caption dragged slowly onto the red pane's lower half: the green
    # page joins that pane and the window goes.
    xdotool(env, "mousemove", "--window", floating, "60", "10", "sleep", "0.3", "mousedown", "1")
    geometry = xdotool(env, "getwindowgeometry", floating)
    fx, fy = [int(v) for v in geometry.split("Position: ")[1].split()[0].split(",")]
    px, py = fx + 60, fy + 10
    target = (red[0] + 40, red_column[0] + (red_column[1] - red_column[0]) * 3 // 4)
    while px < red[0] - 30:
        px, py = min(px + 40, red[0] - 30), py + (target[1] - py) // 3
        xdotool(env, "mousemove", str(px), str(py), "sleep", "0.15")
    while px < target[0] or py != target[1]:
        px = min(target[0], px + 6)
        py = py + max(-6, min(6, target[1] - py))
        xdotool(env, "mousemove", str(px), str(py), "sleep", "0.2")
    for _ in range(3):
        xdotool(env, "mousemove", str(px), str(py + 6), "sleep", "0.2")
        xdotool(env, "mousemove", str(px), str(py), "sleep", "0.2")
    keep_screen(SHOTS, env, "dropping")
    xdotool(env, "mouseup", "1")
    poll(lambda: not floating_panes(env), "the floating pane window did not go when dropped on the task pane")
    keep_screen(SHOTS, env, "docked-back")
    # The green page shows there, above the tab strip of both pages again;
    # a click on the red page's tab brings the red page back.
    test_shot(window, env, lambda s: column(s, x, GREEN) and abs(column(s, x, GREEN)[1] - red_column[1]) <= 2,
               "the green page did not come back into the pane beside the red one")
    other = (red[0] + 15, tab[1])
    xdotool(env, "mousemove", "--window", window, str(other[0]), str(other[1]), "sleep", "0.3", "click", "1")
    test_shot(window, env, lambda s: column(s, x, RED) and not column(s, x, GREEN),
               "a click on the red page's tab does not show it")
    end_program(proc, env, window)


def run(program, env):
    proc = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    window = find_window("^Pane stack$", env, time.time() + WAIT)
    if not window:
        proc.kill()
        fail("the pane stack's window did not appear")
    # One pane: red from below its title to above its tab strip.
    red = test_shot(window, env, lambda s: row(s, s[1] // 2, RED), "no red page in the task pane")
    x = (red[0] + red[1]) // 2
    xdotool(env, "windowfocus", "--sync", window)
    xdotool(env, "key", "s")
    # Split: the green page in a pane of its own below the red one.
    green = test_shot(window, env, lambda s: column(s, x, GREEN), "S did not split the pane")
    red_column = column(screenshot(window, env), x, RED)
    if not red_column or red_column[1] > green[0]:
        fail("the red pane %r is not above the green one %r" % (red_column, green))
    # The splitter lies right below the red pane's tab strip (the green
    # pane's title strip follows it): dragged up by 80 pixels.
    splitter = red_column[1] + TAB_STRIP + 2
    if green[0] - red_column[1] > TAB_STRIP + 40:
        fail("no splitter between the panes: %r and %r" % (red_column, green))
    drag(env, window, (x, splitter), (x, splitter - 80))
    moved = test_shot(window, env, lambda s: abs((red_column[1] - (column(s, x, RED) or (0, 10 ** 6))[1]) - 80) <= 8 and
                      column(s, x, RED), "the splitter did not move the red pane's end by 80 pixels")
    if abs((red_column[1] - moved[1]) - 80) > 8:
        fail("the red pane ends at %d, not 80 pixels above %d" % (moved[1], red_column[1]))
    # The resize edge on the task pane's left: 100 pixels to the left widens it.
    shot = screenshot(window, env)
    y = (moved[0] + moved[1]) // 2
    left = row(shot, y, RED)[0]
    drag(env, window, (left - 3, y), (left - 103, y))
    # Waited for until it stands about 100 pixels further left: a busy
    # machine may show the drag's last steps one at a time.
    test_shot(window, env, lambda s: (row(s, y, RED) or (10 ** 6, 0))[0] < left - 60 and row(s, y, RED),
              "the resize edge did not widen the task pane")
    wider = test_shot(window, env, lambda s: abs((left - (row(s, y, RED) or (10 ** 6, 0))[0]) - 100) <= 8 and
                      row(s, y, RED), "the resize edge did not widen the task pane by 100 pixels")
    if abs((left - wider[0]) - 100) > 8:
        fail("the task pane grew by %d pixels, not 100" % (left - wider[0]))
    end_program(proc, env, window)
    tear_off_and_dock_back(program, env)
    print("pane stack window test passed")
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    args = parser.parse_args()
    for tool in ("Xvfb", "xdotool", "import"):
        if not shutil.which(tool):
            print("SKIP: %s is not installed (scripts/install-deps.sh installs it)" % tool)
            return SKIP
    xvfb, display = start_xvfb()
    if not xvfb:
        print("SKIP: Xvfb cannot start")
        return SKIP
    tmp = tempfile.mkdtemp(prefix="pane-stack-window-")
    try:
        env = dict(os.environ)
        env.update({"DISPLAY": display, "XDG_CONFIG_HOME": os.path.join(tmp, "config"),
                    "XDG_STATE_HOME": os.path.join(tmp, "state"), "GDK_BACKEND": "x11", "NO_AT_BRIDGE": "1"})
        env.pop("QEL_HEADLESS", None)
        suppressions = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "app",
                                    "viewer_window.supp")
        env["LSAN_OPTIONS"] = "suppressions=" + suppressions
        return run(args.program, env)
    finally:
        xvfb.terminate()
        try:
            xvfb.wait(timeout=10)
        except subprocess.TimeoutExpired:
            xvfb.kill()
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
