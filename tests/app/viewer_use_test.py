#!/usr/bin/env python3
"""The viewer as a user meets it, in the real program on a virtual X display.

- A file named on the command line that does not exist is named in a message
  box: then the open dialog follows; with /l the program ends with status 1.
- A folder named on the command line that the user has no right to enter
  (mode 000; as root the program runs without the rights that pass over a
  folder's mode) is named in a message box with that reason, then the open
  dialog follows; cancelled, the program ends with status 0. With /l it
  ends with status 1.
- A deck named without a presentation extension (welcome.bin) opens in the
  window by what it holds.
- A folder of three decks named on the command line plays at once, one deck
  after the other; the show ended with Escape on the third deck's second
  slide leaves the window on that deck and slide; the Window menu's first
  entry shows the first deck.
- An unquoted *.pptx, which the shell expands into one argument per file,
  opens every deck: the damaged first one is named in a message box with
  its reason, and the two after it play full screen in order, the window
  on the first of them behind the show.
- The start-up picture says in its status band what start-up is doing (the
  engine and its actions starting) while the program starts.
- A deck whose first slide cannot be read shows its message over a screen
  without the start-up picture, and over a main window that is either not
  shown yet or drawn (not black).
- The main window fits the slide centred, with no line of the window's
  colour along its right and bottom edges where it fits the window.
- A show started with F5 and ended with Escape leaves the main window on the
  slide the show ended on.
- The print dialog prints what its "Print what" choice says, and its
  "Current page" range prints the slide the window shows: the outline of
  slide 3 alone, then handouts of every slide.
- A newsflash transition plays over several frames instead of cutting.
- With the toolbox's "Slide Preview" pressed (it shows checked), a show
  started with F5 shows the coming slide, a fifth of the page's size in a white frame, in the
  page's lower-right corner.
- A double click on a slide's chart, and on its embedded object, opens them:
  with no chart module and no program for the object installed, each says
  so in a message box.
- The main window carries the program's icon, at 16 and 32 pixels among
  others, for its title bar and the task bar.

Every wait polls with a time limit. Skipped (status 77) only when Xvfb,
xdotool or import is missing or the X server cannot start.
"""
import os
import re
import shlex
import shutil
import signal
import subprocess
import sys
import time
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "ruzu"))
import show_animation_test as sa  # noqa: E402
import toolbox_window_test as tw  # noqa: E402
import show_window_test as sw  # noqa: E402
import viewer_window_test as vw  # noqa: E402
import xdisplay as xd  # noqa: E402


def copy_deck(samples, tmp, name, change):
    """welcome.pptx with change(part name, bytes) applied to each part."""
    target = os.path.join(tmp, name)
    with zipfile.ZipFile(os.path.join(samples, "welcome.pptx")) as zin, \
            zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as zout:
        for item in zin.infolist():
            zout.writestr(item, change(item.filename, zin.read(item.filename)))
    return target


def ended_with(viewer, status, what):
    """The program ends by itself with the status and no sanitizer report."""
    try:
        _, err = viewer.communicate(timeout=xd.WAIT)
    except subprocess.TimeoutExpired:
        viewer.kill()
        xd.fail(what + ": the program did not end")
    err = err.decode(errors="replace")
    if viewer.returncode != status or "Sanitizer" in err:
        xd.fail("%s: status %d, not %d\n%s" % (what, viewer.returncode, status, err))


def start(args, tmp, arguments):
    return subprocess.Popen([args.viewer] + arguments, env=args.env, cwd=tmp, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE)


