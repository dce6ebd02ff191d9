#!/usr/bin/env python3
"""The viewer program in a real window on a virtual X display (Xvfb).

It opens a sample deck, takes screenshots of its window (ImageMagick's
`import`), checks that the slide area matches `deck-render --png` of the same
slide at the same size, moves to the next slide with Page Down (xdotool) and
sees it, and closes the window with the show's end key; the program must end
with status 0 and no leak under AddressSanitizer. A list whose first deck
cannot be opened shows the message box, and after it is answered the program
shows the deck that opened and stays usable; a single deck that cannot be
opened leads from the message to the open dialog, where another deck opens.
A slide whose shapes' links lead nowhere shows whole.

Every wait polls with a time limit. The test is skipped (status 77) only when
Xvfb, xdotool or import is missing or the X server cannot start.
"""
import os
import re
import subprocess
import sys
import time
import zipfile

from xdisplay import (WAIT, answer, caption_spans, expect_deck_window, expect_window, fail, finish, matches, press, read_png,
                      run_on_display, screenshot, steady_shot, text_bands, top_bars_height, wait_until)


# The height of the status bar along the bottom (the bars along the top are
# measured in each picture).
STATUS_BAR = 24


def expected_slide(args, tmp, deck, slide, width, height):
    """The slide as deck-render draws it at the size the window shows it,
    with its place in the window."""
    # The frame fits the slide's 96-dpi size (4:3 decks: 960 x 720) into the
    # client area and shows the page without the last column and row that
    # the renderer adds.
    scale = min(width / 960.0, height / 720.0)
    out = os.path.join(tmp, "expected-%s-%dx%d" % (os.path.basename(deck), width, height))
    if not os.path.isdir(out):
        subprocess.run([args.render, deck, "--png", out, "--scale", repr(scale)], env=args.env, check=True,
                       capture_output=True, timeout=600)
    w, h, rows = read_png(os.path.join(out, "slide-%03d.png" % slide))
    w, h = min(w - 1, width), min(h - 1, height)
    return (width - w) // 2, (height - h) // 2, w, h, [r[:w * 3] for r in rows[:h]]


def wait_for_slide(args, tmp, window, slide, what):
    deadline = time.time() + WAIT
    expected = None
    while time.time() < deadline:
        shot = screenshot(window, args.env)
        if shot:
            width, height, _ = shot
            # The slide area lies between the bars at the top and the status
            # bar.
            bars = top_bars_height(shot)
            height -= bars + STATUS_BAR
            if expected is None or expected[0:3] != (width, height, bars):
                x, y, w, h, rows = expected_slide(args, tmp, args.deck, slide, width, height)
                expected = (width, height, bars, (x, y + bars, w, h, rows))
            if matches(shot, expected[3]):
                return
        time.sleep(0.3)
    fail(what + ": the window never showed slide %d as deck-render draws it" % slide)


