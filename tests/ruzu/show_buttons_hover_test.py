#!/usr/bin/env python3
"""Action buttons and mouse-over links in a show of the real program on a
virtual X display.

The deck is samples/welcome.pptx (six slides) whose slide 3 gets the five
jumping action buttons through the program's own insertion of shapes
(make-button-deck: back, forward, beginning, end and home, each given the
show jump its picture shows and a highlight on click by the insertion, and
saved by the program), then, as a file holds them, a text box whose one run
has a mouse-over link alone (to slide 5, with the tooltip "Over to five")
and a table whose cell holds a run with a mouse-over link alone (to slide
6, "Cell over to six"). In the show, the pointer over either run is the hand
(not the pointer over the slide elsewhere) and resting there shows the
link's tooltip in a window of its own; a click on the run follows the link.
From slide 3 each button shows the slide it names: back slide 2, forward
slide 4, beginning slide 1, end slide 6, home slide 1.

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
R_NS = 'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
# The buttons along the slide's bottom: 0.7 inch squares from 0.5 inch
# across, 1.1 inches apart, 6.4 inches down; each with the preset the
# insertion takes and the slide the show moves to from slide 3.
BUTTON_SIDE, BUTTON_Y = 640080, 5852160
BUTTONS = [("back", 900, 2), ("forward", 901, 4), ("beginning", 902, 1), ("end", 903, 6), ("home", 904, 1)]
# The text box with the mouse-over link: 0.5 to 7.5 inches across, 4.9 to
# 5.7 down.
HOVER_BOX = ('<p:sp ' + R_NS + '><p:nvSpPr><p:cNvPr id="40" name="Hover text"/><p:cNvSpPr txBox="1"/><p:nvPr/>'
             '</p:nvSpPr><p:spPr><a:xfrm><a:off x="457200" y="4480560"/><a:ext cx="6400800" cy="731520"/></a:xfrm>'
             '<a:prstGeom prst="rect"><a:avLst/></a:prstGeom><a:noFill/></p:spPr>'
             '<p:txBody><a:bodyPr wrap="none"/><a:lstStyle/><a:p><a:r><a:rPr lang="en-US" sz="4000" b="1">'
             '<a:hlinkMouseOver r:id="rIdOver" action="ppaction://hlinksldjump" tooltip="Over to five"/>'
             '</a:rPr><a:t>HHHHHHHHHH</a:t></a:r></a:p></p:txBody></p:sp>')
# A table of one cell right of the buttons (6.2 to 9.4 inches across, 5.9 to
# 6.7 down) whose run has a mouse-over link alone.
CELL_TABLE = ('<p:graphicFrame ' + R_NS + '><p:nvGraphicFramePr><p:cNvPr id="41" name="Hover table"/>'
              '<p:cNvGraphicFramePr><a:graphicFrameLocks noGrp="1"/></p:cNvGraphicFramePr><p:nvPr/>'
              '</p:nvGraphicFramePr><p:xfrm><a:off x="5669280" y="5394960"/><a:ext cx="2926080" cy="731520"/>'
              '</p:xfrm><a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/table">'
              '<a:tbl><a:tblPr/><a:tblGrid><a:gridCol w="2926080"/></a:tblGrid><a:tr h="731520"><a:tc><a:txBody>'
              '<a:bodyPr/><a:lstStyle/><a:p><a:r><a:rPr lang="en-US" sz="2800" b="1">'
              '<a:hlinkMouseOver r:id="rIdCellOver" action="ppaction://hlinksldjump" tooltip="Cell over to six"/>'
              '</a:rPr><a:t>OOOOOO</a:t></a:r></a:p></a:txBody><a:tcPr><a:noFill/></a:tcPr></a:tc></a:tr>'
              '</a:tbl></a:graphicData></a:graphic></p:graphicFrame>')
SLIDE_REL = ('<Relationship Id="%s" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
             'relationships/slide" Target="%s"/>')
HOVER_RELS = SLIDE_REL % ("rIdOver", "slide5.xml") + SLIDE_REL % ("rIdCellOver", "slide6.xml")


def button_x(index):
    return 457200 + index * 1005840


def make_deck(args, tmp):
    """welcome.pptx with the buttons inserted by the program on slide 3,
    then the links' text box and table added to that slide."""
    inserted = os.path.join(tmp, "inserted.pptx")
    specs = ["%d:%d:%d:%d" % (preset, button_x(i), BUTTON_Y, BUTTON_SIDE)
             for i, (_, preset, _) in enumerate(BUTTONS)]
    made = subprocess.run([args.buttons, os.path.join(args.samples, "welcome.pptx"), "3", inserted] + specs,
                          env=args.env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=600)
    if made.returncode != 0:
        xd.fail("make-button-deck failed: " + made.stdout.decode("utf-8", "replace"))
    target = os.path.join(tmp, "buttons.pptx")
    with zipfile.ZipFile(inserted) as zin, zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as zout:
        for item in zin.infolist():
            data = zin.read(item.filename)
            if item.filename == "ppt/slides/slide3.xml":
                text = data.decode("utf-8")
                if "</p:spTree>" not in text or text.count('prst="actionButton') != len(BUTTONS):
                    xd.fail("the saved slide 3 does not hold the inserted buttons")
                data = text.replace("</p:spTree>", HOVER_BOX + CELL_TABLE + "</p:spTree>", 1).encode("utf-8")
            elif item.filename == "ppt/slides/_rels/slide3.xml.rels":
                text = data.decode("utf-8")
                if "</Relationships>" not in text:
                    xd.fail("the saved slide 3 has no relationships")
                data = text.replace("</Relationships>", HOVER_RELS + "</Relationships>", 1).encode("utf-8")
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
    args.deck = make_deck(args, tmp)
    viewer = subprocess.Popen([args.viewer, "/l", "-AutoPlay", args.deck], env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE)
    show = sw.show_window(env)
    sw.wait_for_show_slide(args, tmp, show, 1, "the show's start")
    page = to_slide_3(args, tmp, show)
    if SHOTS:
        xd.keep_screen(SHOTS, env, "buttons-slide-3")

    # Each button from slide 3 shows the slide its picture names.
    plain = at(page, 8229600, 3200400)
    for index, (name, _, slide) in enumerate(BUTTONS):
        page = to_slide_3(args, tmp, show)
        centre = at(page, button_x(index) + BUTTON_SIDE // 2, BUTTON_Y + BUTTON_SIDE // 2)
        sw.pointer_to(show, *centre, env, click=True)
        sw.wait_for_show_slide(args, tmp, show, slide, "a click on the %s button" % name)
        sw.pointer_to(show, *plain, env)

    # The mouse-over links of the text box's run and of the cell's run: the
    # hand over their letters, their tooltip when the pointer rests there,
    # and a click follows them. (Last: a link followed takes the colour of
    # followed links, which deck-render does not draw; the text box's run
    # alone in that colour is within what a match of slide 3 allows.)
    links = [("the text box's mouse-over link", (457200 + 1371600, 4480560 + 365760), 5, "buttons-hover-tooltip"),
             ("the cell's mouse-over link", (5669280 + 640080, 5394960 + 365760), 6, "buttons-cell-tooltip")]
    for what, (x, y), slide, shot in links:
        page = to_slide_3(args, tmp, show)
        over_plain = stl.pointer_at(show, *plain, env)
        point = at(page, x, y)
        xd.poll(lambda: stl.pointer_at(show, *point, env) != over_plain,
                "the pointer over %s is the pointer over the slide" % what)
        xd.hover(show, env, point[0], point[1], lambda: sp.tooltip_window(env, show),
                 "resting on %s shows no tooltip" % what)
        if SHOTS:
            xd.keep_screen(SHOTS, env, shot)
        sw.pointer_to(show, *point, env, click=True)
        sw.wait_for_show_slide(args, tmp, show, slide, "a click on " + what)
        sw.pointer_to(show, *plain, env)

    xd.press(show, "Escape", env)
    sw.wait_gone(show, env, "Escape")
    main_window = xd.expect_window("^buttons.pptx - ", env, viewer, "after Escape the main window was not shown")
    xd.press(main_window, "minus", env)
    xd.finish(viewer, "closing the program after the show")
    print("show buttons and hover test passed")
    return 0


def main():
    return xd.run_on_display("show-buttons-", run, programs=("buttons",))


if __name__ == "__main__":
    sys.exit(main())
