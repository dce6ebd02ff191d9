#!/usr/bin/env python3
"""The main window's toolbar dragged off into a floating window, found there
again at the next start, and docked back by dragging, on a virtual X display.

A press on the toolbar's gripper and a drag down into the slide area tears
the toolbar off its row: it follows the pointer in a small window of its own
(named after the bar) and lands where it is dropped, its caption under the
pointer at the place that held the gripper; the slide area takes the top of
the main window.
In the customisation sheet (the last entry of the bars' menu, its toolbar
page) the set with the toolbox is chosen: the toolbar's window goes with its
set; the toolbar's own set chosen again brings the toolbar back floating at
the same place, as it was left. The program ends; started again, it shows
the toolbar floating at the same place. Left partly off the screen, hidden and
shown again from the bars' menu, it comes back whole on the screen. Its top
and right borders dragged in wrap it into a row more, dragged back it is one
row again. Another
skin chosen in the customisation sheet, which stands clear of it, repaints it
in that skin's colours, and the first skin chosen again brings them back. The
floating window's caption
dragged slowly onto the top edge of the main window's client area docks the
toolbar there again, and its window goes. Started once more, the program shows the toolbar docked. Each run must
end with status 0. It all runs under a window manager when one is installed.

Every wait polls with a time limit. The test is skipped (status 77) only when
Xvfb, xdotool or import is missing or the X server cannot start.
"""
import os
import re
import signal
import subprocess
import sys

from xdisplay import (answer, close_window, combo_lists, expect_deck_window, expect_window, fail, focus, geometry, keep_screen, poll,
                      press, run_on_display, screenshot, shown_named, slide_area_top, start_window_manager,
                      steady_shot, text_bands, wait_popups, xdotool, xdotool_out)

BACKGROUND = (0x40, 0x40, 0x40)
BAR_NAME = "^Standard$"
FRAME_AT = (100, 100)
# The floating window's frame (its border) and caption height: the pointer
# that tore the bar off by its gripper holds the caption this far into the
# window, a few pixels from its left end and half the caption down.
BORDER = 3
CAPTION = 18
# Where shots are written for a look, when the variable names a folder.
SHOTS = os.environ.get("QEL_FLOATING_SHOTS")


def floating_windows(env):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", BAR_NAME], env=env,
                           capture_output=True, text=True, timeout=30)
    return found.stdout.split()


def position(window, env):
    """The window's top-left corner on the screen, or None when it went
    (xwininfo's: xdotool counts a window manager's frame twice)."""
    info = subprocess.run(["xwininfo", "-id", window], env=env, capture_output=True, text=True, timeout=30).stdout
    x = re.search(r"Absolute upper-left X:\s+(-?\d+)", info)
    y = re.search(r"Absolute upper-left Y:\s+(-?\d+)", info)
    return (int(x.group(1)), int(y.group(1))) if x and y else None


