#!/usr/bin/env python3
"""Action buttons and a mouse-over link in a show of the real program on a
virtual X display.

The deck is samples/welcome.pptx (six slides) whose slide 3 holds the five
jumping action buttons as the program inserts and saves them (back, forward,
beginning, end and home, each with the show jump its picture shows and a
highlight on click) and a text box whose one run has a mouse-over link
alone: to slide 5, with the tooltip "Over to five". In the show, the pointer
over the run is the hand (not the pointer over the slide elsewhere) and
resting there shows the tooltip in a window of its own; a click on the run
shows slide 5. From slide 3 each button shows the slide it names: back
slide 2, forward slide 4, beginning slide 1, end slide 6, home slide 1.

Every wait polls with a time limit. Skipped (status 77) only when Xvfb,
xdotool or import is missing, the X server cannot start or its pointer image
cannot be read.
"""
import os
import subprocess
import sys
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "app"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import show_pointer_window_test as sp  # noqa: E402
import show_table_link_test as stl  # noqa: E402
import show_window_test as sw  # noqa: E402
import xdisplay as xd  # noqa: E402

SHOTS = os.environ.get("QEL_SHOW_BUTTONS_SHOTS")
EMU_WIDTH, EMU_HEIGHT = 9144000, 6858000
# The buttons along the slide's bottom: 0.7 inch squares from 0.5 inch
# across, 1.1 inches apart, 6.4 inches down; each with the slide the show
# moves to from slide 3.
BUTTON_SIDE, BUTTON_Y = 640080, 5852160
BUTTONS = [("actionButtonBackPrevious", "previousslide", 2), ("actionButtonForwardNext", "nextslide", 4),
           ("actionButtonBeginning", "firstslide", 1), ("actionButtonEnd", "lastslide", 6),
           ("actionButtonHome", "firstslide", 1)]
# The text box with the mouse-over link: 0.5 to 7.5 inches across, 4.9 to
# 5.7 down.
HOVER_BOX = ('<p:sp><p:nvSpPr><p:cNvPr id="40" name="Hover text"/><p:cNvSpPr txBox="1"/><p:nvPr/></p:nvSpPr>'
             '<p:spPr><a:xfrm><a:off x="457200" y="4480560"/><a:ext cx="6400800" cy="731520"/></a:xfrm>'
             '<a:prstGeom prst="rect"><a:avLst/></a:prstGeom><a:noFill/></p:spPr>'
             '<p:txBody><a:bodyPr wrap="none"/><a:lstStyle/><a:p><a:r><a:rPr lang="en-US" sz="4000" b="1">'
             '<a:hlinkMouseOver r:id="rIdOver" action="ppaction://hlinksldjump" tooltip="Over to five"/>'
             '</a:rPr><a:t>HHHHHHHHHH</a:t></a:r></a:p></p:txBody></p:sp>')
HOVER_REL = ('<Relationship Id="rIdOver" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
             'relationships/slide" Target="slide5.xml"/>')


def button_x(index):
    return 457200 + index * 1005840


def button(index, preset, jump):
    return ('<p:sp><p:nvSpPr><p:cNvPr id="%d" name="Action Button %d"><a:hlinkClick r:id="" '
            'action="ppaction://hlinkshowjump?jump=%s" highlightClick="1"/></p:cNvPr><p:cNvSpPr/>'
            '<p:nvPr userDrawn="1"/></p:nvSpPr><p:spPr><a:xfrm><a:off x="%d" y="%d"/><a:ext cx="%d" cy="%d"/>'
            '</a:xfrm><a:prstGeom prst="%s"><a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val="4472C4"/>'
            '</a:solidFill></p:spPr></p:sp>'
            % (30 + index, index + 1, jump, button_x(index), BUTTON_Y, BUTTON_SIDE, BUTTON_SIDE, preset))


