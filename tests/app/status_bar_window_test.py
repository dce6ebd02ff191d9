#!/usr/bin/env python3
"""The main window's status bar in a real window on a virtual X display.

It opens a sample deck and finds the status bar along the bottom of the
window: the slide-number pane changes with Page Down and comes back with
Page Up; typing 250 into the zoom pane's edit box makes the slide fill the
whole slide area at once, the wheel scrolls it, the zoom-out button keeps it
zoomed, and the quick button fits it again as it was. The drop button opens
the zoom slider pop-up: dragging its thumb up scales the slide while the
pop-up stays, Escape closes it, and its fit button fits the slide again and
closes it. Held, the zoom-in button steps at the desktop's keyboard repeat:
once when released before a repeat delay of 1000 ms, several times (but
far from all the way in) in 0.7 s at 250/50 ms. Resting on the zoom-out,
quick and zoom-in buttons shows each one's tooltip at it, and a drag of the
size grip in the bar's corner sizes the window. The program must end with
status 0.

Every wait polls with a time limit. The test is skipped (status 77) only when
Xvfb, xdotool or import is missing or the X server cannot start.
"""
import ctypes
import ctypes.util
import os
import subprocess
import sys
import time

from xdisplay import (WAIT, expect_deck_window, expect_window, fail, find_window, finish, geometry, hover, is_shown, press,
                      run_on_display, screenshot, shot_of, steady_shot, wait_popups, wait_until, xdotool_out)

STATUS_BAR = 24
GRIP = 16
ZOOM_PANE = 100 + 87
BACKGROUND = (0x40, 0x40, 0x40)


