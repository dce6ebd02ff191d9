#!/usr/bin/env python3
"""A show's comments in the real program on a virtual X display.

The deck is samples/welcome.pptx with a custom show of its first slide. The
show starts with F5 and the popup menu's custom show (chosen with the
keys) runs, in which a presenter may add comments. F11 adds a
comment at the slide's top-left corner and opens its balloon for editing:
its text is edited in place, the caret blinking at the start of the empty
text. Text typed into the balloon shows there, the caret behind it; Ctrl+Z takes the typed word back,
so that the balloon shows what it showed before the typing, Ctrl+Y makes it
again, and Escape closes the balloon. With the pen (Ctrl+P) the pointer over
the slide is the pen's; over the comment's mark it is the comments' own
pointer, another picture. Escape leaves the pen, Escape ends the show, and
"-" closes the program, which must end with status 0 and no sanitizer
report.

Every wait polls with a time limit. Skipped (status 77) only when Xvfb,
xdotool or import is missing or the X server cannot start.
"""
import os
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
# The balloon's text stands below its header line (author and date).
TEXT_TOP = 22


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
    viewer = subprocess.Popen([args.viewer, args.deck], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    main_window = xd.expect_window("^memos.pptx - ", env, viewer, "the deck was not shown")
    xd.press(main_window, "F5", env)
    show = sw.show_window(env)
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

    # The first Escape puts the pen away, the second ends the show.
    xd.press(show, "Escape", env)
    xd.poll(lambda: sw.keep_pointer_awake(env) or xd.cursor_image(env) != pen,
            "Escape did not put the pen away")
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
