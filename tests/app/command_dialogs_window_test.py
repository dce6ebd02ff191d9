#!/usr/bin/env python3
"""The viewer's command dialogs in the real program on a virtual X display.

Each dialog opens from its menu entry or key and closes both ways:
- File > Print...: the program's page shows the picture of the handout
  layout, which follows the choices (note lines drawn beside the slides once
  asked for); Cancel prints nothing and leaves the slide; OK with the
  desktop's file printer writes the PDF file. On slide 2 its page prints
  from the current slide to the last or from the first slide to the current
  one, and its shared print setting, once cleared, stays cleared. The dialog has a Help button
  only where its help page is installed (the program installs none): a data
  folder that holds the page gives it one.
- File > Open...: Cancel keeps the deck shown; OK with a typed path closes
  the dialog and hands the path to the program's open road.
- The show's help (F1 in a show): OK and Cancel both close it, and the show
  stays on its slide.

The program must end with status 0. Every wait polls with a time limit;
skipped (status 77) only when Xvfb, xdotool or import is missing or the X
server cannot start.
"""
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "ruzu"))
import show_window_test as sw  # noqa: E402
import viewer_window_test as vw  # noqa: E402
import xdisplay as xd  # noqa: E402


def shown_windows(env):
    return set(xd.xdotool_out(env, "search", "--onlyvisible", "--name", ".").split())


def new_dialog(env, known, what):
    """A shown window of dialog size that is not one of the known ones."""
    deadline = time.time() + xd.WAIT
    while time.time() < deadline:
        for window in shown_windows(env) - known - set(xd.popups(env)):
            try:
                _, _, width, height = xd.geometry(window, env)
            except (KeyError, ValueError):
                continue
            if width >= 200 and height >= 100:
                return window
        time.sleep(0.3)
    xd.fail(what + ": no dialog appeared")


def menu_entry(window, env, downs):
    """File menu by keyboard, then the entry `downs` below the first."""
    xd.press(window, "alt+f", env)
    xd.wait_popups(env, 1, "Alt+F")
    for _ in range(downs):
        xd.press(window, "Down", env)
    xd.press(window, "Return", env)
    xd.wait_popups(env, 0, "Return in the File menu")


LAYOUT_SLIDE = (0x34, 0x65, 0xA4)  # the slides of the layout picture
LAYOUT_LINE = (0x9A, 0x9A, 0x9A)  # its note lines


def count_colour(dialog, env, colour):
    shot = xd.screenshot(dialog, env)
    if not shot:
        return 0
    return xd.count_near(shot, colour, 6)


def picture_in_colour(dialog, env):
    """Alt+H (handouts, on the program's page) and whether the layout
    picture, a page of handouts, then shows in colour (it is faded while
    another kind is chosen)."""
    xd.press(dialog, "alt+h", env)
    deadline = time.time() + 3
    while time.time() < deadline:
        if count_colour(dialog, env, LAYOUT_SLIDE) > 40:
            return True
        time.sleep(0.3)
    return False


def layout_picture(dialog, env):
    """The program's page of the print dialog (its last tab) shows the
    layout picture; asked for handouts with note lines, the picture draws
    them."""
    xd.steady_shot(dialog, env, "the print dialog kept changing")
    for _ in range(6):
        if picture_in_colour(dialog, env):
            break
        xd.press(dialog, "ctrl+Next", env)
    xd.poll(lambda: count_colour(dialog, env, LAYOUT_SLIDE) > 40,
            "the print dialog's page shows no layout picture")
    before = count_colour(dialog, env, LAYOUT_LINE)
    xd.press(dialog, "alt+h", env)
    xd.press(dialog, "alt+l", env)
    xd.poll(lambda: count_colour(dialog, env, LAYOUT_LINE) > before + 20,
            "the layout picture drew no note lines once handouts with note lines were chosen")


def help_ink(shot):
    """Dark pixels in the band of the print dialog's buttons, left of Cancel
    and Print, where only a Help button draws."""
    if not shot:
        return 0
    width, height, rows = shot
    return sum(1 for y in range(int(height * 0.88), height) for x in range(int(width * 0.35))
               if all(rows[y][x * 3 + i] < 0x60 for i in range(3)))


