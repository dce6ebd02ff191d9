#!/usr/bin/env python3
"""A link in a table cell during a show, in the real program on a virtual X
display.

The deck is samples/welcome.pptx with a table on slide 1 (its top row one
cell merged across both columns) whose lower right cell holds a run that
links to slide 3 as authoring tools write it: a slide jump through the
slide's relationship to the other slide's part. In the show the pointer over
the link's letters is the hand (the X server's pointer image there differs
from the one over the slide elsewhere and is the one over a text box's link),
resting there shows the link's tooltip in a window of its own; a click on it
shows slide 3, and back on slide 1 the link's letters are in
the theme's followed-link colour. The merged top cell holds a link to a web
address (no program on the display opens it): a click on it leaves the slide
on screen, and its letters take the followed-link colour at once, while the
program's message that nothing opens the address is up.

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
import show_pointer_window_test as sp  # noqa: E402
import show_window_test as sw  # noqa: E402
import xdisplay as xd  # noqa: E402

SHOTS = os.environ.get("QEL_SHOW_TABLE_LINK_SHOTS")
LINK_ID = "rIdCellLink"
LINK_RUN = ('<a:r><a:rPr lang="en-US" sz="4000" b="1"><a:hlinkClick r:id="%s" '
            'action="ppaction://hlinksldjump" tooltip="To the third slide"/></a:rPr><a:t>WWWWWWWWWW</a:t></a:r>'
            % LINK_ID)
LINK_REL = ('<Relationship Id="%s" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
            'relationships/slide" Target="slide3.xml"/>' % LINK_ID)
WEB_ID = "rIdCellWeb"
WEB_RUN = ('<a:pPr algn="r"/><a:r><a:rPr lang="en-US" sz="2800" b="1"><a:hlinkClick r:id="%s"/></a:rPr>'
           '<a:t>MMMMMMMM</a:t></a:r>' % WEB_ID)
WEB_REL = ('<Relationship Id="%s" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
           'relationships/hyperlink" Target="https://example.invalid/" TargetMode="External"/>' % WEB_ID)
PLAIN_RUN = '<a:r><a:rPr lang="en-US" sz="2000"/><a:t>Table</a:t></a:r>'


def cell(run, merge=""):
    return ('<a:tc%s><a:txBody><a:bodyPr/><a:lstStyle/><a:p>%s</a:p></a:txBody><a:tcPr><a:noFill/></a:tcPr></a:tc>'
            % (merge, run))


# A table across the slide's bottom (0.5 to 7.5 inches across, 5.6 to 7.2
# down) of two rows and two columns: the top row one cell across both
# columns, and the link in the lower right cell, where show_menu_test's text
# box puts its link.
TABLE = ('<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id="30" name="Link table"/><p:cNvGraphicFramePr>'
         '<a:graphicFrameLocks noGrp="1"/></p:cNvGraphicFramePr><p:nvPr/></p:nvGraphicFramePr>'
         '<p:xfrm><a:off x="457200" y="5120640"/><a:ext cx="6400800" cy="1463040"/></p:xfrm>'
         '<a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/table">'
         '<a:tbl><a:tblPr/><a:tblGrid><a:gridCol w="914400"/><a:gridCol w="5486400"/></a:tblGrid>'
         '<a:tr h="731520">' + cell(WEB_RUN, ' gridSpan="2"') + cell("", ' hMerge="1"') + '</a:tr>'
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
            elif item.filename == "ppt/slides/_rels/slide1.xml.rels":
                text = data.decode("utf-8")
                if "</Relationships>" not in text:
                    xd.fail("the sample's slide 1 has no relationships")
                data = text.replace("</Relationships>", LINK_REL + WEB_REL + "</Relationships>", 1).encode("utf-8")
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


def web_link_area(page):
    """Where the web link's letters stand, at the right of the merged top
    cell (clear of where the other link's letters are looked for)."""
    x0, y0, w, h, _ = page
    return (x0 + w * 50 // 100, y0 + h * 76 // 100, x0 + w * 74 // 100, y0 + h * 84 // 100)


def web_link_shows(args, show, page, colour, other, what):
    def test():
        shot = xd.screenshot(show, args.env)
        area = web_link_area(page)
        if shot and sm.count_colour(shot, area, colour) > 20 and sm.count_colour(shot, area, other) < 5:
            return shot
        return None
    return xd.poll(test, what + ": the web link's letters are not in the expected colour")


def run(args, tmp):
    env = args.env
    if xd.cursor_image(env) is None:
        print("SKIP: the X server's pointer image cannot be read")
        return xd.SKIP
    args.deck = make_deck(args.samples, tmp)
    # No desktop program for web addresses: the web link leaves the show as
    # it is.
    nothing = os.path.join(tmp, "no-applications")
    os.makedirs(nothing, exist_ok=True)
    viewer_env = dict(env, XDG_DATA_DIRS=nothing, XDG_CONFIG_DIRS=nothing, XDG_DATA_HOME=nothing)
    viewer = subprocess.Popen([args.viewer, "/l", "-AutoPlay", args.deck], env=viewer_env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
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
    # Resting there shows the link's tooltip, a window of its own.
    tip = xd.hover(show, env, link[0], link[1], lambda: sp.tooltip_window(env, show),
                   "resting on the table cell's link shows no tooltip")
    if SHOTS:
        xd.keep_screen(SHOTS, env, "table-link-tooltip")
    del tip
    if SHOTS:
        xd.keep_screen(SHOTS, env, "table-link")

    sw.pointer_to(show, *link, env, click=True)
    sw.wait_for_show_slide(args, tmp, show, 3, "a click on the table cell's link")
    sw.pointer_to(show, *plain, env)
    xd.press(show, "Home", env)
    sm.link_shows(args, show, page, sm.VISITED, sm.LINK, "back on slide 1 after following the cell's link")
    if SHOTS:
        xd.keep_screen(SHOTS, env, "table-link-followed")

    # The web link: followed without leaving the slide, redrawn at once.
    web_shot = web_link_shows(args, show, page, sm.LINK, sm.VISITED, "before following the web link")
    left, top, right, bottom = web_link_area(page)
    web = (left + (right - left) // 3, (top + bottom) // 2)
    xd.poll(lambda: pointer_at(show, *web, env) == over_box_link,
            "the pointer over the merged cell's web link is not the hand of a text box's link")
    sw.pointer_to(show, *web, env, click=True)
    sw.pointer_to(show, *plain, env)
    web_link_shows(args, show, page, sm.VISITED, sm.LINK, "after following the web link")
    # The program's word that nothing opens the address goes with Return.
    box = xd.expect_window("^Pellimore Viewer$", env, viewer, "no message said that nothing opens the address")
    xd.press(box, "Return", env)
    if web_shot is None:
        xd.fail("the web link was never seen")
    if SHOTS:
        xd.keep_screen(SHOTS, env, "table-web-link-followed")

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
