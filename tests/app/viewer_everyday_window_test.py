#!/usr/bin/env python3
"""What a person meets in the viewer's window day to day, in the real
program on a virtual X display with a window manager.

- Print to File into a folder that takes no new files: Print says which file
  cannot be written and why, over the print dialog, which stays open to be
  tried again; nothing is written. Cancel leaves the window as it was.
- End Show put on the toolbar through the customisation sheet is grey while
  no show runs, and a click on it leaves the window open.
- A toolbar made in the customisation sheet takes a row of its own: the
  slide fits the smaller area at once, whole, with no scroll bars. With a
  window manager too, the sheet opened from the bars' menu and the toolbar
  made with its keys; hidden and shown again from the bars' menu, the
  slide fits the larger area and the smaller one again.
- In a show the subtitle under the pointer is outlined in red (the emphasis);
  the show's menu, Pointer Options, Emphasis, No Outline turns it off, and
  Outline What Is Under the Pointer on again.

- A protected deck asks for its password in a dialog laid out as the
  others (its text and entry off the edges, its buttons at the right); a
  wrong password is said and asked for again, the right one opens the deck.
  /pdf of the deck, with the display there, says that it does not ask for
  passwords, and ends with status 1.

- A file named with a name of 236 characters that does not exist: its
  message box keeps to the screen, OK on it; the Window menu of a deck of
  such a name keeps to the screen too.

- An empty file is said to be empty; /print without a printer says that
  the system has none (and that /pdf prints into a file).

- The print dialog's layout picture, a page of handouts, is in colour
  while handouts are chosen and faded, as the handout choices are grey,
  while slides are.

- In a show, 99 and Enter, and 0 and Enter, name no slide: a message over
  the show says so and the show stays on its slide; 3 and Enter shows
  slide 3.

- With GDK_SCALE=2 the window's slide is drawn at the screen's pixels: it
  is nearer to the renderer's picture at the screen's size than to its
  picture at the window's size made twice as large; with a second toolbar
  row (a lower area) too.

- With GDK_SCALE=2 the show's slide is drawn at the screen's pixels too,
  and so is the slide in the spotlight's spot.

Every wait polls with a time limit. Skipped (status 77) only when Xvfb,
xdotool or import is missing or the X server cannot start.
"""
import copy
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "ruzu"))
import customize_window_test as cw  # noqa: E402
import show_window_test as sw  # noqa: E402
import viewer_window_test as vw  # noqa: E402
import xdisplay as xd  # noqa: E402

# Where shots are written for a look, when the variable names a folder.
SHOTS = os.environ.get("QEL_EVERYDAY_SHOTS")
# A folder that takes no new files, whoever runs the test (root included).
UNWRITABLE = "/proc"


def start(args, deck, cwd, env=None):
    return subprocess.Popen([args.viewer, deck], env=env or args.env, cwd=cwd, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE)


def print_into_unwritable_folder(args, tmp):
    """The print dialog's file printer writes output.pdf into the program's
    working folder: here one that takes no new files."""
    args.deck = os.path.abspath(os.path.join(args.samples, "welcome.pptx"))
    viewer = start(args, args.deck, UNWRITABLE)
    window = xd.expect_deck_window("^welcome.pptx - ", args.env, viewer, "the viewer's window did not appear")
    vw.wait_for_slide(args, tmp, window, 1, "the first slide")
    xd.press(window, "alt+p", args.env)
    dialog = xd.expect_window("^Print$", args.env, viewer, "Alt+P showed no print dialog")
    xd.steady_shot(dialog, args.env, "the print dialog kept changing")
    xd.press(dialog, "Return", args.env)
    box = xd.expect_window("^Pellimore Viewer$", args.env, viewer,
                           "Print into a folder that takes no new files said nothing")
    xd.steady_shot(box, args.env, "the message box kept changing")
    xd.keep_screen(SHOTS, args.env, "print-unwritable")
    err_name = os.path.join(UNWRITABLE, "output.pdf")
    if os.path.exists(err_name):
        xd.fail("the print into a folder that takes no new files wrote %s" % err_name)
    xd.answer(box, "Return", args.env, "the message of the file that cannot be written")
    # The dialog stays, to be tried again; Escape leaves it.
    if not xd.is_shown(dialog, args.env):
        xd.fail("the print dialog closed with the file that cannot be written")
    xd.answer(dialog, "Escape", args.env, "the print dialog after the message")
    vw.wait_for_slide(args, tmp, window, 1, "the window after the cancelled print")
    xd.close_window(viewer, window, args.env, "closing the window after the print")


