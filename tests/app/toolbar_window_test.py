#!/usr/bin/env python3
"""The main window's toolbar in a real window on a virtual X display.

It opens a sample deck and finds the toolbar docked along the top of the
window, the slide area below it. A show started with F5 and ended with
Escape on the slide it started from leaves the buttons as they were before
it (not greyed). A click on the toolbar's next-slide button
changes the slide number in the status bar; pointing at a button shows its
tooltip (a window of its own on the display); Alt pressed and released alone
reaches the menu bar above the toolbar by keyboard, and a title's menu runs
its entries; a window narrowed to less than the toolbar needs shows the chevron
at the toolbar's right end in place of the buttons that no longer fit, and
a click on it opens them as a menu from which one runs. The program must end
with status 0.

Every wait polls with a time limit. The test is skipped (status 77) only when
Xvfb, xdotool or import is missing or the X server cannot start.
"""
import os
import subprocess
import sys
import time

from xdisplay import (WAIT, caption_spans, expect_deck_window, expect_window, fail, find_window, finish, geometry, hover, is_shown, poll,
                      press, run_on_display, screenshot, status_number, steady_shot, text_bands, top_bars_height,
                      wait_popups, wait_until, xdotool)

STATUS_BAR = 24
BACKGROUND = (0x40, 0x40, 0x40)
# Where a shot is written for a look, when the variable names a folder.
SHOTS = os.environ.get("QEL_TOOLBAR_SHOTS")


def keep(window, env, name):
    if SHOTS:
        subprocess.run(["import", "-window", window, os.path.join(SHOTS, name + ".png")], env=env,
                       timeout=60)
        subprocess.run(["import", "-window", "root", os.path.join(SHOTS, name + "-screen.png")], env=env,
                       timeout=60)


def toolbar_rows(shot):
    """The rows of the toolbar's buttons: the last band of captions among
    the bars along the top of the window (the menu bar's titles stand above
    it); None before the window shows them."""
    bars = top_bars_height(shot)
    bands = text_bands(shot, 0, bars - 1)
    if len(bands) < 2:
        return None
    first, end = bands[-1]
    return max(first - 3, bands[-2][1]), min(end + 3, bars - 1)


def buttons(shot, rows):
    """The horizontal spans of the toolbar where something is drawn on the
    bar's face (the text of the buttons)."""
    return caption_spans(shot, rows[0], rows[1])


def toolbar_band(shot, rows):
    """The pixels of the toolbar's rows."""
    return [bytes(shot[2][y]) for y in range(rows[0], rows[1])]


def entry_bands(shot):
    """The bands of rows of a menu window that hold an entry's text: rows
    that differ from the menu's face inside its border, at least 5 high."""
    width, height, rows = shot
    face = tuple(rows[4][(width - 5) * 3:(width - 5) * 3 + 3])
    bands, start = [], None
    for y in range(3, height - 3):
        row = rows[y]
        drawn = any(tuple(row[x * 3:x * 3 + 3]) != face for x in range(8, width - 8, 2))
        if drawn and start is None:
            start = y
        elif not drawn and start is not None:
            if y - start >= 5:
                bands.append((start, y))
            start = None
    return bands