def help_button(args, tmp):
    """A data folder with the print dialog's help page: the dialog shows a
    Help button."""
    env = dict(args.env)
    data = os.path.join(tmp, "help-data")
    os.makedirs(os.path.join(data, "help", "File", "Print"))
    for name in os.listdir(args.data):
        os.symlink(os.path.join(args.data, name), os.path.join(data, name))
    with open(os.path.join(data, "help", "File", "Print", "print_general.htm"), "w") as page:
        page.write("<html><body>Printing</body></html>\n")
    env["QEL_DATA_DIR"] = data
    viewer = subprocess.Popen([args.viewer, args.deck], env=env, cwd=tmp, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE)
    window = xd.expect_deck_window("^welcome.pptx - ", env, viewer, "the viewer with help pages did not appear")
    vw.wait_for_slide(args, tmp, window, 1, "the first slide with help pages")
    menu_entry(window, env, 1)
    dialog = xd.find_window("^Print$", env, time.time() + xd.WAIT)
    if not dialog:
        xd.fail("File > Print... showed no print dialog with help pages")
    # (A dialog just shown may not have drawn yet: the shots are polled.)
    xd.poll(lambda: help_ink(xd.screenshot(dialog, env)) >= 20,
            "with its help page installed the print dialog has no Help button")
    xd.answer(dialog, "Escape", env, "Cancel in the print dialog with help pages")
    deadline = time.time() + xd.WAIT
    while viewer.poll() is None and time.time() < deadline:
        for deck_window in xd.xdotool_out(env, "search", "--onlyvisible", "--name", "\\.pptx - ").split():
            if xd.focus(deck_window, env, 20):
                subprocess.run(["xdotool", "key", "minus"], env=env, capture_output=True, timeout=60)
        time.sleep(1)
    xd.finish(viewer, "closing the viewer with help pages")


def print_dialog(args, tmp, window, slide):
    env = args.env
    output = os.path.join(tmp, "output.pdf")
    known = shown_windows(env)
    menu_entry(window, env, 1)
    dialog = xd.find_window("^Print$", env, time.time() + xd.WAIT)
    if not dialog:
        xd.fail("File > Print... showed no print dialog")
    layout_picture(dialog, env)
    # Drawn now (its page shows the layout picture): no Help button.
    if help_ink(xd.steady_shot(dialog, env, "the print dialog kept changing")) > 5:
        xd.fail("the print dialog shows a Help button without help pages")
    xd.answer(dialog, "Escape", env, "Cancel in the print dialog")
    if os.path.exists(output):
        xd.fail("cancelling the print dialog printed")
    vw.wait_for_slide(args, tmp, window, slide, "after cancelling the print dialog")
    if shown_windows(env) - known:
        xd.fail("cancelling the print dialog left a window open")

    menu_entry(window, env, 1)
    dialog = xd.find_window("^Print$", env, time.time() + xd.WAIT)
    if not dialog:
        xd.fail("File > Print... showed no print dialog the second time")
    # Its printers are listed once the dialog's picture settles.
    xd.steady_shot(dialog, env, "the print dialog kept changing")
    # The first printer of the list is the desktop's file printer.
    xd.press(dialog, "Down", env)
    xd.answer(dialog, "Return", env, "OK in the print dialog")
    deadline = time.time() + xd.WAIT
    while time.time() < deadline:
        info = subprocess.run(["pdfinfo", output], capture_output=True, text=True) if os.path.exists(output) else None
        if info and info.returncode == 0 and "Pages:" in info.stdout:
            return
        time.sleep(0.5)
    xd.fail("OK in the print dialog wrote no PDF file")


def pdf_pages(path):
    """The page count of the PDF file, once it can be read; None before."""
    if not os.path.exists(path):
        return None
    info = subprocess.run(["pdfinfo", path], capture_output=True, text=True)
    for line in info.stdout.splitlines() if info.returncode == 0 else []:
        if line.startswith("Pages:"):
            return int(line.split()[1])
    return None


