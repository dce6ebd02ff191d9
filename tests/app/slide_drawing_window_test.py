#!/usr/bin/env python3
"""How the viewer's window draws what slides inherit from their group, their
master and their master's text styles, on a virtual X display (Xvfb).

A deck made from the sample, whose master's background is its theme's first
background style (blue) and whose other-text style is large magenta text:

1. a white rectangle in a red group, whose effects lay the group's fill over
   it (a fill overlay of the group fill, multiplied): it shows red;
2. a slide with a theme override whose background styles are green, drawing
   the master's background: it shows the master's blue, not the override's
   green;
3. a table in the slide's content placeholder: its text takes the master's
   other-text style's size (44 points, where text without a style is 18; a
   table cell's colour comes from the cell alone, so the style's magenta is
   not taken).

Every wait polls with a time limit. The test is skipped (status 77) only when
Xvfb, xdotool or import is missing or the X server cannot start.
"""
import os
import re
import subprocess
import sys
import zipfile

from xdisplay import expect_deck_window, finish, press, run_on_display, top_bars_height, wait_until

# The height of the status bar along the bottom.
STATUS_BAR = 24

ROOT = ('<p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr><a:xfrm>'
        '<a:off x="0" y="0"/><a:ext cx="0" cy="0"/><a:chOff x="0" y="0"/><a:chExt cx="0" cy="0"/></a:xfrm>'
        '</p:grpSpPr>')

# A red group over two to eight inches across and two to five and a half down,
# holding a white rectangle of its size whose fill overlay is the group's fill.
GROUP = ('<p:grpSp><p:nvGrpSpPr><p:cNvPr id="2" name="Red group"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>'
         '<p:grpSpPr><a:xfrm><a:off x="1828800" y="1828800"/><a:ext cx="5486400" cy="3200400"/>'
         '<a:chOff x="1828800" y="1828800"/><a:chExt cx="5486400" cy="3200400"/></a:xfrm>'
         '<a:solidFill><a:srgbClr val="E02020"/></a:solidFill></p:grpSpPr>'
         '<p:sp><p:nvSpPr><p:cNvPr id="3" name="Overlaid"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr>'
         '<a:xfrm><a:off x="1828800" y="1828800"/><a:ext cx="5486400" cy="3200400"/></a:xfrm>'
         '<a:prstGeom prst="rect"><a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val="FFFFFF"/></a:solidFill>'
         '<a:ln><a:noFill/></a:ln><a:effectLst><a:fillOverlay blend="mult"><a:grpFill/></a:fillOverlay>'
         '</a:effectLst></p:spPr></p:sp></p:grpSp>')

# A one-cell table without a style in the content placeholder (index 1),
# one to nine inches across and two to three and a half down.
TABLE = ('<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id="4" name="Content Placeholder 3"/>'
         '<p:cNvGraphicFramePr><a:graphicFrameLocks noGrp="1"/></p:cNvGraphicFramePr><p:nvPr><p:ph idx="1"/>'
         '</p:nvPr></p:nvGraphicFramePr><p:xfrm><a:off x="914400" y="1828800"/><a:ext cx="7315200" cy="1371600"/>'
         '</p:xfrm><a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/table"><a:tbl>'
         '<a:tblPr/><a:tblGrid><a:gridCol w="7315200"/></a:tblGrid><a:tr h="1371600"><a:tc><a:txBody><a:bodyPr/>'
         '<a:lstStyle/><a:p><a:r><a:rPr lang="en-US"/><a:t>MMMMMM</a:t></a:r></a:p></a:txBody><a:tcPr/></a:tc>'
         '</a:tr></a:tbl></a:graphicData></a:graphic></p:graphicFrame>')

SCHEME = [('dk1', '000000'), ('lt1', 'FFFFFF'), ('dk2', '1F497D'), ('lt2', 'EEECE1'), ('accent1', '4F81BD'),
          ('accent2', 'C0504D'), ('accent3', '9BBB59'), ('accent4', '8064A2'), ('accent5', '4BACC6'),
          ('accent6', 'F79646'), ('hlink', '0000FF'), ('folHlink', '800080')]