def run(args, tmp):
    env = args.env
    deck = os.path.abspath(os.path.join(args.samples, "welcome.pptx"))
    viewer = subprocess.Popen([args.viewer, deck], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    window = expect_deck_window("^welcome.pptx - ", env, viewer, "the viewer's window did not appear")
    xdotool(env, "windowsize", window, "900", "600")
    wait_until(window, env, lambda s: s[0] == 900 and toolbar_rows(s), "no toolbar above the slide area")
    first = steady_shot(window, env)
    keep(window, env, "toolbar")
    bar = toolbar_rows(first)
    if not 8 <= bar[1] - bar[0] <= 40:
        fail("the toolbar's buttons are %d pixels high" % (bar[1] - bar[0]))
    middle = (bar[0] + bar[1]) // 2
    spans = buttons(first, bar)
    # Open, Print, First, Previous, Next, Last, Show Presentations and the
    # two separators between the groups.
    if len(spans) < 7:
        fail("the toolbar shows %d buttons: %r" % (len(spans), spans))

    # A show started and ended on the same slide hands the buttons back as
    # they were: Print, the slide steps and the show are not left greyed.
    xdotool(env, "mousemove", "--window", window, "450", "400")
    before_show = toolbar_band(steady_shot(window, env), bar)
    press(window, "F5", env)
    show = find_window("^Slide Show$", env, time.time() + WAIT)
    if not show:
        fail("F5 started no show")
    press(show, "Escape", env)
    poll(lambda: not is_shown(show, env), "Escape did not end the show")
    wait_until(window, env, lambda s: toolbar_band(s, bar) == before_show,
               "after a show that ended on its first slide the toolbar's buttons stay greyed")

    # The next-slide button (the fifth caption without the separators) moves
    # the slide on: the status bar's number changes.
    captions = [s for s in spans if s[1] - s[0] > 8]
    first_slide, previous, next_slide = captions[2], captions[3], captions[4]
    number = status_number(first)
    x, y = (next_slide[0] + next_slide[1]) // 2, middle
    xdotool(env, "mousemove", "--window", window, str(x), str(y), "sleep", "0.3", "click", "1")
    wait_until(window, env, lambda s: status_number(s) != number, "the next-slide button did not change the slide")
    keep(window, env, "after-next")

    # Resting over the previous-slide button shows its tooltip.
    x = (previous[0] + previous[1]) // 2

    def tooltip():
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "."], env=env,
                               capture_output=True, text=True, timeout=30).stdout.split()
        for other in found:
            if other == window:
                continue
            # A window may go between the search and this question.
            described = subprocess.run(["xdotool", "getwindowgeometry", other], env=env, capture_output=True,
                                       text=True, timeout=30).stdout
            if "Geometry:" in described:
                size = described.split("Geometry:")[1].split()[0]
                w, h = (int(v) for v in size.split("x"))
                if 0 < h < 80 and w < 400:
                    return other
        return None

    hover(window, env, x, y, tooltip, "no tooltip appeared over the previous-slide button")
    keep(window, env, "tooltip")

    # Alt alone reaches the bars by keyboard: the menu bar above the toolbar
    # takes it (a title becomes hot), Right moves to the View title and
    # Return opens its menu; Down twice and Return run "First Slide". The
    # pointer leaves the window first so that nothing is hot by the mouse.
    xdotool(env, "mousemove", "--window", window, "450", "400")
    before = steady_shot(window, env)
    number = status_number(before)
    menu_row = text_bands(before, 0, bar[0])[0]
    titles = lambda shot: [bytes(shot[2][y]) for y in range(max(menu_row[0] - 3, 0), menu_row[1] + 3)]
    press(window, "alt", env)
    alt = wait_until(window, env, lambda s: titles(s) != titles(before), "Alt did not make a menu-bar title hot")
    keep(window, env, "alt")
    press(window, "Right", env)
    wait_until(window, env, lambda s: titles(s) not in (titles(before), titles(alt)),
               "Right did not move the hot title on")
    keep(window, env, "alt-right")
    press(window, "Return", env)
    wait_popups(env, 1, "Return on a menu-bar title")
    press(window, "Down", env)
    press(window, "Down", env)
    press(window, "Return", env)
    wait_popups(env, 0, "Return on \"First Slide\"")
    wait_until(window, env, lambda s: status_number(s) != number, "\"First Slide\" did nothing")

    # Narrowed below the toolbar's length, the buttons that do not fit go
    # behind the chevron at the bar's right end.
    wide = screenshot(window, env)
    full = buttons(wide, bar)
    # The slide number as the full-width status bar shows it (a narrow
    # window has no room for it).
    wide_number = status_number(wide)
    xdotool(env, "windowsize", window, str(first_slide[1] + 40), "600")

    def behind_chevron(shot):
        # Fewer buttons, the last drawing a narrow chevron at the bar's right
        # end (the window may show a frame or two of the resize first).
        spans = buttons(shot, bar)
        if shot[0] >= 900 or not spans or len(spans) >= len(full):
            return False
        last = spans[-1]
        return shot[0] - 30 <= last[0] and last[1] <= shot[0] - 2 and last[1] - last[0] <= 16

    narrow = wait_until(window, env, behind_chevron, "narrowing the window put no button behind a chevron")
    keep(window, env, "narrow")
    # A click on the chevron opens the buttons that do not fit as a menu;
    # choosing "Last Slide" there runs it. The buttons of the full toolbar
    # are Open, Print, First, Previous, Next, Last and Show Presentations;
    # the list holds those after the last one shown.
    shown = [s for s in buttons(narrow, bar)[:-1] if s[1] - s[0] > 8]
    hidden = len(captions) - len(shown)
    if hidden < 3:
        fail("only %d buttons went behind the chevron" % hidden)
    chevron = buttons(narrow, bar)[-1]
    xdotool(env, "mousemove", "--window", window, str((chevron[0] + chevron[1]) // 2), str(middle), "sleep", "0.3",
            "click", "1")
    menu = wait_popups(env, 1, "a click on the chevron")[0]
    mx, my, mw, mh = geometry(menu, env)
    wx, wy, ww, wh = geometry(window, env)
    if not (wx + chevron[0] - mw <= mx <= wx + chevron[1] and my >= wy + bar[0]):
        fail("the chevron's menu is not below the chevron: %r" % ((mx, my, mw, mh),))
    keep(window, env, "chevron-menu")
    # The menu's entries are the hidden buttons in order, one band of text
    # each (a separator is thinner); a click on the band of "Last Slide"
    # runs it.
    names = ["Open", "Print", "First", "Previous", "Next", "Last", "Show"][len(shown):]
    menu_shot = wait_until(menu, env, lambda s: len(entry_bands(s)) == len(names),
                           "the chevron's menu does not show %d entries" % len(names))
    band = entry_bands(menu_shot)[names.index("Last")]
    xdotool(env, "mousemove", str(mx + mw // 2), str(my + (band[0] + band[1]) // 2), "sleep", "0.3", "click", "1")
    wait_popups(env, 0, "a click in the chevron's menu")
    # Widened again, every button is back, and the status bar shows that
    # "Last Slide" ran.
    xdotool(env, "windowsize", window, "900", "600")
    wait_until(window, env, lambda s: len(buttons(s, bar)) == len(full), "widening did not bring the buttons back")
    wait_until(window, env, lambda s: s[0] == wide[0] and status_number(s) != wide_number,
               "\"Last Slide\" from the chevron's menu did nothing")

    press(window, "minus", env)
    finish(viewer, "closing the window")
    print("toolbar window test passed")
    return 0


def main():
    return run_on_display("toolbar-window-", run)


if __name__ == "__main__":
    sys.exit(main())