def program_page(dialog, env):
    """Shows the program's page of the print dialog; how many tabs on it is."""
    xd.steady_shot(dialog, env, "the print dialog kept changing")
    steps = 0
    while not picture_in_colour(dialog, env) and steps < 6:
        xd.press(dialog, "ctrl+Next", env)
        steps += 1
        xd.steady_shot(dialog, env, "the print dialog kept changing")
    if count_colour(dialog, env, LAYOUT_SLIDE) <= 40:
        xd.fail("the print dialog's page never showed")
    # Slides again, as the dialog came: Up from Handouts, which has the
    # keyboard (Alt+S is also Print all shapes' key).
    xd.press(dialog, "Up", env)
    xd.poll(lambda: count_colour(dialog, env, LAYOUT_SLIDE) <= 40, "Up from Handouts did not choose slides again")
    return steps


def print_with(args, tmp, window, keys, pages, what):
    """Prints from the dialog after the keys on the program's page, back on
    the first page with the desktop's file printer; the PDF file must have
    that many pages. The shot of the program's page before the keys and
    after them."""
    env = args.env
    output = os.path.join(tmp, "output.pdf")
    if os.path.exists(output):
        os.remove(output)
    menu_entry(window, env, 1)
    dialog = xd.find_window("^Print$", env, time.time() + xd.WAIT)
    if not dialog:
        xd.fail(what + ": File > Print... showed no print dialog")
    steps = program_page(dialog, env)
    before = xd.steady_shot(dialog, env, "the print dialog kept changing")
    for key in keys:
        xd.press(dialog, key, env)
    after = xd.steady_shot(dialog, env, "the print dialog kept changing")
    for _ in range(steps):
        xd.press(dialog, "ctrl+Prior", env)
    xd.answer(dialog, "alt+p", env, what + ": Print in the print dialog")
    xd.poll(lambda: pdf_pages(output) is not None, what + ": the print wrote no PDF file")
    if pdf_pages(output) != pages:
        xd.fail("%s: %d pages printed, not %d" % (what, pdf_pages(output), pages))
    return before, after


def checked_blue(pixel):
    return pixel[2] > 0xC0 and pixel[0] < 0x60


def print_ranges(args, tmp, window):
    """On slide 2 of 6, the program's page prints from the current slide to
    the last (5 pages) and from the first slide to the current one (2); its
    shared print setting, cleared once, stays cleared in the next dialog."""
    env = args.env
    before, after = print_with(args, tmp, window, ["alt+t", "alt+e"], 5, "from the current slide to the end")
    # The check box's mark: blue before, gone after.
    mark = [(x, y) for y in range(before[1]) for x in range(before[0])
            if checked_blue(xd.pixel(before, x, y)) and not checked_blue(xd.pixel(after, x, y))]
    if len(mark) < 40:
        xd.fail("Alt+T did not clear the shared print setting's check box")
    again, _ = print_with(args, tmp, window, ["alt+u"], 2, "from the first slide to the current one")
    if sum(1 for x, y in mark if checked_blue(xd.pixel(again, x, y))) > len(mark) // 4:
        xd.fail("the shared print setting was checked again in the next print dialog")


def open_dialog(args, tmp, window, other, slide):
    env = args.env
    known = shown_windows(env)
    menu_entry(window, env, 0)
    dialog = new_dialog(env, known, "File > Open...")
    xd.answer(dialog, "Escape", env, "Cancel in the open dialog")
    if not xd.find_window("^welcome.pptx - ", env, time.time() + xd.WAIT):
        xd.fail("cancelling the open dialog changed the deck shown")
    vw.wait_for_slide(args, tmp, window, slide, "after cancelling the open dialog")

    menu_entry(window, env, 0)
    dialog = new_dialog(env, known, "File > Open... the second time")
    # Ctrl+L shows the place's entry: typing waits for it.
    before = xd.steady_shot(dialog, env, "the open dialog kept changing")
    xd.press(dialog, "ctrl+l", env)
    xd.wait_until(dialog, env, lambda shot: shot[2] != before[2], "Ctrl+L showed no entry in the open dialog")
    subprocess.run(["xdotool", "type", "--delay", "20", other], env=env, check=True, capture_output=True,
                   timeout=120)
    xd.steady_shot(dialog, env, "the open dialog kept changing after the typing")
    xd.answer(dialog, "Return", env, "OK in the open dialog")
    # OK plays the chosen deck full screen, as the command line does, with
    # the window on it behind the show; Escape leaves the window.
    show = sw.show_window(env)
    shown, args.deck = args.deck, other
    sw.wait_for_show_slide(args, tmp, show, 1, "the show of the deck chosen in the open dialog")
    args.deck = shown
    xd.press(show, "Escape", env)
    sw.wait_gone(show, env, "Escape in the show of the chosen deck")
    if not xd.find_window("^other\\.pptx - ", env, time.time() + xd.WAIT):
        xd.fail("after the show of the deck chosen in the open dialog the window does not show it")


