#!/usr/bin/env python3
"""A show follows the deck's show settings and its custom-show links, in the
real program on a virtual X display.

A copy of the welcome deck whose show settings loop runs with
`/l -AutoPlay DECK`: after its last slide Page Down shows slide 1 again (not
the end page), the next Page Down slide 2, and Escape ends the show.

A copy whose first slide has a box linked to a custom show of slides 4 and
5: a click on the box shows slide 4, Page Down slide 5, and the next Page
Down the end page (the custom show is the show now); Escape ends the show.
A copy whose show settings select a custom show none of whose slides is left
in the deck shows only the end page.
The program must end with status 0 and no sanitizer report.

Every wait polls with a time limit. The test is skipped (status 77) only when
Xvfb, xdotool or import is missing or the X server cannot start.
"""
import os
import subprocess
import sys
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "app"))
import show_window_test as sw  # noqa: E402
import xdisplay as xd  # noqa: E402

LOOPING = (b'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
           b'<p:presentationPr xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" '
           b'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" '
           b'xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main">'
           b'<p:showPr loop="1" useTimings="0"><p:sldAll/></p:showPr></p:presentationPr>')

# Slides 4 and 5 of the welcome deck (their relationships in the
# presentation part) as custom show 0.
CUSTOM_SHOWS = (b'<p:custShowLst><p:custShow name="Pictures and table" id="0"><p:sldLst>'
                b'<p:sld r:id="rId104"/><p:sld r:id="rId105"/></p:sldLst></p:custShow></p:custShowLst>')

# A custom show whose slides have all left the deck, and show settings that
# select it.
EMPTIED_SHOW = b'<p:custShowLst><p:custShow name="Gone" id="0"><p:sldLst/></p:custShow></p:custShowLst>'

CUSTOM_SELECTED = LOOPING.replace(b'loop="1" useTimings="0"><p:sldAll/>', b'useTimings="0"><p:custShow id="0"/>')

# A filled box on the slide's lower right, 8 to 9.5 inches across and 6 to 7
# inches down, whose click starts custom show 0.
LINKED_BOX = (b'<p:sp><p:nvSpPr><p:cNvPr id="10" name="Link">'
              b'<a:hlinkClick r:id="" action="ppaction://customshow?id=0&amp;return=true"/></p:cNvPr>'
              b'<p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm><a:off x="7315200" y="5486400"/>'
              b'<a:ext cx="1371600" cy="914400"/></a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom>'
              b'<a:solidFill><a:srgbClr val="2E75B6"/></a:solidFill></p:spPr></p:sp>')


def copy_with(source, target, change):
    """The package copied, each part's bytes passed through change(name,
    bytes)."""
    with zipfile.ZipFile(source) as src, zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as out:
        for item in src.infolist():
            out.writestr(item, change(item.filename, src.read(item.filename)))


def start_show(args, deck):
    args.deck = deck
    viewer = subprocess.Popen([args.viewer, "/l", "-AutoPlay", deck], env=args.env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE)
    return viewer, sw.show_window(args.env)


def end_program(args, viewer, show, name, what):
    xd.press(show, "Escape", args.env)
    sw.wait_gone(show, args.env, what)
    main_window = xd.expect_window("^" + name + " - ", args.env, viewer, what + ": the main window was not shown")
    xd.press(main_window, "minus", args.env)
    xd.finish(viewer, what)


def run(args, tmp):
    env = args.env
    welcome = os.path.join(args.samples, "welcome.pptx")

    # The looping show comes back to slide 1 after slide 6.
    looping = os.path.join(tmp, "looping.pptx")
    copy_with(welcome, looping, lambda name, data: LOOPING if name == "ppt/presProps.xml" else data)
    viewer, show = start_show(args, looping)
    sw.wait_for_show_slide(args, tmp, show, 1, "the looping show's start")
    xd.press(show, "End", env)
    sw.wait_for_show_slide(args, tmp, show, sw.SLIDES, "End in the looping show")
    xd.press(show, "Next", env)
    sw.wait_for_show_slide(args, tmp, show, 1, "Page Down after the last slide of a looping show")
    xd.press(show, "Next", env)
    sw.wait_for_show_slide(args, tmp, show, 2, "Page Down after the looping show started again")
    end_program(args, viewer, show, "looping.pptx", "Escape in the looping show")

    # A click on the linked box plays the custom show.
    def linked(name, data):
        if name == "ppt/presentation.xml":
            return data.replace(b"<p:defaultTextStyle>", CUSTOM_SHOWS + b"<p:defaultTextStyle>")
        if name == "ppt/slides/slide1.xml":
            return data.replace(b"</p:spTree>", LINKED_BOX + b"</p:spTree>")
        return data

    custom = os.path.join(tmp, "custom.pptx")
    copy_with(welcome, custom, linked)
    # Its slides are drawn apart from the first deck's (slide 1 has the box).
    tmp = os.path.join(tmp, "custom")
    os.makedirs(tmp)
    viewer, show = start_show(args, custom)
    first = sw.wait_for_show_slide(args, tmp, show, 1, "the show with the link's start")
    x0, y0, w, h, _ = first
    sw.pointer_to(show, x0 + w * 875 // 1000, y0 + h * 65 // 75, env, click=True)
    sw.wait_for_show_slide(args, tmp, show, 4, "a click on the box linked to the custom show")
    xd.press(show, "Next", env)
    sw.wait_for_show_slide(args, tmp, show, 5, "Page Down in the custom show")
    xd.press(show, "Next", env)
    sw.wait_for_end_page(args, show)
    end_program(args, viewer, show, "custom.pptx", "Escape after the custom show")

    # The settings select a custom show whose slides have all left the
    # deck: the show has nothing but its end page to play.
    def emptied(name, data):
        if name == "ppt/presentation.xml":
            return data.replace(b"<p:defaultTextStyle>", EMPTIED_SHOW + b"<p:defaultTextStyle>")
        if name == "ppt/presProps.xml":
            return CUSTOM_SELECTED
        return data

    gone = os.path.join(tmp, "gone.pptx")
    copy_with(welcome, gone, emptied)
    viewer, show = start_show(args, gone)
    sw.wait_for_end_page(args, show)
    end_program(args, viewer, show, "gone.pptx", "Escape in the show of the emptied custom show")
    print("show settings test passed")
    return 0


def main():
    return xd.run_on_display("show-settings-", run)


if __name__ == "__main__":
    sys.exit(main())
