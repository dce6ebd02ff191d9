#!/usr/bin/env python3
"""A show's comments in the real program on a virtual X display.

The deck is samples/welcome.pptx with a custom show of its first slide. The
show starts with F5 and the popup menu's custom show (chosen with the
keys) runs, in which a presenter may add comments. F11 adds a
comment at the slide's top-left corner and opens its balloon for editing:
its text is edited in place, the caret blinking at the start of the empty
text. Text typed into the balloon shows there, the caret behind it; Ctrl+Z takes the typed word back,
so that the balloon shows what it showed before the typing, Ctrl+Y makes it
again, and Escape closes the balloon. The balloon's body is a rounded
rectangle in the author's colours, and the presenter's long name ends in an
ellipsis on the header's line. With the pen (Ctrl+P) the pointer over
the slide is the pen's; over the comment's mark it is the comments' own
pointer, another picture. Escape leaves the pen. A double click on the
comment's mark opens its balloon for editing, where HTML of an Office
program that another program offers (xclip, when installed) comes in with
Ctrl+V; a click shows the comment,
and the main window taking the focus then closes the balloon, and the main
window hands the keyboard back to the show (Page Down then shows the end
page). Escape ends the show, and "-" closes
the program, which must end with status 0 and no sanitizer report.

Every wait polls with a time limit. Skipped (status 77) only when Xvfb,
xdotool or import is missing or the X server cannot start.
"""
import os
import shutil
import subprocess
import sys
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "app"))
import show_window_test as sw  # noqa: E402
import xdisplay as xd  # noqa: E402

BALLOON_WIDTH = 200
# Slide 1 (its relationship in the presentation part) as custom show 0.
CUSTOM_SHOW = ('<p:custShowLst><p:custShow name="Notes" id="0"><p:sldLst><p:sld r:id="rId101"/>'
               '</p:sldLst></p:custShow></p:custShowLst>')
# HTML as an Office program copies it, bold words in a paragraph.
OFFICE_HTML = ('<html xmlns:o="urn:schemas-microsoft-com:office:office" '
               'xmlns:w="urn:schemas-microsoft-com:office:word"><body>'
               '<p class=MsoNormal><b>HHHH WWWW</b></p></body></html>')
# The balloon's text stands below its header line (author and date).
TEXT_TOP = 22
# The presenter's name, longer than the header has room for beside the date.
USER_NAME = "Bartholomew Fitzgerald-Montgomery of Wolverhampton"
# The colours of the first comment author: the frame and the body.
AUTHOR_FRAME = (0xA4, 0xA0, 0x00)
AUTHOR_FILL = (0xFF, 0xFF, 0xD7)


def make_deck(samples, tmp):
    target = os.path.join(tmp, "memos.pptx")
    with zipfile.ZipFile(os.path.join(samples, "welcome.pptx")) as zin, \
            zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as zout:
        for item in zin.infolist():
            data = zin.read(item.filename)
            if item.filename == "ppt/presentation.xml":
                text = data.decode("utf-8")
                if "<p:defaultTextStyle>" not in text:
                    xd.fail("the sample's presentation part has no default text style to put the custom show before")
                data = text.replace("<p:defaultTextStyle>", CUSTOM_SHOW + "<p:defaultTextStyle>", 1).encode("utf-8")
            zout.writestr(item, data)
    return target


def write_user_name(env):
    """The settings give the presenter's name, which new comments take."""
    folder = os.path.join(env["XDG_CONFIG_HOME"], "pellimore-viewer")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "registry"), "w", encoding="utf-8") as out:
        out.write("[Software\\Brimvale\\PellimoreViewer\\Program]\n\"UserName\"=\"%s\"\n" % USER_NAME)


def near(pixel, colour, limit=60):
    return all(abs(a - b) <= limit for a, b in zip(pixel, colour))


