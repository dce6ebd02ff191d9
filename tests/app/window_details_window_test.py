#!/usr/bin/env python3
"""Details of the main window a new user meets first, on a virtual X display,
with the 48-slide sample deck.

- The View menu's entry under the pointer shows its prompt in the status
  bar, and Down that of the next entry.
- View's "Go to Slide" submenu, taller than the screen, opens with the
  current slide's entry (ticked) in view, not scrolled to its end.
- A toolbar button's tooltip appears at that button: resting on Open and then
  on Last Slide moves the tip under Last Slide.
- The status bar's prompt of the button under the pointer goes when the
  pointer leaves the window.
- A zoom out of range typed into the zoom box is refused with a message in
  the status bar, which goes once a zoom in range is taken.
- Ctrl with the wheel zooms the slide; Ctrl+O opens File > Open.

The program must end with status 0. Every wait polls with a time limit. The
test is skipped (status 77) only when Xvfb, xdotool or import is missing or
the X server cannot start.
"""
import os
import subprocess
import sys

import xdisplay as xd

STATUS_BAR = 24


def toolbar_buttons(shot):
    """The rows of the toolbar and the spans of its captions (wider than a
    separator), or None before it is drawn."""
    bars = xd.top_bars_height(shot)
    bands = xd.text_bands(shot, 0, bars - 1)
    if len(bands) < 2:
        return None
    rows = (max(bands[-1][0] - 3, bands[-2][1]), min(bands[-1][1] + 3, bars - 1))
    spans = [s for s in xd.caption_spans(shot, rows[0], rows[1]) if s[1] - s[0] > 8]
    return (rows, spans) if len(spans) >= 6 else None


def message_pane(shot):
    """The pixels of the status bar's message pane (right of the slide
    number, left of the zoom box)."""
    width, height, rows = shot
    return [bytes(rows[y][150 * 3:(width - 320) * 3]) for y in range(height - STATUS_BAR + 3, height - 3)]