def darkest(shot, span, row):
    """The darkest grey level inside a caption's span of the toolbar row."""
    _, _, rows = shot
    return min(min(rows[y][x * 3:x * 3 + 3]) for y in range(row[0], row[1]) for x in range(span[0], span[1]))


def end_show_on_toolbar(args, tmp):
    args.deck = os.path.abspath(os.path.join(args.samples, "welcome.pptx"))
    viewer, window, buttons = cw.start(args, args.deck)
    before = len(buttons[1])
    sheet = cw.open_sheet(window, args.env, buttons)
    # Alt+C reaches the commands, End the last (End Show), Enter puts it on
    # the toolbar; OK keeps it.
    xd.press(sheet, "alt+c", args.env)
    xd.press(sheet, "End", args.env)
    xd.press(sheet, "Return", args.env)
    named = xd.poll(lambda: (lambda b: b if b and len(b[1]) == before + 1 else None)(
        cw.toolbar_buttons(window, args.env)), "End Show put no button on the toolbar")
    # OK, clicked: Enter would add the command again.
    xd.xdotool(args.env, "mousemove", "--sync", "--window", sheet, "313", "409", "click", "1")
    xd.poll(lambda: not cw.sheets(args.env), "OK did not close the sheet")
    row, spans = named
    shot = xd.steady_shot(window, args.env, "the window kept changing after the sheet")
    xd.keep_screen(SHOTS, args.env, "end-show-button")
    # The name of a live button is drawn in the text colour, a grey one's
    # in a light grey.
    if darkest(shot, spans[-1], row) < 100:
        xd.fail("End Show on the toolbar is drawn live while no show runs")
    x, y = (spans[-1][0] + spans[-1][1]) // 2, (row[0] + row[1]) // 2
    xd.xdotool(args.env, "mousemove", "--sync", "--window", window, str(x), str(y), "click", "1")
    # The window stays and takes the next key: Page Down shows slide 2.
    xd.xdotool(args.env, "mousemove", "--sync", "--window", window, "450", "400")
    xd.press(window, "Next", args.env)
    vw.wait_for_slide(args, tmp, window, 2, "Page Down after the click on End Show")
    if viewer.poll() is not None:
        xd.fail("a click on End Show without a show ended the program")
    xd.close_window(viewer, window, args.env, "closing the window after End Show")


def fitted(window, env):
    """The slide's rectangle when the whole slide (4:3) is in view below the
    bars: a slide kept at its old fit would be cut by the area or the
    scroll bars."""
    shot = xd.screenshot(window, env)
    if not shot:
        return None
    left, top, right, bottom = slide_bounds(shot)
    return (left, top, right, bottom) if abs((right - left) * 3 - (bottom - top) * 4) <= 8 else None


def refit_after_a_toolbar_row(args, tmp):
    """A toolbar made in the customisation sheet takes a row of its own
    under the first: the slide fits the smaller area at once."""
    args.deck = os.path.abspath(os.path.join(args.samples, "welcome.pptx"))
    # Settings of its own: the new toolbar stays out of the other steps.
    args = copy.copy(args)
    args.env = dict(args.env, XDG_CONFIG_HOME=os.path.join(tmp, "toolbar-row-config"))
    viewer, window, buttons = cw.start(args, args.deck)
    before = xd.poll(lambda: fitted(window, args.env), "the slide does not fit the window at the start")
    sheet = cw.open_sheet(window, args.env, buttons)
    # New... names the toolbar in a dialog of its own; OK keeps it.
    xd.xdotool(args.env, "mousemove", "--sync", "--window", sheet, "270", "130", "click", "1")
    named = xd.expect_window("^New Toolbar$", args.env, viewer, "New... asked for no toolbar name")
    xd.focus(named, args.env)
    xd.xdotool(args.env, "type", "Mine")
    xd.answer(named, "Return", args.env, "the name of the new toolbar")
    xd.xdotool(args.env, "mousemove", "--sync", "--window", sheet, "313", "409", "click", "1")
    xd.poll(lambda: not cw.sheets(args.env), "OK did not close the sheet")

    def refitted():
        now = fitted(window, args.env)
        return now if now and now[1] > before[1] + 10 and now[3] - now[1] < before[3] - before[1] else None

    xd.poll(refitted, "after a toolbar row was added the slide kept its old fit")
    xd.keep_screen(SHOTS, args.env, "toolbar-row")
    xd.close_window(viewer, window, args.env, "closing the window after the new toolbar")


