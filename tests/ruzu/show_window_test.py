#!/usr/bin/env python3
"""A slide show of a sample deck in the real program on a virtual X display.

The program starts with `/l -AutoPlay DECK`: the full-screen show window must
show the first slide as `deck-render --png` draws it at the show's scale,
centred on black, with the show's toolbar in the page's lower-left corner.
The toolbar's buttons light up under the pointer (which the test keeps
moving: at rest it hides with the toolbar after five seconds); a click on its forward
button shows slide 2, its expand button widens it, its collapse button
narrows it again and its back button shows slide 1. Page Down shows slide 2,
typing 3 and Enter slide 3; there "B" blacks the whole window and Escape
brings slide 3 back (without ending the show); Ctrl+P takes the red pen,
whose stroke dragged across the slide the next screenshot shows, and
Escape leaves the pen. Page Up shows slide 2, End the last slide, Page Down the black end page
with its white line, Escape closes the show and leaves the main window
showing the last slide, where the show ended; F5 there starts the show again and the end key "-" ends
it; "-" then closes the program, which must end with status 0 and no
sanitizer report.

Every wait polls with a time limit. The test is skipped (status 77) only when
Xvfb, xdotool or import is missing or the X server cannot start.
"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "app"))
import viewer_window_test as vw  # noqa: E402
import xdisplay as xd  # noqa: E402

SLIDES = 6  # welcome.pptx


def expected_show_slide(args, tmp, slide, width, height):
    """The slide as deck-render draws it at the show's zoom (the page fitted
    into the whole window), with its place in the window."""
    scale = min(width / 960.0, height / 720.0)
    w, h = int(round(960 * scale)), int(round(720 * scale))
    out = os.path.join(tmp, "show-%dx%d" % (width, height))
    if not os.path.isdir(out):
        subprocess.run([args.render, args.deck, "--png", out, "--scale", repr(scale)], env=args.env, check=True,
                       capture_output=True, timeout=600)
    pw, ph, rows = xd.read_png(os.path.join(out, "slide-%03d.png" % slide))
    w, h = min(w, pw), min(h, ph)
    return (width - w) // 2, (height - h) // 2, w, h, [r[:w * 3] for r in rows[:h]]


BUTTON = 34
COLLAPSED, EXPANDED = 6, 23  # buttons of the toolbar's two layouts


def toolbar_origin(expected):
    """The top-left corner of the toolbar's first button: 3 pixels right of
    the page's left edge, its bottom 3 pixels above the page's bottom."""
    x0, y0, _, h, _ = expected
    return x0 + 3, y0 + h - 3 - BUTTON


def without_toolbar(shot, expected):
    """The expected page with the collapsed toolbar's cells (and a pixel of
    slack around them) taken from the screenshot."""
    _, _, rows = shot
    x0, y0, w, h, want = expected
    tx, ty = toolbar_origin(expected)
    left, right = max(tx - 2, x0), min(tx + COLLAPSED * BUTTON + 2, x0 + w)
    top, bottom = max(ty - 2, y0), min(ty + BUTTON + 2, y0 + h)
    want = list(want)
    for y in range(top, bottom):
        row = bytearray(want[y - y0])
        row[(left - x0) * 3:(right - x0) * 3] = rows[y][left * 3:right * 3]
        want[y - y0] = bytes(row)
    return x0, y0, w, h, want


def button_state(shot, expected, index):
    """None when button index is not drawn, else whether it is lit. A button
    is a dark, or when lit blue, plate around a light symbol."""
    _, _, rows = shot
    tx, ty = toolbar_origin(expected)

    def pixel(x, y):
        return tuple(rows[y][x * 3:x * 3 + 3])

    left = tx + index * BUTTON
    symbol = max((min(pixel(x, y)) for y in range(ty + 9, ty + 25) for x in range(left + 9, left + 25)))
    plates = [pixel(left + 5, ty + 17), pixel(left + 28, ty + 17)]
    if symbol < 200:
        return None
    if all(max(p) < 130 for p in plates):
        return False
    if all(p[2] > p[0] + 80 and p[2] > 150 for p in plates):
        return True
    return None


def keep_pointer_awake(env):
    """A pointer at rest hides itself (and the toolbar) after five seconds: a
    move there and back keeps it shown where it stands."""
    # Without --sync: xdotool's wait for the pointer to move never ends when
    # it cannot move (at the screen's edge); the X server keeps the moves in
    # order anyway.
    for step in ("1", "-1"):
        subprocess.run(["xdotool", "mousemove_relative", "--", step, "0"], env=env, capture_output=True,
                       timeout=60)


def wait_for_button(args, window, slide_expected, index, lit, what):
    deadline = time.time() + xd.WAIT
    while time.time() < deadline:
        keep_pointer_awake(args.env)
        shot = xd.screenshot(window, args.env)
        if shot and button_state(shot, slide_expected, index) == lit:
            return
        time.sleep(0.3)
    xd.fail("%s: toolbar button %d never showed %s" % (what, index, "lit" if lit else "unlit"))


def pointer_to(window, x, y, env, click=False):
    # No --sync: it waits for the pointer to move, for ever when the pointer
    # already stands there; the click follows the move in the X server's
    # order without it.
    command = ["xdotool", "mousemove", "--window", window, str(x), str(y)]
    if click:
        command += ["click", "1"]
    subprocess.run(command, env=env, check=True, capture_output=True, timeout=60)


def black_bands_hold(shot, expected):
    """The window outside the page is black."""
    width, height, rows = shot
    x0, y0, w, h, _ = expected
    probes = [(width // 2, y0 // 2), (width // 2, y0 + h + (height - y0 - h) // 2), (x0 // 2, height // 2)]
    for x, y in probes:
        if 0 <= x < x0 or 0 <= y < y0 or y >= y0 + h or x >= x0 + w:
            if max(rows[y][x * 3:x * 3 + 3]) > 16:
                return False
    return True


def wait_for_show_slide(args, tmp, window, slide, what):
    deadline = time.time() + xd.WAIT
    expected = None
    while time.time() < deadline:
        shot = xd.screenshot(window, args.env)
        if shot:
            width, height, _ = shot
            if expected is None or expected[0:2] != (width, height):
                expected = (width, height, expected_show_slide(args, tmp, slide, width, height))
            if xd.matches(shot, without_toolbar(shot, expected[2])) and black_bands_hold(shot, expected[2]):
                return expected[2]
        time.sleep(0.3)
    xd.fail(what + ": the show never showed slide %d as deck-render draws it" % slide)


def use_toolbar(args, tmp, show, first):
    """Hover and clicks on the toolbar of a show that shows slide 1 (first:
    where it stands)."""
    env = args.env
    tx, ty = toolbar_origin(first)

    def centre(index):
        return tx + index * BUTTON + 17, ty + 17

    # Shown, collapsed, nothing lit while the pointer is elsewhere.
    pointer_to(show, first[0] + first[2] // 2, first[1] + 20, env)
    for index in range(COLLAPSED):
        wait_for_button(args, show, first, index, False, "the show's start")
    # The pointer lights the button under it, and only that one.
    pointer_to(show, *centre(4), env)
    wait_for_button(args, show, first, 4, True, "the pointer over the forward button")
    wait_for_button(args, show, first, 0, False, "the pointer over the forward button")
    pointer_to(show, *centre(1), env)
    wait_for_button(args, show, first, 1, True, "the pointer over the second button")
    wait_for_button(args, show, first, 4, False, "the pointer off the forward button")

    pointer_to(show, *centre(4), env, click=True)
    second = wait_for_show_slide(args, tmp, show, 2, "a click on the toolbar's forward button")
    # Expand: the collapse button stands last, 23 buttons along.
    pointer_to(show, *centre(5), env, click=True)
    wait_for_button(args, show, second, EXPANDED - 1, False, "a click on the toolbar's expand button")
    pointer_to(show, *centre(EXPANDED - 1), env, click=True)
    # Collapsed again, the slide shows where the wide strip stood.
    pointer_to(show, second[0] + second[2] // 2, second[1] + 20, env)
    wait_for_show_slide(args, tmp, show, 2, "a click on the toolbar's collapse button")
    wait_for_button(args, show, second, 5, False, "a click on the toolbar's collapse button")
    pointer_to(show, *centre(0), env, click=True)
    wait_for_show_slide(args, tmp, show, 1, "a click on the toolbar's back button")
    pointer_to(show, first[0] + first[2] // 2, first[1] + 20, env)


def wait_for_black(window, env, what):
    """The whole window black (the break screen)."""
    deadline = time.time() + xd.WAIT
    while time.time() < deadline:
        shot = xd.screenshot(window, env)
        if shot:
            width, height, rows = shot
            if all(max(rows[y][x * 3:x * 3 + 3]) < 16 for y in range(0, height, 24) for x in range(0, width, 24)):
                return
        time.sleep(0.3)
    xd.fail(what + ": the window never turned black")


def is_red(pixel):
    return pixel[0] > 180 and pixel[1] < 90 and pixel[2] < 90


def draw_with_pen(args, window, expected):
    """Drags a stroke across the middle of the page with the red pen and
    waits for a screenshot that shows it."""
    env = args.env
    x0, y0, w, h, _ = expected
    y = y0 + h // 2
    left, right = x0 + w // 4, x0 + 3 * w // 4
    probes = [(left + (right - left) * i // 8, y) for i in range(2, 7)]
    before = xd.screenshot(window, env)
    if before and any(is_red(before[2][py][px * 3:px * 3 + 3]) for px, py in probes):
        xd.fail("the stroke's path is red before the pen drew it")
    # Ctrl+P takes the pen: the pointer over the page becomes the pen's.
    pointer_to(window, left, y, env)
    keep_pointer_awake(env)
    arrow = xd.cursor_image(env)
    xd.press(window, "ctrl+p", env)
    if arrow is not None:
        xd.poll(lambda: keep_pointer_awake(env) or xd.cursor_image(env) != arrow,
                "Ctrl+P did not give the pointer the pen's picture")
    command = ["xdotool", "mousemove", "--window", window, "--sync", str(left), str(y), "mousedown", "1"]
    for step in range(1, 21):
        command += ["mousemove", "--window", window, "--sync", str(left + (right - left) * step // 20), str(y)]
    command += ["mouseup", "1"]
    subprocess.run(command, env=env, check=True, capture_output=True, timeout=60)
    deadline = time.time() + xd.WAIT
    while time.time() < deadline:
        shot = xd.screenshot(window, env)
        if shot and all(is_red(shot[2][py][px * 3:px * 3 + 3]) for px, py in probes):
            return
        time.sleep(0.3)
    xd.fail("the pen's stroke never showed on the slide")


def wait_for_end_page(args, window):
    """Black everywhere but for a white line across the middle."""
    deadline = time.time() + xd.WAIT
    while time.time() < deadline:
        shot = xd.screenshot(window, args.env)
        if shot:
            width, height, rows = shot
            dark = all(max(rows[y][x * 3:x * 3 + 3]) < 16 for y in (height // 4, 3 * height // 4)
                       for x in range(0, width, 16))
            middle = range(height // 2 - 20, height // 2 + 20)
            light = sum(1 for y in middle for x in range(0, width, 2) if min(rows[y][x * 3:x * 3 + 3]) > 192)
            if dark and light > 20:
                return
        time.sleep(0.3)
    xd.fail("after the last slide the show never showed its end page")


def wait_gone(window, env, what):
    deadline = time.time() + xd.WAIT
    while time.time() < deadline:
        shown = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "."], env=env, capture_output=True,
                               text=True)
        if window not in shown.stdout.split():
            return
        time.sleep(0.2)
    xd.fail(what + ": the show window did not close")


def show_window(env):
    window = xd.find_window("^Slide Show$", env, time.time() + xd.WAIT)
    if not window:
        xd.fail("the show window did not appear")
    return window


def run(args, tmp):
    env = args.env
    args.deck = os.path.abspath(os.path.join(args.samples, "welcome.pptx"))

    viewer = subprocess.Popen([args.viewer, "/l", "-AutoPlay", args.deck], env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE)
    show = show_window(env)
    first = wait_for_show_slide(args, tmp, show, 1, "the show's start")
    use_toolbar(args, tmp, show, first)
    xd.press(show, "Next", env)
    wait_for_show_slide(args, tmp, show, 2, "after Page Down")
    xd.press(show, "3", env)
    xd.press(show, "Return", env)
    third = wait_for_show_slide(args, tmp, show, 3, "after typing 3 and Enter")
    xd.press(show, "b", env)
    wait_for_black(show, env, "B")
    xd.press(show, "Escape", env)
    wait_for_show_slide(args, tmp, show, 3, "Escape on the black screen")
    draw_with_pen(args, show, third)
    xd.press(show, "Escape", env)
    xd.press(show, "Prior", env)
    wait_for_show_slide(args, tmp, show, 2, "after Page Up")
    xd.press(show, "End", env)
    wait_for_show_slide(args, tmp, show, SLIDES, "after End")
    xd.press(show, "Next", env)
    wait_for_end_page(args, show)
    xd.press(show, "Escape", env)
    wait_gone(show, env, "Escape")
    main_window = xd.expect_window("^welcome.pptx - ", env, viewer, "after Escape the main window was not shown")
    # The window shows the slide the show ended on.
    vw.wait_for_slide(args, tmp, main_window, SLIDES, "back in the main window")

    # The show again from the main window, ended with its end key.
    xd.press(main_window, "F5", env)
    show = show_window(env)
    wait_for_show_slide(args, tmp, show, 1, "F5 in the main window")
    xd.press(show, "minus", env)
    wait_gone(show, env, "the end key")
    xd.press(main_window, "minus", env)
    xd.finish(viewer, "closing the program after the shows")
    print("show window test passed")
    return 0


def main():
    return xd.run_on_display("show-window-", run)


if __name__ == "__main__":
    sys.exit(main())
