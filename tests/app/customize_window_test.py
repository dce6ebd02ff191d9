#!/usr/bin/env python3
"""The customisation sheet on a virtual X display: a command dragged from
the sheet onto the toolbar stays there after OK and a restart; with Cancel
the toolbar is as it was.

A right click on the toolbar opens the bars' menu, whose last entry opens
the sheet ("Customize"). Ctrl+3 shows its toolbar page, whose command list
offers the window's commands. A press on the list's first command dragged
onto the toolbar and released there adds a button: the toolbar's captions
grow by one. The sheet's Close button keeps it; the program ends and,
started again, shows the toolbar with the new button. Then the sheet is
opened again, another command dragged onto the toolbar, and the sheet
cancelled with Escape: the toolbar has its buttons of before, also at the
next start. The keyboard does what the drag does: Alt+C and Enter on a
command put it on the toolbar chosen in the sheet's list of toolbars, and
Cancel takes it off; a command without a picture (End Show) shows its name
there. Last, the other skin chosen on the skin page and taken with OK
repaints the bars in its colours, and the skin page's Transparency button opens
the dialogs' transparency over the sheet. Each run must end with status 0.

Every wait polls with a time limit. The test is skipped (status 77) only when
Xvfb, xdotool or import is missing or the X server cannot start.
"""
import os
import subprocess
import sys

from xdisplay import (caption_spans, close_window, combo_lists, cursor_image, expect_deck_window, expect_window, fail, geometry, hover,
                      keep_screen, poll, press, run_on_display, screenshot, shown_named, steady_shot, text_bands,
                      top_bars_height, wait_popups, xdotool)

# Where shots are written for a look, when the variable names a folder.
SHOTS = os.environ.get("QEL_CUSTOMIZE_SHOTS")
SHEET = "^Customize$"


def toolbar_buttons(window, env):
    """The toolbar's row (the last band of captions above the slide area)
    and the spans of its captions; None while the window shows no bars."""
    shot = screenshot(window, env)
    if not shot:
        return None
    bars = top_bars_height(shot)
    bands = text_bands(shot, 0, bars - 1)
    if len(bands) < 2:
        return None
    row = (max(bands[-1][0] - 3, bands[-2][1]), min(bands[-1][1] + 3, bars - 1))
    spans = caption_spans(shot, row[0], row[1])
    return (row, spans) if spans else None


def sheets(env):
    return shown_named(SHEET, env)


