#!/usr/bin/env python3
"""A link in a text built paragraph by paragraph, in a show of the real
program on a virtual X display.

The deck is samples/animations.pptx with its text build first: a text of
three paragraphs, each wiping in on a click of its own. The second
paragraph's run links to the deck's third slide. Until its click the
second paragraph is not there: the pointer over its place keeps the arrow
and the emphasis pointer outlines nothing. Once it has wiped in, its letters
show in the theme's link colour, the pointer over them becomes the hand and
the emphasis pointer outlines the paragraph in red (the shape itself stays
hidden: only its text is shown); the first paragraph is outlined too. A
click on the link shows slide 3. Escape ends the show and the program must
close cleanly.

Every wait polls with a time limit. Skipped (status 77) only when Xvfb,
xdotool or import is missing or the X server cannot start.
"""
import os
import subprocess
import sys
import time
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "app"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import show_window_test as sw  # noqa: E402
import xdisplay as xd  # noqa: E402

LINK = (0x05, 0x63, 0xC1)  # the theme's hlink
SLIDE_LINK = ('<Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
              'relationships/slide" Target="slide3.xml"/>')
PLAIN_RUN = '<a:r><a:rPr lang="en-US" dirty="0"></a:rPr><a:t>Each paragraph wipes in</a:t></a:r>'
LINK_RUN = ('<a:r><a:rPr lang="en-US" dirty="0"><a:hlinkClick r:id="rId9" action="ppaction://hlinksldjump"/>'
            '</a:rPr><a:t>Each paragraph wipes in</a:t></a:r>')
ORDER = ('<p:sldIdLst><p:sldId id="256" r:id="rId101"/><p:sldId id="257" r:id="rId102"/>',
         '<p:sldIdLst><p:sldId id="257" r:id="rId102"/><p:sldId id="256" r:id="rId101"/>')


def make_deck(samples, tmp):
    """animations.pptx with the text build (its slide 2) shown first and its
    second paragraph linking to slide3.xml, the show's third slide."""
    source = os.path.join(samples, "animations.pptx")
    target = os.path.join(tmp, "builtlink.pptx")
    with zipfile.ZipFile(source) as zin, zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as zout:
        for item in zin.infolist():
            data = zin.read(item.filename)
            text = None
            if item.filename == "ppt/slides/slide2.xml":
                text = data.decode("utf-8")
                if PLAIN_RUN not in text or 'build="p"' not in text:
                    xd.fail("the sample's slide 2 lost its text build")
                text = text.replace(PLAIN_RUN, LINK_RUN, 1)
            elif item.filename == "ppt/slides/_rels/slide2.xml.rels":
                text = data.decode("utf-8").replace("</Relationships>", SLIDE_LINK + "</Relationships>", 1)
            elif item.filename == "ppt/presentation.xml":
                text = data.decode("utf-8")
                if ORDER[0] not in text:
                    xd.fail("the sample's slide list changed")
                text = text.replace(*ORDER)
            zout.writestr(item, text.encode("utf-8") if text is not None else data)
    return target


def differs(a, b):
    return max(abs(a[i] - b[i]) for i in range(3)) > 40