def missing_file(args, tmp):
    missing = os.path.join(tmp, "missing.pptx")
    viewer = start(args, tmp, [missing])
    box = xd.expect_window("^Pellimore Viewer$", args.env, viewer, "no message for the missing file")
    xd.answer(box, "Return", args.env, "the message of the missing file")
    dialog = xd.expect_window("^Open$", args.env, viewer, "the open dialog did not follow the message")
    xd.answer(dialog, "Escape", args.env, "the open dialog")
    ended_with(viewer, 0, "cancelling the open dialog")

    viewer = start(args, tmp, ["/l", missing])
    box = xd.expect_window("^Pellimore Viewer$", args.env, viewer, "/l: no message for the missing file")
    xd.answer(box, "Return", args.env, "/l: the message of the missing file")
    ended_with(viewer, 1, "/l with a missing file")


def locked_folder(args, tmp):
    """A folder that cannot be entered fails with its reason (the message
    box, kept as a picture in QEL_VIEWER_USE_SHOTS), not as a folder that
    holds nothing; the open dialog follows."""
    folder = os.path.join(tmp, "locked")
    os.makedirs(folder)
    shutil.copyfile(os.path.join(args.samples, "welcome.pptx"), os.path.join(folder, "a.pptx"))
    os.chmod(folder, 0)
    prefix = []
    if os.geteuid() == 0:
        # Root enters every folder: the program runs without the two rights
        # that pass over a folder's mode, as a user without rights to it.
        setpriv = shutil.which("setpriv")
        if not setpriv:
            print("the folder without rights is not tried: running as root without setpriv")
            return
        prefix = [setpriv, "--bounding-set=-dac_override,-dac_read_search", "--"]
    try:
        viewer = subprocess.Popen(prefix + [args.viewer, folder], env=args.env, cwd=tmp,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        box = xd.expect_window("^Pellimore Viewer$", args.env, viewer, "no message for the folder without rights")
        xd.keep_screen(os.environ.get("QEL_VIEWER_USE_SHOTS"), args.env, "locked-folder-message")
        xd.answer(box, "Return", args.env, "the message of the folder without rights")
        dialog = xd.expect_window("^Open$", args.env, viewer, "the open dialog did not follow the folder's message")
        xd.answer(dialog, "Escape", args.env, "the open dialog after the folder without rights")
        ended_with(viewer, 0, "cancelling the open dialog after the folder without rights")

        viewer = subprocess.Popen(prefix + [args.viewer, "/l", folder], env=args.env, cwd=tmp,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        box = xd.expect_window("^Pellimore Viewer$", args.env, viewer, "/l: no message for the folder without rights")
        xd.answer(box, "Return", args.env, "/l: the message of the folder without rights")
        ended_with(viewer, 1, "/l with a folder without rights")
    finally:
        os.chmod(folder, 0o755)


def opens_by_content(args, tmp):
    """A deck named without a presentation extension opens in the window,
    as /pdf prints it: by what the file holds."""
    deck = os.path.join(tmp, "welcome.bin")
    shutil.copyfile(os.path.join(args.samples, "welcome.pptx"), deck)
    viewer = start(args, tmp, [deck])
    window = xd.expect_deck_window("^welcome.bin - ", args.env, viewer, "the deck named welcome.bin did not open")
    args.deck = deck
    vw.wait_for_slide(args, tmp, window, 1, "the first slide of welcome.bin")
    xd.close_window(viewer, window, args.env, "closing welcome.bin")


def folder_show(args, tmp):
    """A folder of decks named on the command line plays at once, one deck
    after the other, with the window on the first deck behind the show; the
    show ended on the third deck's second slide leaves the window on that
    deck and slide; the Window menu lists each deck and shows the one
    chosen."""
    folder = os.path.join(tmp, "decks")
    os.makedirs(folder)
    for name, source in (("a.pptx", "themes.pptx"), ("b.pptx", "welcome.pptx"), ("c.pptx", "themes.pptx")):
        shutil.copyfile(os.path.join(args.samples, source), os.path.join(folder, name))
    viewer = start(args, tmp, [folder])
    show = xd.show_of_start(viewer, args.env, "the folder named on the command line")
    xd.find_window("^a.pptx - ", args.env, time.time() + xd.WAIT, viewer) or \
        xd.fail("the window did not show the folder's first deck behind the show")
    # The steps walk the decks as one list: past a's last slide to b's
    # first; End to the last deck's last slide, then back to its second.
    for key, deck, slide in (("Next", "a.pptx", 2), ("Next", "a.pptx", 3), ("Next", "a.pptx", 4),
                             ("Next", "b.pptx", 1), ("End", "c.pptx", 4), ("Prior", "c.pptx", 3),
                             ("Prior", "c.pptx", 2)):
        xd.press(show, key, args.env)
        args.deck = os.path.join(folder, deck)
        # The pictures of each deck in a folder of their own.
        pictures = os.path.join(tmp, "show-" + deck)
        os.makedirs(pictures, exist_ok=True)
        sw.wait_for_show_slide(args, pictures, show, slide, "%s in the show of the folder" % key)
    xd.press(show, "Escape", args.env)
    sw.wait_gone(show, args.env, "Escape")
    window = xd.expect_window("^c.pptx - ", args.env, viewer, "after the show the window does not show c.pptx")
    vw.wait_for_slide(args, tmp, window, 2, "after the show ended on c.pptx's second slide")
    # The Window menu: its first entry shows the first deck again.
    xd.press(window, "alt+w", args.env)
    xd.wait_popups(args.env, 1, "Alt+W")
    xd.press(window, "1", args.env)
    window = xd.expect_window("^a.pptx - ", args.env, viewer, "the Window menu's first entry did not show a.pptx")
    args.deck = os.path.join(folder, "a.pptx")
    vw.wait_for_slide(args, tmp, window, 1, "a.pptx from the Window menu")
    xd.close_window(viewer, window, args.env, "closing the folder's decks")


def every_file_named(args, tmp):
    folder = os.path.join(tmp, "named")
    os.makedirs(folder)
    with open(os.path.join(folder, "a-damaged.pptx"), "wb") as f:
        f.write(b"PK\x03\x04 this is not a whole package")
    for name, source in (("b.pptx", "welcome.pptx"), ("c.pptx", "themes.pptx")):
        shutil.copyfile(os.path.join(args.samples, source), os.path.join(folder, name))
    viewer = subprocess.Popen("exec %s *.pptx" % shlex.quote(args.viewer), shell=True, env=args.env, cwd=folder,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    box = xd.expect_window("^Pellimore Viewer$", args.env, viewer, "no message for the damaged first deck")
    xd.answer(box, "Return", args.env, "the message of the damaged first deck")
    show = xd.show_of_start(viewer, args.env, "the decks after the damaged one")
    if not xd.find_window("^b.pptx - ", args.env, time.time() + xd.WAIT, viewer):
        xd.fail("the window does not show b.pptx, the first deck that opened, behind the show")
    # b's first and second slide, then End to c's last: both decks play as
    # one list, in order.
    for key, deck, slide in ((None, "b.pptx", 1), ("Next", "b.pptx", 2), ("End", "c.pptx", 4),
                             ("Prior", "c.pptx", 3)):
        if key:
            xd.press(show, key, args.env)
        args.deck = os.path.join(folder, deck)
        pictures = os.path.join(tmp, "named-" + deck)
        os.makedirs(pictures, exist_ok=True)
        sw.wait_for_show_slide(args, pictures, show, slide, "%s in the show of the decks named" % (key or "the start"))
    xd.press(show, "Escape", args.env)
    sw.wait_gone(show, args.env, "Escape")
    window = xd.expect_window("^c.pptx - ", args.env, viewer, "after the show the window does not show c.pptx")
    xd.close_window(viewer, window, args.env, "closing the decks named on the command line")


def splash_shown(env, splash):
    """Whether the start-up picture stands in the middle of the screen."""
    shot = xd.screenshot("root", env)
    if not shot:
        return False
    width, height, _ = shot
    w, h, rows = splash
    return xd.matches(shot, ((width - w) // 2, (height - h) // 2, w, h, rows))


def status_drawn(shot, x0, y0, splash):
    """Whether the splash on the screen at (x0, y0) shows text in its status
    band (30 pixels in, from 10 to 30 down, half its width) where the picture
    has none."""
    w, h, rows = splash
    _, _, got = shot
    changed = 0
    for y in range(10, min(30, h)):
        line, want = got[y0 + y], rows[y]
        for x in range(30, min(30 + w // 2, w)):
            i, j = (x0 + x) * 3, x * 3
            if max(abs(line[i + k] - want[j + k]) for k in range(3)) > 40:
                changed += 1
    return changed >= 20


def splash_status(args, tmp):
    splash = xd.read_png(os.path.join(args.data, "splash.png"))
    w, h, rows = splash
    # A few decks to open keep the start-up going for a while.
    decks = [os.path.join(args.samples, name) for name in ("deck48.pptx", "effects.pptx", "themes.pptx")]
    viewer = start(args, tmp, decks)
    deadline = time.time() + xd.WAIT
    told = False
    while not told and time.time() < deadline and viewer.poll() is None:
        # The program is held while the screen is read, so that a fast
        # start-up (an optimised build) is seen step by step, not only its end.
        # Held while it has the display grabbed, it keeps every other client
        # waiting: a screenshot that does not come soon is given up, and the
        # next one is taken after the program has run on.
        os.kill(viewer.pid, signal.SIGSTOP)
        try:
            shot = xd.screenshot("root", args.env, give_up_after=10)
        finally:
            os.kill(viewer.pid, signal.SIGCONT)
        if shot:
            width, height, _ = shot
            x0, y0 = (width - w) // 2, (height - h) // 2
            told = xd.matches(shot, (x0, y0, w, h, rows)) and status_drawn(shot, x0, y0, splash)
    window = xd.expect_deck_window("^deck48.pptx - ", args.env, viewer, "the decks were not shown after start-up")
    xd.close_window(viewer, window, args.env, "closing the decks after start-up")
    if not told:
        xd.fail("the start-up picture showed no status text while the program started")


def message_at_start(args, tmp):
    def damage_first_slide(name, data):
        return b'<p:sld xmlns:p="broken' if name == "ppt/slides/slide1.xml" else data

    deck = copy_deck(args.samples, tmp, "damaged.pptx", damage_first_slide)
    splash = xd.read_png(os.path.join(args.data, "splash.png"))
    viewer = start(args, tmp, [deck])
    box = xd.expect_window("^Pellimore Viewer$", args.env, viewer, "no message for the damaged slide")
    # The picture goes within a moment of the message; the main window is
    # either not shown yet or drawn.
    deadline = time.time() + 10
    while splash_shown(args.env, splash):
        if time.time() > deadline:
            viewer.kill()
            xd.fail("the start-up picture stays on the screen under the message")
        time.sleep(0.3)
    found = xd.find_window("^damaged.pptx - ", args.env, time.time() + 1)
    if found:
        shot = xd.screenshot(found, args.env)
        if shot and all(max(row) < 16 for row in shot[2][::8]):
            viewer.kill()
            xd.fail("the main window stays black under the message")
    xd.answer(box, "Return", args.env, "the message of the damaged slide")
    window = xd.expect_deck_window("^damaged.pptx - ", args.env, viewer, "the deck was not shown after the message")
    xd.press(window, "minus", args.env)
    xd.finish(viewer, "closing the damaged deck")


BACKGROUND = (64, 64, 64)  # the main window around the slide


def bands(shot):
    """How many columns of the window's background stand left and right of
    the slide across the middle, and how many rows above and below it."""
    width, height, rows = shot

    def background(x, y):
        return max(abs(rows[y][x * 3 + k] - BACKGROUND[k]) for k in range(3)) <= 8

    def run(points):
        n = 0
        for x, y in points:
            if not background(x, y):
                break
            n += 1
        return n

    y, x = height // 2, width // 3
    return (run((i, y) for i in range(width)), run((i, y) for i in reversed(range(width))),
            run((x, i) for i in range(height)), run((x, i) for i in reversed(range(height))))


def slide_fills_its_side(window, env, size):
    """The fitted slide stands centred: where it reaches one edge of the
    window it reaches the opposite one too, with no line of the window's
    colour left along its right or bottom edge."""
    subprocess.run(["xdotool", "windowsize", "--sync", window, str(size[0]), str(size[1])], env=env,
                   capture_output=True, timeout=30)
    deadline = time.time() + xd.WAIT
    seen = None
    while time.time() < deadline:
        shot = xd.screenshot(window, env)
        if shot and shot[:2] == size:
            left, right, top, bottom = seen = bands(shot)
            if min(left, right, top, bottom) == 0 and (left == 0) == (right == 0) and (top == 0) == (bottom == 0) \
                    and abs(left - right) <= 1 and abs(top - bottom) <= 1:
                return
        time.sleep(0.3)
    xd.fail("at %dx%d the slide does not stand centred: window colour left, right, above and below it: %r"
            % (size + (seen,)))


def pdf_of(path, what):
    """Page count, whether the pages stand upright, and the text of a PDF
    file the program writes, once it is whole."""
    deadline = time.time() + xd.WAIT
    while time.time() < deadline:
        if os.path.exists(path):
            info = subprocess.run(["pdfinfo", path], capture_output=True, text=True)
            if info.returncode == 0:
                fields = dict(line.split(":", 1) for line in info.stdout.splitlines() if ":" in line)
                size = fields["Page size"].split()
                text = subprocess.run(["pdftotext", path, "-"], capture_output=True, text=True).stdout
                return int(fields["Pages"]), float(size[0]) < float(size[2]), text
        time.sleep(0.5)
    xd.fail(what + ": the dialog's print wrote no PDF file")


def print_with_dialog(window, env, keys, output, what):
    """Alt+P, then in the print dialog (the file printer chosen): the keys,
    Print."""
    if os.path.exists(output):
        os.remove(output)
    xd.press(window, "alt+p", env)
    dialog = xd.find_window("^Print$", env, time.time() + xd.WAIT)
    if not dialog:
        xd.fail(what + ": Alt+P showed no print dialog")
    xd.steady_shot(dialog, env, what + ": the print dialog kept changing")
    # The desktop's file printer is chosen when the system has no current
    # printer.
    for key in keys:
        xd.press(dialog, key, env)
    xd.answer(dialog, "Return", env, what + ": the print dialog")
    return pdf_of(output, what)


def show_and_print(args, tmp):
    args.deck = os.path.abspath(os.path.join(args.samples, "welcome.pptx"))
    viewer = start(args, tmp, [args.deck])
    window = xd.expect_deck_window("^welcome.pptx - ", args.env, viewer, "the viewer's window did not appear")
    vw.wait_for_slide(args, tmp, window, 1, "the first slide")
    slide_fills_its_side(window, args.env, (1024, 768))
    slide_fills_its_side(window, args.env, (900, 700))

    # A show from the window, two slides on, ended with Escape.
    xd.press(window, "F5", args.env)
    show = sw.show_window(args.env)
    sw.wait_for_show_slide(args, tmp, show, 1, "the show's start")
    xd.press(show, "Next", args.env)
    sw.wait_for_show_slide(args, tmp, show, 2, "Page Down in the show")
    xd.press(show, "Next", args.env)
    sw.wait_for_show_slide(args, tmp, show, 3, "Page Down again in the show")
    xd.press(show, "Escape", args.env)
    sw.wait_gone(show, args.env, "Escape")
    vw.wait_for_slide(args, tmp, window, 3, "after Escape ended the show on slide 3")

    # The outline of the current page, slide 3: one upright page with its
    # title and none of its shapes' words nor other slides'.
    output = os.path.join(tmp, "output.pdf")
    pages, upright, text = print_with_dialog(window, args.env, ["alt+u", "ctrl+Page_Down", "ctrl+Page_Down",
                                                                "alt+o"], output, "the outline of the current page")
    if pages != 1 or not upright or "Shapes and effects" not in text or "Shadow" in text or "Welcome" in text:
        xd.fail("the dialog's outline of the current page printed %d page(s), %s, with the text %r"
                % (pages, "upright" if upright else "across", text))
    # Handouts of every slide (as many to a page as the outline left
    # chosen: one): upright pages, where slides print across.
    pages, upright, text = print_with_dialog(window, args.env, ["alt+a", "ctrl+Page_Down", "ctrl+Page_Down",
                                                                "alt+h"], output, "handouts")
    if pages != 6 or not upright or "Welcome to Pellimore Viewer" not in text or "Thank you" not in text:
        xd.fail("the dialog's handouts printed %d page(s), %s, with the text %r"
                % (pages, "upright" if upright else "across", text))
    xd.press(window, "minus", args.env)
    xd.finish(viewer, "closing the window after printing")


NEWSFLASH = ('<p:transition xmlns:zp="urn:pellimore-viewer:ooxml:2010:main" zp:dur="6000">'
             '<p:newsflash/></p:transition>')


def newsflash(args, tmp):
    def slow_newsflash_into_slide2(name, data):
        if name != "ppt/slides/slide2.xml":
            return data
        text = data.decode("utf-8")
        if "</p:clrMapOvr>" not in text:
            xd.fail("the sample's slide 2 has no colour map to put the transition after")
        text = text.replace("</p:clrMapOvr>", "</p:clrMapOvr>" + NEWSFLASH, 1)
        # A dark background, so that the transition's frames are far from both pages.
        return re.sub(r"(<p:cSld[^>]*>)", r"\1" + sa.BACKGROUND, text, count=1).encode("utf-8")

    work = os.path.join(tmp, "newsflash")
    os.makedirs(work)
    args.deck = copy_deck(args.samples, work, "newsflash.pptx", slow_newsflash_into_slide2)
    viewer = start(args, work, ["/l", "-AutoPlay", args.deck])
    show = sw.show_window(args.env)
    before = sa.stable_shot(show, args.env, "the show's start")
    region = sw.expected_show_slide(args, work, 1, before[0], before[1])[0:4]
    # Page Down: the page changes, and goes on changing for a while, where
    # a cut stands still on the new page at once.
    xd.press(show, "Next", args.env)
    deadline = time.time() + xd.WAIT
    while True:
        shot = xd.screenshot(show, args.env)
        if shot and shot[:2] == before[:2] and sa.difference(shot, before, region) > 0.05:
            break
        if time.time() > deadline:
            xd.fail("Page Down on slide 1 never left it")
        time.sleep(0.2)
    # The page goes on changing: a later picture differs from the first
    # changed one before the show comes to rest on it (the same picture
    # three times in a row).
    early, last, same = shot, [shot], [0]

    def moving_or_still():
        now = xd.screenshot(show, args.env)
        if not now or now[:2] != early[:2]:
            return None
        if sa.difference(early, now, region) >= 0.05:
            return "moving"
        same[0] = same[0] + 1 if now[2] == last[0][2] else 0
        last[0] = now
        return "still" if same[0] >= 3 else None

    if xd.poll(moving_or_still, "the show neither moved on nor came to rest") == "still":
        xd.fail("the newsflash transition cut to slide 2 at once")
    xd.press(show, "Escape", args.env)
    sw.wait_gone(show, args.env, "Escape")
    window = xd.expect_window("^newsflash.pptx - ", args.env, viewer, "after Escape the main window was not shown")
    xd.press(window, "minus", args.env)
    xd.finish(viewer, "closing the program after the newsflash show")


def preview_corner(expected):
    """The rectangle of the coming slide's picture on the show's page (as the
    show places it) and the page's picture."""
    x0, y0, w, h, rows = expected
    pw, ph = w // 5, h // 5
    margin = max(8, pw // 16)
    return (x0 + w - margin - pw, y0 + h - margin - ph, pw, ph)


def preview_shown(shot, corner, coming):
    """Whether the corner holds the coming slide shrunk to it inside a white
    frame of two pixels: the frame is pure white (the slide's own light
    background is not), and where the coming slide has text or a coloured
    shape the corner has it too."""
    left, top, pw, ph = corner
    frame = [xd.pixel(shot, x, y) for y in (top - 2, top - 1, top + ph, top + ph + 1)
             for x in range(left, left + pw, 3)]
    if sum(1 for p in frame if min(p) >= 250) < len(frame) * 9 // 10:
        return False
    _, _, cw, ch, crows = coming

    def shrunk(x, y):
        """The coming slide's colour over the block of its pixels that the
        corner's pixel stands for."""
        x0, x1 = x * cw // pw, max(x * cw // pw + 1, (x + 1) * cw // pw)
        y0, y1 = y * ch // ph, max(y * ch // ph + 1, (y + 1) * ch // ph)
        n = (x1 - x0) * (y1 - y0)
        return [sum(crows[v][u * 3 + k] for v in range(y0, y1) for u in range(x0, x1)) // n for k in range(3)]

    marked, matched = 0, 0
    for y in range(2, ph - 2):
        for x in range(2, pw - 2, 2):
            want = shrunk(x, y)
            if sum(want) > 600 and max(want) - min(want) < 60:
                continue  # the slide's light background
            marked += 1
            got = xd.pixel(shot, left + x, top + y)
            if max(abs(got[k] - want[k]) for k in range(3)) <= 70:
                matched += 1
    return marked >= 10 and matched * 10 >= marked * 6


def page_preview(args, tmp):
    env = dict(args.env)
    env["XDG_CONFIG_HOME"] = os.path.join(tmp, "config-toolbox")
    tw.write_settings(env["XDG_CONFIG_HOME"])
    args.deck = os.path.abspath(os.path.join(args.samples, "welcome.pptx"))
    viewer = subprocess.Popen([args.viewer, args.deck], env=env, cwd=tmp, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE)
    window = xd.expect_deck_window("^welcome.pptx - ", env, viewer, "the viewer's window did not appear")
    xd.xdotool(env, "windowsize", window, "900", "600")
    xd.wait_until(window, env, lambda s: s[0] == 900 and xd.slide_area_top(s) > 80, "no toolbox above the slide")
    shot = xd.steady_shot(window, env)
    bars = xd.slide_area_top(shot)
    # The home page: Open and Print, a separator, the show's large button
    # and "Slide Preview" beside it, a separator. The large button is as
    # wide as its caption under its picture, which may come near its
    # neighbours: the buttons are told apart in the rows of the pictures.
    spans = tw.spans(shot, 24 + 22, min(24 + 22 + 28, bars - 4), shot[0] - 60)
    separators = [i for i, (a, b) in enumerate(spans) if b - a <= 3]
    if len(separators) < 2 or separators[1] - separators[0] != 3:
        xd.fail("the toolbox's home page shows no show section of two buttons: %r" % (spans,))
    a, b = spans[separators[1] - 1]
    drawn = [y for y in range(24 + 22, bars - 4)
             if any(sum(xd.pixel(shot, x, y)) < sum(xd.pixel(shot, b + 4, y)) - 90 for x in range(a, b))]
    def button(shot):
        return [bytes(shot[2][y][(a - 4) * 3:(b + 4) * 3]) for y in range(drawn[0] - 4, drawn[-1] + 5)]

    off = button(shot)
    xd.xdotool(env, "mousemove", "--window", window, str((a + b) // 2), str((drawn[0] + drawn[-1]) // 2),
               "click", "1")
    xd.xdotool(env, "mousemove", "--window", window, "450", "400")
    # Pressed, the button shows that the preview is on (checked), also with
    # the pointer away from it.
    xd.wait_until(window, env, lambda s: button(s) != off, "Slide Preview does not show that it is on")
    xd.focus(window, env)
    xd.press(window, "F5", env)
    show = sw.show_window(env)
    deadline = time.time() + xd.WAIT
    seen = False
    while not seen and time.time() < deadline:
        shot = xd.screenshot(show, env)
        if shot:
            width, height, _ = shot
            page = sw.expected_show_slide(args, tmp, 1, width, height)
            coming = sw.expected_show_slide(args, tmp, 2, width, height)
            seen = preview_shown(shot, preview_corner(page), coming)
        if not seen:
            time.sleep(0.3)
    xd.press(show, "Escape", env)
    sw.wait_gone(show, env, "Escape")
    xd.close_window(viewer, window, env, "closing the viewer after the show with the slide preview")
    if not seen:
        xd.fail("with Slide Preview pressed the show showed no picture of the coming slide in its corner")


def slide_point(shot, slide_w, slide_h, x, y):
    """The window pixel of the slide point (x, y) in slide units, for a slide
    of slide_w x slide_h units fitted and centred between the bars and the
    status bar."""
    width, height, _ = shot
    bars = xd.top_bars_height(shot)
    area = height - bars - vw.STATUS_BAR
    scale = min(width / slide_w, area / slide_h)
    left = (width - int(slide_w * scale)) // 2
    top = bars + (area - int(slide_h * scale)) // 2
    return left + int(x * scale), top + int(y * scale)


def objects_open(args, tmp):
    deck = os.path.abspath(os.path.join(args.samples, "fidelity.pptx"))
    viewer = start(args, tmp, [deck])
    window = xd.expect_deck_window("^fidelity.pptx - ", args.env, viewer, "the viewer's window did not appear")
    icons = subprocess.run(["xprop", "-id", window, "_NET_WM_ICON"], env=args.env, capture_output=True, text=True,
                           timeout=30).stdout
    for size in ("16 x 16", "32 x 32"):
        if "Icon (%s)" % size not in icons:
            xd.fail("the main window carries no %s icon of the program" % size)
    for _ in range(3):
        xd.press(window, "Next", args.env)
    # Slide 4: the green shape behind the chart shows through it.
    size = (12192000.0, 6858000.0)
    xd.wait_until(window, args.env,
                  lambda s: max(abs(a - b) for a, b in zip(
                      xd.pixel(s, *slide_point(s, size[0], size[1], 7620000, 2743200)), (0x70, 0xAD, 0x47))) < 12,
                  "the slide with the chart was not shown")
    shot = xd.steady_shot(window, args.env)
    for what, (x, y) in (("the chart", (8991600, 3200400)), ("the embedded object", (2057400, 2971800))):
        px, py = slide_point(shot, size[0], size[1], x, y)
        xd.xdotool(args.env, "mousemove", "--window", window, str(px), str(py), "click", "--repeat", "2",
                   "--delay", "80", "1")
        box = xd.expect_window("^Pellimore Viewer$", args.env, viewer,
                               "a double click on %s opened nothing and said nothing" % what)
        xd.answer(box, "Return", args.env, "the message of " + what)
    xd.close_window(viewer, window, args.env, "closing the viewer after opening the slide's objects")


def run(args, tmp):
    splash_status(args, tmp)
    opens_by_content(args, tmp)
    folder_show(args, tmp)
    every_file_named(args, tmp)
    missing_file(args, tmp)
    locked_folder(args, tmp)
    message_at_start(args, tmp)
    show_and_print(args, tmp)
    newsflash(args, tmp)
    page_preview(args, tmp)
    objects_open(args, tmp)
    print("viewer use test passed")
    return 0


def main():
    return xd.run_on_display("viewer-use-", run)


if __name__ == "__main__":
    sys.exit(main())