def run(args, tmp):
    env = args.env
    args.deck = os.path.abspath(os.path.join(args.samples, "welcome.pptx"))

    # A deck in the window, Page Down, and the show's end key.
    viewer = subprocess.Popen([args.viewer, args.deck], env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE)
    window = expect_deck_window("^welcome.pptx - ", env, viewer, "the viewer's window did not appear")
    wait_for_slide(args, tmp, window, 1, "the first slide")
    press(window, "Next", env)
    wait_for_slide(args, tmp, window, 2, "after Page Down")
    press(window, "minus", env)
    finish(viewer, "closing the window")

    # A list whose first deck is not a presentation: the message box, then
    # the deck that opened, still usable.
    bad = os.path.join(tmp, "broken.pptx")
    with open(bad, "wb") as f:
        f.write(b"PK\x03\x04 this is not a whole package")
    listing = os.path.join(tmp, "decks.txt")
    with open(listing, "w") as f:
        f.write(bad + "\n" + args.deck + "\n")
    viewer = subprocess.Popen([args.viewer, listing], env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE)
    box = expect_window("^Pellimore Viewer$", env, viewer, "no message box for the deck that cannot be opened")
    answer(box, "Return", env, "the message box")
    window = expect_deck_window("^welcome.pptx - ", env, viewer, "after the message the good deck was not shown")
    wait_for_slide(args, tmp, window, 1, "after the message box")
    press(window, "End", env)
    wait_for_slide(args, tmp, window, 6, "after End")
    press(window, "minus", env)
    finish(viewer, "closing after the message box")

    # A single deck that cannot be opened: the message, then the open
    # dialog, through which another deck opens; the program ends cleanly
    # after the dialog's toolkit objects were made.
    viewer = subprocess.Popen([args.viewer, bad], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    box = expect_window("^Pellimore Viewer$", env, viewer,
                        "no message box for the single deck that cannot be opened")
    wait_until(box, env, message_box_laid_out,
               "the message box's text touches its top edge or its button runs from edge to edge")
    answer(box, "Return", env, "the message box")
    dialog = expect_window("^Open$", env, viewer, "the open dialog did not follow the message")
    # Ctrl+L shows the place's entry: typing waits for it.
    before = steady_shot(dialog, env, "the open dialog kept changing")
    press(dialog, "ctrl+l", env)
    wait_until(dialog, env, lambda shot: shot[2] != before[2], "Ctrl+L showed no entry in the open dialog")
    subprocess.run(["xdotool", "type", "--delay", "20", args.deck], env=env, check=True, timeout=60)
    answer(dialog, "Return", env, "the open dialog")
    window = expect_deck_window("^welcome.pptx - ", env, viewer, "the deck chosen in the open dialog was not shown")
    wait_for_slide(args, tmp, window, 1, "after the open dialog")
    press(window, "minus", env)
    finish(viewer, "closing after the open dialog")

    # A slide whose shapes' links lead nowhere (a jump to a slide part the
    # package lacks, to a part that is no slide, a file of an unknown id)
    # shows whole, as deck-render draws the same slide without the links.
    links, plain = os.path.join(tmp, "links.pptx"), os.path.join(tmp, "plain.pptx")
    write_deck_with_a_box(args.deck, links, with_links=True)
    write_deck_with_a_box(args.deck, plain, with_links=False)
    viewer = subprocess.Popen([args.viewer, links], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    window = expect_deck_window("^links.pptx - ", env, viewer, "the deck whose links lead nowhere was not shown")
    shown = args.deck
    args.deck = plain
    wait_for_slide(args, tmp, window, 1, "a slide whose links lead nowhere")
    args.deck = shown
    press(window, "minus", env)
    finish(viewer, "closing the deck whose links lead nowhere")

    # A deck without slides: an empty slide area (not the master's prompts),
    # "No slides" in the status bar, and Print and Show Presentations grey on
    # the toolbar beside Open.
    empty = os.path.join(tmp, "noslides.pptx")
    write_deck_without_slides(args.deck, empty)
    viewer = subprocess.Popen([args.viewer, empty], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    window = expect_window("^noslides.pptx - ", env, viewer, "the deck without slides was not shown")

    def empty_and_grey(shot):
        width, height, rows = shot
        bars = top_bars_height(shot)
        area = [tuple(rows[y][x * 3:x * 3 + 3]) for y in range(bars + 4, height - STATUS_BAR - 4, 7)
                for x in range(4, width - 4, 7)]
        if len(set(area)) != 1:
            return False
        bands = [b for b in text_bands(shot, 0, bars - 1) if b[1] - b[0] > 3]
        if len(bands) != 2:
            return False
        captions = [c for c in caption_spans(shot, bands[1][0], bands[1][1]) if c[1] - c[0] > 8]

        def darkest(span):
            return min(max(rows[y][x * 3:x * 3 + 3]) for y in range(bands[1][0], bands[1][1])
                       for x in range(span[0], span[1]))
        return len(captions) >= 3 and all(darkest(c) > darkest(captions[0]) + 40 for c in (captions[1], captions[-1]))
    wait_until(window, env, empty_and_grey,
               "a deck without slides drew something in the slide area or left Print and Show enabled")
    press(window, "minus", env)
    finish(viewer, "closing the deck without slides")

    # In a dark theme the enabled Next and Last buttons stand out from the
    # bar: some of their pixels reach 4.5:1 against it.
    dark = dict(env, GTK_THEME="Adwaita:dark")
    viewer = subprocess.Popen([args.viewer, args.deck], env=dark, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    window = expect_deck_window("^welcome.pptx - ", dark, viewer, "the viewer's window did not appear in a dark theme")

    def readable(shot):
        width, height, rows = shot
        bars = top_bars_height(shot)
        bands = [b for b in text_bands(shot, 0, bars - 1) if b[1] - b[0] > 3]
        if len(bands) != 2:
            return False
        top, end = bands[1]
        face = tuple(rows[top][(width - 3) * 3:(width - 3) * 3 + 3])
        if luminance(face) > 0.2:
            return False  # not the dark theme's bar yet
        captions = [c for c in caption_spans(shot, top, end) if c[1] - c[0] > 8]
        if len(captions) < 7:
            return False
        return all(max(contrast(tuple(rows[y][x * 3:x * 3 + 3]), face) for y in range(top, end)
                       for x in range(span[0], span[1])) >= 4.5 for span in captions[4:6])
    wait_until(window, dark, readable, "in a dark theme Next and Last are below 4.5:1 against the toolbar")
    press(window, "minus", dark)
    finish(viewer, "closing the window in a dark theme")
    print("viewer window test passed")
    return 0


def luminance(colour):
    def channel(value):
        value /= 255.0
        return value / 12.92 if value <= 0.03928 else ((value + 0.055) / 1.055) ** 2.4
    r, g, b = colour
    return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b)


def contrast(a, b):
    high, low = sorted((luminance(a), luminance(b)), reverse=True)
    return (high + 0.05) / (low + 0.05)


def message_box_laid_out(shot):
    """The text stands off the box's top edge, and the button at the bottom
    right leaves the left half of its rows plain."""
    width, height, rows = shot
    face = tuple(rows[2][6:9])

    def plain(y, x0, x1):
        return all(tuple(rows[y][x * 3:x * 3 + 3]) == face for x in range(x0, x1))
    marked = [y for y in range(height) if not plain(y, 0, width)]
    if not marked or marked[0] < 8:
        return False
    # The button: the rows from the last marked row up to the gap above it.
    last = marked[-1]
    first = last
    while first - 1 in marked:
        first -= 1
    return last - first > 12 and all(plain(y, 0, width // 2) for y in range(first, last + 1))


def write_deck_without_slides(deck, target):
    """A copy of the deck whose presentation lists no slides."""
    with zipfile.ZipFile(deck) as source, zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as copy:
        for item in source.infolist():
            data = source.read(item.filename)
            if item.filename == "ppt/presentation.xml":
                data = re.sub(rb"<p:sldIdLst>.*?</p:sldIdLst>", b"", data, flags=re.S)
            copy.writestr(item, data)


def write_deck_with_a_box(deck, target, with_links):
    """A copy of the deck whose first slide holds a green box more; with
    links, the box jumps to a slide part the package lacks and, hovered,
    opens a file of an id the slide does not have, and the title jumps to
    the slide's layout."""
    box_links = (b'<a:hlinkClick r:id="rIdGone" action="ppaction://hlinksldjump"/>'
                 b'<a:hlinkHover r:id="rId404" action="ppaction://hlinkfile"/>') if with_links else b""
    box = (b'<p:sp><p:nvSpPr><p:cNvPr id="9" name="Box">' + box_links + b'</p:cNvPr><p:cNvSpPr/><p:nvPr/>'
           b'</p:nvSpPr><p:spPr><a:xfrm><a:off x="457200" y="457200"/><a:ext cx="1371600" cy="914400"/>'
           b'</a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val="20A030"/>'
           b'</a:solidFill></p:spPr></p:sp>')
    with zipfile.ZipFile(deck) as source, zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as copy:
        for item in source.infolist():
            data = source.read(item.filename)
            if item.filename == "ppt/slides/slide1.xml":
                if b"</p:spTree>" not in data or b'name="Title 1"/>' not in data:
                    fail("the first slide has no shape tree or no title")
                data = data.replace(b"</p:spTree>", box + b"</p:spTree>", 1)
                if with_links:
                    data = data.replace(b'name="Title 1"/>', b'name="Title 1"><a:hlinkClick r:id="rId1" '
                                        b'action="ppaction://hlinksldjump"/></p:cNvPr>', 1)
            elif item.filename == "ppt/slides/_rels/slide1.xml.rels" and with_links:
                data = data.replace(b"</Relationships>",
                                    b'<Relationship Id="rIdGone" Type="http://schemas.openxmlformats.org/'
                                    b'officeDocument/2006/relationships/slide" Target="slide99.xml"/>'
                                    b"</Relationships>")
            copy.writestr(item, data)


def main():
    return run_on_display("viewer-window-", run)


if __name__ == "__main__":
    sys.exit(main())