def start(args, deck):
    viewer = subprocess.Popen([args.viewer, deck], env=args.env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    window = expect_deck_window("^welcome.pptx - ", args.env, viewer, "the viewer's window did not appear")
    xdotool(args.env, "windowsize", window, "900", "600")
    xdotool(args.env, "windowmove", window, "0", "0")
    poll(lambda: geometry(window, args.env)[2] == 900, "the viewer's window did not take its size")
    buttons = poll(lambda: toolbar_buttons(window, args.env), "no toolbar below the menu bar")
    return viewer, window, buttons


def bar_face(window, env):
    """The colour of the bars' face at the right end of the menu bar."""
    shot = screenshot(window, env)
    if not shot:
        return None
    width, height, rows = shot
    return tuple(rows[4][(width - 20) * 3:(width - 20) * 3 + 3])


def open_sheet(window, env, buttons, page="ctrl+3"):
    """Opens the sheet from the bars' menu and shows one of its pages (the
    toolbar page unless told)."""
    row, spans = buttons
    y = (row[0] + row[1]) // 2
    x = (spans[1][0] + spans[1][1]) // 2
    # The X server delivers the press where the pointer is, after the
    # motion that brought it there: no pause is needed between them.
    xdotool(env, "mousemove", "--sync", "--window", window, str(x), str(y), "click", "3")
    menu = wait_popups(env, 1, "the right click on the toolbar opened no menu")[0]
    # The last entry of the bars' menu opens the sheet.
    width, height = geometry(menu, env)[2:]
    xdotool(env, "mousemove", "--sync", "--window", menu, str(width // 2), str(height - 14), "click", "1")
    sheet = poll(lambda: sheets(env), "the bars' menu did not open the customisation sheet")[0]
    xdotool(env, "windowmove", sheet, "320", "160")
    poll(lambda: geometry(sheet, env)[:2] == (320, 160), "the sheet did not move")
    press(sheet, page, env)
    steady_shot(sheet, env, "the sheet's page kept changing")
    return sheet


def buttons_row(sheet, env):
    """The sheet's row of buttons right of Help, once the sheet stopped
    changing: the pictures of the first button's place (Close or OK) and of
    the place of Cancel and Apply beside it, and whether anything is drawn
    in the latter."""
    width, height, rows = steady_shot(sheet, env, "the sheet kept changing")
    first = tuple(bytes(rows[y][276 * 3:348 * 3]) for y in range(396, 418))
    rest = [bytes(rows[y][364 * 3:530 * 3]) for y in range(394, 420)]
    drawn = len({rest[y][x * 3:x * 3 + 3] for y in range(len(rest)) for x in range(0, 166, 2)}) > 1
    return first, drawn


def drag_command(sheet, window, env, buttons, target):
    """Drags the sheet's first command onto the toolbar, before the
    toolbar's button at index target. The button is released only once the
    drag has reached the toolbar: the drag shows its drop cursor over a bar
    that takes the command (over the toolbar the pointer has another
    picture while nothing is dragged), however late the program follows
    the pointer."""
    row, spans = buttons
    x0, y0 = geometry(window, env)[:2]
    drop = (x0 + spans[target][0] + 3, y0 + (row[0] + row[1]) // 2)
    xdotool(env, "mousemove", "--sync", str(drop[0]), str(drop[1]))
    idle = cursor_image(env)
    # A press on the command list's first row on the toolbar page starts
    # the drag.
    xdotool(env, "mousemove", "--sync", "--window", sheet, "380", "150", "mousedown", "1")
    sx, sy = geometry(sheet, env)[:2]
    start = (sx + 380, sy + 150)
    for step in range(1, 10):
        xdotool(env, "mousemove", "--sync", str(start[0] + (drop[0] - start[0]) * step // 10),
                str(start[1] + (drop[1] - start[1]) * step // 10))
    hover(None, env, drop[0], drop[1], lambda: (lambda c: c is not None and c != idle)(cursor_image(env)),
          "the command dragged from the sheet did not reach the toolbar (no drop cursor)")
    xdotool(env, "mouseup", "1")


def width(found):
    """How far the toolbar's captions reach, from the first to the last."""
    return found[1][-1][1] - found[1][0][0] if found else 0


def named_below(window, env, plain_height, buttons):
    """True once the bars along the top are taller than plain_height by a
    line of names and the toolbar shows under each of its pictures (at
    least as many as the buttons it showed without labels) a name, wider
    than the pictures on the whole; then the pictures and the names, else
    False."""
    shot = screenshot(window, env)
    if not shot:
        return False
    height = top_bars_height(shot)
    if height < plain_height + 20:
        return False
    top, end = text_bands(shot, 0, height - 1)[-1]
    # The pictures are the wider spans of the band's first 30 rows (the
    # gripper and the separators are thin); the names stand below them,
    # anywhere down the row (the buttons take the row's whole height). Each
    # button is as wide as its name, so the names of neighbours may meet:
    # every picture stands above a name.
    spans = caption_spans(shot, top, top + 30)
    pictures = [span for span in spans if span[1] - span[0] > 3]
    names = caption_spans(shot, top + 30, end)
    if len(spans) < buttons or not names:
        return False
    if any(not any(n[0] <= p[0] and p[1] <= n[1] for n in names) for p in pictures):
        return False
    if sum(n[1] - n[0] for n in names) <= sum(p[1] - p[0] for p in pictures) + 100:
        return False
    return pictures, names


def labels_box(sheet, env):
    """The text inside the toolbar page's labels box (its choice), once the
    sheet stopped changing; the box's frame and caret are left out."""
    shot = steady_shot(sheet, env, "the toolbar page kept changing")
    rows = shot[2]
    return tuple(bytes(rows[y][136 * 3:300 * 3]) for y in range(340, 362))


def choose_labels(sheet, env, keys, name):
    """Moves the labels box's choice with the keys (the box has the
    keyboard), each key once the box shows the last one's choice; answers
    the box's picture then."""
    for key in keys:
        before = labels_box(sheet, env)
        press(sheet, key, env)
        poll(lambda: labels_box(sheet, env) != before, "%s did not change the labels box's choice" % key)
    keep_screen(SHOTS, env, "labels-" + name)
    return labels_box(sheet, env)


def run(args, tmp):
    env = args.env
    # The text boxes draw no caret: the labels box's choice is read from its
    # picture, with the keyboard in the box or not.
    os.makedirs(os.path.join(tmp, "config", "gtk-3.0"), exist_ok=True)
    with open(os.path.join(tmp, "config", "gtk-3.0", "gtk.css"), "w") as css:
        css.write("* { caret-color: transparent; }\n")
    deck = os.path.abspath(os.path.join(args.samples, "welcome.pptx"))

    viewer, window, buttons = start(args, deck)
    before = len(buttons[1])
    keep_screen(SHOTS, env, "start")
    sheet = open_sheet(window, env, buttons)
    keep_screen(SHOTS, env, "sheet")
    if os.environ.get("QEL_CUSTOMIZE_STOP"):
        return 1
    drag_command(sheet, window, env, buttons, 1)
    added = poll(lambda: (lambda b: b if b and len(b[1]) == before + 1 else None)(
        toolbar_buttons(window, env)), "the command dragged onto the toolbar made no button")
    keep_screen(SHOTS, env, "dropped")
    # Close (the sheet's OK) keeps it.
    press(sheet, "Return", env)
    poll(lambda: not sheets(env), "the sheet did not close")
    close_window(viewer, window, env, "closing the window after the sheet's OK")

    viewer, window, buttons = start(args, deck)
    if len(buttons[1]) != before + 1:
        fail("after a restart the toolbar has %d buttons, not %d" % (len(buttons[1]), before + 1))
    keep_screen(SHOTS, env, "restarted")

    # Cancel puts the toolbar back.
    sheet = open_sheet(window, env, buttons)
    drag_command(sheet, window, env, buttons, 2)
    poll(lambda: (lambda b: b if b and len(b[1]) == before + 2 else None)(toolbar_buttons(window, env)),
               "the second command dragged onto the toolbar made no button")
    press(sheet, "Escape", env)
    poll(lambda: not sheets(env), "Escape did not close the sheet")
    poll(lambda: (lambda b: b if b and len(b[1]) == before + 1 else None)(toolbar_buttons(window, env)),
               "the cancelled sheet left the new button on the toolbar")
    keep_screen(SHOTS, env, "cancelled")
    close_window(viewer, window, env, "closing the window after the sheet's Cancel")

    viewer, window, buttons = start(args, deck)
    if len(buttons[1]) != before + 1:
        fail("after Cancel and a restart the toolbar has %d buttons, not %d" % (len(buttons[1]), before + 1))

    # Without the mouse: Alt+C takes the keyboard to the commands, and Enter
    # puts the chosen one on the toolbar chosen in the list of toolbars (the
    # first, Standard), without closing the sheet; Cancel takes it off again.
    sheet = open_sheet(window, env, buttons)
    press(sheet, "alt+c", env)
    press(sheet, "Home", env)
    press(sheet, "Return", env)
    poll(lambda: (lambda b: b if b and len(b[1]) == before + 2 else None)(toolbar_buttons(window, env)),
         "Enter on a command of the sheet put no button on the toolbar")
    if not sheets(env):
        fail("Enter on a command of the sheet closed the sheet")
    keep_screen(SHOTS, env, "entered")
    press(sheet, "Escape", env)
    poll(lambda: not sheets(env), "Escape did not close the sheet")
    poll(lambda: (lambda b: b if b and len(b[1]) == before + 1 else None)(toolbar_buttons(window, env)),
         "the cancelled sheet left the button put there with Enter")
    # A command without a picture of its own (the list's last, End Show)
    # shows its name on the toolbar: a button as wide as a word, where an
    # empty face would be a gap.
    sheet = open_sheet(window, env, buttons)
    press(sheet, "alt+c", env)
    press(sheet, "End", env)
    press(sheet, "Return", env)
    named = poll(lambda: (lambda b: b if b and len(b[1]) == before + 2 else None)(toolbar_buttons(window, env)),
                 "End Show put no visible button on the toolbar")
    if named[1][-1][1] - named[1][-1][0] < 40:
        fail("End Show on the toolbar is %d pixels wide, no name" % (named[1][-1][1] - named[1][-1][0]))
    keep_screen(SHOTS, env, "named")
    press(sheet, "Escape", env)
    poll(lambda: not sheets(env), "Escape did not close the sheet")
    poll(lambda: (lambda b: b if b and len(b[1]) == before + 1 else None)(toolbar_buttons(window, env)),
         "the cancelled sheet left End Show on the toolbar")

    # A button's letter typed alone, with the keyboard in the list of
    # commands (no text field), presses the button: N opens New Toolbar.
    sheet = open_sheet(window, env, buttons)
    press(sheet, "alt+c", env)
    press(sheet, "n", env)
    named_dialog = poll(lambda: shown_named("^New Toolbar$", env), "N alone in the sheet did not press New...")
    press(named_dialog[0], "Escape", env)
    poll(lambda: not shown_named("^New Toolbar$", env), "Escape did not close New Toolbar")
    press(sheet, "Escape", env)
    poll(lambda: not sheets(env), "Escape did not close the sheet")

    # A click inside the sheet (on its labels box), then the sheet closed:
    # the focus coming back to the window leaves the next right click's bars
    # menu open.
    sheet = open_sheet(window, env, buttons)
    xdotool(env, "mousemove", "--sync", "--window", sheet, "250", "350", "click", "1")
    press(sheet, "Escape", env)
    poll(lambda: not sheets(env), "Escape did not close the sheet")
    row, spans = buttons
    xdotool(env, "mousemove", "--sync", "--window", window, str((spans[1][0] + spans[1][1]) // 2),
            str((row[0] + row[1]) // 2), "click", "3")
    menu = wait_popups(env, 1, "the right click after the sheet closed opened no menu")[0]
    steady_shot(menu, env, "the bars' menu kept changing")
    wait_popups(env, 1, "the bars' menu closed by itself after the sheet's click")
    xdotool(env, "key", "Escape")
    wait_popups(env, 0, "Escape did not close the bars' menu")

    # Button labels: beside the pictures the toolbar's buttons grow wider;
    # without labels the toolbar is as it was. The sheet starts on what the
    # toolbar shows (no labels).
    plain_width = width(toolbar_buttons(window, env))
    plain_height = top_bars_height(screenshot(window, env))
    plain_count = len(toolbar_buttons(window, env)[1])

    def widened():
        return width(toolbar_buttons(window, env)) > plain_width + 100

    def plain():
        return abs(width(toolbar_buttons(window, env)) - plain_width) <= 2 and \
            top_bars_height(screenshot(window, env)) == plain_height

    shown = {}
    sheet = open_sheet(window, env, buttons)
    shown["none"] = labels_box(sheet, env)
    # The labels box, clicked for the keyboard.
    xdotool(env, "mousemove", "--sync", "--window", sheet, "250", "350", "click", "1")
    # From "No Text Labels" up to "Text Labels Beside Buttons".
    shown["beside"] = choose_labels(sheet, env, ["Up", "Up"], "beside")
    poll(widened, "labels beside the buttons did not widen the toolbar")
    keep_screen(SHOTS, env, "labels-beside-taken")
    if choose_labels(sheet, env, ["Down", "Down"], "none") != shown["none"]:
        fail("the labels box's last choice does not show as it did at the start")
    poll(plain, "without labels the toolbar is not as it was")
    keep_screen(SHOTS, env, "labels-none-taken")
    # Below the buttons: the toolbar grows taller, its pictures with a band
    # of names under them, one name a button; without labels it is as it was.
    shown["below"] = choose_labels(sheet, env, ["Up"], "below")
    if shown["below"] in (shown["none"], shown["beside"]):
        fail("the labels box shows no choice of its own for labels below the buttons")
    pictures, names = poll(lambda: named_below(window, env, plain_height, plain_count),
                           "labels below the buttons did not show the buttons' names under a taller toolbar")
    # A button is no wider than its name: the names of the slide buttons
    # meet, one band of letters under several pictures.
    if not any(sum(1 for p in pictures if n[0] <= p[0] and p[1] <= n[1]) >= 2 for n in names):
        fail("every button below its name has room beside it: names %r, pictures %r" % (names, pictures))
    keep_screen(SHOTS, env, "labels-below-taken")
    if choose_labels(sheet, env, ["Down"], "none-after-below") != shown["none"]:
        fail("the labels box's choice after labels below does not show as it did at the start")
    poll(plain, "without labels after labels below the toolbar is not as it was")
    # Beside again, taken with OK: kept over a restart, in the buttons and
    # in the box's choice.
    choose_labels(sheet, env, ["Up", "Up"], "beside-again")
    xdotool(env, "mousemove", "--sync", "--window", sheet, "313", "409", "click", "1")
    poll(lambda: not sheets(env), "OK on the toolbar page did not close the sheet")
    close_window(viewer, window, env, "closing the window with labels beside the buttons")
    viewer, window, buttons = start(args, deck)
    poll(widened, "after a restart the labels beside the buttons are gone")
    keep_screen(SHOTS, env, "labels-restarted")
    sheet = open_sheet(window, env, buttons)
    if labels_box(sheet, env) != shown["beside"]:
        fail("after a restart the labels box does not show the labels beside the buttons")
    # No labels, then Cancel: the labels come back, and so does the box's
    # choice.
    xdotool(env, "mousemove", "--sync", "--window", sheet, "250", "350", "click", "1")
    choose_labels(sheet, env, ["Down", "Down"], "none-cancelled")
    poll(plain, "no labels chosen after a restart left the toolbar wide")
    press(sheet, "Escape", env)
    poll(lambda: not sheets(env), "Escape did not close the sheet")
    poll(widened, "Cancel did not bring the labels beside the buttons back")
    buttons = poll(lambda: toolbar_buttons(window, env), "no toolbar below the menu bar")
    sheet = open_sheet(window, env, buttons)
    if labels_box(sheet, env) != shown["beside"]:
        fail("after Cancel the labels box does not show the labels beside the buttons")
    # Back to no labels for the steps that follow.
    xdotool(env, "mousemove", "--sync", "--window", sheet, "250", "350", "click", "1")
    choose_labels(sheet, env, ["Down", "Down"], "none-again")
    xdotool(env, "mousemove", "--sync", "--window", sheet, "313", "409", "click", "1")
    poll(lambda: not sheets(env), "OK on the toolbar page did not close the sheet")
    poll(plain, "without labels the toolbar is not as it was")
    buttons = toolbar_buttons(window, env)

    # The theme and toolbar pages have nothing left to apply: the sheet
    # shows a single Close there, and OK, Cancel and Apply on the skin page;
    # leaving the skin page brings the single Close back.
    sheet = open_sheet(window, env, buttons, page="ctrl+1")
    close_only = buttons_row(sheet, env)
    if close_only[1]:
        fail("the theme page shows more buttons than Close")
    press(sheet, "ctrl+3", env)
    if buttons_row(sheet, env) != close_only:
        fail("the toolbar page does not show the single Close")
    press(sheet, "ctrl+2", env)
    skin_row = poll(lambda: (lambda row: row if row[1] else None)(buttons_row(sheet, env)),
                    "the skin page shows no Cancel and Apply")
    if skin_row[0] == close_only[0]:
        fail("the skin page's first button still reads Close")
    keep_screen(SHOTS, env, "skin-buttons")
    press(sheet, "ctrl+3", env)
    poll(lambda: buttons_row(sheet, env) == close_only, "leaving the skin page kept Cancel and Apply")
    press(sheet, "Escape", env)
    poll(lambda: not sheets(env), "Escape did not close the sheet")

    # The other skin chosen on the skin page and taken with OK: the bars
    # repaint in its colours.
    face = bar_face(window, env)
    sheet = open_sheet(window, env, buttons, page="ctrl+2")
    page = steady_shot(sheet, env, "the skin page kept changing")
    xdotool(env, "mousemove", "--sync", "--window", sheet, "297", "70", "click", "1")
    poll(lambda: combo_lists(env), "a click on the skins' box opened no list")
    xdotool(env, "key", "Down", "key", "Return")
    poll(lambda: not combo_lists(env), "Enter did not close the list of skins")
    poll(lambda: (lambda shot: shot and shot[2] != page[2])(screenshot(sheet, env)),
         "choosing the other skin changed nothing on the skin page")
    keep_screen(SHOTS, env, "skin-chosen")
    press(sheet, "Return", env)
    poll(lambda: not sheets(env), "OK on the skin page did not close the sheet")
    poll(lambda: bar_face(window, env) != face, "the bars were not repainted in the other skin")
    keep_screen(SHOTS, env, "skin")

    # The skin page's Transparency button opens the dialogs' transparency
    # over the sheet; Escape closes it and leaves the sheet.
    buttons = poll(lambda: toolbar_buttons(window, env), "no toolbar below the menu bar")
    sheet = open_sheet(window, env, buttons, page="ctrl+2")
    steady_shot(sheet, env, "the skin page kept changing")
    xdotool(env, "mousemove", "--sync", "--window", sheet, "480", "70", "click", "1")
    found = []
    poll(lambda: found.extend(subprocess.run(["xdotool", "search", "--onlyvisible", "--name",
                                              "^Dialog Transparency$"], env=env, capture_output=True,
                                             text=True, timeout=30).stdout.split()) or found,
         "the Transparency button opened no dialog")
    keep_screen(SHOTS, env, "transparency")
    # The sheet's window owns it.
    owner = subprocess.run(["xprop", "-id", found[0], "WM_TRANSIENT_FOR"], env=env, capture_output=True,
                           text=True, timeout=30).stdout.split("#")[-1].strip()
    if not owner.startswith("0x") or int(owner, 16) != int(sheet):
        fail("the transparency dialog is not owned by the sheet: " + owner)
    press(found[0], "Escape", env)
    poll(lambda: not subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Dialog Transparency$"],
                                    env=env, capture_output=True, text=True, timeout=30).stdout.split(),
         "Escape did not close the transparency dialog")
    if not sheets(env):
        fail("closing the transparency dialog closed the sheet")
    press(sheet, "Escape", env)
    poll(lambda: not sheets(env), "Escape did not close the sheet")
    close_window(viewer, window, env, "closing the window at the last start")
    print("customize window test passed")
    return 0


def main():
    return run_on_display("customize-window-", run)


if __name__ == "__main__":
    sys.exit(main())