def make_deck(samples, tmp):
    source = os.path.join(samples, "welcome.pptx")
    target = os.path.join(tmp, "buttons.pptx")
    shapes = HOVER_BOX + "".join(button(i, preset, jump) for i, (preset, jump, _) in enumerate(BUTTONS))
    with zipfile.ZipFile(source) as zin, zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as zout:
        for item in zin.infolist():
            data = zin.read(item.filename)
            if item.filename == "ppt/slides/slide3.xml":
                text = data.decode("utf-8")
                if "</p:spTree>" not in text or 'xmlns:r=' not in text:
                    xd.fail("the sample's slide 3 changed")
                data = text.replace("</p:spTree>", shapes + "</p:spTree>", 1).encode("utf-8")
            elif item.filename == "ppt/slides/_rels/slide3.xml.rels":
                text = data.decode("utf-8")
                if "</Relationships>" not in text:
                    xd.fail("the sample's slide 3 has no relationships")
                data = text.replace("</Relationships>", HOVER_REL + "</Relationships>", 1).encode("utf-8")
            zout.writestr(item, data)
    return target


def at(page, x, y):
    """The window point of a slide point (EMU)."""
    x0, y0, w, h, _ = page
    return x0 + x * w // EMU_WIDTH, y0 + y * h // EMU_HEIGHT


def to_slide_3(args, tmp, show):
    xd.press(show, "3", args.env)
    xd.press(show, "Return", args.env)
    return sw.wait_for_show_slide(args, tmp, show, 3, "after typing 3 and Enter")


def run(args, tmp):
    env = args.env
    if xd.cursor_image(env) is None:
        print("SKIP: the X server's pointer image cannot be read")
        return xd.SKIP
    args.deck = make_deck(args.samples, tmp)
    viewer = subprocess.Popen([args.viewer, "/l", "-AutoPlay", args.deck], env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE)
    show = sw.show_window(env)
    sw.wait_for_show_slide(args, tmp, show, 1, "the show's start")
    page = to_slide_3(args, tmp, show)
    if SHOTS:
        xd.keep_screen(SHOTS, env, "buttons-slide-3")

    # The mouse-over link: the hand over its letters, its tooltip when the
    # pointer rests there, and a click follows it.
    plain = at(page, 8229600, 3200400)
    run_point = at(page, 457200 + 1371600, 4480560 + 365760)
    over_plain = stl.pointer_at(show, *plain, env)
    xd.poll(lambda: stl.pointer_at(show, *run_point, env) != over_plain,
            "the pointer over the mouse-over link is the pointer over the slide")
    xd.hover(show, env, run_point[0], run_point[1], lambda: sp.tooltip_window(env, show),
             "resting on the mouse-over link shows no tooltip")
    if SHOTS:
        xd.keep_screen(SHOTS, env, "buttons-hover-tooltip")
    sw.pointer_to(show, *run_point, env, click=True)
    sw.wait_for_show_slide(args, tmp, show, 5, "a click on the mouse-over link")
    sw.pointer_to(show, *plain, env)

    # Each button from slide 3 shows the slide its picture names.
    for index, (preset, _, slide) in enumerate(BUTTONS):
        page = to_slide_3(args, tmp, show)
        centre = at(page, button_x(index) + BUTTON_SIDE // 2, BUTTON_Y + BUTTON_SIDE // 2)
        sw.pointer_to(show, *centre, env, click=True)
        sw.wait_for_show_slide(args, tmp, show, slide, "a click on the %s button" % preset)
        sw.pointer_to(show, *plain, env)

    xd.press(show, "Escape", env)
    sw.wait_gone(show, env, "Escape")
    main_window = xd.expect_window("^buttons.pptx - ", env, viewer, "after Escape the main window was not shown")
    xd.press(main_window, "minus", env)
    xd.finish(viewer, "closing the program after the show")
    print("show buttons and hover test passed")
    return 0


def main():
    return xd.run_on_display("show-buttons-", run)


if __name__ == "__main__":
    sys.exit(main())