def refit_with_a_window_manager(args, tmp):
    """With a window manager, as a user does it: the bars' menu opens the
    customisation sheet, its keys make a new toolbar (Alt+C, N, a name,
    Enter), which takes a row of its own: the slide fits the smaller area
    at once, with the sheet still open and after Close. The bars' menu then
    hides the new toolbar (the slide fits the larger area) and shows it
    again in its row (the smaller one)."""
    args.deck = os.path.abspath(os.path.join(args.samples, "welcome.pptx"))
    args = copy.copy(args)
    args.env = dict(args.env, XDG_CONFIG_HOME=os.path.join(tmp, "toolbar-row-wm-config"))
    env = args.env
    viewer, window, buttons = cw.start(args, args.deck)
    wide = xd.poll(lambda: fitted(window, env), "the slide does not fit the window at the start")
    row, spans = buttons
    menu_at = [str((spans[1][0] + spans[1][1]) // 2), str((row[0] + row[1]) // 2)]

    def bars_menu():
        xd.xdotool(env, "mousemove", "--sync", "--window", window, *menu_at, "click", "3")
        return xd.wait_popups(env, 1, "the right click on the toolbar opened no menu")[0]

    menu = bars_menu()
    width, height = xd.geometry(menu, env)[2:]
    xd.xdotool(env, "mousemove", "--sync", "--window", menu, str(width // 2), str(height - 14), "click", "1")
    sheet = xd.poll(lambda: cw.sheets(env), "the bars' menu did not open the customisation sheet")[0]
    xd.press(sheet, "ctrl+3", env)
    xd.steady_shot(sheet, env, "the sheet's page kept changing")
    xd.press(sheet, "alt+c", env)
    xd.press(sheet, "n", env)
    named = xd.expect_window("^New Toolbar$", env, viewer, "N in the sheet asked for no toolbar name")
    xd.focus(named, env)
    xd.xdotool(env, "type", "Mine")
    xd.answer(named, "Return", env, "the name of the new toolbar")

    def fits(smaller):
        def test():
            now = fitted(window, env)
            if not now:
                return None
            lower = now[1] > wide[1] + 10 and now[3] - now[1] < wide[3] - wide[1]
            return now if lower == smaller and (smaller or now == wide) else None
        return test

    narrow = xd.poll(fits(True), "with the sheet open, the new toolbar's row left the slide at its old fit")
    xd.keep_screen(SHOTS, env, "toolbar-row-wm")
    # Close, clicked (Escape would undo what the sheet did).
    xd.xdotool(env, "mousemove", "--sync", "--window", sheet, "313", "409", "click", "1")
    xd.poll(lambda: not cw.sheets(env), "Close did not close the sheet")
    xd.poll(lambda: fitted(window, env) == narrow, "after the sheet closed the slide changed its fit")
    # The bars' menu: Standard, then Mine, then Customize...
    for smaller, what in ((False, "hidden"), (True, "shown again")):
        menu = bars_menu()
        for key in ("Down", "Down", "Return"):
            xd.xdotool(env, "key", key)
        xd.wait_popups(env, 0, "the bars' menu did not close")
        xd.poll(fits(smaller), "with the new toolbar %s from the bars' menu the slide kept its old fit" % what)
    xd.close_window(viewer, window, env, "closing the window after the new toolbar")


def red_pixels(shot, area):
    left, top, right, bottom = area
    _, _, rows = shot
    return sum(1 for y in range(top, bottom, 2) for x in range(left, right, 2)
               if rows[y][x * 3] > 200 and rows[y][x * 3 + 1] < 60 and rows[y][x * 3 + 2] < 60)


def emphasis_follows(args, show, page, text, outlined, what):
    """Moves the pointer off the text and back onto it, then waits for the
    text to be outlined in red (or to stay without red)."""
    x0, y0, w, h, _ = page
    sw.pointer_to(show, x0 + w // 2, y0 + h * 9 // 10, args.env)
    sw.pointer_to(show, *text, args.env)
    area = (x0 + w // 10, y0 + h * 3 // 10, x0 + w * 9 // 10, y0 + h * 75 // 100)

    if not outlined:
        # The outline is drawn as the pointer moves: once the show stands
        # still with the pointer on the text, it has none.
        sw.pointer_to(show, text[0] + 1, text[1], args.env)
        shot = xd.steady_shot(show, args.env, what + ": the show kept changing")
        if red_pixels(shot, area) > 30:
            xd.fail(what)
        return shot

    def test():
        sw.pointer_to(show, text[0] + 1, text[1], args.env)
        shot = xd.screenshot(show, args.env)
        return shot if shot and red_pixels(shot, area) > 30 else None
    return xd.poll(test, what)


def choose_emphasis(args, show, page, key, what):
    """The show's menu, Pointer Options, Emphasis, and the entry of the key."""
    x0, y0, w, h, _ = page
    xd.xdotool(args.env, "mousemove", "--window", show, str(x0 + w // 2), str(y0 + h * 9 // 10), "click", "3")
    xd.wait_popups(args.env, 1, what + ": a right click opened no menu")
    xd.press(show, "o", args.env)
    xd.wait_popups(args.env, 2, what + ": Pointer Options did not open")
    xd.press(show, "i", args.env)
    xd.wait_popups(args.env, 3, what + ": Emphasis did not open")
    xd.keep_screen(SHOTS, args.env, "emphasis-menu")
    xd.press(show, key, args.env)
    xd.wait_popups(args.env, 0, what + ": the entry did not close the menus")


def start_show(args, tmp):
    """The sample deck played with /l -AutoPlay: the program, its show
    window and the show's first slide as the renderer draws it."""
    args.deck = os.path.abspath(os.path.join(args.samples, "welcome.pptx"))
    viewer = subprocess.Popen([args.viewer, "/l", "-AutoPlay", args.deck], env=args.env, cwd=tmp,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    show = sw.show_window(args.env)
    return viewer, show, sw.wait_for_show_slide(args, tmp, show, 1, "the show's start")


def show_emphasis(args, tmp):
    viewer, show, page = start_show(args, tmp)
    x0, y0, w, h, _ = page
    subtitle = (x0 + w // 2, y0 + h * 57 // 100)
    emphasis_follows(args, show, page, subtitle, True, "the subtitle under the pointer is not outlined")
    xd.keep_screen(SHOTS, args.env, "emphasis-on")
    choose_emphasis(args, show, page, "n", "No Outline")
    emphasis_follows(args, show, page, subtitle, False, "after No Outline the subtitle under the pointer is outlined")
    xd.keep_screen(SHOTS, args.env, "emphasis-off")
    choose_emphasis(args, show, page, "o", "Outline What Is Under the Pointer")
    emphasis_follows(args, show, page, subtitle, True, "the outline did not come back")
    xd.press(show, "Escape", args.env)
    sw.wait_gone(show, args.env, "Escape")
    window = xd.expect_window("^welcome.pptx - ", args.env, viewer, "after the show the window was not shown")
    xd.close_window(viewer, window, args.env, "closing the window after the show")


def encrypted_deck(args, tmp, password):
    target = os.path.join(tmp, "protected.pptx")
    subprocess.run([args.encrypt, os.path.join(args.samples, "welcome.pptx"), target], input=password + "\n",
                   text=True, check=True, capture_output=True, timeout=120)
    return target


def laid_out(shot, background):
    """Whether the dialog's edges are bare: nothing but its background in
    the outer 8 pixels at its left and right and in the outer 6 at its top
    (its text and entry stand off the edges)."""
    width, height, rows = shot

    def plain(x, y):
        return max(abs(rows[y][x * 3 + k] - background[k]) for k in range(3)) <= 12
    return all(plain(x, y) for y in range(2, height - 2) for x in list(range(1, 8)) + list(range(width - 8, width - 1))) \
        and all(plain(x, y) for y in range(1, 6) for x in range(1, width - 1))


def type_password(dialog, text, env):
    xd.focus(dialog, env)
    xd.xdotool(env, "type", "--delay", "20", text)
    xd.answer(dialog, "Return", env, "the password dialog")


def passwords(args, tmp):
    deck = encrypted_deck(args, tmp, "secret")
    viewer = start(args, deck, tmp)
    dialog = xd.expect_window("^Password$", args.env, viewer, "the protected deck asked for no password")
    shot = xd.steady_shot(dialog, args.env, "the password dialog kept changing")
    xd.keep_screen(SHOTS, args.env, "password-dialog")
    if not laid_out(shot, xd.pixel(shot, 3, shot[1] // 2)):
        xd.fail("the password dialog's text, entry or buttons touch its edges")
    type_password(dialog, "wrong", args.env)
    box = xd.expect_window("^Pellimore Viewer$", args.env, viewer, "a wrong password was not said")
    xd.keep_screen(SHOTS, args.env, "password-wrong")
    xd.answer(box, "Return", args.env, "the message of the wrong password")
    dialog = xd.expect_window("^Password$", args.env, viewer, "the password was not asked for again")
    type_password(dialog, "secret", args.env)
    # The deck's slides are the sample's, which the renderer draws.
    args.deck = os.path.join(args.samples, "welcome.pptx")
    window = xd.expect_deck_window("^protected.pptx - ", args.env, viewer, "the right password did not open the deck")
    vw.wait_for_slide(args, tmp, window, 1, "the protected deck's first slide")
    xd.close_window(viewer, window, args.env, "closing the protected deck")

    done = subprocess.run([args.viewer, "/pdf", deck, os.path.join(tmp, "protected.pdf")], env=args.env, cwd=tmp,
                          capture_output=True, text=True, timeout=xd.WAIT)
    if done.returncode != 1 or "never wait for a person" not in done.stderr or "without a display" in done.stderr:
        xd.fail("/pdf of a protected deck with a display: status %d, said %r" % (done.returncode, done.stderr))


def long_names(args, tmp):
    width = int(xd.xdotool_out(args.env, "getdisplaygeometry").split()[0])
    stem = "a-presentation-with-a-long-name-" * 8
    missing = os.path.join(tmp, (stem + "x" * 236)[:231] + ".pptx")
    viewer = start(args, missing, tmp)
    box = xd.expect_window("^Pellimore Viewer$", args.env, viewer, "no message for the missing file")
    xd.steady_shot(box, args.env, "the message box kept changing")
    x, y, w, h = xd.geometry(box, args.env)
    xd.keep_screen(SHOTS, args.env, "long-name-box")
    if x < 0 or x + w > width or w > width * 3 // 4:
        xd.fail("the message box of a long name is %d pixels wide at x = %d on a screen %d wide" % (w, x, width))
    xd.answer(box, "Return", args.env, "the message of the long name")
    dialog = xd.expect_window("^Open$", args.env, viewer, "the open dialog did not follow the message")
    xd.answer(dialog, "Escape", args.env, "the open dialog")
    xd.finish(viewer, "cancelling the open dialog after the long name")

    # A name as long as the program opens: its path within 259 characters.
    length = min(236, 259 - len(os.path.join(tmp, "")))
    deck = os.path.join(tmp, (stem + "y" * 236)[:length - 5] + ".pptx")
    shutil.copyfile(os.path.join(args.samples, "welcome.pptx"), deck)
    viewer = start(args, deck, tmp)
    window = xd.expect_deck_window("^a-presentation-with", args.env, viewer, "the deck of a long name did not open")
    xd.press(window, "alt+w", args.env)
    menu = xd.wait_popups(args.env, 1, "Alt+W opened no menu")[0]
    x, y, w, h = xd.geometry(menu, args.env)
    xd.steady_shot(menu, args.env, "the Window menu kept changing")
    xd.keep_screen(SHOTS, args.env, "long-name-window-menu")
    if w > width // 2 or x < 0 or x + w > width:
        xd.fail("the Window menu of a long name is %d pixels wide at x = %d on a screen %d wide" % (w, x, width))
    xd.press(menu, "Escape", args.env)
    xd.wait_popups(args.env, 0, "Escape did not close the Window menu")
    xd.close_window(viewer, window, args.env, "closing the deck of a long name")


def command_line_words(args, tmp):
    empty = os.path.join(tmp, "empty.pptx")
    open(empty, "wb").close()
    done = subprocess.run([args.viewer, "/pdf", empty, os.path.join(tmp, "empty.pdf")], env=args.env, cwd=tmp,
                          capture_output=True, text=True, timeout=xd.WAIT)
    if done.returncode != 1 or empty + " cannot be opened: it is empty" not in done.stderr:
        xd.fail("/pdf of an empty file: status %d, said %r" % (done.returncode, done.stderr))
    # No print system answers: the system has no printer.
    env = dict(args.env, CUPS_SERVER=os.path.join(tmp, "no-print-system"))
    deck = os.path.join(args.samples, "welcome.pptx")
    done = subprocess.run([args.viewer, "/print", deck], env=env, cwd=tmp, capture_output=True, text=True,
                          timeout=xd.WAIT)
    if done.returncode != 1 or "cannot be printed: no printer is set up" not in done.stderr or \
            "Choose a printer" in done.stderr:
        xd.fail("/print without a printer: status %d, said %r" % (done.returncode, done.stderr))


def coloured(shot):
    """The blue pixels right of the Presentation page's choices, where the
    layout picture stands."""
    width, height, rows = shot
    return sum(1 for y in range(height * 12 // 100, height * 40 // 100) for x in range(width * 42 // 100, width * 8 // 10)
               if rows[y][x * 3 + 2] > 150 and rows[y][x * 3] < 100)


def presentation_page(args, dialog, keys, name):
    """The print dialog's Presentation page after the keys, once steady."""
    for key in keys:
        xd.press(dialog, key, args.env)
    shot = xd.steady_shot(dialog, args.env, "the print dialog kept changing")
    xd.keep_screen(SHOTS, args.env, name)
    return shot


def layout_picture(args, tmp):
    args.deck = os.path.abspath(os.path.join(args.samples, "welcome.pptx"))
    viewer = start(args, args.deck, tmp)
    window = xd.expect_deck_window("^welcome.pptx - ", args.env, viewer, "the viewer's window did not appear")
    xd.press(window, "alt+p", args.env)
    dialog = xd.expect_window("^Print$", args.env, viewer, "Alt+P showed no print dialog")
    slides = presentation_page(args, dialog, ["ctrl+Page_Down", "ctrl+Page_Down", "alt+s"], "layout-slides")
    handouts = presentation_page(args, dialog, ["alt+h"], "layout-handouts")
    # The picture stands right of the choices: in colour for handouts,
    # faded for slides.
    if coloured(slides) > 5 or coloured(handouts) < 100:
        xd.fail("the layout picture is in colour for slides (%d blue pixels) or faded for handouts (%d)"
                % (coloured(slides), coloured(handouts)))
    xd.answer(dialog, "Escape", args.env, "the print dialog")
    xd.close_window(viewer, window, args.env, "closing the window after the print dialog")


def typed_numbers(args, tmp):
    viewer, show, first = start_show(args, tmp)
    for keys in (["9", "9"], ["0"]):
        for key in keys + ["Return"]:
            xd.press(show, key, args.env)
        box = xd.expect_window("^Pellimore Viewer$", args.env, viewer,
                               "%s and Enter in the show said nothing" % "".join(keys))
        if xd.transient_for(box, args.env) != show:
            xd.fail("the message of %s is not over the show" % "".join(keys))
        xd.keep_screen(SHOTS, args.env, "no-slide-" + "".join(keys))
        xd.answer(box, "Return", args.env, "the message of no such slide")
        shot = xd.steady_shot(show, args.env, "the show kept changing after the message")
        if not xd.matches(shot, sw.without_toolbar(shot, first)):
            xd.fail("%s and Enter moved the show off slide 1" % "".join(keys))
    xd.press(show, "3", args.env)
    xd.press(show, "Return", args.env)
    sw.wait_for_show_slide(args, tmp, show, 3, "3 and Enter")
    xd.press(show, "Escape", args.env)
    sw.wait_gone(show, args.env, "Escape")
    window = xd.expect_window("^welcome.pptx - ", args.env, viewer, "after the show the window was not shown")
    xd.close_window(viewer, window, args.env, "closing the window after the typed numbers")


BACKGROUND = (64, 64, 64)  # the window around the slide


def slide_bounds(shot):
    """The slide's rectangle in the window's picture: where the window's
    background ends across the middle row, and how far the background
    beside the slide runs up and down (the bars and the status bar end it)."""
    width, height, rows = shot

    def background(x, y):
        return max(abs(rows[y][x * 3 + k] - BACKGROUND[k]) for k in range(3)) <= 6

    y = height // 2
    left = next(i for i in range(width) if not background(i, y))
    right = next(i for i in reversed(range(width)) if not background(i, y)) + 1
    beside = max(left - 2, 0)
    top, bottom = y, y
    while top > 0 and background(beside, top - 1):
        top -= 1
    while bottom + 1 < height and background(beside, bottom + 1):
        bottom += 1
    return left, top, right, bottom + 1


def rendered(args, tmp, scale, name):
    out = os.path.join(tmp, name)
    if not os.path.isdir(out):
        subprocess.run([args.render, args.deck, "--png", out, "--scale", repr(scale)], env=args.env, check=True,
                       capture_output=True, timeout=600)
    return xd.read_png(os.path.join(out, "slide-001.png"))


def doubled(picture):
    """A picture made twice as large, each pixel a block of four."""
    w, h, rows = picture
    out = []
    for row in rows:
        wide = bytearray()
        for x in range(w):
            wide += row[x * 3:x * 3 + 3] * 2
        out += [bytes(wide), bytes(wide)]
    return w * 2, h * 2, out


def region(picture, x0, y0, w, h):
    pw, ph, rows = picture
    w, h = min(w, pw), min(h, ph)
    return x0, y0, w, h, [r[:w * 3] for r in rows[:h]]


def sharp_at_double_scale(args, tmp):
    """With the window's own bars, and with the settings of
    refit_after_a_toolbar_row (a toolbar of its own in a second row, which
    makes the view area lower)."""
    for config, name in ((None, "scale-2"), (os.path.join(tmp, "toolbar-row-config"), "scale-2-toolbar-row")):
        sharp_in_window_at_double_scale(args, tmp, config, name)


def sharp_in_window_at_double_scale(args, tmp, config, name):
    args.deck = os.path.abspath(os.path.join(args.samples, "welcome.pptx"))
    env = dict(args.env, GDK_SCALE="2")
    if config:
        env["XDG_CONFIG_HOME"] = config
    viewer = start(args, args.deck, tmp, env)
    window = xd.expect_deck_window("^welcome.pptx - ", env, viewer, "the viewer's window did not appear at scale 2")
    # Within the screen (the window system counts the screen's pixels).
    xd.xdotool(env, "windowmove", window, "0", "0")
    xd.xdotool(env, "windowsize", window, "1200", "900")
    xd.wait_until(window, env, lambda s: s[:2] == (1200, 900), "the window did not take its size at scale 2")
    shot = xd.steady_shot(window, env, "the window kept changing at scale 2")
    xd.keep_screen(SHOTS, env, name)
    left, top, right, bottom = slide_bounds(shot)
    w, h = right - left, bottom - top
    if w < 200 or h < 150:
        xd.fail("at scale 2 the window shows no slide (%dx%d)" % (w, h))
    # The slide fits the view area: the window's width, and the height
    # between the bars and the status bar (what the background beside the
    # slide spans). The scale is taken from the area, not from the slide's
    # width: the slide is cut to whole window pixels, up to two screen
    # pixels narrower than the page, and a picture drawn for that width is
    # drawn at a scale a little too small, its right and lower parts off
    # by a pixel or two.
    scale = min(shot[0] / 960.0, h / 720.0)
    sharp = rendered(args, tmp, scale, "sharp-%.6f" % scale)
    soft = doubled(rendered(args, tmp, scale / 2, "soft-%.6f" % scale))

    to_sharp = xd.count_differing(shot, region(sharp, left, top, w, h))[0]
    to_soft = xd.count_differing(shot, region(soft, left, top, w, h))[0]
    if to_sharp * 2 > to_soft:
        xd.fail("%s: at scale 2 the slide is drawn at the window's pixels and enlarged: %d pixels differ from "
                "the picture at the screen's size, %d from the enlarged one" % (name, to_sharp, to_soft))
    xd.close_window(viewer, window, env, "closing the window at scale 2 (%s)" % name)


def start_show_at_double_scale(args, tmp):
    """The show of the sample deck at GDK_SCALE=2: the viewer, its
    environment and the show's window."""
    args.deck = os.path.abspath(os.path.join(args.samples, "welcome.pptx"))
    env = dict(args.env, GDK_SCALE="2")
    # The pointer on the black band above the slide: nothing is outlined.
    xd.xdotool(env, "mousemove", "0", "0")
    viewer = subprocess.Popen([args.viewer, "/l", "-AutoPlay", args.deck], env=env, cwd=tmp,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    return viewer, env, sw.show_window(env)


def show_sharp_at_double_scale(args, tmp):
    """The show at GDK_SCALE=2 covers the screen; its slide is drawn at the
    screen's pixels, not at the window's and enlarged."""
    viewer, env, show = start_show_at_double_scale(args, tmp)
    counts = []

    def sharp():
        shot = xd.screenshot(show, env)
        if not shot or shot[0] < 1000:
            return None
        width, height, _ = shot
        # The slide's upper three quarters: the show's toolbar lies below.
        x0, y0, w, h, picture = sw.expected_show_slide(args, tmp, 1, width, height)
        to_sharp = xd.count_differing(shot, (x0, y0, w, h * 3 // 4, picture))[0]
        x0, y0, w, h, picture = sw.expected_show_slide(args, tmp, 1, width // 2, height // 2)
        soft = doubled((w, h, picture))
        to_soft = xd.count_differing(shot, region(soft, x0 * 2, y0 * 2, w * 2, h * 2 * 3 // 4))[0]
        counts[:] = [to_sharp, to_soft]
        return to_sharp * 2 <= to_soft

    deadline = time.time() + xd.WAIT
    while not sharp() and time.time() < deadline:
        time.sleep(0.3)
    xd.keep_screen(SHOTS, env, "show-scale-2")
    if not counts or counts[0] * 2 > counts[1]:
        xd.fail("at scale 2 the show's slide is drawn at the window's pixels and enlarged: %s pixels differ from "
                "the picture at the screen's size, %s from the enlarged one" % tuple(counts or ["?", "?"]))
    xd.press(show, "Escape", env)
    sw.wait_gone(show, env, "Escape at scale 2")
    window = xd.expect_window("^welcome.pptx - ", env, viewer, "after the show at scale 2 the window was not shown")
    xd.close_window(viewer, window, env, "closing the window after the show at scale 2")


def spotlight_sharp_at_double_scale(args, tmp):
    """At GDK_SCALE=2 the spotlight (Ctrl+S in the show) shows the slide in
    its spot at the screen's pixels too, not its own copy at the window's
    pixels enlarged: within the spot (the undimmed square around the
    pointer, on the title) the show is nearer to the renderer's picture at
    the screen's size than to the doubled one."""
    viewer, env, show = start_show_at_double_scale(args, tmp)
    shot = xd.poll(lambda: (lambda s: s if s and s[0] >= 1000 else None)(xd.screenshot(show, env)),
                   "the show at scale 2 did not cover the screen")
    width, height, _ = shot
    x0, y0, w, h, sharp = sw.expected_show_slide(args, tmp, 1, width, height)
    sx0, sy0, sw_, sh, soft = sw.expected_show_slide(args, tmp, 1, width // 2, height // 2)
    soft = doubled((sw_, sh, soft))
    xd.press(show, "ctrl+s", env)
    # The spot on the title (its middle at 45 % of the slide's height): the
    # spot's size is 100 window pixels at the page's zoom; its inner part,
    # a square of about 0.6 times its radius each side of the middle, is
    # not dimmed.
    cx, cy = x0 + w // 2, y0 + h * 45 // 100
    sw.pointer_to(show, cx, cy, env)
    half = int(100 * (w / 2.0 / 960.0) / 2 * 2 * 0.55)
    area = (cx - half - x0, cy - half - y0, 2 * half, 2 * half)
    counts = []

    def sharp_spot():
        sw.pointer_to(show, cx, cy, env)
        got = xd.steady_shot(show, env, "the spotlight kept changing at scale 2")
        ax, ay, aw, ah = area
        to_sharp = xd.count_differing(got, (x0 + ax, y0 + ay, aw, ah,
                                            [r[ax * 3:(ax + aw) * 3] for r in sharp[ay:ay + ah]]))[0]
        bx, by = x0 + ax - sx0 * 2, y0 + ay - sy0 * 2
        to_soft = xd.count_differing(got, (x0 + ax, y0 + ay, aw, ah,
                                           [r[bx * 3:(bx + aw) * 3] for r in soft[2][by:by + ah]]))[0]
        counts[:] = [to_sharp, to_soft]
        return to_soft > 20 and to_sharp * 2 <= to_soft

    deadline = time.time() + xd.WAIT
    while not sharp_spot() and time.time() < deadline:
        time.sleep(0.3)
    xd.keep_screen(SHOTS, env, "spotlight-scale-2")
    if not counts or counts[0] * 2 > counts[1] or counts[1] <= 20:
        xd.fail("at scale 2 the spotlight shows the slide at the window's pixels enlarged: %s pixels in the spot "
                "differ from the picture at the screen's size, %s from the enlarged one" % tuple(counts or ["?", "?"]))
    xd.press(show, "Escape", env)
    xd.press(show, "Escape", env)
    sw.wait_gone(show, env, "Escape after the spotlight at scale 2")
    window = xd.expect_window("^welcome.pptx - ", env, viewer, "after the show at scale 2 the window was not shown")
    xd.close_window(viewer, window, env, "closing the window after the spotlight at scale 2")


def run(args, tmp):
    # The customisation sheet is placed by the program: before the window
    # manager starts.
    command_line_words(args, tmp)
    end_show_on_toolbar(args, tmp)
    refit_after_a_toolbar_row(args, tmp)
    show_emphasis(args, tmp)
    typed_numbers(args, tmp)
    show_sharp_at_double_scale(args, tmp)
    spotlight_sharp_at_double_scale(args, tmp)
    wm = xd.start_window_manager(args.env)
    try:
        print_into_unwritable_folder(args, tmp)
        passwords(args, tmp)
        long_names(args, tmp)
        layout_picture(args, tmp)
        refit_with_a_window_manager(args, tmp)
        sharp_at_double_scale(args, tmp)
    finally:
        if wm:
            wm.terminate()
    print("viewer everyday window test passed")
    return 0


def main():
    return xd.run_on_display("viewer-everyday-", run)


if __name__ == "__main__":
    sys.exit(main())