def orange_left(shot):
    """How many pixels of the program picture's orange stand in the left
    sixth of the help dialog."""
    width, height, rows = shot
    return sum(1 for y in range(height) for x in range(width // 6)
               if abs(rows[y][x * 3] - 224) < 24 and abs(rows[y][x * 3 + 1] - 112) < 24
               and abs(rows[y][x * 3 + 2] - 32) < 24)


def help_dialog(args, tmp, window):
    env = args.env
    xd.press(window, "F5", env)
    show = sw.show_window(env)
    sw.wait_for_show_slide(args, tmp, show, 1, "the show's start")
    xd.press(show, "Next", env)
    sw.wait_for_show_slide(args, tmp, show, 2, "Page Down in the show")
    for key in ("Return", "Escape"):
        xd.press(show, "F1", env)
        dialog = xd.find_window("^Slide Show Help$", env, time.time() + xd.WAIT)
        if not dialog:
            xd.fail("F1 in the show showed no help dialog")
        # The program's picture stands left of the keys: its chart's orange
        # bar.
        xd.wait_until(dialog, env, lambda shot: orange_left(shot) >= 20, "the help dialog shows no picture")
        xd.answer(dialog, key, env, key + " in the help dialog")
        if not xd.is_shown(show, env):
            xd.fail(key + " in the help dialog ended the show")
        sw.wait_for_show_slide(args, tmp, show, 2, "after " + key + " in the help dialog")
    xd.press(show, "Escape", env)
    sw.wait_gone(show, env, "Escape")


def run(args, tmp):
    env = args.env
    # The print dialog's file printer writes into the folder the program runs in.
    deck = os.path.abspath(os.path.join(args.samples, "welcome.pptx"))
    other = os.path.join(tmp, "other.pptx")
    shutil.copyfile(deck, other)
    args.deck = deck
    viewer = subprocess.Popen([args.viewer, deck], env=env, cwd=tmp, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE)
    window = xd.expect_deck_window("^welcome.pptx - ", env, viewer, "the viewer's window did not appear")
    vw.wait_for_slide(args, tmp, window, 1, "the first slide")
    help_dialog(args, tmp, window)
    window = xd.expect_window("^welcome.pptx - ", env, viewer, "the main window did not come back after the show")
    # The show ended on its second slide, which the window shows now.
    vw.wait_for_slide(args, tmp, window, 2, "the slide the show ended on")
    print_dialog(args, tmp, window, 2)
    print_ranges(args, tmp, window)
    open_dialog(args, tmp, window, other, 2)
    # Every deck window closes (the chosen deck may have a window of its own).
    deadline = time.time() + xd.WAIT
    while viewer.poll() is None and time.time() < deadline:
        for deck_window in xd.xdotool_out(env, "search", "--onlyvisible", "--name", "\\.pptx - ").split():
            if xd.focus(deck_window, env, 20):
                subprocess.run(["xdotool", "key", "minus"], env=env, capture_output=True, timeout=60)
        time.sleep(1)
    xd.finish(viewer, "closing the windows after the dialogs")
    help_button(args, tmp)
    print("command dialogs window test passed")
    return 0


def main():
    return xd.run_on_display("command-dialogs-", run)


if __name__ == "__main__":
    sys.exit(main())