def is_blank(pane):
    face = pane[0][0:3]
    return all(row == face * (len(row) // 3) for row in pane)


def tooltip(env, known):
    """The shown tooltip window (small, not one of the known windows) and its
    place, or None."""
    for other in xd.xdotool_out(env, "search", "--onlyvisible", "--name", ".").split():
        if other in known:
            continue
        try:
            x, y, w, h = xd.geometry(other, env)
        except (KeyError, ValueError):
            continue
        if 0 < h < 80 and w < 400:
            return other, (x, y, w, h)
    return None


def run(args, tmp):
    env = args.env
    deck = os.path.abspath(os.path.join(args.samples, "deck48.pptx"))
    viewer = subprocess.Popen([args.viewer, deck], env=env, cwd=tmp, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE)
    window = xd.expect_deck_window("^deck48.pptx - ", env, viewer, "the viewer's window did not appear")
    xd.xdotool(env, "windowmove", window, "0", "0")
    xd.xdotool(env, "windowsize", window, "900", "600")
    shot = xd.poll(lambda: (lambda s: s if s and s[0] == 900 and toolbar_buttons(s) else None)(
        xd.screenshot(window, env)), "no menu bar and toolbar above the slide area")
    shot = xd.steady_shot(window, env)
    (rows, spans) = toolbar_buttons(shot)
    middle = (rows[0] + rows[1]) // 2
    menu_rows = xd.text_bands(shot, 0, rows[0])[0]
    titles = xd.caption_spans(shot, menu_rows[0], menu_rows[1])
    known = {window}

    # "Go to Slide" from View, by the mouse: its entries are more than the
    # screen holds; the ticked first slide is in view.
    xd.xdotool(env, "mousemove", "--window", window, str((titles[1][0] + titles[1][1]) // 2),
               str((menu_rows[0] + menu_rows[1]) // 2), "click", "1")
    view = xd.wait_popups(env, 1, "a click on View")[0]
    vx, vy, vw, vh = xd.geometry(view, env)
    # The entry under the pointer shows its prompt in the status bar ("Next
    # Slide", the first); walking the menu with the keys shows the next
    # entry's.
    before = message_pane(xd.steady_shot(window, env))
    hovered = xd.hover(None, env, vx + 30, vy + 12, lambda: (lambda s: s and not is_blank(message_pane(s)) and
                                                             message_pane(s) != before and message_pane(s))(
        xd.screenshot(window, env)), "the View menu's entry under the pointer showed no prompt in the status bar")
    xd.press(window, "Down", env)
    xd.poll(lambda: (lambda s: s and not is_blank(message_pane(s)) and message_pane(s) != hovered)(
        xd.screenshot(window, env)), "Down in the View menu showed no prompt of the next entry in the status bar")
    # Its last entry is "Go to Slide": resting there opens the submenu.
    shown = xd.hover(None, env, vx + 30, vy + vh - 10, lambda: (lambda p: p if len(p) == 2 else None)(xd.popups(env)),
                     "resting on \"Go to Slide\" opened no submenu")
    pages = [p for p in shown if p != view][0]
    px, py, pw, ph = xd.geometry(pages, env)
    if ph < 600:
        xd.fail("the slide list is %d pixels high: no list that needs scrolling" % ph)

    def ticked(shot):
        # The tick is drawn dark in the entries' left margin (the scroll
        # buttons draw their arrows in the middle).
        width, height, pixels = shot
        return any(max(pixels[y][x * 3:x * 3 + 3]) < 110 for y in range(2, height - 2) for x in range(4, 24))

    xd.poll(lambda: (lambda s: s and ticked(s))(xd.screenshot(pages, env)),
            "\"Go to Slide\" opened without the current slide's ticked entry in view")
    xd.press(window, "Escape", env)
    xd.press(window, "Escape", env)
    xd.wait_popups(env, 0, "Escape twice")

    # Tooltips: each at its own button.
    first, last = spans[0], spans[5]
    xd.hover(window, env, (first[0] + first[1]) // 2, middle, lambda: tooltip(env, known),
             "no tooltip over the first button")
    wx, wy, ww, wh = xd.geometry(window, env)

    def at_last():
        found = tooltip(env, known)
        if not found:
            return False
        x, y, w, h = found[1]
        return abs(x + w // 2 - (wx + (last[0] + last[1]) // 2)) <= 40

    xd.hover(window, env, (last[0] + last[1]) // 2, middle, at_last,
             "the tooltip of Last Slide did not appear at that button: %r" % (tooltip(env, known),))

    # The prompt goes when the pointer leaves the window from the button.
    prompted = xd.poll(lambda: (lambda s: s and not is_blank(message_pane(s)) and s)(xd.screenshot(window, env)),
                       "no prompt in the status bar for the button under the pointer")
    xd.xdotool(env, "mousemove", str(wx + ww + 40), str(wy + middle))
    xd.poll(lambda: (lambda s: s and is_blank(message_pane(s)))(xd.screenshot(window, env)),
            "the prompt stayed in the status bar after the pointer left the window")

    # A zoom out of range is refused with a word in the status bar.
    width, height, _ = prompted

    def zoom_box(shot):
        return [bytes(shot[2][y][(width - 175) * 3:(width - 120) * 3])
                for y in range(height - STATUS_BAR + 2, height - 2)]

    box = zoom_box(xd.steady_shot(window, env))
    xd.xdotool(env, "mousemove", "--window", window, str(width - 155), str(height - STATUS_BAR // 2), "sleep", "0.3",
               "click", "1")
    # The click selects the box's text; the digit then replaces it.
    xd.wait_until(window, env, lambda s: zoom_box(s) != box, "a click into the zoom box did not select its text")
    xd.press(window, "5", env)
    xd.press(window, "Return", env)
    xd.poll(lambda: (lambda s: s and not is_blank(message_pane(s)))(xd.screenshot(window, env)),
            "a zoom of 5 % was refused without a word")
    # A zoom in range is taken, and the word goes with it.
    box = zoom_box(xd.steady_shot(window, env))
    xd.xdotool(env, "mousemove", "--window", window, str(width - 155), str(height - STATUS_BAR // 2), "sleep", "0.3",
               "click", "1")
    xd.wait_until(window, env, lambda s: zoom_box(s) != box, "a second click into the zoom box did not select it")
    for key in ("1", "5", "0", "Return"):
        xd.press(window, key, env)
    xd.poll(lambda: (lambda s: s and is_blank(message_pane(s)))(xd.screenshot(window, env)),
            "the refused zoom's word stayed after a zoom of 150 % was taken")

    # Ctrl and the wheel over the slide zoom it: the zoom box changes.
    box = zoom_box(xd.steady_shot(window, env))
    xd.xdotool(env, "mousemove", "--window", window, str(width // 2), str(height // 2), "keydown", "ctrl",
               "click", "5", "keyup", "ctrl")
    xd.wait_until(window, env, lambda s: zoom_box(s) != box, "Ctrl and the wheel did not zoom the slide")

    # Ctrl+O opens File > Open; Escape leaves it.
    xd.press(window, "ctrl+o", env)
    dialog = xd.expect_window("^Open$", env, viewer, "Ctrl+O showed no open dialog")
    xd.answer(dialog, "Escape", env, "the open dialog of Ctrl+O")

    xd.press(window, "minus", env)
    xd.finish(viewer, "closing the window")
    print("window details test passed")
    return 0


def main():
    return xd.run_on_display("window-details-", run)


if __name__ == "__main__":
    sys.exit(main())