def start(args, deck):
    viewer = subprocess.Popen([args.viewer, deck], env=args.env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    window = expect_deck_window("^welcome.pptx - ", args.env, viewer, "the viewer's window did not appear")
    xdotool(args.env, "windowsize", window, "900", "600")
    xdotool(args.env, "windowmove", window, str(FRAME_AT[0]), str(FRAME_AT[1]))
    # Without a window manager the window's area stands at FRAME_AT; a window
    # manager's frame puts it a little right of and below that. Its place is
    # where it rests, the same twice.
    seen = [None]

    def settled():
        now = position(window, args.env)
        placed = (now and FRAME_AT[0] <= now[0] <= FRAME_AT[0] + 40 and FRAME_AT[1] <= now[1] <= FRAME_AT[1] + 80
                  and (screenshot(window, args.env) or [0])[0] == 900)
        if placed and now == seen[0]:
            return now
        seen[0] = now if placed else None
        return None

    origin = poll(settled, "the viewer's window did not take its place and size")
    return viewer, window, origin


def pointer(env):
    """Where the pointer is on the screen."""
    out = xdotool(env, "getmouselocation", "--shell")
    values = dict(line.split("=", 1) for line in out.split())
    return int(values["X"]), int(values["Y"])


def floating_goes_with_the_frame(window, floating, env):
    """While the help box of F1 stands in front of the main window, the
    floating toolbar is away; back in the main window, it is there again."""
    known = set(xdotool_out(env, "search", "--onlyvisible", "--name", ".").split())
    press(window, "F1", env)

    def box():
        for w in set(xdotool_out(env, "search", "--onlyvisible", "--name", ".").split()) - known:
            if w != floating and w != window:
                return w
        return None

    dialog = poll(box, "F1 showed no help box")
    poll(lambda: not floating_windows(env), "the floating toolbar stayed while the help box was in front")
    keep_screen(SHOTS, env, "help-box")
    answer(dialog, "Escape", env, "Escape in the help box")
    focus(window, env)
    poll(lambda: floating_windows(env), "the floating toolbar did not come back with the main window")


def sheets(env):
    return shown_named("^Customize$", env)


def choose_set(sheet, env, key):
    """Moves the toolbar page's choice of toolbar set by one with the key
    (Down: the set with the toolbox, after the toolbar's own)."""
    # The box's text can be edited: its list opens from the arrow at its
    # right end.
    xdotool(env, "mousemove", "--sync", "--window", sheet, "298", "70", "click", "1")
    poll(lambda: combo_lists(env), "a click on the toolbar sets' box opened no list")
    xdotool(env, "key", key, "key", "Return")
    poll(lambda: not combo_lists(env), "Enter did not close the list of toolbar sets")


def toggle_from_bars_menu(window, menu_row, env):
    """The bars' menu (a right click on the menu bar) and its first entry,
    the toolbar's: it hides the toolbar when it shows, shows it when not."""
    width = geometry(window, env)[2]
    xdotool(env, "mousemove", "--sync", "--window", window, str(width - 40), str(menu_row), "click", "3")
    menu = wait_popups(env, 1, "the right click on the menu bar opened no menu")[0]
    keep_screen(SHOTS, env, "bars-menu")
    menu_width = geometry(menu, env)[2]
    xdotool(env, "mousemove", "--sync", "--window", menu, str(menu_width // 2), "14", "sleep", "0.2",
            "mousemove", "--sync", "--window", menu, str(menu_width // 2 + 2), "14", "click", "1")
    wait_popups(env, 0, "the toolbar's entry did not close the bars' menu")


def move_to(window, at, env):
    """Moves the window so that its area stands at the screen point (a
    window manager's frame counted out) and waits until it rests there."""
    before = position(window, env)
    if before == at:
        return at
    xdotool(env, "windowmove", window, str(at[0]), str(at[1]))
    # Where the move landed: a read before the window manager placed the
    # window still gives where it stood.
    first = poll(lambda: (lambda now: now if now and now != before else None)(position(window, env)),
                 "the window did not move")
    offset = (first[0] - at[0], first[1] - at[1])
    if offset != (0, 0):
        xdotool(env, "windowmove", window, str(at[0] - offset[0]), str(at[1] - offset[1]))
    return poll(lambda: position(window, env) == at and at, "the window did not come to rest at %r" % (at,))


def comes_back_on_screen(window, floating, menu_row, placed, env):
    """A floating toolbar left partly off the screen, hidden and shown
    again from the bars' menu, comes back whole on the screen; then it goes
    back where it was."""
    width, height = 1280, 1024
    # The sheet closed may have made the toolbar's window again.
    floating = poll(lambda: floating_windows(env), "no floating toolbar after the sheet closed")[0]
    w, h = geometry(floating, env)[2:]
    move_to(floating, (width - w // 2, height - h // 2), env)
    toggle_from_bars_menu(window, menu_row, env)
    poll(lambda: not floating_windows(env), "the bars' menu did not hide the floating toolbar")
    toggle_from_bars_menu(window, menu_row, env)
    shown = poll(lambda: floating_windows(env), "the bars' menu did not show the floating toolbar again")[0]

    def on_screen():
        at = position(shown, env)
        return at and 0 <= at[0] and at[0] + w <= width and 0 <= at[1] and at[1] + h <= height

    poll(on_screen, "the floating toolbar shown again stays off the screen at %r" % (position(shown, env),))
    keep_screen(SHOTS, env, "back-on-screen")
    move_to(shown, placed, env)
    return shown


def open_sheet(window, menu_row, at, env):
    """The customisation sheet opened from the bars' menu (a right click on
    the menu bar, its last entry) and moved to the screen point, out of the
    floating toolbar's way; a window manager's frame puts its area a little
    right of and below the place asked for."""
    width = geometry(window, env)[2]
    xdotool(env, "mousemove", "--sync", "--window", window, str(width - 40), str(menu_row), "click", "3")
    menu = wait_popups(env, 1, "the right click on the menu bar opened no menu")[0]
    menu_width, menu_height = geometry(menu, env)[2:]
    xdotool(env, "mousemove", "--sync", "--window", menu, str(menu_width // 2), str(menu_height - 14), "click", "1")
    sheet = poll(lambda: sheets(env), "the bars' menu did not open the customisation sheet")[0]
    xdotool(env, "windowmove", sheet, str(at[0]), str(at[1]))
    poll(lambda: (lambda now: now and at[0] <= now[0] <= at[0] + 40 and at[1] <= now[1] <= at[1] + 80)(
        position(sheet, env)), "the sheet did not move")
    return sheet


def sets_keep_their_arrangement(window, menu_row, placed, env):
    """The toolbox's set chosen in the customisation sheet and then the
    toolbar's own again: the floating toolbar goes with its set and comes
    back floating where it was."""
    sheet = open_sheet(window, menu_row, (420, 160), env)
    press(sheet, "ctrl+3", env)
    steady_shot(sheet, env, "the sheet's page kept changing")
    keep_screen(SHOTS, env, "sheet")
    choose_set(sheet, env, "Down")
    poll(lambda: not floating_windows(env), "the floating toolbar stayed when the toolbox's set was chosen")
    keep_screen(SHOTS, env, "toolbox-set")
    choose_set(sheet, env, "Up")
    floating = poll(lambda: floating_windows(env),
                    "the toolbar's set chosen again did not bring the toolbar back floating")[0]
    poll(lambda: position(floating, env) == placed,
         "the toolbar came back floating at %r, not where it was left at %r" % (position(floating, env), placed))
    keep_screen(SHOTS, env, "toolbar-set-again")
    press(sheet, "Escape", env)
    poll(lambda: not sheets(env), "Escape did not close the sheet")
    return floating


def face(window, env):
    """The colour most of the window's pixels have (its bar's face), or
    None when it cannot be read."""
    shot = screenshot(window, env)
    if not shot:
        return None
    width, height, rows = shot
    counts = {}
    for row in rows:
        for x in range(0, width * 3, 3):
            colour = bytes(row[x:x + 3])
            counts[colour] = counts.get(colour, 0) + 1
    return max(counts, key=counts.get)


def choose_skin(window, floating, menu_row, env, key):
    """The skin page of the customisation sheet, opened from the bars' menu
    and standing clear of the floating toolbar: the skin next to the chosen
    one (Down) or before it (Up), taken with OK. Nothing covers the floating
    toolbar meanwhile, so only the program's own notice of the new skin
    repaints it."""
    sheet = open_sheet(window, menu_row, (700, 40), env)
    fx, fy = position(floating, env)
    fw, fh = geometry(floating, env)[2:]
    sx, sy = position(sheet, env)
    sw, sh = geometry(sheet, env)[2:]
    if fx < sx + sw and sx < fx + fw and fy < sy + sh and sy < fy + fh:
        fail("the sheet at %r covers the floating toolbar at %r" % ((sx, sy), (fx, fy)))
    press(sheet, "ctrl+2", env)
    page = steady_shot(sheet, env, "the skin page kept changing")
    xdotool(env, "mousemove", "--sync", "--window", sheet, "297", "70", "click", "1")
    poll(lambda: combo_lists(env), "a click on the skins' box opened no list")
    xdotool(env, "key", key, "key", "Return")
    poll(lambda: not combo_lists(env), "Enter did not close the list of skins")
    poll(lambda: (lambda shot: shot and shot[2] != page[2])(screenshot(sheet, env)),
         "choosing the other skin changed nothing on the skin page")
    press(sheet, "Return", env)
    poll(lambda: not sheets(env), "OK on the skin page did not close the sheet")


def floating_takes_the_skin(window, floating, menu_row, env):
    """Another skin chosen in the customisation sheet repaints the floating
    toolbar's window in its colours; the first skin chosen again brings its
    colours back."""
    before = poll(lambda: face(floating, env), "the floating toolbar cannot be read")
    choose_skin(window, floating, menu_row, env, "Down")
    poll(lambda: (lambda now: now and now != before)(face(floating, env)),
         "the floating toolbar kept the colours of the skin before")
    keep_screen(SHOTS, env, "floating-skin")
    choose_skin(window, floating, menu_row, env, "Up")
    poll(lambda: face(floating, env) == before, "the floating toolbar did not take the first skin's colours again")


def top_border_rewraps(floating, env):
    """The floating toolbar's top border dragged up takes a row more: the
    window grows upwards, narrower, its bottom where it was; dragged back
    down it is one row again, its top where it stood."""
    x0, y0 = position(floating, env)
    width, height = geometry(floating, env)[2:]
    bottom = y0 + height
    xdotool(env, "mousemove", "--sync", "--window", floating, str(width // 2), "1", "mousedown", "1")
    x = x0 + width // 2

    def grown():
        at, size = position(floating, env), geometry(floating, env)
        return at and at[1] < y0 and at[1] + size[3] == bottom and size[2] < width

    for y in range(y0 - 10, y0 - 200, -10):
        xdotool(env, "mousemove", "--sync", str(x), str(y))
        if grown():
            break
    poll(grown, "dragging the top border up did not wrap the toolbar into a taller window above its bottom")
    keep_screen(SHOTS, env, "top-border-up")
    # Each move of the pointer steps one row: down in small moves, then
    # small moves where it rests until the window is one row again.
    for y in range(position(floating, env)[1], y0 + 30, 4):
        xdotool(env, "mousemove", "--sync", str(x), str(y))
    wiggle = [0]

    def one_row():
        wiggle[0] ^= 1
        xdotool(env, "mousemove", "--sync", str(x + wiggle[0]), str(y0 + 30))
        return position(floating, env) == (x0, y0) and geometry(floating, env)[2:] == (width, height)

    poll(one_row, "dragging the top border back down did not bring the one row back")
    xdotool(env, "mouseup", "1")


def right_border_rewraps(floating, env):
    """The floating toolbar's right border dragged in wraps the toolbar
    into a row more once the pointer reaches the narrower window's border:
    narrower and taller, its left and top where they were; dragged back out
    past the border it is one row again at its old size."""
    x0, y0 = position(floating, env)
    width, height = geometry(floating, env)[2:]
    xdotool(env, "mousemove", "--sync", "--window", floating, str(width - 1), str(height // 2), "mousedown", "1")
    y = y0 + height // 2

    def narrowed():
        at, size = position(floating, env), geometry(floating, env)
        return at == (x0, y0) and size[2] < width and size[3] > height

    for x in range(x0 + width - 10, x0 + 20, -10):
        xdotool(env, "mousemove", "--sync", str(x), str(y))
        if narrowed():
            break
    poll(narrowed, "dragging the right border in did not wrap the toolbar into a narrower, taller window")
    keep_screen(SHOTS, env, "right-border-in")
    x = x0 + geometry(floating, env)[2]
    for x in range(x, x0 + width + 30, 6):
        xdotool(env, "mousemove", "--sync", str(x), str(y))
    wiggle = [0]

    def one_row():
        wiggle[0] ^= 1
        xdotool(env, "mousemove", "--sync", str(x0 + width + 30 + wiggle[0]), str(y))
        return position(floating, env) == (x0, y0) and geometry(floating, env)[2:] == (width, height)

    poll(one_row, "dragging the right border back out did not bring the one row back")
    xdotool(env, "mouseup", "1")


def keeps_its_smallest_width(window, env):
    """The main window is not made narrower than 150 pixels."""
    wide = (screenshot(window, env) or [0])[0]
    xdotool(env, "windowsize", window, "60", "300")
    width = poll(lambda: (lambda now: now if now != wide else None)((screenshot(window, env) or [0])[0]),
                 "the main window did not take a narrower size")
    if width < 150:
        fail("the main window became %d pixels wide" % width)
    xdotool(env, "windowsize", window, "900", "600")


def run(args, tmp):
    env = args.env
    deck = os.path.abspath(os.path.join(args.samples, "welcome.pptx"))
    # Under a window manager, as on a desktop: it frames the main window
    # and places the windows it is asked to place on its own time.
    wm = start_window_manager(env)
    try:
        return run_managed(args, env, deck)
    finally:
        if wm:
            wm.terminate()
            wm.wait(timeout=30)


def run_managed(args, env, deck):
    # Docked by default: the toolbar along the top, below the menu bar; torn
    # off by its gripper. "bar" is the height of both rows; the toolbar's row
    # is the last band of drawn captions in it (the one-pixel line that
    # closes the dock site below the rows is no band of captions).
    viewer, window, origin = start(args, deck)
    bar = poll(lambda: slide_area_top(screenshot(window, env)), "no toolbar above the slide area")
    bands = [band for band in text_bands(screenshot(window, env), 0, bar) if band[1] - band[0] > 3]
    if len(bands) < 2:
        fail("the menu bar and the toolbar do not both draw above the slide area: %r" % bands)
    grip = (bands[-1][0] + bands[-1][1]) // 2
    keep_screen(SHOTS, env, "docked")
    if floating_windows(env):
        fail("a floating toolbar before any drag")
    xdotool(env, "mousemove", "--window", window, "4", str(grip), "sleep", "0.3")
    # The press is handled late, as on a busy machine: the program is held
    # while the button goes down and the pointer moves on. The bar is still
    # held where the press took it.
    os.kill(viewer.pid, signal.SIGSTOP)
    try:
        xdotool(env, "mousedown", "1")
        xdotool(env, "mousemove", "--window", window, "60", str(grip + 10))
    finally:
        os.kill(viewer.pid, signal.SIGCONT)
    for y in range(grip + 30, 300, 20):
        xdotool(env, "mousemove", "--window", window, "60", str(y), "sleep", "0.15")
    floating = poll(lambda: floating_windows(env), "dragging the gripper made no floating toolbar")[0]
    # The floating window follows the pointer until the button is released.
    before = position(floating, env)
    xdotool(env, "mousemove", "--window", window, "160", "330", "sleep", "0.3")
    poll(lambda: position(floating, env) != before, "the floating toolbar did not follow the pointer")
    xdotool(env, "mouseup", "1")
    # Where the window rests once the drop is done: the same place twice.
    seen = [None]
    placed = poll(lambda: (lambda now: now if now == seen[0] else seen.__setitem__(0, now))(position(floating, env)),
                  "the floating toolbar did not come to rest")
    keep_screen(SHOTS, env, "floating")
    # It lands where it was dropped: the pointer still holds its caption at
    # the place that took it off the gripper (a few pixels from the left
    # end), not somewhere else along the window or beside it.
    at = pointer(env)
    held = (at[0] - placed[0], at[1] - placed[1])
    if not (BORDER <= held[0] <= BORDER + 10 and abs(held[1] - (BORDER + CAPTION // 2)) <= 3):
        fail("the floating toolbar landed at %r, the pointer at %r: %r into the window, not on its caption's "
             "left end" % (placed, at, held))
    # What stays above the slide area is the menu bar's row alone.
    menu = poll(lambda: 0 < slide_area_top(screenshot(window, env)) < bar and slide_area_top(
        screenshot(window, env)), "the toolbar's row stayed in the main window")
    floating_goes_with_the_frame(window, floating, env)
    top_border_rewraps(floating, env)
    right_border_rewraps(floating, env)
    floating = sets_keep_their_arrangement(window, (bands[0][0] + bands[0][1]) // 2, placed, env)
    floating = comes_back_on_screen(window, floating, (bands[0][0] + bands[0][1]) // 2, placed, env)
    floating_takes_the_skin(window, floating, (bands[0][0] + bands[0][1]) // 2, env)
    close_window(viewer, window, env, "closing the window with the toolbar floating")

    # The next start shows it floating at the same place.
    viewer, window, origin = start(args, deck)
    floating = poll(lambda: floating_windows(env), "the toolbar did not float again at the next start")[0]
    if position(floating, env) != placed:
        fail("the toolbar floats at %r, not at %r" % (position(floating, env), placed))
    shot = screenshot(window, env)
    if slide_area_top(shot) >= bar:
        fail("the main window shows a docked toolbar beside the floating one")
    keep_screen(SHOTS, env, "restarted")

    # Dragged by its caption slowly onto the top edge of the main window's
    # client area, just below the menu bar's row (a drop on that row would
    # put the toolbar beside the menu bar), it docks there in a row of its
    # own and its window goes.
    xdotool(env, "mousemove", "--window", floating, "30", "10", "sleep", "0.3", "mousedown", "1")
    x, y = placed[0] + 30, placed[1] + 10
    target = origin[1] + menu + 4
    while y > target + 40:
        y -= 40
        xdotool(env, "mousemove", str(x), str(y), "sleep", "0.15")
    while y > target:
        y = max(target, y - 6)
        xdotool(env, "mousemove", str(x), str(y), "sleep", "0.2")
    for _ in range(3):
        xdotool(env, "mousemove", str(x + 6), str(y), "sleep", "0.2")
        xdotool(env, "mousemove", str(x), str(y), "sleep", "0.2")
    keep_screen(SHOTS, env, "dock-drop")
    xdotool(env, "mouseup", "1")
    poll(lambda: not floating_windows(env), "the toolbar did not dock when dropped on the top edge")
    poll(lambda: slide_area_top(screenshot(window, env)) >= bar, "the docked toolbar is not along the top")
    keep_screen(SHOTS, env, "docked-again")
    keeps_its_smallest_width(window, env)
    close_window(viewer, window, env, "closing the window with the toolbar docked again")

    # And docked it stays.
    viewer, window, origin = start(args, deck)
    poll(lambda: slide_area_top(screenshot(window, env)) >= bar,
               "the toolbar was not docked at the last start")
    if floating_windows(env):
        fail("the toolbar floats again after it was docked")
    close_window(viewer, window, env, "closing the window at the last start")
    print("floating toolbar window test passed")
    return 0


def main():
    return run_on_display("floating-toolbar-window-", run)


if __name__ == "__main__":
    sys.exit(main())
