#!/usr/bin/env python3
"""A toolbar dragged where it barely fits stays within reach, on a virtual X
display.

The toolbar's gripper dragged up into the menu bar's row and on to the
window's right edge leaves the toolbar in that row at the right end, its
chevron shown; a click on the chevron lists the buttons that do not fit. So
it stays after a restart. The customisation sheet's Reset puts the toolbar
back in its own row below the menu bar, and once the sheet is closed the
first-slide and previous-slide buttons are grey again on the first slide.
Dragged into the menu bar's row once more and straight back down, the
toolbar docks in a row of its own again rather than floating.
Each run must end with status 0.

Every wait polls with a time limit. The test is skipped (status 77) only when
Xvfb, xdotool or import is missing or the X server cannot start.
"""
import os
import subprocess
import sys

import xdisplay as xd

SHEET = "^Customize$"


def start(args, deck):
    viewer = subprocess.Popen([args.viewer, deck], env=args.env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    window = xd.expect_deck_window("^welcome.pptx - ", args.env, viewer, "the viewer's window did not appear")
    xd.xdotool(args.env, "windowmove", window, "0", "0")
    xd.xdotool(args.env, "windowsize", window, "900", "600")
    xd.poll(lambda: (xd.screenshot(window, args.env) or [0])[0] == 900 and xd.geometry(window, args.env)[:2] == (0, 0),
            "the window did not take its size")
    xd.steady_shot(window, args.env)
    return viewer, window


def bands(window, env):
    shot = xd.screenshot(window, env)
    if not shot:
        return None, []
    return shot, [b for b in xd.text_bands(shot, 0, xd.top_bars_height(shot) - 1) if b[1] - b[0] > 3]


def chevron_in_menu_row(window, env):
    """The span of the last caption of the single top row when it ends at the
    window's right edge (the chevron), else None."""
    shot, found = bands(window, env)
    if not shot or len(found) != 1:
        return None
    spans = xd.caption_spans(shot, found[0][0], found[0][1])
    return (spans[-1], found[0]) if spans and spans[-1][1] >= shot[0] - 20 else None


def darkest(shot, span, rows):
    width, height, pixels = shot
    return min(max(pixels[y][x * 3:x * 3 + 3]) for y in range(rows[0], rows[1]) for x in range(span[0], span[1]))


def close(viewer, window, env, what):
    xd.press(window, "minus", env)
    xd.finish(viewer, what)


def run(args, tmp):
    env = args.env
    deck = os.path.abspath(os.path.join(args.samples, "welcome.pptx"))
    viewer, window = start(args, deck)
    shot, found = xd.poll(lambda: (lambda r: r if len(r[1]) == 2 else None)(bands(window, env)),
                          "no menu bar and toolbar above the slide area")
    grip = (found[1][0] + found[1][1]) // 2
    menu_y = (found[0][0] + found[0][1]) // 2
    # The buttons' captions: Open, Print, First, Previous, ...; on slide 1
    # First and Previous are grey.
    captions = [s for s in xd.caption_spans(shot, found[1][0], found[1][1]) if s[1] - s[0] > 8]
    grey = darkest(shot, captions[2], found[1])
    dark = darkest(shot, captions[4], found[1])
    if grey <= dark + 40:
        xd.fail("first-slide is not grey on slide 1 (%d against %d)" % (grey, dark))

    # The gripper into the menu bar's row and on to the right edge.
    xd.xdotool(env, "mousemove", "--window", window, "4", str(grip), "sleep", "0.3", "mousedown", "1")
    for x in (10, 30, 60, 100):
        xd.xdotool(env, "mousemove", "--window", window, str(x), str(menu_y + 4), "sleep", "0.15")
    for x in (200, 400, 600, 800, 880):
        xd.xdotool(env, "mousemove", "--window", window, str(x), str(menu_y), "sleep", "0.2")
    xd.xdotool(env, "mouseup", "1")
    chevron, row = xd.poll(lambda: chevron_in_menu_row(window, env),
                           "the toolbar dragged into the menu bar's row is out of reach: no chevron at its end")
    # The chevron lists what does not fit.
    xd.xdotool(env, "mousemove", "--window", window, str((chevron[0] + chevron[1]) // 2), str((row[0] + row[1]) // 2),
               "sleep", "0.3", "click", "1")
    menu = xd.wait_popups(env, 1, "a click on the chevron")[0]
    if xd.geometry(menu, env)[3] < 80:
        xd.fail("the chevron's menu lists almost nothing: %r" % (xd.geometry(menu, env),))
    xd.press(window, "Escape", env)
    xd.wait_popups(env, 0, "Escape in the chevron's menu")
    close(viewer, window, env, "closing the window with the toolbar in the menu bar's row")

    # So it stays at the next start.
    viewer, window = start(args, deck)
    xd.poll(lambda: chevron_in_menu_row(window, env), "after a restart the toolbar is out of reach")

    # Reset on the sheet's toolbar page puts it back in its own row.
    xd.xdotool(env, "mousemove", "--window", window, "860", str(menu_y), "sleep", "0.3", "click", "3")
    menu = xd.wait_popups(env, 1, "the right click on the bars opened no menu")[0]
    width, height = xd.geometry(menu, env)[2:]
    xd.xdotool(env, "mousemove", "--window", menu, str(width // 2), str(height - 14), "sleep", "0.3", "click", "1")
    sheet = xd.expect_window(SHEET, env, viewer, "the bars' menu did not open the customisation sheet")
    xd.xdotool(env, "windowmove", sheet, "320", "160")
    xd.poll(lambda: xd.geometry(sheet, env)[:2] == (320, 160), "the sheet did not move")
    xd.press(sheet, "ctrl+3", env)
    xd.steady_shot(sheet, env, "the sheet's page kept changing")
    # The first toolbar of the list (Standard) is chosen; Reset is the third
    # button beside the list.
    xd.xdotool(env, "mousemove", "--window", sheet, "270", "232", "sleep", "0.3", "click", "1")
    question = xd.expect_window("^Toolbar$", env, viewer, "Reset asked nothing")
    xd.answer(question, "Return", env, "Reset's question")
    xd.poll(lambda: len(bands(window, env)[1]) == 2, "Reset did not put the toolbar back in its own row")
    xd.press(sheet, "Return", env)
    xd.poll(lambda: not xd.xdotool_out(env, "search", "--onlyvisible", "--name", SHEET).split(),
            "the sheet did not close")
    xd.poll(lambda: (lambda r: r[0] and len(r[1]) == 2 and darkest(r[0], captions[2], r[1][1]) > dark + 40)(
        bands(window, env)), "after the sheet closed first-slide is not grey on slide 1")
    # Up into the menu bar's row and straight back down below it: the toolbar
    # leaves the shared row for a row of its own again, docked, not floating.
    _, found = bands(window, env)
    grip = (found[1][0] + found[1][1]) // 2
    xd.xdotool(env, "mousemove", "--window", window, "4", str(grip), "sleep", "0.3", "mousedown", "1")
    for x in (10, 30, 60):
        xd.xdotool(env, "mousemove", "--window", window, str(x), str(menu_y + 4), "sleep", "0.2")
    xd.poll(lambda: len(bands(window, env)[1]) == 1, "the toolbar did not join the menu bar's row")
    for y in (menu_y + 8, grip, grip + 2):
        xd.xdotool(env, "mousemove", "--window", window, "60", str(y), "sleep", "0.3")
    xd.xdotool(env, "mouseup", "1")
    xd.poll(lambda: len(bands(window, env)[1]) == 2, "the toolbar did not go back into a row of its own")
    if xd.xdotool_out(env, "search", "--onlyvisible", "--name", "^Standard$").split():
        xd.fail("the toolbar leaving the menu bar's row floated instead of docking in a row of its own")
    close(viewer, window, env, "closing the window after Reset")
    print("toolbar reach window test passed")
    return 0


def main():
    return xd.run_on_display("toolbar-reach-window-", run)


if __name__ == "__main__":
    sys.exit(main())
