#!/usr/bin/env python3
"""The slide view's context menu in a real window on a virtual X display.

It opens a sample deck, right-clicks the slide and finds the menu's pop-up
window (named "Menu"); the arrow keys move the highlight through it, Right opens the
"Go to Slide" submenu in a second pop-up; Escape closes the submenu and a
second Escape the menu. Opened
again, Down and Return run "Next Slide" and the status bar's slide number
changes. With the mouse, resting on "Go to Slide" opens its submenu and a
click on its third slide shows that slide. Shift+F10 opens the menu from
the keyboard and a click beside it closes it; the menu key opens it too.
The program must end with status 0.

With MENU_SHOTS set to a folder, the screen is saved there as PNG at each
step for a person to look at.

Every wait polls with a time limit. The test is skipped (status 77) only when
Xvfb, xdotool or import is missing or the X server cannot start.
"""
import os
import subprocess
import sys

from xdisplay import (expect_deck_window, expect_window, fail, finish, geometry, keep_screen, press, run_on_display, shot_of, status_number,
                      steady_shot, wait_popups, wait_until, window_name)

STATUS_BAR = 24
# Where the screen is saved at each step for a look, when set to a folder.
SHOTS = os.environ.get("MENU_SHOTS")
BACKGROUND = (0x40, 0x40, 0x40)


def move(x, y, env, click=None):
    command = ["xdotool", "mousemove", str(x), str(y), "sleep", "0.2"]
    if click:
        command += ["click", str(click)]
    subprocess.run(command, env=env, check=True, capture_output=True, timeout=30)


def run(args, tmp):
    env = args.env
    deck = os.path.abspath(os.path.join(args.samples, "welcome.pptx"))
    viewer = subprocess.Popen([args.viewer, deck], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    window = expect_deck_window("^welcome.pptx - ", env, viewer, "the viewer's window did not appear")
    first = wait_until(window, env, lambda s: tuple(s[2][(s[1] - STATUS_BAR) // 2][s[0] // 2 * 3:s[0] // 2 * 3 + 3])
                       != BACKGROUND, "the slide was not shown")
    first = steady_shot(window, env)
    width, height, _ = first
    number = status_number(first)

    # A right click on the slide opens the menu.
    x, y = width // 3, height // 3
    subprocess.run(["xdotool", "mousemove", "--window", window, str(x), str(y), "sleep", "0.2", "click", "3"],
                   env=env, check=True, capture_output=True, timeout=30)
    menu = wait_popups(env, 1, "a right click on the slide")[0]
    keep_screen(SHOTS, env, "1-opened")
    if window_name(menu, env) != "Menu":
        fail("the context menu's window is named %r, not \"Menu\"" % window_name(menu, env))
    before = shot_of(menu, env)
    # The highlight follows the arrow keys.
    press(window, "Down", env)
    after_down = wait_until(menu, env, lambda s: s[2] != before[2], "Down did not highlight an entry")
    keep_screen(SHOTS, env, "2-down")
    press(window, "Down", env)
    wait_until(menu, env, lambda s: s[2] != after_down[2], "a second Down did not move the highlight")
    press(window, "Up", env)
    wait_until(menu, env, lambda s: s[2] == after_down[2], "Up did not bring the highlight back")
    # "Go to Slide" is the fifth entry: Right opens its submenu.
    for _ in range(4):
        press(window, "Down", env)
    press(window, "Right", env)
    wait_popups(env, 2, "Right on \"Go to Slide\"")
    keep_screen(SHOTS, env, "3-submenu")
    # Escape closes one level at a time: the submenu, then the menu.
    press(window, "Escape", env)
    wait_popups(env, 1, "Escape in the submenu")
    press(window, "Escape", env)
    wait_popups(env, 0, "Escape in the menu")
    # The window repaints where the menus stood: the number is read once
    # that is done, and must be the one before.
    wait_until(window, env, lambda s: status_number(s) == number, "walking the menu changed the slide")

    # Chosen from the menu, "Next Slide" moves to the next slide.
    subprocess.run(["xdotool", "mousemove", "--window", window, str(x), str(y), "sleep", "0.2", "click", "3"],
                   env=env, check=True, capture_output=True, timeout=30)
    wait_popups(env, 1, "the second right click")
    press(window, "Down", env)
    press(window, "Return", env)
    wait_popups(env, 0, "Return on \"Next Slide\"")
    wait_until(window, env, lambda s: status_number(s) != number, "\"Next Slide\" did not change the slide")
    keep_screen(SHOTS, env, "4-next")

    # With the mouse: resting on "Go to Slide" opens its submenu, a click on
    # its third slide shows it. The menu has eight entries and two
    # separators of 7 pixels in a band of 3 pixels.
    number = status_number(shot_of(window, env))
    subprocess.run(["xdotool", "mousemove", "--window", window, str(x), str(y), "sleep", "0.2", "click", "3"],
                   env=env, check=True, capture_output=True, timeout=30)
    menu = wait_popups(env, 1, "the third right click")[0]
    mx, my, mw, mh = geometry(menu, env)
    row = (mh - 6 - 14) // 8
    move(mx + mw // 2, my + 3 + 4 * row + row // 2, env)
    shown = wait_popups(env, 2, "resting on \"Go to Slide\"")
    sub = [w for w in shown if w != menu][0]
    sx, sy, sw, sh = geometry(sub, env)
    move(sx + 20, my + 3 + 4 * row + row // 2, env)
    move(sx + sw // 2, sy + 3 + 2 * row + row // 2, env)
    keep_screen(SHOTS, env, "5-mouse")
    move(sx + sw // 2, sy + 3 + 2 * row + row // 2, env, click=1)
    wait_popups(env, 0, "a click on the third slide")
    third = wait_until(window, env, lambda s: status_number(s) != number, "the click did not change the slide")
    if status_number(third) == number:
        fail("the slide did not change")

    # Shift+F10 opens it from the keyboard; a click beside it closes it.
    press(window, "shift+F10", env)
    wait_popups(env, 1, "Shift+F10")
    subprocess.run(["xdotool", "mousemove", "--window", window, str(width - 30), str(40), "sleep", "0.2",
                    "click", "1"], env=env, check=True, capture_output=True, timeout=30)
    wait_popups(env, 0, "a click beside the menu")
    # So does the keyboard's menu key; Escape closes it.
    press(window, "Menu", env)
    wait_popups(env, 1, "the menu key")
    press(window, "Escape", env)
    wait_popups(env, 0, "Escape after the menu key")

    press(window, "minus", env)
    finish(viewer, "closing the window")
    print("context menu window test passed")
    return 0


def main():
    return run_on_display("context-menu-window-", run)


if __name__ == "__main__":
    sys.exit(main())
