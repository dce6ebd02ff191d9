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
toolbox, which goes after a press in the slide area; and a second double click
brings the toolbox back. The sliding toolbox shows each section's name in a
band at its left. The Help page's "Home Page" hands the program's web address
to the desktop's handler of web addresses (a stand-in handler of the test's
own, which writes down what it was given). The caption group button at the
tab bar's right end opens the menu of what the toolbox lacks: "Go to Slide"
opens beside its entry, level with it, the slide on screen ticked, and
shows another slide, and Close ends the program, which must end with
status 0. A second start brings the same toolbox back from what the program
stored at exit: the first page filled and the caption group button there.

Every wait polls with a time limit. The test is skipped (status 77) only when
Xvfb, xdotool or import is missing or the X server cannot start.
"""
import os
import subprocess
import sys
import time

import xdisplay
from xdisplay import (WAIT, expect_deck_window, expect_window, fail, finish, pixel, poll, press, run_on_display, screenshot,
                      slide_area_top, status_number, steady_shot, wait_popups, wait_until, xdotool)

BACKGROUND = (0x40, 0x40, 0x40)
SLIDES = 6  # the slides of samples/welcome.pptx
FRAME_KEY = "Software\\Brimvale\\PellimoreViewer\\8.0\\PellimoreViewerFrame"
# Where a shot is written for a look, when the variable names a folder.
SHOTS = os.environ.get("QEL_TOOLBOX_SHOTS")


def keep(window, env, name):
    if SHOTS:
        subprocess.run(["import", "-window", window, os.path.join(SHOTS, name + ".png")], env=env, timeout=60)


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


HOME_PAGE = "https://example.org/pellimore-viewer/"


def stand_in_browser(env, tmp):
    """A handler of web addresses for the program's desktop: it writes the
    address it is given into a file (returned), in place of a browser."""
    opened = os.path.join(tmp, "opened.txt")
    script = os.path.join(tmp, "browser.sh")
    with open(script, "w", encoding="utf-8") as f:
        f.write('#!/bin/sh\nprintf "%%s" "$1" > "%s"\n' % opened)
    applications = os.path.join(tmp, "data", "applications")
    os.makedirs(applications, exist_ok=True)
    with open(os.path.join(applications, "test-browser.desktop"), "w", encoding="utf-8") as f:
        f.write("[Desktop Entry]\nType=Application\nName=Test Browser\nExec=/bin/sh %s %%u\n"
                "MimeType=x-scheme-handler/http;x-scheme-handler/https;\n" % script)
    with open(os.path.join(env["XDG_CONFIG_HOME"], "mimeapps.list"), "w", encoding="utf-8") as f:
        f.write("[Default Applications]\nx-scheme-handler/http=test-browser.desktop\n"
                "x-scheme-handler/https=test-browser.desktop\n")
    env["XDG_DATA_HOME"] = os.path.join(tmp, "data")
    return opened


def caption_columns(shot, x0, x1, y0, y1):
    """How many columns between x0 and x1 hold drawing darker than the bar's
    face in the rows y0 to y1 (a caption's letters span several; a line
    one)."""
    face = pixel(shot, x1 + 1, y1 - 2)
    return sum(1 for x in range(x0, x1)
               if any(sum(pixel(shot, x, y)) < sum(face) - 90 for y in range(y0, y1)))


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
    opened = stand_in_browser(env, tmp)
    deck = os.path.abspath(os.path.join(args.samples, "welcome.pptx"))
    viewer = subprocess.Popen([args.viewer, deck], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    window = expect_deck_window("^welcome.pptx - ", env, viewer, "the viewer's window did not appear")
    xdotool(env, "windowsize", window, "900", "600")
    wait_until(window, env, lambda s: s[0] == 900 and slide_area_top(s) > 80,
               "no menu tab bar and toolbox above the slide area")
    first = steady_shot(window, env)
    keep(window, env, "toolbox")
    bars = slide_area_top(first)
    if not 90 <= bars <= 160:
        fail("the tab bar and the toolbox are %d pixels high" % bars)
    # The tab bar is the top row of the bars: its tabs are the spans of
    # text along it; the toolbox is the rest.
    tab_row = 24
    # The tabs stand at the left; the pager and the caption group button at
    # the right end.
    tabs = spans(first, 3, tab_row - 3, first[0] - 60)
    if len(tabs) != 3:
        fail("the tab bar shows %d tabs: %r" % (len(tabs), tabs))
    pages = {"home": band(first, tab_row + 2, bars - 2)}

    def page_is(name):
        return lambda s: band(s, tab_row + 2, bars - 2) == pages[name]

    def tab_point(index):
        return str((tabs[index][0] + tabs[index][1]) // 2), str(tab_row // 2)

    # A click on the second tab shows its page.
    xdotool(env, "mousemove", "--window", window, *tab_point(1), "sleep", "0.3", "click", "1")
    wait_until(window, env, lambda s: band(s, tab_row + 2, bars - 2) != pages["home"],
               "a click on the second tab did not change the toolbox's page")
    shot = steady_shot(window, env)
    pages["slides"] = band(shot, tab_row + 2, bars - 2)
    keep(window, env, "slides")

    # The keyboard: Alt makes the first tab hot, Right moves on, Return shows
    # the page. The pointer leaves the bars first.
    xdotool(env, "mousemove", "--window", window, "450", "400")
    steady_shot(window, env)
    press(window, "alt", env)
    press(window, "Right", env)
    press(window, "Right", env)
    press(window, "Return", env)
    wait_until(window, env, lambda s: band(s, tab_row + 2, bars - 2) not in pages.values(),
               "Alt, Right, Right and Return did not show the third page")
    help_shot = steady_shot(window, env)
    pages["help"] = band(help_shot, tab_row + 2, bars - 2)
    keep(window, env, "help")
    # "Home Page", the Help page's button, below its section's caption.
    button = spans(help_shot, tab_row + 22, bars - 4, help_shot[0] - 60)
    if not button:
        fail("the Help page shows no button")
    xdotool(env, "mousemove", "--window", window, str((button[0][0] + button[0][1]) // 2),
            str((tab_row + 22 + bars - 4) // 2), "click", "1")

    def handed_over():
        if not os.path.exists(opened):
            return None
        with open(opened, encoding="utf-8") as f:
            return f.read() or None

    address = poll(handed_over, "\"Home Page\" gave the desktop no web address to open")
    if address != HOME_PAGE:
        fail("\"Home Page\" opened %r, not %r" % (address, HOME_PAGE))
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
    # One more turn down stays on the last page.
    wheel("5")
    if band(steady_shot(window, env), tab_row + 2, bars - 2) != pages["help"]:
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
    folded = wait_until(window, env, lambda s: 0 < slide_area_top(s) < 40,
                        "double-clicking the tab did not fold the toolbox")
    keep(window, env, "folded")
    if len(spans(folded, 3, tab_row - 3, folded[0] - 60)) != len(tabs):
        fail("the tab bar lost its tabs when the toolbox folded")

    # Folded, a click on a tab drops its page down below the tab bar in a
    # window of its own.
    xdotool(env, "mousemove", "--window", window, *tab_point(0), "sleep", "0.3", "click", "1")
    sliding = wait_for_sliding(env, True)
    keep("root", env, "sliding")
    geometry = xdotool(env, "getwindowgeometry", sliding)
    size = geometry.split("Geometry:")[1].split()[0]
    w, h = (int(v) for v in size.split("x"))
    if not (w == folded[0] and 60 <= h <= 120):
        fail("the sliding toolbox is %dx%d" % (w, h))
    # Each section's name runs down a band at its left: the first section's
    # band holds letters, not only the line beside it.
    dropped = steady_shot(sliding, env)
    if caption_columns(dropped, 1, 17, 4, h - 4) < 5:
        fail("the sliding toolbox shows no section name at the left of its first section")
    # It has the keyboard until a press in the slide area takes it back;
    # the pointer off it, it then rolls up.
    xdotool(env, "mousemove", "--window", window, "450", "400", "click", "1")
    wait_for_sliding(env, False)
    if slide_area_top(screenshot(window, env)) >= 40:
        fail("the toolbox came back into the frame with the sliding toolbox")
    # The first click of these drops the first page down again; the double
    # click docks the toolbox and the sliding window goes.
    xdotool(env, "mousemove", "--window", window, *tab_point(0), "sleep", "0.3", "click", "1", "sleep", "0.8",
            "click", "--repeat", "2", "--delay", "60", "1")
    wait_until(window, env, lambda s: slide_area_top(s) == bars and page_is("home")(s),
               "double-clicking the tab again did not bring the toolbox back")
    wait_for_sliding(env, False)

    # The caption group button at the tab bar's right end opens the menu of
    # what the toolbox lacks. "Go to Slide" lists the slides: the third one
    # is shown.
    shot = steady_shot(window, env)
    right = drawn_right(shot, 3, tab_row - 3)
    number = status_number(shot)

    def open_menu(what):
        xdotool(env, "mousemove", "--window", window, str(right - 7), str(tab_row // 2), "click", "1")
        return wait_popups(env, 1, what)[0]

    menu = open_menu("a click on the caption group button")
    keep("root", env, "caption-menu")
    press(window, "Down", env)
    press(window, "Right", env)
    submenu = [w for w in wait_popups(env, 2, "Right on \"Go to Slide\"") if w != menu][0]
    # The submenu opens beside its entry (the menu's first), its top level
    # with the entry's, and ticks the slide on screen (the first): its first
    # row has a mark in the left margin, the rows below have none.
    mx, my, mw, _ = xdisplay.geometry(menu, env)
    sx, sy, sw, _ = xdisplay.geometry(submenu, env)
    if not (abs(sx - (mx + mw)) <= 8 or abs(sx + sw - mx) <= 8) or not my - 2 <= sy <= my + 12:
        fail("\"Go to Slide\" opened at %d,%d (%d wide) beside the menu at %d,%d (%d wide)"
             % (sx, sy, sw, mx, my, mw))
    listed = steady_shot(submenu, env, "the slide list kept changing")
    keep(submenu, env, "caption-slides")
    entry = (listed[1] - 6) // SLIDES

    def marked(row):
        return sum(1 for y in range(3 + row * entry + 3, 3 + (row + 1) * entry - 3) for x in range(4, 24)
                   if sum(pixel(listed, x, y)) < 300)
    if marked(0) < 6 or marked(1) > 0 or marked(2) > 0:
        fail("the slide list does not tick the slide on screen alone: marks %r" % [marked(r) for r in range(3)])
    press(window, "Home", env)
    press(window, "Down", env)
    press(window, "Down", env)
    press(window, "Return", env)
    wait_popups(env, 0, "Return on the third slide")
    wait_until(window, env, lambda s: status_number(s) != number, "\"Go to Slide\" did not show another slide")
    # Its last entry, Close, ends the program.
    menu = open_menu("a second click on the caption group button")
    del menu
    press(window, "End", env)
    press(window, "Return", env)
    finish(viewer, "Close from the caption group's menu")

    # The next start reads the layout the program stored at exit: the same
    # toolbox comes back, the first page filled and the caption group button
    # at the tab bar's right end.
    viewer = subprocess.Popen([args.viewer, deck], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    window = expect_deck_window("^welcome.pptx - ", env, viewer, "the viewer's window did not appear again")
    xdotool(env, "windowsize", window, "900", "600")
    xdotool(env, "mousemove", "--window", window, "450", "400")
    wait_until(window, env, lambda s: s[0] == 900 and slide_area_top(s) == bars,
               "the second start shows no tab bar and toolbox above the slide area")
    again = steady_shot(window, env)
    keep(window, env, "second-start")
    if band(again, tab_row + 2, bars - 2) != pages["home"]:
        fail("the second start shows another first page than the first start")
    if drawn_right(again, 3, tab_row - 3) != right:
        fail("the second start's tab bar ends at column %d, not at %d with the caption group button"
             % (drawn_right(again, 3, tab_row - 3), right))
    open_menu("a click on the caption group button after the second start")
    press(window, "End", env)
    press(window, "Return", env)
    finish(viewer, "Close from the caption group's menu after the second start")
    print("toolbox window test passed")
    return 0


def main():
    return run_on_display("qel-toolbox-", run)


if __name__ == "__main__":
    sys.exit(main())
