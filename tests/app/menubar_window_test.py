#!/usr/bin/env python3
"""The main window's menu bar in a real window on a virtual X display.

It opens a sample deck and finds the menu bar's titles (File, View, Slide
Show, Window, Help) in the top band of captions above the toolbar. A click on File opens
its menu below the title, its window named "File"; moving the pointer to View with the menu open
switches to View's menu, and on over Slide Show and Window each title's
menu replaces the one before; Escape closes it. Alt+F opens File from the
keyboard, Down and Up move the highlight, Right moves on to the View menu
and Left back to File; Return on "Open..." shows the file dialog, tied
to the window (transient for it), which Escape cancels. Alt+V and Return run "Next Slide" (the status bar's slide
number changes); with the mouse, View and a click on its last entry show the
last slide; End and Right open View's "Go to Slide" submenu, Escape
closes it and a second Escape the View menu. F10 reaches the titles by keyboard and Escape leaves them.
Alt+W opens the Window menu, which lists the viewer's window; Escape closes it. A
right click on a bar opens the bars' menu. The program must end with status
0.

With MENU_SHOTS set to a folder, the screen is saved there as PNG at each
step for a person to look at.

Every wait polls with a time limit. The test is skipped (status 77) only when
Xvfb, xdotool or import is missing or the X server cannot start.
"""
import os
import subprocess
import sys

from xdisplay import (answer, caption_spans, expect_deck_window, expect_window, fail, finish, geometry, hover, keep_screen, poll, popups,
                      press, run_on_display, shot_of, status_number, steady_shot, text_bands, top_bars_height,
                      transient_for, wait_popups, wait_until, window_name, xdotool)

STATUS_BAR = 24
# Where the screen is saved at each step for a look, when set to a folder.
SHOTS = os.environ.get("MENU_SHOTS")
BACKGROUND = (0x40, 0x40, 0x40)