# A theme override whose background styles are all green.
OVERRIDE = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
            '<a:themeOverride xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main">'
            '<a:clrScheme name="Override">' +
            ''.join('<a:%s><a:srgbClr val="%s"/></a:%s>' % (n, v, n) for n, v in SCHEME) +
            '</a:clrScheme><a:fontScheme name="Override"><a:majorFont><a:latin typeface="Calibri"/>'
            '<a:ea typeface=""/><a:cs typeface=""/></a:majorFont><a:minorFont><a:latin typeface="Calibri"/>'
            '<a:ea typeface=""/><a:cs typeface=""/></a:minorFont></a:fontScheme><a:fmtScheme name="Override">'
            '<a:fillStyleLst>' + '<a:solidFill><a:schemeClr val="phClr"/></a:solidFill>' * 3 +
            '</a:fillStyleLst><a:lnStyleLst>' +
            '<a:ln w="9525"><a:solidFill><a:schemeClr val="phClr"/></a:solidFill></a:ln>' * 3 +
            '</a:lnStyleLst><a:effectStyleLst>' + '<a:effectStyle><a:effectLst/></a:effectStyle>' * 3 +
            '</a:effectStyleLst><a:bgFillStyleLst>' + '<a:solidFill><a:srgbClr val="20A040"/></a:solidFill>' * 3 +
            '</a:bgFillStyleLst></a:fmtScheme></a:themeOverride>')


def slide_tree(body):
    return '<p:cSld><p:spTree>' + ROOT + body + '</p:spTree></p:cSld>'


def change(name, data):
    if not (name.endswith('.xml') or name.endswith('.rels')):
        return data
    text = data.decode('utf-8')
    if name == 'ppt/slideMasters/slideMaster1.xml':
        text = re.sub(r'<p:bg>.*?</p:bg>', '<p:bg><p:bgRef idx="1001"><a:schemeClr val="bg1"/></p:bgRef></p:bg>',
                      text)
        other = re.search(r'<p:otherStyle>.*?</p:otherStyle>', text).group(0)
        text = text.replace(other, other.replace('<a:schemeClr val="tx1"/>', '<a:srgbClr val="C000C0"/>')
                            .replace('sz="1800"', 'sz="4400"'))
    elif name == 'ppt/theme/theme1.xml':
        text = re.sub(r'<a:bgFillStyleLst><a:solidFill>.*?</a:solidFill>',
                      '<a:bgFillStyleLst><a:solidFill><a:srgbClr val="2040C0"/></a:solidFill>', text, count=1)
    elif name == 'ppt/slides/slide1.xml':
        text = re.sub(r'<p:cSld>.*</p:cSld>', slide_tree(GROUP), text, flags=re.S)
    elif name == 'ppt/slides/slide2.xml':
        text = re.sub(r'<p:cSld>.*</p:cSld>', slide_tree(''), text, flags=re.S)
    elif name == 'ppt/slides/_rels/slide2.xml.rels':
        text = text.replace('</Relationships>', '<Relationship Id="rId9" Type="http://schemas.openxmlformats.org/'
                            'officeDocument/2006/relationships/themeOverride" Target="../theme/themeOverride1.xml"/>'
                            '</Relationships>')
    elif name == 'ppt/slides/_rels/slide3.xml.rels':
        # The layout with the content placeholder.
        text = text.replace('slideLayout3.xml', 'slideLayout2.xml')
    elif name == 'ppt/slides/slide3.xml':
        text = re.sub(r'<p:cSld>.*</p:cSld>', slide_tree(TABLE), text, flags=re.S)
    elif name == '[Content_Types].xml':
        text = text.replace('</Types>', '<Override PartName="/ppt/theme/themeOverride1.xml" ContentType="application/'
                            'vnd.openxmlformats-officedocument.themeOverride+xml"/></Types>')
    return text.encode('utf-8')