def slide_width(shot):
    """The width of the slide in the slide area: the columns of the area's
    middle row that are not the background (the window's outermost columns
    left out, where the window system may draw an edge)."""
    width, height, rows = shot
    row = rows[(height - STATUS_BAR) // 2]
    columns = [x for x in range(2, width - 2) if tuple(row[x * 3:x * 3 + 3]) != BACKGROUND]
    return (columns[-1] - columns[0] + 1) if columns else 0


def region(shot, left, right):
    """The pixels of the status bar between two columns."""
    width, height, rows = shot
    return [bytes(rows[y][left * 3:right * 3]) for y in range(height - STATUS_BAR + 2, height - 2)]


def rows_of(shot):
    """Some rows across the slide area."""
    width, height, rows = shot
    return [bytes(rows[y]) for y in range(height // 4, height * 3 // 4, 9)]


def separator_columns(shot, left, right):
    """The columns of the status bar between left and right drawn in one
    colour, not the bar's, from 5 pixels below its top to 4 above its
    bottom."""
    width, height, rows = shot
    top, bottom = height - STATUS_BAR + 5, height - 4
    background = tuple(rows[bottom][(width // 2) * 3:(width // 2) * 3 + 3])
    found = []
    for x in range(left, right):
        colours = {tuple(rows[y][x * 3:x * 3 + 3]) for y in range(top, bottom)}
        if len(colours) == 1 and colours != {background}:
            found.append(x)
    return found


def click(window, x, y, env):
    subprocess.run(["xdotool", "mousemove", "--window", window, str(x), str(y), "sleep", "0.2", "click", "1"],
                   env=env, check=True, capture_output=True, timeout=30)


def saturated(pixel):
    """A coloured pixel: the slider's thumb; the pop-up's face, its texts
    and lines are grey."""
    return max(pixel) - min(pixel) > 60


def open_popup(window, env, pane, bar_middle):
    """Clicks the zoom pane's drop button; the pop-up's window."""
    click(window, pane + ZOOM_PANE - 64, bar_middle, env)
    popup = find_window("^Zoom$", env, time.time() + WAIT)
    if not popup:
        fail("the drop button opened no zoom slider pop-up")
    return popup


def wait_gone(window, env, what):
    deadline = time.time() + WAIT
    while time.time() < deadline:
        if not is_shown(window, env):
            return
        time.sleep(0.2)
    fail(what)


def thumb_centre(popup, env):
    """The slider's thumb in the pop-up (its coloured rows in the slider's
    column), in screen coordinates."""
    deadline = time.time() + WAIT
    while time.time() < deadline:
        shot = screenshot(popup, env)
        if shot:
            _, height, rows = shot
            ys = [y for y in range(height) if saturated(rows[y][15 * 3:15 * 3 + 3])]
            if ys:
                x0, y0, _, _ = geometry(popup, env)
                return x0 + 15, y0 + (ys[0] + ys[-1]) // 2, height
        time.sleep(0.3)
    fail("the zoom slider pop-up shows no thumb")


def tooltip_at(env, known, x):
    """A shown tooltip window (small, none of the known windows) centred
    within 40 pixels of the screen column x, or None."""
    for other in xdotool_out(env, "search", "--onlyvisible", "--name", ".").split():
        if other in known:
            continue
        try:
            tx, ty, tw, th = geometry(other, env)
        except (KeyError, ValueError):
            continue
        if 0 < th < 80 and tw < 400 and abs(tx + tw // 2 - x) <= 40:
            return other
    return None


def set_keyboard_repeat(env, delay, interval):
    """Sets the X server's keyboard repeat (in ms), which the program reads
    as the desktop's."""
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XkbSetAutoRepeatRate.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_uint, ctypes.c_uint]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(env["DISPLAY"].encode())
    if not display:
        fail("the X display cannot be opened to set the keyboard repeat")
    x11.XkbSetAutoRepeatRate(display, 0x100, delay, interval)  # the core keyboard
    x11.XSync(display, 0)
    x11.XCloseDisplay(display)


def run(args, tmp):
    env = args.env
    deck = os.path.abspath(os.path.join(args.samples, "welcome.pptx"))
    viewer = subprocess.Popen([args.viewer, deck], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    window = expect_deck_window("^welcome.pptx - ", env, viewer, "the viewer's window did not appear")
    # The 4:3 slide fitted into the wider area leaves the background on
    # both sides.
    wait_until(window, env, lambda s: 0 < slide_width(s) < s[0] - 4, "the fitted slide was not shown")
    first = steady_shot(window, env)
    width, height, _ = first
    fitted = slide_width(first)

    # The slide number: another text after Page Down, the same after Page Up.
    number = region(first, 0, 140)
    press(window, "Next", env)
    wait_until(window, env, lambda s: region(s, 0, 140) != number, "the slide number did not change")
    press(window, "Prior", env)
    wait_until(window, env, lambda s: region(s, 0, 140) == number, "the slide number did not come back")

    # A line separates the slide number from the message pane: a column of
    # the bar's left half drawn in one colour from near its top to near its
    # bottom (the number's letters are shorter).
    if not separator_columns(first, 0, width // 2):
        fail("no line separates the slide number from the message")

    # The bar's menu of panes opens above the bar at the clicked column.
    wx, wy, _, _ = geometry(window, env)
    subprocess.run(["xdotool", "mousemove", "--window", window, str(width // 2), str(height - STATUS_BAR // 2),
                    "sleep", "0.2", "click", "3"], env=env, check=True, capture_output=True, timeout=30)
    menu = wait_popups(env, 1, "a right click on the status bar")[0]
    mx, my, mw, mh = geometry(menu, env)
    if my + mh > wy + height - STATUS_BAR or abs(mx - (wx + width // 2)) > 2:
        fail("the pane menu stands at %r, not above the bar at x %d (bar top %d)"
             % ((mx, my, mw, mh), wx + width // 2, wy + height - STATUS_BAR))
    press(menu, "Escape", env)
    wait_popups(env, 0, "Escape in the pane menu")

    # Typing 250 into the zoom pane's edit box: the slide fills the area.
    pane = width - GRIP - ZOOM_PANE
    bar_middle = height - STATUS_BAR // 2
    click(window, pane + 40, bar_middle, env)
    # The click selects the box's text (drawn on the accent colour): only
    # then do the digits replace it.
    wait_until(window, env, lambda s: any(saturated(s[2][bar_middle][x * 3:x * 3 + 3])
                                          for x in range(pane + 32, pane + ZOOM_PANE - 72)),
               "a click into the zoom pane's edit box did not select its text")
    subprocess.run(["xdotool", "type", "--delay", "50", "250"], env=env, check=True, timeout=60)
    press(window, "Return", env)
    first_zoomed = wait_until(window, env, lambda s: slide_width(s) == width - 4,
                              "typing 250 did not zoom the slide")

    # The wheel scrolls the zoomed slide: the area shows another part.
    subprocess.run(["xdotool", "mousemove", "--window", window, str(width // 2), str(height // 2), "click", "5",
                    "click", "5"], env=env, check=True, capture_output=True, timeout=60)
    wait_until(window, env, lambda s: slide_width(s) == width - 4 and rows_of(s) != rows_of(first_zoomed),
               "the wheel did not scroll the zoomed slide")

    # Zooming out by one step keeps it larger than the area; the quick
    # button fits it again.
    box = region(shot_of(window, env), pane + 32, pane + ZOOM_PANE - 72)
    click(window, pane + ZOOM_PANE - 42, bar_middle, env)
    wait_until(window, env, lambda s: region(s, pane + 32, pane + ZOOM_PANE - 72) != box,
               "a click on the zoom-out button did not change the zoom box")
    wait_until(window, env, lambda s: slide_width(s) == width - 4, "one step out of 250% left the area")
    click(window, pane + 16, bar_middle, env)
    wait_until(window, env, lambda s: abs(slide_width(s) - fitted) <= 1, "the quick button did not fit the slide")

    # The drop button's pop-up: dragging the slider's thumb up scales the
    # slide at once and leaves the pop-up open; Escape closes it.
    popup = open_popup(window, env, pane, bar_middle)
    x, y, popup_height = thumb_centre(popup, env)
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "mousedown", "1", "sleep", "0.3",
                    "mousemove", str(x), str(y - popup_height // 8), "sleep", "0.3",
                    "mousemove", str(x), str(y - popup_height // 3), "sleep", "0.3", "mouseup", "1"],
                   env=env, check=True, capture_output=True, timeout=60)
    wait_until(window, env, lambda s: slide_width(s) > fitted + 20, "dragging the zoom slider did not scale the slide")
    if not is_shown(popup, env):
        fail("the zoom slider pop-up closed after a drag of its thumb")
    press(window, "Escape", env)
    wait_gone(popup, env, "Escape did not close the zoom slider pop-up")

    # Ctrl on the drop button drags the thumb at once from where it stands:
    # a small move up zooms in a little (the pointer, still on the drop
    # button, does not pull the zoom to its minimum), a further move more.
    click(window, pane + 16, bar_middle, env)
    wait_until(window, env, lambda s: abs(slide_width(s) - fitted) <= 1, "the quick button did not fit the slide")
    before = fitted
    subprocess.run(["xdotool", "mousemove", "--window", window, str(pane + ZOOM_PANE - 64), str(bar_middle),
                    "sleep", "0.2", "keydown", "ctrl", "mousedown", "1"],
                   env=env, check=True, capture_output=True, timeout=60)
    popup = find_window("^Zoom$", env, time.time() + WAIT)
    if not popup:
        fail("Ctrl on the drop button opened no zoom slider pop-up")
    time.sleep(0.5)
    subprocess.run(["xdotool", "mousemove_relative", "--", "0", "-3"], env=env, check=True, capture_output=True,
                   timeout=60)
    small = slide_width(steady_shot(window, env))
    if not before - 2 <= small < before + fitted // 4:
        fail("a small move of the Ctrl drag changed the slide from %d to %d pixels wide" % (before, small))
    subprocess.run(["xdotool", "mousemove_relative", "--", "0", "-25"], env=env, check=True, capture_output=True,
                   timeout=60)
    wait_until(window, env, lambda s: slide_width(s) > small + 10, "a move up of the Ctrl drag did not zoom in")
    subprocess.run(["xdotool", "mouseup", "1", "keyup", "ctrl"], env=env, check=True, capture_output=True, timeout=60)
    press(window, "Escape", env)
    wait_gone(popup, env, "Escape did not close the zoom slider pop-up after the Ctrl drag")
    click(window, pane + 16, bar_middle, env)
    wait_until(window, env, lambda s: abs(slide_width(s) - fitted) <= 1, "the quick button did not fit the slide")

    # Its fit button shows the fit picture (blue, the face and text are
    # grey) before its text; it fits the slide again and closes the pop-up.
    popup = open_popup(window, env, pane, bar_middle)
    px, py, pw, ph = geometry(popup, env)

    def fit_picture(shot):
        _, height, rows = shot
        return any(saturated(rows[y][x * 3:x * 3 + 3]) for y in range(height // 2 - 6, height // 2 + 6)
                   for x in range(60, pw - 6))
    wait_until(popup, env, fit_picture, "the zoom slider pop-up's fit button shows no picture")
    subprocess.run(["xdotool", "mousemove", str(px + pw - 40), str(py + ph // 2), "sleep", "0.2", "click", "1"],
                   env=env, check=True, capture_output=True, timeout=60)
    wait_gone(popup, env, "the fit button did not close the zoom slider pop-up")
    wait_until(window, env, lambda s: abs(slide_width(s) - fitted) <= 1, "the fit button did not fit the slide")

    # Held, the zoom-in button steps once, waits the desktop's keyboard
    # repeat delay and then steps at its repeat interval. From 10 % each
    # step of 5 % widens the slide by a tenth of the 100 % width (960
    # pixels), up to the area's width.
    def type_zoom(text):
        click(window, pane + 40, bar_middle, env)
        wait_until(window, env, lambda s: any(saturated(s[2][bar_middle][x * 3:x * 3 + 3])
                                              for x in range(pane + 32, pane + ZOOM_PANE - 72)),
                   "a click into the zoom pane's edit box did not select its text")
        subprocess.run(["xdotool", "type", "--delay", "50", text], env=env, check=True, timeout=60)
        press(window, "Return", env)

    def steps_held(delay, interval, seconds):
        set_keyboard_repeat(env, delay, interval)
        type_zoom("10")
        smallest = wait_until(window, env, lambda s: 80 <= slide_width(s) <= 112, "typing 10 did not zoom out")
        smallest = steady_shot(window, env)
        subprocess.run(["xdotool", "mousemove", "--window", window, str(pane + ZOOM_PANE - 22), str(bar_middle),
                        "sleep", "0.3", "mousedown", "1", "sleep", str(seconds), "mouseup", "1"],
                       env=env, check=True, capture_output=True, timeout=60)
        held = steady_shot(window, env)
        if slide_width(held) >= width - 4:
            fail("held for %.1f s at a repeat of %d/%d ms the zoom button zoomed all the way in"
                 % (seconds, delay, interval))
        return round(slide_width(held) / slide_width(smallest)) - 1

    # 1000/400: released before the repeat delay, one step.
    steps = steps_held(1000, 400, 0.6)
    if steps != 1:
        fail("held for 0.6 s at a repeat of 1000/400 ms the zoom button stepped %d times, not once" % steps)
    # 250/50: the first step, one after 250 ms and one each 50 ms (about
    # ten in 0.7 s; a busy machine runs fewer of them, but at least the
    # one after the delay). A repeat of every millisecond zooms all the way
    # in (checked in steps_held).
    steps = steps_held(250, 50, 0.7)
    if not 2 <= steps <= 14:
        fail("held for 0.7 s at a repeat of 250/50 ms the zoom button stepped %d times" % steps)

    # The zoom pane's image buttons show their tooltips at each button.
    wx, wy, _, _ = geometry(window, env)
    known = {window}
    for offset, name in ((ZOOM_PANE - 42, "zoom-out"), (16, "quick"), (ZOOM_PANE - 22, "zoom-in")):
        x = pane + offset
        hover(window, env, x, bar_middle, lambda: tooltip_at(env, known, wx + x),
              "no tooltip appeared at the zoom pane's %s button" % name)

    # A drag of the size grip in the corner sizes the window.
    before = geometry(window, env)
    subprocess.run(["xdotool", "mousemove", "--window", window, str(width - 4), str(height - 4), "sleep", "0.3",
                    "mousedown", "1", "sleep", "0.3", "mousemove_relative", "--", "30", "20", "sleep", "0.3",
                    "mousemove_relative", "--", "30", "20", "sleep", "0.5", "mouseup", "1"],
                   env=env, check=True, capture_output=True, timeout=60)

    def grown():
        _, _, w, h = geometry(window, env)
        return w >= before[2] + 40 and h >= before[3] + 25

    deadline = time.time() + WAIT
    while not grown():
        if time.time() > deadline:
            fail("a drag of the size grip did not size the window: %r then %r" % (before, geometry(window, env)))
        time.sleep(0.2)

    press(window, "minus", env)
    finish(viewer, "closing the window")
    print("status bar window test passed")
    return 0


def main():
    return run_on_display("status-bar-window-", run)


if __name__ == "__main__":
    sys.exit(main())
