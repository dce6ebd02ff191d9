#!/usr/bin/env python3
"""The main window's toolbar in a real window on a virtual X display.

It opens a sample deck and finds the toolbar docked along the top of the
window, the slide area below it. A click on the toolbar's next-slide button
changes the slide number in the status bar; pointing at a button shows its
tooltip (a window of its own on the display); Alt pressed and released alone
makes a button hot for the keyboard, Right moves to the next one and Return
runs it; a window narrowed to less than the toolbar needs shows the chevron
at the toolbar's right end in place of the buttons that no longer fit. The
program must end with status 0.

Every wait polls with a time limit. The test is skipped (status 77) only when
Xvfb, xdotool or import is missing or the X server cannot start.
"""
import os
import subprocess
import sys
import time

from xdisplay import WAIT, expect_window, fail, finish, press, run_on_display, screenshot

STATUS_BAR = 24
BACKGROUND = (0x40, 0x40, 0x40)
# Where a shot is written for a look, when the variable names a folder.
SHOTS = os.environ.get("QEL_TOOLBAR_SHOTS")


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
        subprocess.run(["import", "-window", window, os.path.join(SHOTS, name + ".png")], env=env,
                       timeout=60)
        subprocess.run(["import", "-window", "root", os.path.join(SHOTS, name + "-screen.png")], env=env,
                       timeout=60)


def pixel(shot, x, y):
    width, height, rows = shot
    return tuple(rows[y][x * 3:x * 3 + 3])


def toolbar_height(shot):
    """The rows at the top of the window above the slide area: the slide
    area's background starts right below the toolbar."""
    width, height, rows = shot
    x = 3  # left of any fitted slide
    for y in range(height // 2):
        if pixel(shot, x, y) == BACKGROUND:
            return y
    return 0


def buttons(shot, bar):
    """The horizontal spans of the toolbar where something is drawn on the
    bar's face (the text of the buttons), in columns, as (start, end) pairs;
    neighbouring columns with drawing belong to one span."""
    width, height, rows = shot
    face = pixel(shot, width - 3, 1)
    y0, y1 = 3, bar - 3
    spans, start = [], None
    for x in range(width):
        drawn = any(pixel(shot, x, y) != face for y in range(y0, y1))
        if drawn and start is None:
            start = x
        elif not drawn and start is not None:
            spans.append((start, x))
            start = None
    if start is not None:
        spans.append((start, width))
    # Letters of one caption stand a few columns apart: join gaps of up to 6.
    joined = []
    for span in spans:
        if joined and span[0] - joined[-1][1] <= 6:
            joined[-1] = (joined[-1][0], span[1])
        else:
            joined.append(span)
    return joined


def status_number(shot):
    width, height, rows = shot
    return [bytes(rows[y][0:140 * 3]) for y in range(height - STATUS_BAR + 2, height - 2)]


def run(args, tmp):
    env = args.env
    deck = os.path.abspath(os.path.join(args.samples, "welcome.pptx"))
    viewer = subprocess.Popen([args.viewer, deck], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    window = expect_window("^welcome.pptx - ", env, viewer, "the viewer's window did not appear")
    xdotool(env, "windowsize", window, "900", "600")
    first = wait_until(window, env, lambda s: s[0] == 900 and toolbar_height(s) > 0,
                       "no toolbar above the slide area")
    time.sleep(1)
    first = screenshot(window, env)
    keep(window, env, "toolbar")
    bar = toolbar_height(first)
    if not 20 <= bar <= 40:
        fail("the toolbar is %d pixels high" % bar)
    spans = buttons(first, bar)
    # Open, Print, First, Previous, Next, Last, Show Presentations and the
    # two separators between the groups.
    if len(spans) < 7:
        fail("the toolbar shows %d buttons: %r" % (len(spans), spans))

    # The next-slide button (the fifth caption without the separators) moves
    # the slide on: the status bar's number changes.
    captions = [s for s in spans if s[1] - s[0] > 8]
    first_slide, previous, next_slide = captions[2], captions[3], captions[4]
    number = status_number(first)
    x, y = (next_slide[0] + next_slide[1]) // 2, bar // 2
    xdotool(env, "mousemove", "--window", window, str(x), str(y), "sleep", "0.3", "click", "1")
    wait_until(window, env, lambda s: status_number(s) != number, "the next-slide button did not change the slide")
    keep(window, env, "after-next")

    # Resting over the previous-slide button shows its tooltip.
    x = (previous[0] + previous[1]) // 2
    xdotool(env, "mousemove", "--window", window, str(x), str(y))
    time.sleep(0.2)
    xdotool(env, "mousemove", "--window", window, str(x + 1), str(y))
    deadline = time.time() + WAIT
    tip = ""
    while time.time() < deadline and not tip:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "."], env=env,
                               capture_output=True, text=True, timeout=30).stdout.split()
        for other in found:
            if other == window:
                continue
            # A window may go between the search and this question.
            geometry = subprocess.run(["xdotool", "getwindowgeometry", other], env=env, capture_output=True,
                                      text=True, timeout=30).stdout
            if "Geometry:" in geometry:
                size = geometry.split("Geometry:")[1].split()[0]
                w, h = (int(v) for v in size.split("x"))
                if 0 < h < 80 and w < 400:
                    tip = other
        time.sleep(0.3)
    if not tip:
        fail("no tooltip appeared over the previous-slide button")
    keep(window, env, "tooltip")

    # Alt alone reaches the toolbar by keyboard: Return runs the button
    # made hot. The pointer leaves the window first so that no button is
    # hot by the mouse. The first enabled button is Open (a file dialog);
    # Right moves on past Print to the first-slide button.
    xdotool(env, "mousemove", "--window", window, "450", "400")
    time.sleep(0.3)
    before = screenshot(window, env)
    number = status_number(before)
    press(window, "alt", env)
    shot = wait_until(window, env, lambda s: buttons(s, bar) and s[2][bar // 2] != before[2][bar // 2],
                      "Alt did not make a toolbar button hot")
    keep(window, env, "alt")
    press(window, "Right", env)
    press(window, "Right", env)
    time.sleep(0.3)
    keep(window, env, "alt-right")
    press(window, "Return", env)
    wait_until(window, env, lambda s: status_number(s) != number, "Return on the first-slide button did nothing")

    # Narrowed below the toolbar's length, the buttons that do not fit go
    # behind the chevron at the bar's right end.
    full = buttons(screenshot(window, env), bar)
    xdotool(env, "windowsize", window, str(first_slide[1] + 40), "600")

    def behind_chevron(shot):
        # Fewer buttons, the last drawing a narrow chevron at the bar's right
        # end (the window may show a frame or two of the resize first).
        spans = buttons(shot, bar)
        if shot[0] >= 900 or not spans or len(spans) >= len(full):
            return False
        last = spans[-1]
        return shot[0] - 30 <= last[0] and last[1] <= shot[0] - 2 and last[1] - last[0] <= 16

    wait_until(window, env, behind_chevron, "narrowing the window put no button behind a chevron")
    keep(window, env, "narrow")
    # Widened again, every button is back.
    xdotool(env, "windowsize", window, "900", "600")
    wait_until(window, env, lambda s: len(buttons(s, bar)) == len(full), "widening did not bring the buttons back")

    press(window, "minus", env)
    finish(viewer, "closing the window")
    print("toolbar window test passed")
    return 0


def main():
    return run_on_display("toolbar-window-", run)


if __name__ == "__main__":
    sys.exit(main())