def make_deck(samples, target):
    with zipfile.ZipFile(os.path.join(samples, "welcome.pptx")) as zin, \
            zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as zout:
        for item in zin.infolist():
            zout.writestr(item, change(item.filename, zin.read(item.filename)))
        zout.writestr("ppt/theme/themeOverride1.xml", OVERRIDE)


def slide_box(shot):
    """Left, top, width and height of the slide (4:3) fitted and centred in
    the slide area between the bars and the status bar."""
    width, height, _ = shot
    bars = top_bars_height(shot)
    area = height - bars - STATUS_BAR
    scale = min(width / 960.0, area / 720.0)
    w, h = 960.0 * scale, 720.0 * scale
    return (width - w) / 2.0, bars + (area - h) / 2.0, w, h


def colour_at(shot, fx, fy):
    """The colour at a place given as fractions of the slide's width and
    height."""
    x0, y0, w, h = slide_box(shot)
    x, y = int(x0 + fx * w), int(y0 + fy * h)
    row = shot[2][y]
    return tuple(row[x * 3:x * 3 + 3])


def dark_height(shot, fx0, fy0, fx1, fy1):
    """The height, as a fraction of the slide's, of the rows of the part of
    the slide (fractions) that hold dark (text) pixels."""
    x0, y0, w, h = slide_box(shot)
    rows = []
    for y in range(int(y0 + fy0 * h), int(y0 + fy1 * h)):
        row = shot[2][y]
        dark = sum(1 for x in range(int(x0 + fx0 * w), int(x0 + fx1 * w)) if max(row[x * 3:x * 3 + 3]) < 60)
        if dark >= 3:
            rows.append(y)
    return (rows[-1] - rows[0] + 1) / h if rows else 0.0


def is_red(c):
    return c[0] > 180 and c[1] < 90 and c[2] < 90


def is_blue(c):
    return c[2] > 150 and c[0] < 90 and c[1] < 120


def run(args, tmp):
    env = args.env
    deck = os.path.join(tmp, "inherited.pptx")
    make_deck(args.samples, deck)
    viewer = subprocess.Popen([args.viewer, deck], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    window = expect_deck_window("^inherited.pptx - ", env, viewer, "the viewer's window did not appear")

    # 1. The group's red laid over the white rectangle; the master's blue
    # around it.
    wait_until(window, env, lambda shot: is_blue(colour_at(shot, 0.1, 0.5)),
               "the first slide did not show the master's blue background")
    wait_until(window, env, lambda shot: is_red(colour_at(shot, 0.5, 0.5)),
               "the rectangle's fill overlay did not lay the group's red over it")

    # 2. The slide with the green theme override shows the master's blue.
    press(window, "Next", env)
    wait_until(window, env, lambda shot: not is_red(colour_at(shot, 0.5, 0.5)), "Page Down did not leave slide 1")
    wait_until(window, env, lambda shot: is_blue(colour_at(shot, 0.5, 0.5)) and is_blue(colour_at(shot, 0.2, 0.8)),
               "the slide with a theme override did not draw the master's background with the master's theme")

    # 3. The table in the content placeholder writes in the size of the
    # master's other-text style: capitals of 44 points stand about 5.7 % of
    # the slide's height (18 points: about 2.3 %). The table's frame lines
    # are left out of the part looked at.
    press(window, "Next", env)
    wait_until(window, env, lambda shot: dark_height(shot, 0.12, 0.28, 0.88, 0.44) > 0.045,
               "the text of the table in the placeholder did not take the master's other-text style")

    press(window, "minus", env)
    finish(viewer, "closing the window")
    print("slide drawing window test passed")
    return 0


def main():
    return run_on_display("slide-drawing-window-", run)


if __name__ == "__main__":
    sys.exit(main())
