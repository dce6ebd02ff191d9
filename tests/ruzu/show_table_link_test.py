#!/usr/bin/env python3
"""A link in a table cell during a show, in the real program on a virtual X
display.

The deck is samples/welcome.pptx with a table on slide 1 whose lower right
cell holds a run that links to the next slide. In the show the pointer over the
link's letters is the hand (the X server's pointer image there differs from
the one over the slide elsewhere and is the one over a text box's link);
a click on it shows slide 2, and back on slide 1 the link's letters are in
the theme's followed-link colour.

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
import show_menu_test as sm  # noqa: E402
import show_window_test as sw  # noqa: E402
import xdisplay as xd  # noqa: E402

SHOTS = os.environ.get("QEL_SHOW_TABLE_LINK_SHOTS")
LINK_RUN = ('<a:r><a:rPr lang="en-US" sz="4000" b="1"><a:hlinkClick r:id="" '
            'action="ppaction://hlinkshowjump?jump=nextslide"/></a:rPr><a:t>WWWWWWWWWW</a:t></a:r>')
PLAIN_RUN = '<a:r><a:rPr lang="en-US" sz="2000"/><a:t>Table</a:t></a:r>'


def cell(run):
    return ('<a:tc><a:txBody><a:bodyPr/><a:lstStyle/><a:p>%s</a:p></a:txBody><a:tcPr><a:noFill/></a:tcPr></a:tc>'
            % run)


# A table across the slide's bottom (0.5 to 7.5 inches across, 5.6 to 7.2
# down) of two rows and two columns: plain cells, and the link in the
# lower right one, where show_menu_test's text box puts its link.
TABLE = ('<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id="30" name="Link table"/><p:cNvGraphicFramePr>'
         '<a:graphicFrameLocks noGrp="1"/></p:cNvGraphicFramePr><p:nvPr/></p:nvGraphicFramePr>'
         '<p:xfrm><a:off x="457200" y="5120640"/><a:ext cx="6400800" cy="1463040"/></p:xfrm>'
         '<a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/table">'
         '<a:tbl><a:tblPr/><a:tblGrid><a:gridCol w="914400"/><a:gridCol w="5486400"/></a:tblGrid>'
         '<a:tr h="731520">' + cell(PLAIN_RUN) + cell(PLAIN_RUN) + '</a:tr>'
         '<a:tr h="731520">' + cell(PLAIN_RUN) + cell(LINK_RUN) + '</a:tr>'
         '</a:tbl></a:graphicData></a:graphic></p:graphicFrame>')
# The same link in a text box at the slide's top, to compare the pointer.
TEXT_BOX = sm.LINK_BOX.replace('y="5852160"', 'y="91440"').replace('id="20"', 'id="31"')


def make_deck(samples, tmp):
    source = os.path.join(samples, "welcome.pptx")
    target = os.path.join(tmp, "tablelink.pptx")
    with zipfile.ZipFile(source) as zin, zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as zout:
        for item in zin.infolist():
            data = zin.read(item.filename)
            if item.filename == "ppt/slides/slide1.xml":
                text = data.decode("utf-8")
                if "</p:spTree>" not in text:
                    xd.fail("the sample's slide 1 lost its shapes")
                if 'xmlns:r=' not in text:
                    xd.fail("the sample's slide 1 does not declare the relationship namespace")
                data = text.replace("</p:spTree>", TABLE + TEXT_BOX + "</p:spTree>", 1).encode("utf-8")
            zout.writestr(item, data)
    return target


def pointer_at(show, x, y, env):
    """The pointer image once the pointer stands at the point."""
    sw.pointer_to(show, x, y, env)
    previous = [None]

    def settled():
        sw.keep_pointer_awake(env)
        image = xd.cursor_image(env)
        same = image is not None and image == previous[0]
        previous[0] = image
        return image if same else None
    return xd.poll(settled, "the pointer image could not be read")


def run(args, tmp):
    env = args.env
    if xd.cursor_image(env) is None:
        print("SKIP: the X server's pointer image cannot be read")
        return xd.SKIP
    args.deck = make_deck(args.samples, tmp)
    viewer = subprocess.Popen([args.viewer, "/l", "-AutoPlay", args.deck], env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE)
    show = sw.show_window(env)
    page = sw.wait_for_show_slide(args, tmp, show, 1, "the show's start")
    x0, y0, w, h, _ = page
    left, top, right, bottom = sm.link_area(page)
    link = ((left + right) // 2, (top + bottom) // 2)
    plain = (x0 + w // 2, y0 + h // 2)
    box_link = (link[0], y0 + (91440 + 365760) * h // 6858000)

    if SHOTS:
        xd.keep_screen(SHOTS, env, "table-link-start")
    over_plain = pointer_at(show, *plain, env)
    over_box_link = pointer_at(show, *box_link, env)
    if over_box_link == over_plain:
        xd.fail("the pointer over the text box's link is the one over the slide")
    # Hand over the cell's link, polled: the pointer may settle late.
    xd.poll(lambda: pointer_at(show, *link, env) == over_box_link,
            "the pointer over the table cell's link is not the hand of a text box's link")
    if SHOTS:
        xd.keep_screen(SHOTS, env, "table-link")

    sw.pointer_to(show, *link, env, click=True)
    sw.wait_for_show_slide(args, tmp, show, 2, "a click on the table cell's link")
    sw.pointer_to(show, *plain, env)
    xd.press(show, "Prior", env)
    sm.link_shows(args, show, page, sm.VISITED, sm.LINK, "back on slide 1 after following the cell's link")
    if SHOTS:
        xd.keep_screen(SHOTS, env, "table-link-followed")

    xd.press(show, "Escape", env)
    sw.wait_gone(show, env, "Escape")
    main_window = xd.expect_window("^tablelink.pptx - ", env, viewer, "after Escape the main window was not shown")
    xd.press(main_window, "minus", env)
    xd.finish(viewer, "closing the program after the show")
    print("show table link test passed")
    return 0


def main():
    return xd.run_on_display("show-table-link-", run)


if __name__ == "__main__":
    sys.exit(main())