def paragraph_bands(shot, page):
    """The rows and columns (window pixels) of the built text's paragraphs:
    where the slide as deck-render draws it (every paragraph shown) differs
    from the show before its first click (none shown), in bands of rows."""
    _, _, rows = shot
    x0, y0, w, h, want = page
    marked = []
    # The toolbar stands in the page's lower-left corner: the bottom fifth
    # is left out (the text stands above it).
    for y in range(0, h * 4 // 5):
        xs = [x for x in range(0, w) if differs(rows[y0 + y][(x0 + x) * 3:(x0 + x) * 3 + 3],
                                                  want[y][x * 3:x * 3 + 3])]
        if len(xs) > 2:
            marked.append((y, min(xs), max(xs)))
    bands = []
    for y, left, right in marked:
        if bands and y - bands[-1][1] <= 4:
            top, _, l0, r0 = bands[-1]
            bands[-1] = (top, y, min(l0, left), max(r0, right))
        else:
            bands.append((y, y, left, right))
    return [(x0 + left, y0 + top, x0 + right + 1, y0 + bottom + 1) for top, bottom, left, right in bands
            if bottom - top >= 8]


def count_colour(shot, area, colour):
    _, _, rows = shot
    left, top, right, bottom = area
    return sum(1 for y in range(top, bottom) for x in range(left, right)
               if all(abs(rows[y][x * 3 + i] - colour[i]) <= 40 for i in range(3)))


def red_around(shot, area, grow=30):
    """The red (emphasis) pixels in and around the area."""
    width, height, rows = shot
    left, top, right, bottom = area
    return sum(1 for y in range(max(top - grow, 0), min(bottom + grow, height))
               for x in range(max(left - grow, 0), min(right + grow, width)) if sw.is_red(rows[y][x * 3:x * 3 + 3]))


def centre_left(area):
    """A point on the first word of a paragraph (past its bullet)."""
    left, top, right, bottom = area
    return left + min(70, (right - left) // 4), (top + bottom) // 2


def cursor(env):
    sw.keep_pointer_awake(env)
    image = xd.cursor_image(env)
    if image is None:
        xd.fail("the pointer's picture cannot be read (XFIXES)")
    return image[4]


def shown_cursor(env):
    """The pointer's picture once it has settled. A pointer at rest hides
    itself and a move shows it again once the show has taken the move, so on a
    busy machine a read can find it hidden: the picture is read until two
    reads agree and it draws something."""
    def settled():
        first = cursor(env)
        time.sleep(0.3)
        second = cursor(env)
        return second if first == second and any(p >> 24 for p in second) else None
    return xd.poll(settled, "the pointer's picture never settled")


def advance(show, env, count, band, what):
    """Page Down, and waits for the band's letters to appear."""
    before = xd.screenshot(show, env)
    xd.press(show, "Next", env)

    def shown():
        shot = xd.screenshot(show, env)
        if not shot or shot[:2] != before[:2]:
            return None
        left, top, right, bottom = band
        changed = sum(1 for y in range(top, bottom) for x in range(left, right)
                      if differs(shot[2][y][x * 3:x * 3 + 3], before[2][y][x * 3:x * 3 + 3]))
        return shot if changed > 50 else None
    return xd.poll(shown, what + ": paragraph %d never appeared" % count)


def run(args, tmp):
    env = args.env
    args.deck = make_deck(args.samples, tmp)
    viewer = subprocess.Popen([args.viewer, "/l", "-AutoPlay", args.deck], env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE)
    show = sw.show_window(env)
    shot = xd.poll(lambda: xd.screenshot(show, env), "the show window gave no screenshot")
    width, height, _ = shot
    page = sw.expected_show_slide(args, tmp, 1, width, height)
    x0, y0, w, h, _ = page
    rest = (x0 + w - 8, y0 + h // 2)  # right of every shape
    sw.pointer_to(show, *rest, env)
    arrow = shown_cursor(env)

    # Before the first click the text is hidden: three bands of letters
    # where deck-render draws them.
    def three_bands():
        shot = xd.screenshot(show, env)
        bands = paragraph_bands(shot, page) if shot and shot[:2] == (width, height) else []
        return bands if len(bands) == 3 else None
    bands = xd.poll(three_bands, "the show's start never showed slide 1 with its three paragraphs hidden")
    first, second, _ = bands

    # The first paragraph wipes in. Over the place of the second, not there
    # yet: the arrow, and no emphasis.
    advance(show, env, 1, first, "the first Page Down")
    sw.pointer_to(show, *centre_left(second), env)
    for _ in range(5):
        if shown_cursor(env) != arrow:
            xd.fail("the pointer over the second paragraph's empty place is not the arrow")
        shot = xd.screenshot(show, env)
        if shot and red_around(shot, second, 0) > 0:
            xd.fail("the emphasis outlined the second paragraph before it appeared")
        time.sleep(0.2)
    # The first paragraph is shown: the emphasis outlines it.
    sw.pointer_to(show, *centre_left(first), env)
    xd.poll(lambda: sw.keep_pointer_awake(env) or red_around(xd.screenshot(show, env), first) > 30,
            "the emphasis pointer never outlined the first paragraph (shown by its build)")

    # The second paragraph wipes in, its letters in the link colour.
    sw.pointer_to(show, *rest, env)
    shot = advance(show, env, 2, second, "the second Page Down")

    def link_coloured():
        shot = xd.screenshot(show, env)
        return shot and count_colour(shot, second, LINK) > 40 and red_around(shot, second, 0) == 0
    xd.poll(link_coloured, "the built link never showed in the link colour %02X%02X%02X" % LINK)

    # Over it: the hand, and the emphasis outline.
    sw.pointer_to(show, *centre_left(second), env)
    xd.poll(lambda: shown_cursor(env) != arrow, "the pointer over the built link never became the hand")
    xd.poll(lambda: sw.keep_pointer_awake(env) or red_around(xd.screenshot(show, env), second) > 30,
            "the emphasis pointer never outlined the built link's paragraph")

    # The click follows the link to slide 3.
    sw.pointer_to(show, *centre_left(second), env, click=True)
    sw.pointer_to(show, *rest, env)
    sw.wait_for_show_slide(args, tmp, show, 3, "a click on the built link")

    xd.press(show, "Escape", env)
    sw.wait_gone(show, env, "Escape")
    main_window = xd.expect_window("^builtlink.pptx - ", env, viewer, "after Escape the main window was not shown")
    xd.press(main_window, "minus", env)
    xd.finish(viewer, "closing the program after the show")
    print("show built link test passed")
    return 0


def main():
    return xd.run_on_display("show-built-link-", run)


if __name__ == "__main__":
    sys.exit(main())