def check_balloon_look(balloon, env):
    """The body is a rounded rectangle inside the window's cut corners: its
    frame follows each corner's curve. The author's long name stays on the
    header's line and ends in an ellipsis before the date: the last letters
    before the date's gap are dots on the baseline, and nothing of the name
    is wrapped below."""
    shot = xd.screenshot(balloon, env)
    if not shot:
        xd.fail("the balloon could not be read")
    width, height, rows = shot
    if os.environ.get("QEL_BALLOON_SHOT"):
        subprocess.run(["import", "-window", balloon, os.environ["QEL_BALLOON_SHOT"]], env=env, timeout=60)

    def pixel(x, y):
        return tuple(rows[y][x * 3:x * 3 + 3])

    # Each corner: the frame follows the curve through pixels off the
    # window's edges, where a square frame leaves the body's colour.
    for name, xs, ys in (("top left", range(1, 6), range(1, 6)),
                         ("top right", range(width - 6, width - 1), range(1, 6)),
                         ("bottom left", range(1, 6), range(height - 6, height - 1)),
                         ("bottom right", range(width - 6, width - 1), range(height - 6, height - 1))):
        framed = sum(1 for x in xs for y in ys if near(pixel(x, y), AUTHOR_FRAME))
        if framed < 1:
            xd.fail("the balloon's %s corner is not rounded" % name)
    if not near(pixel(width // 2, height - 8), AUTHOR_FILL, 30):
        xd.fail("the balloon's body is not filled with the author's colour: %s" % (pixel(width // 2, height - 8),))

    # The header: dark letters on rows 3 to 17; the name's columns end in
    # three dots, ink only on the lowest rows of the line.
    ink_columns = [x for x in range(3, width - 3)
                   if any(max(pixel(x, y)) < 110 for y in range(3, 18))]
    if not ink_columns:
        xd.fail("the balloon's header shows nothing")
    gaps = [(a, b) for a, b in zip(ink_columns, ink_columns[1:]) if b - a > 4]
    if not gaps:
        xd.fail("the author's name runs into the date")
    name_end = gaps[-1][0]
    tops = [min(y for y in range(3, 18) if max(pixel(x, y)) < 110) for x in ink_columns if x <= name_end]
    line_top = min(tops)
    tail = [t for x, t in zip([x for x in ink_columns if x <= name_end], tops) if x > name_end - 8]
    if not tail or min(tail) < line_top + 6:
        xd.fail("the author's name does not end in an ellipsis (ink tops %s before x %d)" % (tail, name_end))


def visible_windows(env):
    """The shown windows, named or not (a balloon has no title: it is found
    by its class)."""
    named = xd.xdotool_out(env, "search", "--onlyvisible", "--name", ".").split()
    classed = xd.xdotool_out(env, "search", "--onlyvisible", "--class", ".").split()
    return set(named) | set(classed)


def find_balloon(env, before, what):
    """The shown window of a comment balloon (200 pixels wide) that was not
    shown before."""
    def test():
        for window in visible_windows(env) - before:
            try:
                _, _, width, _ = xd.geometry(window, env)
            except (KeyError, ValueError):
                continue
            if width == BALLOON_WIDTH:
                return window
        return None

    return xd.poll(test, what)


def text_ink(balloon, env):
    """How many dark pixels the balloon's text area shows."""
    shot = xd.screenshot(balloon, env)
    if not shot:
        return None
    width, height, rows = shot
    return sum(1 for y in range(TEXT_TOP, height - 5) for x in range(5, width - 5)
               if max(rows[y][x * 3:x * 3 + 3]) < 90)


# The caret is a column of the text's height: this many dark pixels on end.
CARET_RUN = 10


def caret_column(balloon, env):
    """The column of the balloon's text area in which a screenshot shows the
    caret, in a list; None when it shows none. The text editor draws the
    caret by inverting the text area's fill: a column of CARET_RUN or more
    pixels on end in the fill's inverse colour, with none two columns to
    either side."""
    shot = xd.screenshot(balloon, env)
    if not shot:
        return None
    width, height, rows = shot
    fill = rows[height - 10][(width - 10) * 3:(width - 10) * 3 + 3]
    inverse = [255 - c for c in fill]

    def longest_run(x):
        best = length = 0
        for y in range(TEXT_TOP - 2, min(height - 5, TEXT_TOP + 30)):
            pixel = rows[y][x * 3:x * 3 + 3]
            inverted = all(abs(pixel[i] - inverse[i]) <= 8 for i in range(3))
            length = length + 1 if inverted else 0
            best = max(best, length)
        return best

    runs = [longest_run(x) for x in range(width)]
    for x in range(3, width - 5):
        if runs[x] >= CARET_RUN and runs[x - 2] < 4 and runs[x + 2] < 4:
            return [x]
    return None


def wait_ink(balloon, env, test, what):
    """The first count of dark pixels (which may be 0) that passes the test."""
    return xd.poll(lambda: (lambda ink: [ink] if ink is not None and test(ink) else None)(text_ink(balloon, env)),
                   what)[0]


def run(args, tmp):
    env = args.env
    args.deck = make_deck(args.samples, tmp)
    write_user_name(env)
    viewer = subprocess.Popen([args.viewer, args.deck], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    # The deck named on the command line plays at once, its window behind.
    show = xd.show_of_start(viewer, env, "the deck named on the command line")
    main_window = xd.expect_window("^memos.pptx - ", env, viewer, "the deck was not shown")
    first = sw.wait_for_show_slide(args, tmp, show, 1, "the show's start")
    x0, y0, w, h, _ = first

    # The custom show from the popup menu's keys.
    subprocess.run(["xdotool", "mousemove", "--window", show, str(x0 + w // 2), str(y0 + h // 3), "click", "3"],
                   env=env, check=True, capture_output=True, timeout=60)
    xd.wait_popups(env, 1, "a right click opened no popup menu")
    xd.press(show, "c", env)
    xd.wait_popups(env, 2, "the custom show submenu did not open with its key")
    xd.press(show, "Down", env)
    xd.press(show, "Return", env)
    xd.wait_popups(env, 0, "the custom show chosen")
    sw.wait_for_show_slide(args, tmp, show, 1, "the custom show's slide")

    # F11 adds a comment and opens its balloon for editing.
    before = visible_windows(env)
    xd.press(show, "F11", env)
    balloon = find_balloon(env, before, "F11 opened no comment balloon")
    empty = wait_ink(balloon, env, lambda ink: True, "the balloon could not be read")
    check_balloon_look(balloon, env)
    if not xd.focus(balloon, env):
        xd.fail("the comment balloon did not take the keyboard focus")
    # The text is edited in place: its caret blinks at the start of the
    # empty text, shown in one screenshot and gone in another.
    start = xd.poll(lambda: caret_column(balloon, env), "the edited balloon never showed its caret")[0]
    if start > 12:
        xd.fail("the caret of the empty text stood at x = %d, not at the text's start" % start)
    xd.keep_screen(os.environ.get("QEL_SHOW_PNG_DIR"), env, "show-memo-caret")
    xd.poll(lambda: caret_column(balloon, env) is None, "the balloon's caret did not blink")
    subprocess.run(["xdotool", "type", "--delay", "60", "WWWWWW"], env=env, check=True, capture_output=True,
                   timeout=60)
    typed = wait_ink(balloon, env, lambda ink: ink > empty + 120, "the typed text never showed in the balloon")
    # Behind the typed text.
    xd.poll(lambda: (lambda at: at if at and at[0] > start + 40 else None)(caret_column(balloon, env)),
            "the caret did not stand behind the typed text")
    xd.keep_screen(os.environ.get("QEL_SHOW_PNG_DIR"), env, "show-memo-typed")
    # The caret blinks: a few pixels either way.
    xd.press(balloon, "ctrl+z", env)
    wait_ink(balloon, env, lambda ink: ink <= empty + 40, "Ctrl+Z did not take the typed text back")
    xd.press(balloon, "ctrl+y", env)
    wait_ink(balloon, env, lambda ink: ink >= typed - 40, "Ctrl+Y did not make the typing again")
    xd.press(balloon, "Escape", env)
    xd.poll(lambda: not xd.is_shown(balloon, env), "Escape did not close the comment balloon")

    # The pen's pointer over the slide, the comments' pointer over the mark.
    middle = (x0 + w // 2, y0 + h // 2)
    mark = (x0 + 6, y0 + 8)
    sw.pointer_to(show, *middle, env)
    sw.keep_pointer_awake(env)
    arrow = xd.cursor_image(env)
    if arrow is None:
        print("SKIP: the X server's pointer image cannot be read")
        viewer.kill()
        viewer.communicate(timeout=60)
        return xd.SKIP
    xd.press(show, "ctrl+p", env)
    pen = xd.poll(lambda: sw.keep_pointer_awake(env) or (lambda image: image if image != arrow else None)(
        xd.cursor_image(env)), "Ctrl+P did not give the pointer the pen's picture")
    sw.pointer_to(show, *mark, env)
    xd.poll(lambda: sw.keep_pointer_awake(env) or xd.cursor_image(env) != pen,
            "over the comment's mark the pointer stayed the pen's")
    sw.pointer_to(show, *middle, env)
    xd.poll(lambda: sw.keep_pointer_awake(env) or xd.cursor_image(env) == pen,
            "away from the comment's mark the pointer did not become the pen's again")

    # Escape puts the pen away.
    xd.press(show, "Escape", env)
    xd.poll(lambda: sw.keep_pointer_awake(env) or xd.cursor_image(env) != pen,
            "Escape did not put the pen away")

    # A double click on the comment's mark opens it for editing: typing
    # shows in its balloon.
    before = visible_windows(env)
    sw.pointer_to(show, *mark, env)
    subprocess.run(["xdotool", "click", "--repeat", "2", "--delay", "80", "1"], env=env, check=True,
                   capture_output=True, timeout=60)
    balloon = find_balloon(env, before, "a double click on the comment's mark opened no balloon")
    shown = wait_ink(balloon, env, lambda ink: True, "the double-clicked balloon could not be read")
    if not xd.focus(balloon, env):
        xd.fail("the double-clicked comment's balloon did not take the keyboard focus")
    subprocess.run(["xdotool", "type", "--delay", "60", "MMMM"], env=env, check=True, capture_output=True,
                   timeout=60)
    typed = wait_ink(balloon, env, lambda ink: ink > shown + 80, "typing into the double-clicked comment showed nothing")
    # HTML of an Office program that another program offers (and nothing
    # else: no plain text) comes in at the caret through Ctrl+V.
    if shutil.which("xclip"):
        page = os.path.join(tmp, "offer.html")
        with open(page, "w") as out:
            out.write(OFFICE_HTML)
        offer = subprocess.Popen(["xclip", "-quiet", "-selection", "clipboard", "-t", "HTML Format", "-i", page],
                                 env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            xd.poll(lambda: "HTML Format" in subprocess.run(
                ["xclip", "-selection", "clipboard", "-t", "TARGETS", "-o"], env=env, capture_output=True,
                text=True, timeout=60).stdout, "xclip did not offer the HTML")
            xd.press(balloon, "ctrl+v", env)
            wait_ink(balloon, env, lambda ink: ink > typed + 150, "HTML pasted with Ctrl+V showed nothing in the balloon")
            xd.keep_screen(os.environ.get("QEL_SHOW_PNG_DIR"), env, "show-memo-html-paste")
        finally:
            offer.terminate()
            offer.wait(timeout=60)
    xd.press(balloon, "Escape", env)
    xd.poll(lambda: not xd.is_shown(balloon, env), "Escape did not close the double-clicked comment's balloon")

    # A click on the mark shows the comment (the show keeps the keyboard).
    # The presenter switches to the main window: the balloon closes, and the
    # main window hands the keyboard back to the show, whose Page Down then
    # leaves the custom show's one slide for the end page.
    before = visible_windows(env)
    sw.pointer_to(show, *mark, env, click=True)
    balloon = find_balloon(env, before, "a click on the comment's mark showed no balloon")
    xd.xdotool_out(env, "windowfocus", main_window)
    xd.poll(lambda: not xd.is_shown(balloon, env), "the balloon stayed when the main window took the focus")
    xd.poll(lambda: xd.xdotool_out(env, "getwindowfocus").strip() == show,
            "the main window did not hand the keyboard back to the show")
    # The key goes to the window with the focus, wherever that is.
    subprocess.run(["xdotool", "key", "Next"], env=env, check=True, capture_output=True, timeout=60)
    sw.wait_for_end_page(args, show)

    xd.press(show, "Escape", env)
    sw.wait_gone(show, env, "Escape")
    xd.press(main_window, "minus", env)
    xd.finish(viewer, "closing the program after the show's comments")
    print("show memo window test passed")
    return 0


def main():
    return xd.run_on_display("show-memo-", run)


if __name__ == "__main__":
    sys.exit(main())
