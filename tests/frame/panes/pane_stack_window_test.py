#!/usr/bin/env python3
"""A pane stack in a task-pane bar on a virtual X display.

The test program shows a window with a task-pane bar docked on its right: one
pane with two coloured pages (red shown, green behind its tab). The key S
splits the green page off into a pane below the red one; a drag of the
splitter between them moves it up, and the red pane ends where it was let
go; a drag of the bar's resize edge to the left makes the task pane wider.
Escape ends the program, which must end with status 0.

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
from xdisplay import SKIP, WAIT, fail, find_window, screenshot, start_xvfb  # noqa: E402

RED = (0xC0, 0x20, 0x20)
GREEN = (0x20, 0xA0, 0x20)


def xdotool(env, *args):
    return subprocess.run(["xdotool", *args], env=env, check=True, capture_output=True, text=True,
                          timeout=60).stdout


def pixel(shot, x, y):
    width, height, rows = shot
    return tuple(rows[y][x * 3:x * 3 + 3])


def column(shot, x, colour):
    """The rows of column x in the colour, as (first, last + 1), or None."""
    width, height, rows = shot
    ys = [y for y in range(height) if pixel(shot, x, y) == colour]
    return (ys[0], ys[-1] + 1) if ys else None


def row(shot, y, colour):
    width, height, rows = shot
    xs = [x for x in range(width) if pixel(shot, x, y) == colour]
    return (xs[0], xs[-1] + 1) if xs else None


def wait_until(window, env, test, what):
    deadline = time.time() + WAIT
    while time.time() < deadline:
        shot = screenshot(window, env)
        if shot:
            value = test(shot)
            if value:
                return value
        time.sleep(0.3)
    fail(what)


def drag(env, window, start, end, steps=8):
    xdotool(env, "mousemove", "--window", window, str(start[0]), str(start[1]), "sleep", "0.3", "mousedown", "1")
    for i in range(1, steps + 1):
        x = start[0] + (end[0] - start[0]) * i // steps
        y = start[1] + (end[1] - start[1]) * i // steps
        xdotool(env, "mousemove", "--window", window, str(x), str(y), "sleep", "0.1")
    xdotool(env, "mouseup", "1")


def run(program, env):
    proc = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    window = find_window("^Pane stack$", env, time.time() + WAIT)
    if not window:
        proc.kill()
        fail("the pane stack's window did not appear")
    # One pane: red from below its title to above its tab strip.
    red = wait_until(window, env, lambda s: row(s, s[1] // 2, RED), "no red page in the task pane")
    x = (red[0] + red[1]) // 2
    xdotool(env, "windowfocus", "--sync", window)
    xdotool(env, "key", "s")
    # Split: the green page in a pane of its own below the red one.
    green = wait_until(window, env, lambda s: column(s, x, GREEN), "S did not split the pane")
    red_column = column(screenshot(window, env), x, RED)
    if not red_column or red_column[1] > green[0]:
        fail("the red pane %r is not above the green one %r" % (red_column, green))
    # The splitter lies right below the red pane (the green pane's title
    # strip follows it): dragged up by 80 pixels.
    splitter = red_column[1] + 2
    if green[0] - red_column[1] > 40:
        fail("no splitter between the panes: %r and %r" % (red_column, green))
    drag(env, window, (x, splitter), (x, splitter - 80))
    moved = wait_until(window, env, lambda s: (column(s, x, RED) or (0, 10 ** 6))[1] < red_column[1] - 40 and
                       column(s, x, RED), "the splitter did not move")
    if abs((red_column[1] - moved[1]) - 80) > 8:
        fail("the red pane ends at %d, not 80 pixels above %d" % (moved[1], red_column[1]))
    # The resize edge on the task pane's left: 100 pixels to the left widens it.
    shot = screenshot(window, env)
    y = (moved[0] + moved[1]) // 2
    left = row(shot, y, RED)[0]
    drag(env, window, (left - 3, y), (left - 103, y))
    wider = wait_until(window, env, lambda s: (row(s, y, RED) or (10 ** 6, 0))[0] < left - 60 and row(s, y, RED),
                       "the resize edge did not widen the task pane")
    if abs((left - wider[0]) - 100) > 8:
        fail("the task pane grew by %d pixels, not 100" % (left - wider[0]))
    xdotool(env, "key", "Escape")
    try:
        _, err = proc.communicate(timeout=WAIT)
    except subprocess.TimeoutExpired:
        proc.kill()
        fail("the program did not end")
    err = err.decode(errors="replace")
    if proc.returncode != 0 or "Sanitizer" in err:
        fail("status %d\n%s" % (proc.returncode, err))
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