def other_windows(env, known):
    """Shown windows that are neither known nor menus, with their sizes."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "."], env=env, capture_output=True,
                           text=True, timeout=30).stdout.split()
    menus = set(popups(env))
    out = []
    for window in found:
        if window in known or window in menus:
            continue
        try:
            x, y, w, h = geometry(window, env)
        except (KeyError, ValueError):
            continue  # gone between the search and the question
        out.append((window, w, h))
    return out


def run(args, tmp):
    env = args.env
    deck = os.path.abspath(os.path.join(args.samples, "welcome.pptx"))
    viewer = subprocess.Popen([args.viewer, deck], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    window = expect_deck_window("^welcome.pptx - ", env, viewer, "the viewer's window did not appear")
    xdotool(env, "windowsize", window, "900", "600")

    def laid_out(shot):
        return shot[0] == 900 and len(text_bands(shot, 0, top_bars_height(shot) - 1)) >= 2

    wait_until(window, env, laid_out, "no menu bar and toolbar above the slide area")
    first = steady_shot(window, env)
    keep_screen(SHOTS, env, "1-window")
    bands = text_bands(first, 0, top_bars_height(first) - 1)
    menu_rows = bands[0]
    titles = caption_spans(first, menu_rows[0], menu_rows[1])
    if len(titles) != 5:
        fail("the menu bar shows %d titles, not File, View, Slide Show, Window and Help: %r" % (len(titles), titles))
    if not bands[0][1] <= bands[-1][0]:
        fail("the menu bar does not stand above the toolbar: %r" % bands)
    middle = (menu_rows[0] + menu_rows[1]) // 2
    centre = [(t[0] + t[1]) // 2 for t in titles]
    wx, wy, ww, wh = geometry(window, env)
    number = status_number(first)

    # The mouse: File opens below its title and shows the title open.
    xdotool(env, "mousemove", "--window", window, str(centre[0]), str(middle), "sleep", "0.3", "click", "1")
    file_menu = wait_popups(env, 1, "a click on File")[0]
    keep_screen(SHOTS, env, "2-file")
    # An open menu's window is named after its title, without the "&".
    if window_name(file_menu, env) != "File":
        fail("the File menu's window is named %r" % window_name(file_menu, env))
    fx, fy, fw, fh = geometry(file_menu, env)
    if not (abs(fx - (wx + titles[0][0])) <= 12 and wy + menu_rows[1] <= fy <= wy + bands[-1][1]):
        fail("the File menu is not below its title: %r" % ((fx, fy, fw, fh),))
    shot = shot_of(window, env)
    if caption_spans(shot, menu_rows[0], menu_rows[1])[0] == titles[0] and \
            shot[2][middle][titles[0][0] * 3:titles[0][1] * 3] == first[2][middle][titles[0][0] * 3:titles[0][1] * 3]:
        fail("the open File title looks as before")
    # Moving along the bar with the menu open switches menus.
    hover(window, env, centre[1], middle,
          lambda: (lambda shown: len(shown) == 1 and geometry(shown[0], env)[0] > fx + 10)(popups(env)),
          "moving to View with File open did not open View's menu")
    keep_screen(SHOTS, env, "3-view")
    # On along the bar, over Slide Show and Window: each title's menu takes
    # the place of the one before, none stays open beside it.
    for title in (2, 3):
        def replaced(shown, title=title):
            return len(shown) == 1 and abs(geometry(shown[0], env)[0] - (wx + titles[title][0])) <= 12 and \
                window_name(shown[0], env) == ("Slide Show", "Window")[title - 2]

        hover(window, env, centre[title], middle, lambda: replaced(popups(env)),
              "moving on to title %d left %r open" % (title + 1, [window_name(w, env) for w in popups(env)]))
    press(window, "Escape", env)
    wait_popups(env, 0, "Escape")

    # The keyboard: Alt+F opens File with its first entry highlighted; the
    # arrows move the highlight and switch menus.
    press(window, "alt+f", env)
    menu = wait_popups(env, 1, "Alt+F")[0]
    if abs(geometry(menu, env)[0] - fx) > 2:
        fail("Alt+F did not open the File menu")
    before = steady_shot(menu, env)
    press(window, "Down", env)
    wait_until(menu, env, lambda s: s[2] != before[2], "Down did not move the highlight")
    press(window, "Up", env)
    wait_until(menu, env, lambda s: s[2] == before[2], "Up did not bring the highlight back")
    press(window, "Right", env)
    poll(lambda: (lambda shown: len(shown) == 1 and geometry(shown[0], env)[0] > fx + 10)(popups(env)),
         "Right did not move on to the View menu")
    keep_screen(SHOTS, env, "4-right")
    press(window, "Left", env)
    poll(lambda: (lambda shown: len(shown) == 1 and abs(geometry(shown[0], env)[0] - fx) <= 2)(popups(env)),
         "Left did not come back to the File menu")
    # Return on "Open..." (the first entry) shows the file dialog.
    known = {window}
    press(window, "Return", env)
    wait_popups(env, 0, "Return on \"Open...\"")
    dialog = poll(lambda: next((other for other, w, h in other_windows(env, known) if w >= 300 and h >= 200), None),
                  "\"Open...\" showed no file dialog")
    keep_screen(SHOTS, env, "5-open")
    if transient_for(dialog, env) != window:
        fail("the file dialog does not belong to the window that opened it")
    answer(dialog, "Escape", env, "Escape in the file dialog")
    # Looked at once the window has drawn again what the dialog covered.
    if status_number(steady_shot(window, env)) != number:
        fail("cancelling the file dialog changed the slide")

    # Alt+V opens View with "Next Slide" highlighted: Return runs it.
    press(window, "alt+v", env)
    wait_popups(env, 1, "Alt+V")
    press(window, "Return", env)
    wait_popups(env, 0, "Return on \"Next Slide\"")
    wait_until(window, env, lambda s: status_number(s) != number, "\"Next Slide\" from the View menu did nothing")
    number = status_number(shot_of(window, env))

    # View's last entry, "Go to Slide", opens its submenu of the slides with
    # Right; Escape closes the submenu, a second Escape the menu.
    press(window, "alt+v", env)
    wait_popups(env, 1, "Alt+V again")
    press(window, "End", env)
    press(window, "Right", env)
    wait_popups(env, 2, "Right on \"Go to Slide\"")
    keep_screen(SHOTS, env, "6-submenu")
    press(window, "Escape", env)
    wait_popups(env, 1, "Escape in the submenu")
    press(window, "Escape", env)
    wait_popups(env, 0, "Escape in the View menu")
    if status_number(shot_of(window, env)) != number:
        fail("walking the slide list changed the slide")

    # The mouse again: View, then a click on "Last Slide" (the fourth of the
    # four equal entries above the separator and the submenu's entry).
    xdotool(env, "mousemove", "--window", window, str(centre[1]), str(middle), "sleep", "0.3", "click", "1")
    menu = wait_popups(env, 1, "a click on View")[0]
    mx, my, mw, mh = geometry(menu, env)
    entry = (mh - 6 - 7) // 5
    xdotool(env, "mousemove", str(mx + mw // 3), str(my + 3 + 3 * entry + entry // 2), "sleep", "0.3", "click", "1")
    wait_popups(env, 0, "a click on \"Last Slide\"")
    last = wait_until(window, env, lambda s: status_number(s) != number, "\"Last Slide\" did nothing")
    keep_screen(SHOTS, env, "7-last")

    # F10 reaches the titles by keyboard (one becomes hot); Escape leaves.
    xdotool(env, "mousemove", "--window", window, "450", "400")
    plain = steady_shot(window, env)
    bar_rows = lambda s: [bytes(s[2][y]) for y in range(menu_rows[0], menu_rows[1])]
    press(window, "F10", env)
    wait_until(window, env, lambda s: bar_rows(s) != bar_rows(plain), "F10 did not make a title hot")
    keep_screen(SHOTS, env, "8-f10")
    press(window, "Escape", env)
    wait_until(window, env, lambda s: bar_rows(s) == bar_rows(plain), "Escape did not leave the menu bar")

    # Alt+W opens the Window menu below its title (the fourth); Escape
    # closes it.
    press(window, "alt+w", env)
    window_menu = wait_popups(env, 1, "Alt+W")[0]
    keep_screen(SHOTS, env, "8-window-menu")
    mx, my, mw, mh = geometry(window_menu, env)
    if not abs(mx - (wx + titles[3][0])) <= 12:
        fail("the Window menu is not below its title: %r" % ((mx, my, mw, mh),))
    press(window, "Escape", env)
    wait_popups(env, 0, "Escape in the Window menu")

    # A right click on a bar opens the bars' menu; Escape closes it.
    xdotool(env, "mousemove", "--window", window, str(ww - 40), str(middle), "sleep", "0.3", "click", "3")
    wait_popups(env, 1, "a right click on the menu bar")
    keep_screen(SHOTS, env, "9-bars-menu")
    press(window, "Escape", env)
    wait_popups(env, 0, "Escape in the bars' menu")
    if status_number(shot_of(window, env)) != status_number(last):
        fail("the bars' menu changed the slide")

    press(window, "minus", env)
    finish(viewer, "closing the window")
    print("menu bar window test passed")
    return 0


def main():
    return run_on_display("menubar-window-", run)


if __name__ == "__main__":
    sys.exit(main())
