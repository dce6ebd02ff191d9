#!/usr/bin/env python3
"""Writes the project's sample presentations (samples/*.pptx) and what the
tests expect of them (samples/expected.txt).

The decks are written as OOXML PresentationML packages from the XML below:
  welcome.pptx  a title slide, bulleted text, shapes with effects, a picture,
                a table, speaker notes on every slide (the bundled sample)
  text.pptx     bullet levels, numbered lists, mixed fonts, Korean text and a
                hidden slide, on a wide (16:9) slide
  themes.pptx   two slide masters with their own themes (colours and fonts)
                and slides on both
  deck48.pptx   48 slides that cycle through all of the above (the benchmark)
  effects.pptx  pictures with colour effects (grey, duotone, recoloured, washed,
                brightened, black and white), shapes and pictures with inner
                shadows, soft edges, glows and outer shadows, reflections of
                pictures and shapes, and pictures with artistic effects and a
                blended fill overlay
  fidelity.pptx what files from other programs hold: a master whose text
                styles never set latinLnBrk (words stay whole), titles in
                all capitals, Wingdings 2 and Wingdings 3 bullets, small
                capitals, a face that is not installed (Arial Black), an
                embedded object whose preview (an EMF drawn with path
                records) lives only in the legacy drawing (o:relid), and a
                chart with neither plug-in nor fallback over a shape
  animations.pptx  animated slides: an entrance chained after another, a text
                built paragraph by paragraph, emphasis, exit and motion-path
                effects, an effect a click on a shape triggers, and texts
                that come in word by word and letter by letter

expected.txt has one fact per line, tab-separated:
  DECK  slides  COUNT
  DECK  size    WIDTH_EMU  HEIGHT_EMU
  DECK  text    SLIDE      WORDS      (WORDS appear on the page of SLIDE, from 1)

The packages are byte-for-byte the same on every run (fixed entry times and
order). Usage: make-samples.py [--check]; with --check the committed files
are compared entry by entry with what would be written (exit 1 when they
differ).
"""

import hashlib
import io
import math
import os
import struct
import sys
import zipfile
import zlib
from xml.sax.saxutils import escape

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "samples")

NS = (
    'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" '
    'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" '
    'xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main"'
)
DECL = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
REL_NS = "http://schemas.openxmlformats.org/package/2006/relationships"
R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
CT_P = "application/vnd.openxmlformats-officedocument.presentationml."
CT_D = "application/vnd.openxmlformats-officedocument."

EMU = 914400  # per inch
WIDE = (12192000, 6858000)
STANDARD = (9144000, 6858000)


# ---------------------------------------------------------------- pictures


def png(width, height, pixel):
    """An RGB PNG of the size; pixel(x, y) gives (r, g, b)."""
    rows = b"".join(
        b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height)
    )

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def sunset(x, y):
    # A sky fading from blue to orange over a dark green hill.
    if y > 34 + 6 * ((x - 32) / 32.0) ** 2:
        return (30, 90, 40)
    t = y / 48.0
    return (int(40 + 215 * t), int(90 + 90 * t), int(200 - 150 * t))


def garden(x, y):
    # A garden under a sky: a sun, rolling hills, a house with a red roof and
    # a tree, with edges and tones enough for the artistic effects to show.
    def inside_disc(cx, cy, r):
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r

    if 108 <= x < 148 and 62 <= y < 96:
        if 120 <= x < 132 and 76 <= y < 96:
            return (90, 60, 40)  # door
        if 136 <= x < 144 and 68 <= y < 78:
            return (170, 210, 240)  # window
        return (235, 225, 200)
    if 102 <= x < 154 and 40 <= y < 62 and abs(x - 128) <= (y - 40) * 1.2:
        return (180, 50, 40)  # roof
    if 44 <= x < 50 and 64 <= y < 100:
        return (100, 70, 40)  # trunk
    if inside_disc(47, 52, 18):
        return (40, 120 + (x * 3 + y * 5) % 40, 50)  # leaves
    if y > 88 + 10 * math.sin(x / 20.0):
        return (60, 150 - y // 4, 60) if (x // 12 + y // 12) % 2 else (80, 170 - y // 4, 70)
    if y > 70 + 14 * math.sin(x / 30.0 + 1):
        return (110, 160, 90)
    if inside_disc(160, 24, 12):
        return (255, 220, 90)
    t = y / 90.0
    return (int(70 + 120 * t), int(130 + 80 * t), int(230 - 40 * t))


def checks(x, y):
    return (230, 60, 60) if (x // 8 + y // 8) % 2 else (250, 240, 220)


# ---------------------------------------------------------------- themes


def theme(name, colors, major, minor):
    """A theme: colours dk2, lt2, accent1-6, hlink, folHlink; major and minor latin faces."""
    keys = ["dk2", "lt2", "accent1", "accent2", "accent3", "accent4", "accent5", "accent6", "hlink", "folHlink"]
    scheme = "".join('<a:%s><a:srgbClr val="%s"/></a:%s>' % (k, v, k) for k, v in zip(keys, colors))

    def fonts(kind, face):
        return (
            '<a:%s><a:latin typeface="%s" panose="020F0502020204030204"/><a:ea typeface=""/><a:cs typeface=""/>'
            '<a:font script="Jpan" typeface="Noto Sans CJK JP"/><a:font script="Hang" typeface="NanumGothic"/></a:%s>'
            % (kind, face, kind)
        )

    solid = '<a:solidFill><a:schemeClr val="phClr"/></a:solidFill>'
    gradient = (
        '<a:gradFill rotWithShape="1"><a:gsLst>'
        '<a:gs pos="0"><a:schemeClr val="phClr"><a:tint val="60000"/></a:schemeClr></a:gs>'
        '<a:gs pos="100000"><a:schemeClr val="phClr"><a:shade val="80000"/></a:schemeClr></a:gs>'
        '</a:gsLst><a:lin ang="5400000" scaled="0"/></a:gradFill>'
    )
    line = '<a:ln w="%d" cap="flat" cmpd="sng" algn="ctr"><a:solidFill><a:schemeClr val="phClr"/></a:solidFill><a:prstDash val="solid"/></a:ln>'
    shadow = (
        '<a:effectStyle><a:effectLst><a:outerShdw blurRad="57150" dist="19050" dir="5400000" algn="ctr" rotWithShape="0">'
        '<a:srgbClr val="000000"><a:alpha val="63000"/></a:srgbClr></a:outerShdw></a:effectLst>'
        '<a:scene3d><a:camera prst="orthographicFront"><a:rot lat="0" lon="0" rev="0"/></a:camera>'
        '<a:lightRig rig="threePt" dir="t"><a:rot lat="0" lon="0" rev="1200000"/></a:lightRig></a:scene3d>'
        '<a:sp3d><a:bevelT w="63500" h="25400"/></a:sp3d></a:effectStyle>'
    )
    # What new shapes, lines and text boxes look like.
    defaults = (
        '<a:objectDefaults><a:spDef><a:spPr/><a:bodyPr rtlCol="0" anchor="ctr"/><a:lstStyle>'
        '<a:defPPr><a:defRPr/></a:defPPr></a:lstStyle><a:style><a:lnRef idx="2"><a:schemeClr val="accent1">'
        '<a:shade val="50000"/></a:schemeClr></a:lnRef><a:fillRef idx="1"><a:schemeClr val="accent1"/></a:fillRef>'
        '<a:effectRef idx="0"><a:schemeClr val="accent1"/></a:effectRef><a:fontRef idx="minor">'
        '<a:schemeClr val="lt1"/></a:fontRef></a:style></a:spDef>'
        '<a:lnDef><a:spPr><a:ln w="19050"><a:solidFill><a:schemeClr val="accent2"/></a:solidFill>'
        '<a:headEnd type="none"/><a:tailEnd type="triangle" w="med" len="med"/></a:ln></a:spPr><a:bodyPr/>'
        '<a:lstStyle/></a:lnDef>'
        '<a:txDef><a:spPr><a:noFill/></a:spPr><a:bodyPr wrap="square" rtlCol="0"><a:spAutoFit/></a:bodyPr>'
        '<a:lstStyle><a:defPPr><a:defRPr sz="1600" dirty="0"/></a:defPPr></a:lstStyle></a:txDef></a:objectDefaults>'
    )
    # A second colour scheme the theme offers, with its colour mapping.
    extra = (
        '<a:extraClrSchemeLst><a:extraClrScheme><a:clrScheme name="%s Night">'
        '<a:dk1><a:srgbClr val="FFFFFF"/></a:dk1><a:lt1><a:srgbClr val="101820"/></a:lt1>' % name
        + "".join('<a:%s><a:srgbClr val="%s"/></a:%s>' % (k, v, k) for k, v in zip(keys, colors))
        + '</a:clrScheme><a:clrMap bg1="lt1" tx1="dk1" bg2="lt2" tx2="dk2" accent1="accent1" accent2="accent2" '
        'accent3="accent3" accent4="accent4" accent5="accent5" accent6="accent6" hlink="hlink" folHlink="folHlink"/>'
        "</a:extraClrScheme></a:extraClrSchemeLst>"
    )
    family = (
        '<a:extLst><a:ext uri="{05A4C25C-085E-4340-85A3-A5531E510DB2}">'
        '<thm15:themeFamily xmlns:thm15="http://schemas.microsoft.com/office/thememl/2012/main" name="%s" '
        'id="{62F939B6-93AF-4DB8-9C6B-D6C7DFDC589F}" vid="{4A3C46E8-61CC-4603-A589-7422A47A8E4A}"/></a:ext></a:extLst>'
        % name
    )
    return (
        DECL + '<a:theme xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" name="%s">' % name
        + '<a:themeElements><a:clrScheme name="%s">' % name
        + '<a:dk1><a:sysClr val="windowText" lastClr="000000"/></a:dk1>'
        + '<a:lt1><a:sysClr val="window" lastClr="FFFFFF"/></a:lt1>'
        + scheme
        + "</a:clrScheme>"
        + '<a:fontScheme name="%s">' % name + fonts("majorFont", major) + fonts("minorFont", minor) + "</a:fontScheme>"
        + '<a:fmtScheme name="%s"><a:fillStyleLst>' % name + solid + gradient + gradient + "</a:fillStyleLst>"
        + "<a:lnStyleLst>" + line % 6350 + line % 12700 + line % 19050 + "</a:lnStyleLst>"
        + "<a:effectStyleLst><a:effectStyle><a:effectLst/></a:effectStyle><a:effectStyle><a:effectLst/></a:effectStyle>"
        + shadow + "</a:effectStyleLst>"
        + "<a:bgFillStyleLst>" + solid + gradient + gradient + "</a:bgFillStyleLst></a:fmtScheme>"
        + "</a:themeElements>" + defaults + extra + family + "</a:theme>"
    )


OFFICE = theme("Harbour", ["1F3A5F", "E8EEF4", "2E75B6", "ED7D31", "70AD47", "FFC000", "5B9BD5", "A5A5A5", "0563C1", "954F72"],
               "Calibri", "Calibri")
GARDEN = theme("Garden", ["2F4F2F", "F1F6E9", "4E8542", "C0504D", "9BBB59", "8064A2", "4BACC6", "F79646", "1F6F3F", "7F5F3F"],
               "Liberation Serif", "Liberation Sans")


# ---------------------------------------------------------------- shapes


def xfrm(x, y, w, h, tag="a:xfrm", rot=0):
    r = ' rot="%d"' % rot if rot else ""
    return '<%s%s><a:off x="%d" y="%d"/><a:ext cx="%d" cy="%d"/></%s>' % (tag, r, x, y, w, h, tag)


def inch(v):
    return int(round(v * EMU))


def run(text, size=None, bold=False, color=None, face=None, lang="en-US", cap=None):
    attrs = ' lang="%s"' % lang
    if size:
        attrs += ' sz="%d"' % (size * 100)
    if bold:
        attrs += ' b="1"'
    if cap:
        attrs += ' cap="%s"' % cap
    inner = ""
    if color:
        inner += '<a:solidFill><a:srgbClr val="%s"/></a:solidFill>' % color
    if face:
        inner += '<a:latin typeface="%s"/><a:ea typeface="%s"/>' % (face, face)
    return '<a:r><a:rPr%s dirty="0">%s</a:rPr><a:t>%s</a:t></a:r>' % (attrs, inner, escape(text))


def para(*runs, level=0, align=None, bullet=None):
    """A paragraph; bullet None inherits, 'none' turns it off, a char or 'auto:TYPE' sets one."""
    attrs = ""
    if level:
        attrs += ' lvl="%d"' % level
    if align:
        attrs += ' algn="%s"' % align
    inner = ""
    if bullet == "none":
        attrs += ' marL="0" indent="0"'
        inner = "<a:buNone/>"
    elif bullet and bullet.startswith("auto:"):
        attrs += ' marL="457200" indent="-457200"'
        inner = '<a:buFont typeface="+mj-lt"/><a:buAutoNum type="%s"/>' % bullet[5:]
    elif bullet:
        inner = '<a:buFont typeface="Arial"/><a:buChar char="%s"/>' % escape(bullet)
    ppr = "<a:pPr%s>%s</a:pPr>" % (attrs, inner) if attrs or inner else ""
    return "<a:p>%s%s</a:p>" % (ppr, "".join(runs))


def body(*paras, anchor=None, wrap=True, level1=None):
    """A text body; level1 is the inner of a first-level lstStyle entry (what a layout hands its slides)."""
    attrs = "" if wrap else ' wrap="none"'
    if anchor:
        attrs += ' anchor="%s"' % anchor
    lst = "<a:lstStyle><a:lvl1pPr%s</a:lvl1pPr></a:lstStyle>" % level1 if level1 else "<a:lstStyle/>"
    return "<p:txBody><a:bodyPr%s/>%s%s</p:txBody>" % (attrs, lst, "".join(paras) or "<a:p/>")


def placeholder(sid, name, ph, text=None, frame=None, bw=None):
    """A placeholder; ph is the p:ph element's attributes, bw a black-and-white mode (with an empty effect list)."""
    if bw:
        sppr = '<p:spPr bwMode="%s">%s<a:effectLst/></p:spPr>' % (bw, xfrm(*frame) if frame else "")
    else:
        sppr = "<p:spPr>%s</p:spPr>" % xfrm(*frame) if frame else "<p:spPr/>"
    tx = text if text is not None else body()
    return (
        '<p:sp><p:nvSpPr><p:cNvPr id="%d" name="%s"/><p:cNvSpPr><a:spLocks noGrp="1"/></p:cNvSpPr>'
        "<p:nvPr><p:ph %s/></p:nvPr></p:nvSpPr>%s%s</p:sp>" % (sid, escape(name), ph, sppr, tx)
    )


def creation_id(sid, name):
    """The extension list of a shape's cNvPr with a creation id made from its id and name."""
    digest = hashlib.md5(("%d %s" % (sid, name)).encode("utf-8")).hexdigest().upper()
    guid = "{%s-%s-%s-%s-%s}" % (digest[:8], digest[8:12], digest[12:16], digest[16:20], digest[20:32])
    return (
        '<a:extLst><a:ext uri="{FF2B5EF4-FFF2-40B4-BE49-F238E27FC236}">'
        '<a16:creationId xmlns:a16="http://schemas.microsoft.com/office/drawing/2014/main" id="%s"/>'
        "</a:ext></a:extLst>" % guid
    )


def shape(sid, name, preset, frame, fill=None, line=None, effects="", text=None, rot=0, style=False, bw=None,
          three_d=""):
    """A shape; bw is its black-and-white mode, three_d its scene3d and sp3d."""
    fill_xml = fill if fill is not None else ""
    line_xml = line if line is not None else ""
    effect_xml = "<a:effectLst>%s</a:effectLst>" % effects if effects else ""
    style_xml = (
        '<p:style><a:lnRef idx="2"><a:schemeClr val="accent1"><a:shade val="50000"/></a:schemeClr></a:lnRef>'
        '<a:fillRef idx="1"><a:schemeClr val="accent1"/></a:fillRef>'
        '<a:effectRef idx="0"><a:schemeClr val="accent1"/></a:effectRef>'
        '<a:fontRef idx="minor"><a:schemeClr val="lt1"/></a:fontRef></p:style>'
        if style
        else ""
    )
    bw_xml = ' bwMode="%s"' % bw if bw else ""
    return (
        '<p:sp><p:nvSpPr><p:cNvPr id="%d" name="%s">%s</p:cNvPr><p:cNvSpPr/><p:nvPr/></p:nvSpPr>'
        '<p:spPr%s>%s<a:prstGeom prst="%s"><a:avLst/></a:prstGeom>%s%s%s%s</p:spPr>%s%s</p:sp>'
        % (sid, escape(name), creation_id(sid, name), bw_xml, xfrm(*frame, rot=rot), preset, fill_xml, line_xml,
           effect_xml, three_d, style_xml, text or "")
    )


def line_shape(sid, name, frame, color, head, tail):
    """A straight connector with its line ends: head and tail are (type, w, len) or None."""
    def end(tag, e):
        if not e:
            return ""
        kind, w, length = e
        return '<a:%s type="%s"%s%s/>' % (tag, kind, ' w="%s"' % w if w else "", ' len="%s"' % length if length else "")

    return (
        '<p:cxnSp><p:nvCxnSpPr><p:cNvPr id="%d" name="%s">%s</p:cNvPr><p:cNvCxnSpPr/><p:nvPr/></p:nvCxnSpPr>'
        '<p:spPr>%s<a:prstGeom prst="line"><a:avLst/></a:prstGeom><a:ln w="28575">%s%s%s</a:ln></p:spPr></p:cxnSp>'
        % (sid, escape(name), creation_id(sid, name), xfrm(*frame), solid(color), end("headEnd", head),
           end("tailEnd", tail))
    )


def solid(color):
    return '<a:solidFill><a:srgbClr val="%s"/></a:solidFill>' % color


def scheme(color):
    return '<a:solidFill><a:schemeClr val="%s"/></a:solidFill>' % color


def gradient(a, b, angle=5400000):
    return (
        '<a:gradFill rotWithShape="1"><a:gsLst><a:gs pos="0"><a:srgbClr val="%s"/></a:gs>'
        '<a:gs pos="100000"><a:srgbClr val="%s"/></a:gs></a:gsLst><a:lin ang="%d" scaled="0"/></a:gradFill>'
        % (a, b, angle)
    )


def outline(color, width=19050, dash=None):
    d = '<a:prstDash val="%s"/>' % dash if dash else ""
    return '<a:ln w="%d">%s%s</a:ln>' % (width, solid(color), d)


SHADOW = (
    '<a:outerShdw blurRad="76200" dist="63500" dir="2700000" algn="tl" rotWithShape="0">'
    '<a:srgbClr val="000000"><a:alpha val="45000"/></a:srgbClr></a:outerShdw>'
)
GLOW = '<a:glow rad="101600"><a:srgbClr val="FFC000"><a:alpha val="60000"/></a:srgbClr></a:glow>'
SOFT = '<a:softEdge rad="63500"/>'


def picture(sid, name, rid, frame, crop=None, blip_effects="", effects="", line=True):
    src = '<a:srcRect l="%d" t="%d" r="%d" b="%d"/>' % crop if crop else ""
    blip = '<a:blip r:embed="%s">%s</a:blip>' % (rid, blip_effects) if blip_effects else '<a:blip r:embed="%s"/>' % rid
    effect_xml = "<a:effectLst>%s</a:effectLst>" % effects if effects else ""
    return (
        '<p:pic><p:nvPicPr><p:cNvPr id="%d" name="%s" descr="%s"/><p:cNvPicPr><a:picLocks noChangeAspect="1"/>'
        "</p:cNvPicPr><p:nvPr/></p:nvPicPr><p:blipFill>%s%s<a:stretch><a:fillRect/>"
        "</a:stretch></p:blipFill><p:spPr>%s<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>%s%s</p:spPr></p:pic>"
        % (sid, escape(name), escape(name), blip, src, xfrm(*frame), outline("404040", 12700) if line else "",
           effect_xml)
    )


def table(sid, name, frame, rows, widths):
    """A table: rows of cell texts; the first row is the header."""
    grid = "".join('<a:gridCol w="%d"/>' % w for w in widths)
    height = frame[3] // len(rows)
    trs = ""
    for r, cells in enumerate(rows):
        tcs = ""
        for text in cells:
            fill = solid("2E75B6") if r == 0 else solid("DEEAF6" if r % 2 else "FFFFFF")
            color = "FFFFFF" if r == 0 else "1F3A5F"
            tcs += (
                "<a:tc><a:txBody><a:bodyPr/><a:lstStyle/>%s</a:txBody><a:tcPr>%s%s%s%s%s</a:tcPr></a:tc>"
                % (
                    para(run(text, size=16, bold=r == 0, color=color)),
                    outline("FFFFFF", 12700).replace("a:ln", "a:lnL"),
                    outline("FFFFFF", 12700).replace("a:ln", "a:lnR"),
                    outline("FFFFFF", 12700).replace("a:ln", "a:lnT"),
                    outline("FFFFFF", 12700).replace("a:ln", "a:lnB"),
                    fill,
                )
            )
        trs += '<a:tr h="%d">%s</a:tr>' % (height, tcs)
    return (
        '<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id="%d" name="%s"/><p:cNvGraphicFramePr>'
        '<a:graphicFrameLocks noGrp="1"/></p:cNvGraphicFramePr><p:nvPr/></p:nvGraphicFramePr>%s'
        '<a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/table">'
        '<a:tbl><a:tblPr firstRow="1" bandRow="1"/><a:tblGrid>%s</a:tblGrid>%s</a:tbl></a:graphicData></a:graphic>'
        "</p:graphicFrame>" % (sid, escape(name), xfrm(*frame, tag="p:xfrm"), grid, trs)
    )


def sp_tree(*shapes):
    return (
        '<p:spTree><p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>'
        '<p:grpSpPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="0" cy="0"/><a:chOff x="0" y="0"/>'
        '<a:chExt cx="0" cy="0"/></a:xfrm></p:grpSpPr>%s</p:spTree>' % "".join(shapes)
    )


# ---------------------------------------------------------------- masters and layouts


def level_style(tag, size, color, bullet=None, margin=0, indent=0, bullet_face="Arial", tabs=()):
    """A list-style level; tabs are left tab stops (EMU)."""
    bu = (
        '<a:buFont typeface="%s"%s/><a:buChar char="%s"/>'
        % (bullet_face, ' panose="020B0604020202020204" pitchFamily="34" charset="0"' if bullet_face == "Arial" else "",
           bullet)
        if bullet
        else "<a:buClrTx/><a:buSzTx/><a:buFontTx/><a:buNone/>"
    )
    mar = ' marL="%d" indent="%d"' % (margin, indent) if bullet else ""
    tab_xml = "<a:tabLst>%s</a:tabLst>" % "".join('<a:tab pos="%d" algn="l"/>' % t for t in tabs) if tabs else ""
    return (
        '<a:%s%s algn="l" defTabSz="914400" rtl="0"><a:spcBef><a:spcPct val="20000"/></a:spcBef>%s%s'
        '<a:defRPr sz="%d" kern="1200">%s<a:effectLst/><a:latin typeface="+mn-lt"/><a:ea typeface="+mn-ea"/>'
        '<a:cs typeface="+mn-cs"/></a:defRPr></a:%s>'
        % (tag, mar, bu, tab_xml, size * 100, scheme(color), tag)
    )


# The bullets of the default masters: a face and a character per level.
PLAIN_BULLETS = [("Arial", "\u2022"), ("Arial", "\u2013"), ("Arial", "\u2022"), ("Arial", "\u2013"),
                 ("Arial", "\u00bb")]
# Symbol faces as other programs write them: the face's code in U+F0xx
# (Wingdings 2 0x97 a round dot, Wingdings 3 0x7D a triangle, Wingdings 0xA7
# a square).
SYMBOL_BULLETS = [("Wingdings 2", "\uf097"), ("Wingdings 3", "\uf07d"), ("Wingdings", "\uf0a7"),
                  ("Wingdings 3", "\uf07d"), ("Wingdings 2", "\uf097")]


def text_styles(title_cap=None, bullets=PLAIN_BULLETS):
    """The master's text styles; none of them sets latinLnBrk (as many files leave it out)."""
    cap = ' cap="%s"' % title_cap if title_cap else ""
    title = (
        '<p:titleStyle><a:lvl1pPr algn="l" rtl="0"><a:spcBef><a:spcPct val="0"/></a:spcBef><a:buNone/>'
        '<a:defRPr sz="4000" kern="1200"%s>%s<a:latin typeface="+mj-lt"/><a:ea typeface="+mj-ea"/>'
        '<a:cs typeface="+mj-cs"/></a:defRPr></a:lvl1pPr></p:titleStyle>' % (cap, scheme("tx2"))
    )
    levels = "".join(
        level_style("lvl%dpPr" % (i + 1), size, "tx1", bullet[1], margin, -228600, bullet_face=bullet[0],
                    tabs=(2286000,) if i == 0 else ())
        for i, ((size, margin), bullet) in enumerate(
            zip([(28, 228600), (24, 685800), (20, 1143000), (18, 1600200), (18, 2057400)], bullets)
        )
    )
    other = '<p:otherStyle>%s</p:otherStyle>' % level_style("lvl1pPr", 18, "tx1")
    return "<p:txStyles>%s<p:bodyStyle>%s</p:bodyStyle>%s</p:txStyles>" % (title, levels, other)


def master_xml(size, layouts, background, logo, first_id, styles=None):
    """A slide master; its layouts are numbered from first_id (ids of masters and layouts are all different)."""
    w, h = size
    margin = inch(0.5)
    shapes = [
        placeholder(2, "Title Placeholder 1", 'type="title"', frame=(margin, inch(0.3), w - 2 * margin, inch(1.25)),
                    bw="gray"),
        placeholder(3, "Text Placeholder 2", 'type="body" idx="1"', frame=(margin, inch(1.75), w - 2 * margin, h - inch(2.6)),
                    bw="gray"),
        placeholder(4, "Date Placeholder 3", 'type="dt" sz="half" idx="2"', frame=(margin, h - inch(0.6), inch(2.5), inch(0.4)),
                    text=body(para(run("2026-12-14", size=12, color="7F7F7F")))),
        placeholder(5, "Footer Placeholder 4", 'type="ftr" sz="quarter" idx="3"',
                    frame=(w // 2 - inch(2), h - inch(0.6), inch(4), inch(0.4)), text=body(para(align="ctr"))),
        placeholder(6, "Slide Number Placeholder 5", 'type="sldNum" sz="quarter" idx="4"',
                    frame=(w - margin - inch(1.5), h - inch(0.6), inch(1.5), inch(0.4)),
                    text=body(para('<a:fld id="{7E2C6A51-6B60-4A5E-9A43-3C1E6D55A0B1}" type="slidenum">'
                                   '<a:rPr lang="en-US" sz="1200"/><a:t>\u2039#\u203a</a:t></a:fld>', align="r"))),
        shape(7, "Corner Mark", logo[0], (w - inch(0.55), inch(0.15), inch(0.4), inch(0.4)), fill=solid(logo[1])),
    ]
    ids = "".join('<p:sldLayoutId id="%d" r:id="rId%d"/>' % (first_id + i, i + 1) for i in range(len(layouts)))
    return (
        DECL + "<p:sldMaster %s><p:cSld><p:bg>%s</p:bg>%s</p:cSld>" % (NS, background, sp_tree(*shapes))
        + '<p:clrMap bg1="lt1" tx1="dk1" bg2="lt2" tx2="dk2" accent1="accent1" accent2="accent2" accent3="accent3" '
        'accent4="accent4" accent5="accent5" accent6="accent6" hlink="hlink" folHlink="folHlink"/>'
        + "<p:sldLayoutIdLst>%s</p:sldLayoutIdLst>%s%s%s</p:sldMaster>"
        % (ids, TRANSITION, styles or text_styles(), MASTER_EXTENSIONS)
    )


# The transition masters and layouts give their slides.
TRANSITION = '<p:transition spd="med"><p:fade/></p:transition>'
MASTER_EXTENSIONS = (
    '<p:extLst><p:ext uri="{27BBF7A9-308A-43DC-89C8-2F10F3537804}">'
    '<p15:sldGuideLst xmlns:p15="http://schemas.microsoft.com/office/powerpoint/2012/main">'
    '<p15:guide id="1" orient="horz" pos="2160"><p15:clr><a:srgbClr val="A4A3A4"/></p15:clr></p15:guide>'
    '<p15:guide id="2" pos="2880"><p15:clr><a:srgbClr val="A4A3A4"/></p15:clr></p15:guide>'
    "</p15:sldGuideLst></p:ext></p:extLst>"
)


def creation_list(number):
    """A page's extension list with its creation id."""
    return (
        '<p:extLst><p:ext uri="{BB962C8B-B14F-4D97-AF65-F5344CB8AC3E}">'
        '<p14:creationId xmlns:p14="http://schemas.microsoft.com/office/powerpoint/2010/main" val="%d"/>'
        "</p:ext></p:extLst>" % number
    )


LAYOUTS = [
    ("title", "Title Slide"),
    ("obj", "Title and Content"),
    ("titleOnly", "Title Only"),
    ("blank", "Blank"),
]


def layout_xml(kind, name, size):
    w, h = size
    shapes = []
    if kind == "title":
        shapes = [
            placeholder(2, "Title 1", 'type="ctrTitle"', frame=(inch(0.75), int(h * 0.3), w - inch(1.5), inch(1.5)),
                        text=body(para(), anchor="b", level1=' algn="ctr">')),
            placeholder(3, "Subtitle 2", 'type="subTitle" idx="1"', frame=(inch(1.5), int(h * 0.3) + inch(1.7), w - inch(3), inch(1.2)),
                        text=body(para(), level1=' marL="0" indent="0" algn="ctr"><a:buNone/>')),
        ]
    elif kind == "obj":
        shapes = [placeholder(2, "Title 1", 'type="title"'), placeholder(3, "Content Placeholder 2", 'idx="1"')]
    elif kind == "titleOnly":
        shapes = [placeholder(2, "Title 1", 'type="title"')]
    shapes += [
        placeholder(10, "Date Placeholder", 'type="dt" sz="half" idx="10"'),
        placeholder(11, "Footer Placeholder", 'type="ftr" sz="quarter" idx="11"'),
        placeholder(12, "Slide Number Placeholder", 'type="sldNum" sz="quarter" idx="12"'),
    ]
    return (
        DECL + '<p:sldLayout %s type="%s" preserve="1"><p:cSld name="%s">%s</p:cSld>'
        "<p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr>%s%s</p:sldLayout>"
        % (NS, kind, name, sp_tree(*shapes), TRANSITION if kind == "title" else "",
           creation_list(1000 + sum(map(ord, name))))
    )


def notes_master_xml(size):
    w, h = size  # the notes page
    shapes = [
        placeholder(2, "Slide Image Placeholder 1", 'type="sldImg"', text="", frame=(inch(1.0), inch(0.75), w - inch(2), inch(4.5))),
        placeholder(3, "Notes Placeholder 2", 'type="body" sz="quarter" idx="1"', frame=(inch(0.75), inch(5.5), w - inch(1.5), inch(4))),
    ]
    return (
        DECL + "<p:notesMaster %s><p:cSld><p:bg><p:bgRef idx=\"1001\"><a:schemeClr val=\"bg1\"/></p:bgRef></p:bg>"
        "%s</p:cSld>" % (NS, sp_tree(*shapes))
        + '<p:clrMap bg1="lt1" tx1="dk1" bg2="lt2" tx2="dk2" accent1="accent1" accent2="accent2" accent3="accent3" '
        'accent4="accent4" accent5="accent5" accent6="accent6" hlink="hlink" folHlink="folHlink"/>'
        + "<p:notesStyle>%s</p:notesStyle></p:notesMaster>" % level_style("lvl1pPr", 12, "tx1")
    )


def notes_xml(text, number):
    shapes = [
        placeholder(2, "Slide Image Placeholder 1", 'type="sldImg"', text=""),
        placeholder(3, "Notes Placeholder 2", 'type="body" idx="1"', text=body(para(run(text)))),
    ]
    return (
        DECL + "<p:notes %s><p:cSld>%s</p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr>%s</p:notes>"
        % (NS, sp_tree(*shapes), creation_list(3000 + number))
    )


# ---------------------------------------------------------------- slides


class Slide:
    def __init__(self, layout, shapes, words, notes=None, hidden=False, images=(), master=0, parts=(), tags=None,
                 timing=""):
        self.layout = layout  # index into LAYOUTS
        self.shapes = shapes  # function(rids) -> list of shape XML
        self.words = words  # texts the printed page must show
        self.notes = notes
        self.hidden = hidden
        self.images = images  # names of the media the slide uses
        self.master = master
        # Further parts the slide relates: (key, relationship kind, part name,
        # bytes, content type); shapes(rids) finds each one's id under its key.
        self.parts = parts
        self.tags = tags  # (name, value) pairs of the slide's tag part
        self.timing = timing  # the slide's p:timing, if it is animated


def slide_xml(slide, rids, number):
    show = ' show="0"' if slide.hidden else ""
    tags = '<p:custDataLst><p:tags r:id="%s"/></p:custDataLst>' % rids["tags"] if slide.tags else ""
    return (
        DECL + "<p:sld %s%s><p:cSld>%s%s</p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr>%s%s</p:sld>"
        % (NS, show, sp_tree(*slide.shapes(rids)), tags, slide.timing, creation_list(2000 + number))
    )


def title_slide(title, subtitle, notes=None, master=0):
    return Slide(0, lambda r: [
        placeholder(2, "Title 1", 'type="ctrTitle"', text=body(para(run(title)))),
        placeholder(3, "Subtitle 2", 'type="subTitle" idx="1"', text=body(para(run(subtitle)))),
    ], [title, subtitle], notes, master=master)


def bullet_slide(title, items, notes=None, hidden=False, master=0):
    """items: (level, text) pairs, or (level, text, bullet)."""
    paras = [para(run(i[1]), level=i[0], bullet=i[2] if len(i) > 2 else None) for i in items]
    return Slide(1, lambda r: [
        placeholder(2, "Title 1", 'type="title"', text=body(para(run(title)))),
        placeholder(3, "Content Placeholder 2", 'idx="1"', text=body(*paras)),
    ], [title] + [i[1] for i in items], notes, hidden, master=master)


def shapes_slide(size, notes=None, master=0):
    w, h = size
    top = inch(2.0)
    col = (w - inch(1)) // 4

    def shapes(r):
        return [
            placeholder(2, "Title 1", 'type="title"', text=body(para(run("Shapes and effects")))),
            shape(3, "Shadowed box", "roundRect", (inch(0.5) + inch(0.2), top, col - inch(0.4), inch(1.6)),
                  fill=gradient("5B9BD5", "1F3A5F"), line=outline("1F3A5F"), effects=SHADOW,
                  text=body(para(run("Shadow", size=18, color="FFFFFF"), align="ctr"), anchor="ctr")),
            shape(4, "Glowing star", "star5", (inch(0.5) + col + inch(0.2), top, col - inch(0.4), inch(1.6)),
                  fill=solid("FFC000"), line=outline("BF9000", 12700), effects=GLOW),
            shape(5, "Soft oval", "ellipse", (inch(0.5) + 2 * col + inch(0.2), top, col - inch(0.4), inch(1.6)),
                  fill=solid("70AD47"), effects=SOFT),
            shape(6, "Turned arrow", "rightArrow", (inch(0.5) + 3 * col + inch(0.2), top, col - inch(0.4), inch(1.6)),
                  fill=solid("ED7D31"), line=outline("843C0C", 25400, "dash"), rot=1800000),
            shape(7, "Styled label", "flowChartProcess", (inch(1), top + inch(2.2), w - inch(2), inch(1.2)), style=True,
                  text=body(para(run("Shapes take their look from the theme", size=20), align="ctr"), anchor="ctr")),
        ]

    return Slide(2, shapes, ["Shapes and effects", "Shadow", "Shapes take their look from the theme"], notes,
                 master=master)


def picture_slide(size, notes=None, master=0):
    w, h = size

    def shapes(r):
        return [
            placeholder(2, "Title 1", 'type="title"', text=body(para(run("Pictures")))),
            picture(3, "Sunset", r["sunset.png"], (inch(0.8), inch(1.9), inch(4), inch(3))),
            picture(4, "Checks", r["checks.png"], (w - inch(4.8), inch(1.9), inch(4), inch(3)),
                    crop=(10000, 10000, 10000, 10000)),
            shape(5, "Caption", "rect", (inch(0.8), inch(5.1), w - inch(1.6), inch(0.6)),
                  text=body(para(run("A picture stretched and a picture cropped", size=16, color="404040"),
                                 align="ctr"))),
        ]

    return Slide(2, shapes, ["Pictures", "A picture stretched and a picture cropped"], notes,
                 images=("sunset.png", "checks.png"), master=master)


def table_slide(size, notes=None, master=0):
    w, h = size
    rows = [["Quarter", "Visitors", "Growth"], ["First", "1200", "4%"], ["Second", "1450", "21%"],
            ["Third", "1610", "11%"]]

    def shapes(r):
        return [
            placeholder(2, "Title 1", 'type="title"', text=body(para(run("A table")))),
            table(3, "Visitors table", (inch(1), inch(2), w - inch(2), inch(2.8)), rows,
                  [(w - inch(2)) // 3] * 3),
        ]

    return Slide(2, shapes, ["A table", "Quarter", "Visitors", "Growth", "Second", "1450"], notes, master=master)


def welcome_slides(size):
    return [
        title_slide("Welcome to Pellimore Viewer", "A sample presentation", "Say hello and introduce the viewer."),
        bullet_slide("What it shows", [(0, "Slides with text and bullets"), (1, "Second-level points"),
                                       (2, "Third-level points"), (0, "Shapes, pictures and tables")],
                     "The bullets come from the master's body style."),
        shapes_slide(size, "Effects: a shadow, a glow and soft edges."),
        picture_slide(size, "Pictures are embedded in the package."),
        table_slide(size, "Tables are graphic frames."),
        bullet_slide("Thank you", [(0, "Questions and answers", "none")], "End on time."),
    ]


def text_slides(size):
    return [
        title_slide("Working with text", "Bullets, numbers and scripts"),
        bullet_slide("Bullet levels", [(0, "Level one"), (1, "Level two"), (2, "Level three"), (3, "Level four"),
                                       (4, "Level five")]),
        bullet_slide("Numbered steps", [(0, "Open the file", "auto:arabicPeriod"),
                                        (0, "Print the slides", "auto:arabicPeriod"),
                                        (0, "Close the file", "auto:arabicPeriod")]),
        Slide(2, lambda r: [
            placeholder(2, "Title 1", 'type="title"', text=body(para(run("Fonts and scripts")))),
            shape(3, "Serif", "rect", (inch(1), inch(2), inch(10), inch(0.8)),
                  text=body(para(run("A serif line in Liberation Serif", size=24, face="Liberation Serif", color="1F3A5F")))),
            shape(4, "Mono", "rect", (inch(1), inch(2.9), inch(10), inch(0.8)),
                  text=body(para(run("A monospaced line in Liberation Mono", size=24, face="Liberation Mono", color="1F3A5F")))),
            shape(5, "Korean", "rect", (inch(1), inch(3.8), inch(10), inch(0.8)),
                  text=body(para(run("\ud55c\uad6d\uc5b4 \ubb38\uc7a5", size=24, face="NanumGothic", color="1F3A5F", lang="ko-KR")))),
            shape(6, "Bold", "rect", (inch(1), inch(4.7), inch(10), inch(0.8)),
                  text=body(para(run("Bold ", size=24, bold=True, color="C00000"), run("and plain in one line", size=24)))),
        ], ["Fonts and scripts", "A serif line in Liberation Serif", "A monospaced line in Liberation Mono",
            "\ud55c\uad6d\uc5b4 \ubb38\uc7a5", "and plain in one line"]),
        bullet_slide("A hidden slide", [(0, "Hidden from the show, printed in the PDF")], hidden=True),
        details_slide(size),
    ]


def details_slide(size):
    """Tab stops, character spacing, line spacing reduced to fit, bullets sized in points in a symbol font,
    faces with their panose, an empty shape beside them, a 3-D shape, line ends and the slide's tags."""
    w, h = size
    tabbed = (
        '<p:txBody><a:bodyPr><a:normAutofit fontScale="92500" lnSpcReduction="10000"/></a:bodyPr><a:lstStyle/>'
        '<a:p><a:pPr><a:lnSpc><a:spcPct val="150000"/></a:lnSpc><a:tabLst><a:tab pos="914400" algn="l"/>'
        '<a:tab pos="2743200" algn="r"/></a:tabLst></a:pPr><a:r><a:rPr lang="en-US" sz="2000" spc="300" dirty="0">'
        '<a:latin typeface="Liberation Serif" panose="02020603050405020304" pitchFamily="18" charset="0"/>'
        "</a:rPr><a:t>Name\tValue\tTotal</a:t></a:r></a:p>"
        '<a:p><a:pPr><a:lnSpc><a:spcPct val="150000"/></a:lnSpc></a:pPr><a:r><a:rPr lang="en-US" sz="2000" dirty="0"/>'
        "<a:t>A line without stops of its own</a:t></a:r></a:p></p:txBody>"
    )
    symbols = (
        '<p:txBody><a:bodyPr/><a:lstStyle/><a:p><a:pPr marL="342900" indent="-342900"><a:buClr><a:srgbClr val="C00000"/>'
        '</a:buClr><a:buSzPts val="1400"/><a:buFont typeface="Wingdings" pitchFamily="2" charset="2"/>'
        '<a:buChar char="\u00a7"/></a:pPr><a:r><a:rPr lang="en-US" sz="2000" dirty="0"/>'
        "<a:t>A bullet of 14 points</a:t></a:r></a:p></p:txBody>"
    )
    empty = '<p:txBody><a:bodyPr/><a:lstStyle/><a:p><a:endParaRPr lang="en-US" dirty="0"/></a:p></p:txBody>'
    three_d = (
        '<a:scene3d><a:camera prst="isometricOffAxis2Left"/><a:lightRig rig="threePt" dir="t"/></a:scene3d>'
        '<a:sp3d extrusionH="76200" prstMaterial="plastic"><a:bevelT w="50800" h="38100" prst="circle"/>'
        '<a:extrusionClr><a:srgbClr val="1F3A5F"/></a:extrusionClr></a:sp3d>'
    )
    return Slide(3, lambda r: [
        shape(2, "Tabbed", "rect", (inch(0.5), inch(0.4), inch(7), inch(1.4)), text=tabbed),
        shape(3, "Symbol bullets", "rect", (inch(0.5), inch(2.0), inch(7), inch(0.8)), text=symbols),
        shape(4, "Empty box", "rect", (inch(0.5), inch(3.0), inch(3), inch(1)), line=outline("7F7F7F"), text=empty),
        shape(5, "Raised box", "rect", (inch(8), inch(0.6), inch(3), inch(1.6)), fill=solid("2E75B6"), bw="auto",
              three_d=three_d),
        line_shape(6, "Arrow", (inch(8), inch(3.0), inch(3), 0), "404040", ("oval", None, None),
                   ("triangle", "med", "lg")),
    # The tabbed line's words are spaced 3 points apart: a PDF's text reads them letter by letter.
    ], ["A line without stops of its own", "A bullet of 14 points"],
        tags=[("PELLIMORE_SAMPLE", "details"), ("REVIEWED", "no")])


def theme_slides(size):
    return [
        title_slide("Two themes", "Harbour and Garden", master=0),
        bullet_slide("On the Harbour master", [(0, "Blue accents and Calibri")], master=0),
        title_slide("The Garden theme", "A second master", master=1),
        bullet_slide("On the Garden master", [(0, "Green accents and serif titles")], master=1),
    ]


def caption(sid, text, frame):
    return shape(sid, "Caption %d" % sid, "rect", frame,
                 text=body(para(run(text, size=12, color="404040"), align="ctr")))


def colour_effects_slide(size):
    w, h = size
    col, top = (w - inch(1)) // 4, inch(1.6)
    effects = [
        ("Grey", "<a:grayscl/>"),
        ("Duotone", '<a:duotone><a:srgbClr val="1F3A5F"/><a:srgbClr val="FFE699"/></a:duotone>'),
        ("Recoloured", '<a:clrChange><a:clrFrom><a:srgbClr val="FAF0DC"/></a:clrFrom>'
                       '<a:clrTo><a:srgbClr val="FFFFFF"><a:alpha val="0"/></a:srgbClr></a:clrTo></a:clrChange>'),
        ("Half transparent", '<a:alphaModFix amt="50000"/>'),
        ("Brighter", '<a:lum bright="30000" contrast="-20000"/>'),
        ("More contrast", '<a:lum contrast="60000"/>'),
        ("Black and white", '<a:biLevel thresh="50000"/>'),
        ("As it is", ""),
    ]

    def shapes(r):
        out = [placeholder(2, "Title 1", 'type="title"', text=body(para(run("Colour effects"))))]
        for i, (label, blip) in enumerate(effects):
            x = inch(0.5) + (i % 4) * col + inch(0.1)
            y = top + (i // 4) * inch(2.6)
            out.append(picture(3 + 2 * i, label, r["checks.png" if i == 2 else "sunset.png"],
                               (x, y, col - inch(0.2), inch(1.8)), blip_effects=blip))
            out.append(caption(4 + 2 * i, label, (x, y + inch(1.85), col - inch(0.2), inch(0.4))))
        return out

    return Slide(2, shapes, ["Colour effects"] + [label for label, _ in effects], images=("sunset.png", "checks.png"))


INNER = (
    '<a:innerShdw blurRad="114300" dist="63500" dir="2700000">'
    '<a:srgbClr val="000000"><a:alpha val="60000"/></a:srgbClr></a:innerShdw>'
)


def edge_effects_slide(size):
    w, h = size
    width, top = (w - inch(1)) // 3, inch(1.8)
    labels = ["Inner shadow", "Inner and outer", "Glow and soft edge", "Picture with inner shadow",
              "Soft-edged picture", "Grey with a glow"]

    def shapes(r):
        makers = [
            lambda f: shape(3, "Inner", "roundRect", f, fill=solid("5B9BD5"), effects=INNER),
            lambda f: shape(5, "Both", "ellipse", f, fill=solid("FFC000"), effects=SHADOW + INNER),
            lambda f: shape(7, "Glow", "star5", f, fill=solid("70AD47"), effects=GLOW + SOFT),
            lambda f: picture(9, "Shaded picture", r["sunset.png"], f, effects=INNER, line=False),
            lambda f: picture(11, "Soft picture", r["sunset.png"], f, effects=SOFT, line=False),
            lambda f: picture(13, "Grey picture", r["sunset.png"], f, blip_effects="<a:grayscl/>", effects=GLOW,
                              line=False),
        ]
        out = [placeholder(2, "Title 1", 'type="title"', text=body(para(run("Shadows and edges"))))]
        for i, (label, make) in enumerate(zip(labels, makers)):
            x = inch(0.5) + (i % 3) * width + inch(0.3)
            y = top + (i // 3) * inch(2.6)
            frame = (x, y, width - inch(0.6), inch(1.7))
            out.append(make(frame))
            out.append(caption(4 + 2 * i, label, (x, y + inch(1.9), frame[2], inch(0.4))))
        return out

    return Slide(2, shapes, ["Shadows and edges"] + labels, images=("sunset.png",))


REFLECTION = ('<a:reflection blurRad="6350" stA="52000" endA="300" endPos="55000" dist="38100" dir="5400000" '
              'sy="-100000" algn="bl" rotWithShape="0"/>')
TIGHT_REFLECTION = ('<a:reflection blurRad="12700" stA="38000" endPos="28000" dist="12700" dir="5400000" '
                    'sy="-100000" algn="bl" rotWithShape="0"/>')
# The program's own picture extension, which holds an artistic effect with the
# unprocessed picture.
ART_EXT = ('<a:extLst><a:ext uri="783A4284-B454-46f5-B8C8-42B5039CE256"><zp:qelPhoto '
           'xmlns:zp="urn:pellimore-viewer:ooxml:2010:main"><zp:imgLayer r:embed="%s"><zp:imgEffect>%s'
           '</zp:imgEffect></zp:imgLayer></zp:qelPhoto></a:ext></a:extLst>')


def reflection_slide(size):
    w, h = size
    width, top = (w - inch(1)) // 3, inch(1.7)
    labels = ["Reflected picture", "Reflected shape", "Duotone with a close reflection"]

    def shapes(r):
        makers = [
            lambda f: picture(3, "Reflected picture", r["garden.png"], f, effects=REFLECTION, line=False),
            lambda f: shape(5, "Reflected shape", "roundRect", f, fill=gradient("5B9BD5", "1F3A5F"),
                            effects=REFLECTION, text=body(para(run("Reflection", size=24, color="FFFFFF"),
                                                               align="ctr"))),
            lambda f: picture(7, "Duotone picture", r["garden.png"], f, effects=TIGHT_REFLECTION, line=False,
                              blip_effects='<a:duotone><a:srgbClr val="3A1F5F"/><a:srgbClr val="FFE699"/>'
                                           '</a:duotone>'),
        ]
        out = [placeholder(2, "Title 1", 'type="title"', text=body(para(run("Reflections"))))]
        for i, (label, make) in enumerate(zip(labels, makers)):
            x = inch(0.5) + i * width + inch(0.3)
            frame = (x, top, width - inch(0.6), inch(2.4))
            out.append(make(frame))
            out.append(caption(4 + 2 * i, label, (x, top + inch(3.9), frame[2], inch(0.4))))
        return out

    return Slide(2, shapes, ["Reflections"] + labels, images=("garden.png",))


def artistic_slide(size):
    w, h = size
    col, top = (w - inch(1)) // 4, inch(1.6)
    effects = [
        ("Pencil sketch", '<zp:artEffectSketch size="3"/>'),
        ("Paint brush", '<zp:artEffectPaintBrush brushSize="4"/>'),
        ("Glowing edges", '<zp:artEffectGlowEdges smoothness="3"/>'),
        ("Watercolour", '<zp:artEffectWatercolor radius="6" colorRadius="50"/>'),
        ("Photocopy", '<zp:artEffectPhotocopy detail="3"/>'),
        ("Film grain", '<zp:artEffectFilmGrain size="40"/>'),
        ("Marker", '<zp:artEffectMarker size="3"/>'),
        ("Blue overlay", None),
    ]

    def shapes(r):
        rid = r["garden.png"]
        out = [placeholder(2, "Title 1", 'type="title"', text=body(para(run("Artistic effects"))))]
        for i, (label, art) in enumerate(effects):
            x = inch(0.5) + (i % 4) * col + inch(0.1)
            y = top + (i // 4) * inch(2.6)
            if art:
                blip = ART_EXT % (rid, art)
            else:
                blip = ('<a:fillOverlay blend="mult"><a:solidFill><a:srgbClr val="9DC3E6"/></a:solidFill>'
                        '</a:fillOverlay>')
            out.append(picture(3 + 2 * i, label, rid, (x, y, col - inch(0.2), inch(1.8)), blip_effects=blip,
                               line=False))
            out.append(caption(4 + 2 * i, label, (x, y + inch(1.85), col - inch(0.2), inch(0.4))))
        return out

    return Slide(2, shapes, ["Artistic effects"] + [label for label, _ in effects], images=("garden.png",))


def effects_slides(size):
    return [colour_effects_slide(size), edge_effects_slide(size), reflection_slide(size), artistic_slide(size)]
def emf(width, height, records):
    """An enhanced metafile of width x height pixels (96 per inch); records: (type, payload bytes)."""
    body_ = b"".join(struct.pack("<II", kind, 8 + len(data)) + data for kind, data in records)
    body_ += struct.pack("<IIIII", 14, 20, 0, 16, 20)  # EMR_EOF
    mm = (int(width * 2540 / 96 + 0.5), int(height * 2540 / 96 + 0.5))
    header = struct.pack("<II4i4iIIIIHHIII2i2iIII2i", 1, 108, 0, 0, width - 1, height - 1, 0, 0, mm[0], mm[1],
                         0x464D4520, 0x10000, 108 + len(body_), len(records) + 2, 4, 0, 0, 0, 0,
                         width, height, width * 254 // 960, height * 254 // 960, 0, 0, 0,
                         width * 254 * 100 // 96, height * 254 * 100 // 96)
    return header + body_


def emf_logo():
    """A logo as drawing programs write it: path brackets of Bézier figures, one filled without its
    ENDPATH record, one stroked and filled, one only stroked."""
    def rec(kind, *words):
        return (kind, struct.pack("<%di" % len(words), *words))

    def beziers(points):  # POLYBEZIERTO16: bounds, count, 16-bit points
        flat = [v for p in points for v in p]
        return (88, struct.pack("<4iI%dh" % len(flat), 0, 0, 100, 100, len(points), *flat))

    bounds = (0, 0, 100, 100)
    return emf(100, 100, [
        rec(39, 1, 0, 0xB6752E, 0), rec(37, 1),               # blue brush (COLORREF 0x00BBGGRR)
        rec(38, 2, 0, 4, 0, 0x0C3C84), rec(37, 2),            # brown pen, 4 wide
        rec(59), rec(27, 50, 8),                              # a drop: BEGINPATH, MOVETOEX
        beziers([(80, 40), (80, 92), (50, 92), (20, 92), (20, 40), (50, 8)]),
        rec(61), rec(62, *bounds),                            # CLOSEFIGURE, FILLPATH (no ENDPATH)
        rec(39, 3, 0, 0x31BDFF, 0), rec(37, 3),               # gold brush
        rec(59), rec(27, 50, 40),                             # a leaf inside it
        beziers([(66, 52), (66, 70), (50, 80), (34, 70), (34, 52), (50, 40)]),
        rec(61), rec(60), rec(63, *bounds),                   # ENDPATH, STROKEANDFILLPATH
        rec(59), rec(27, 50, 80), beziers([(50, 70), (48, 56), (50, 44)]),
        rec(60), rec(64, *bounds),                            # its vein: STROKEPATH
    ])


VML_NS = ('xmlns:v="urn:schemas-microsoft-com:vml" xmlns:o="urn:schemas-microsoft-com:office:office" '
          'xmlns:p="urn:schemas-microsoft-com:office:powerpoint"')


def legacy_drawing(spid, frame):
    """The legacy drawing of an embedded object: its preview named by o:relid (as older writers do)."""
    x, y, w, h = (v / 12700.0 for v in frame)
    return (
        '<xml %s><o:shapelayout v:ext="edit"><o:idmap v:ext="edit" data="1"/></o:shapelayout>'
        '<v:shapetype id="_x0000_t75" coordsize="21600,21600" o:spt="75" o:preferrelative="t" '
        'path="m@4@5l@4@11@9@11@9@5xe" filled="f" stroked="f"><v:path o:extrusionok="f" '
        'gradientshapeok="t" o:connecttype="rect"/><o:lock v:ext="edit" aspectratio="t"/></v:shapetype>'
        '<v:shape id="%s" type="#_x0000_t75" style="position:absolute;left:%gpt;top:%gpt;width:%gpt;height:%gpt">'
        '<v:imagedata o:relid="rId1" o:title=""/></v:shape></xml>' % (VML_NS, spid, x, y, w, h)
    )


def ole_frame(sid, name, spid, rid, frame):
    """An embedded object with no picture of its own in the slide (no p:pic)."""
    return (
        '<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id="%d" name="%s"/><p:cNvGraphicFramePr>'
        '<a:graphicFrameLocks noChangeAspect="1"/></p:cNvGraphicFramePr><p:nvPr/></p:nvGraphicFramePr>%s'
        '<a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/presentationml/2006/ole">'
        '<p:oleObj spid="%s" name="Logo" r:id="%s" imgW="952500" imgH="952500" progId="Package">'
        "<p:embed/></p:oleObj></a:graphicData></a:graphic></p:graphicFrame>"
        % (sid, escape(name), xfrm(*frame, tag="p:xfrm"), spid, rid)
    )


def chart_frame(sid, name, rid, frame):
    """A chart as a graphic frame without a fallback picture."""
    return (
        '<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id="%d" name="%s"/><p:cNvGraphicFramePr/><p:nvPr/>'
        "</p:nvGraphicFramePr>%s<a:graphic>"
        '<a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/chart">'
        '<c:chart xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" r:id="%s"/>'
        "</a:graphicData></a:graphic></p:graphicFrame>" % (sid, escape(name), xfrm(*frame, tag="p:xfrm"), rid)
    )


CHART = (
    DECL + '<c:chartSpace xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" '
    'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><c:chart><c:plotArea><c:layout/>'
    '<c:barChart><c:barDir val="col"/><c:grouping val="clustered"/><c:ser><c:idx val="0"/><c:order val="0"/>'
    "<c:val><c:numLit><c:ptCount val=\"3\"/><c:pt idx=\"0\"><c:v>3</c:v></c:pt><c:pt idx=\"1\"><c:v>5</c:v></c:pt>"
    '<c:pt idx="2"><c:v>4</c:v></c:pt></c:numLit></c:val></c:ser><c:axId val="1"/><c:axId val="2"/></c:barChart>'
    "</c:plotArea></c:chart></c:chartSpace>"
)


def fidelity_slides(size):
    w, h = size
    logo_frame = (inch(1), inch(2), inch(2.5), inch(2.5))
    chart_box = (w - inch(6), inch(2), inch(5), inch(3))
    vml = legacy_drawing("_x0000_s1026", logo_frame)
    object_parts = (
        ("object", "oleObject", "ppt/embeddings/oleObject1.bin", b"\x01\x00 an object without its program", None),
        ("drawing", "vmlDrawing", "ppt/drawings/vmlDrawing1.vml", vml.encode("utf-8"), None),
        ("", None, "ppt/drawings/_rels/vmlDrawing1.vml.rels", rels([("rId1", "image", "../media/logo.emf")]).encode(), None),
        ("", None, "ppt/media/logo.emf", emf_logo(), None),
        ("chart", "chart", "ppt/charts/chart1.xml", CHART.encode("utf-8"), CT_D + "drawingml.chart+xml"),
    )
    narrow = (w - inch(4.2), inch(1.8), inch(3.2), inch(3.2))
    opening = title_slide("Drawn as written", "Files other programs write")
    opening.words = ["DRAWN AS WRITTEN", "Files other programs write"]  # the title style's capitals
    return [
        opening,
        Slide(1, lambda r: [
            placeholder(2, "Title 1", 'type="title"', text=body(para(run("Symbol bullets")))),
            placeholder(3, "Content Placeholder 2", 'idx="1"', frame=(inch(0.6), inch(1.8), w - inch(5.6), inch(4)),
                        text=body(para(run("Wingdings 2 marks the first level")),
                                  para(run("Wingdings 3 the second"), level=1),
                                  para(run("Wingdings the third"), level=2))),
            shape(4, "Narrow text", "rect", narrow, fill=solid("E8EEF4"), line=outline("2E75B6", 12700),
                  text=body(para(run("Long words such as presentations and resources stay whole", size=22)))),
        ], ["SYMBOL BULLETS", "Wingdings 2 marks the first level", "Wingdings 3 the second", "Wingdings the third",
            "presentations", "resources"]),
        Slide(2, lambda r: [
            placeholder(2, "Title 1", 'type="title"', text=body(para(run("Capitals and faces")))),
            shape(3, "Small capitals", "rect", (inch(1), inch(2), w - inch(2), inch(0.9)),
                  text=body(para(run("Small capitals for a quiet line", size=28, cap="small", color="1F3A5F")))),
            shape(4, "All capitals", "rect", (inch(1), inch(3), w - inch(2), inch(0.9)),
                  text=body(para(run("all capitals in a shape", size=28, cap="all", color="1F3A5F")))),
            shape(5, "Black face", "rect", (inch(1), inch(4), w - inch(2), inch(0.9)),
                  text=body(para(run("Arial Black keeps its weight", size=28, face="Arial Black", color="1F3A5F")))),
        ], ["CAPITALS AND FACES", "MALL CAPITALS FOR A QUIET LINE", "ALL CAPITALS IN A SHAPE",
            "Arial Black keeps its weight"]),
        Slide(2, lambda r: [
            placeholder(2, "Title 1", 'type="title"', text=body(para(run("An object and a chart")))),
            ole_frame(3, "Object 2", "_x0000_s1026", r["object"], logo_frame),
            shape(4, "Behind the chart", "roundRect", (chart_box[0] + inch(0.5), chart_box[1] + inch(0.5),
                                                        chart_box[2] - inch(1), chart_box[3] - inch(1)),
                  fill=solid("70AD47"),
                  text=body(para(run("This shape stays visible", size=20, color="FFFFFF"), align="ctr"),
                            anchor="ctr")),
            chart_frame(5, "Chart 4", r["chart"], chart_box),
            shape(6, "Caption", "rect", (inch(1), inch(5.6), w - inch(2), inch(0.6)),
                  text=body(para(run("The preview comes from the legacy drawing", size=16, color="404040")))),
        ], ["AN OBJECT AND A CHART", "This shape stays visible", "The preview comes from the legacy drawing"],
            parts=object_parts),
    ]


def deck48_slides(size):
    kinds = [
        lambda n: title_slide("Section %d" % n, "Part %d of the long deck" % n),
        lambda n: bullet_slide("Points of slide %d" % n, [(0, "First point %d" % n), (1, "Detail %d" % n),
                                                         (0, "Second point %d" % n)], "Notes of slide %d" % n),
        lambda n: shapes_slide(size),
        lambda n: picture_slide(size),
        lambda n: table_slide(size),
        lambda n: bullet_slide("Summary of slide %d" % n, [(0, "Summary %d" % n)]),
    ]
    return [kinds[i % len(kinds)](i + 1) for i in range(48)]


# ---------------------------------------------------------------- animations
#
# Timing trees in the shape office programs write them: the root, the main
# sequence of click groups (each of steps that start with or after the
# previous), interactive sequences started by a click on a shape, and the
# build list of texts built paragraph by paragraph.


class Ids:
    """Numbers the time nodes of one slide's timing."""

    def __init__(self):
        self.n = 0

    def __call__(self):
        self.n += 1
        return self.n


def tgt(spid, paragraph=None):
    inner = '<p:txEl><p:pRg st="%d" end="%d"/></p:txEl>' % (paragraph, paragraph) if paragraph is not None else ""
    return '<p:tgtEl><p:spTgt spid="%d">%s</p:spTgt></p:tgtEl>' % (spid, inner)


def c_bhvr(ids, spid, dur, paragraph=None, delay=0, attr=None, extra=""):
    attrs = (attr,) if isinstance(attr, str) else attr or ()
    names = "".join("<p:attrName>%s</p:attrName>" % a for a in attrs)
    names = "<p:attrNameLst>%s</p:attrNameLst>" % names if names else ""
    return ('<p:cBhvr%s><p:cTn id="%d" dur="%d" fill="hold"><p:stCondLst><p:cond delay="%d"/></p:stCondLst>'
            "</p:cTn>%s%s</p:cBhvr>" % (extra, ids(), dur, delay, tgt(spid, paragraph), names))


def set_visibility(ids, spid, value, paragraph=None, delay=0):
    return ('<p:set>%s<p:to><p:strVal val="%s"/></p:to></p:set>'
            % (c_bhvr(ids, spid, 1, paragraph, delay, "style.visibility"), value))


def anim_effect(ids, spid, dur, transition, filt, paragraph=None):
    return ('<p:animEffect transition="%s" filter="%s">%s</p:animEffect>'
            % (transition, filt, c_bhvr(ids, spid, dur, paragraph)))


def anim_prop(ids, spid, dur, attr, start, end):
    return ('<p:anim calcmode="lin" valueType="num">%s<p:tavLst><p:tav tm="0"><p:val><p:strVal val="%s"/></p:val>'
            '</p:tav><p:tav tm="100000"><p:val><p:strVal val="%s"/></p:val></p:tav></p:tavLst></p:anim>'
            % (c_bhvr(ids, spid, dur, attr=attr, extra=' additive="base"'), start, end))


def effect(ids, cls, preset, subtype, node, behaviours, spid, group=0, delay=0, iterate=""):
    """An effect's time node; behaviours is a function of the ids; iterate
    plays it unit by unit over a text."""
    own = ids()
    return ('<p:par><p:cTn id="%d" presetID="%d" presetClass="%s" presetSubtype="%d" fill="hold" grpId="%d" '
            'nodeType="%s"><p:stCondLst><p:cond delay="%d"/></p:stCondLst>%s<p:childTnLst>%s</p:childTnLst>'
            "</p:cTn></p:par>" % (own, preset, cls, subtype, group, node, delay, iterate, behaviours(ids)))


def by_units(kind, percent):
    """Units of a text ("wd" words, "lt" letters), each starting a percentage
    of the effect's duration after the one before it."""
    return '<p:iterate type="%s"><p:tmPct val="%d"/></p:iterate>' % (kind, percent * 1000)


def step(ids, delay, effects):
    own = ids()
    return ('<p:par><p:cTn id="%d" fill="hold"><p:stCondLst><p:cond delay="%d"/></p:stCondLst><p:childTnLst>%s'
            "</p:childTnLst></p:cTn></p:par>" % (own, delay, "".join(e(ids) for e in effects)))


def click_group(ids, steps):
    own = ids()
    return ('<p:par><p:cTn id="%d" fill="hold"><p:stCondLst><p:cond delay="indefinite"/></p:stCondLst>'
            "<p:childTnLst>%s</p:childTnLst></p:cTn></p:par>" % (own, "".join(s(ids) for s in steps)))


def timing(groups, triggers=(), builds=(), build="p"):
    """groups: click groups of the main sequence; triggers: (shape, groups) of
    interactive sequences; builds: shapes whose text is built, paragraph by
    paragraph ("p") or as a whole."""
    ids = Ids()
    root = ids()
    main = ids()
    sequences = ('<p:seq concurrent="1" nextAc="seek"><p:cTn id="%d" dur="indefinite" nodeType="mainSeq">'
                 '<p:childTnLst>%s</p:childTnLst></p:cTn><p:prevCondLst><p:cond evt="onPrev" delay="0">'
                 '<p:tgtEl><p:sldTgt/></p:tgtEl></p:cond></p:prevCondLst><p:nextCondLst><p:cond evt="onNext" '
                 'delay="0"><p:tgtEl><p:sldTgt/></p:tgtEl></p:cond></p:nextCondLst></p:seq>'
                 % (main, "".join(g(ids) for g in groups)))
    for shape_id, trigger_groups in triggers:
        own = ids()
        sequences += (
            '<p:seq concurrent="1" nextAc="seek"><p:cTn id="%d" restart="whenNotActive" fill="hold" '
            'evtFilter="cancelBubble" nodeType="interactiveSeq"><p:stCondLst><p:cond evt="onClick" delay="0">%s'
            '</p:cond></p:stCondLst><p:endSync evt="end" delay="0"><p:rtn val="all"/></p:endSync>'
            '<p:childTnLst>%s</p:childTnLst></p:cTn><p:nextCondLst><p:cond evt="onClick" delay="0">%s</p:cond>'
            "</p:nextCondLst></p:seq>" % (own, tgt(shape_id), "".join(g(ids) for g in trigger_groups), tgt(shape_id)))
    build = "".join('<p:bldP spid="%d" grpId="0" build="%s"/>' % (b, build) for b in builds)
    return ('<p:timing><p:tnLst><p:par><p:cTn id="%d" dur="indefinite" restart="never" nodeType="tmRoot">'
            "<p:childTnLst>%s</p:childTnLst></p:cTn></p:par></p:tnLst>%s</p:timing>"
            % (root, sequences, "<p:bldLst>%s</p:bldLst>" % build if build else ""))


def fade_in(spid, node, paragraph=None):
    return lambda ids: effect(ids, "entr", 10, 0, node, lambda i: set_visibility(i, spid, "visible", paragraph)
                              + anim_effect(i, spid, 500, "in", "fade", paragraph), spid)


def fly_in_from_bottom(spid, node):
    return lambda ids: effect(ids, "entr", 2, 4, node, lambda i: set_visibility(i, spid, "visible")
                              + anim_prop(i, spid, 500, "ppt_y", "1+#ppt_h/2", "#ppt_y"), spid)


def fade_in_by_word(spid, node):
    return lambda ids: effect(ids, "entr", 10, 0, node, lambda i: set_visibility(i, spid, "visible")
                              + anim_effect(i, spid, 500, "in", "fade"), spid, iterate=by_units("wd", 50))


def fly_in_by_letter(spid, node):
    return lambda ids: effect(ids, "entr", 2, 4, node, lambda i: set_visibility(i, spid, "visible")
                              + anim_prop(i, spid, 500, "ppt_y", "1+#ppt_h/2", "#ppt_y"), spid,
                              iterate=by_units("lt", 10))


def wipe_from_left(spid, paragraph):
    return lambda ids: effect(ids, "entr", 22, 8, "clickEffect", lambda i: set_visibility(i, spid, "visible", paragraph)
                              + anim_effect(i, spid, 500, "in", "wipe(left)", paragraph), spid)


def spin(spid, node):
    return lambda ids: effect(ids, "emph", 8, 0, node, lambda i: '<p:animRot by="21600000">%s</p:animRot>'
                              % c_bhvr(i, spid, 2000), spid)


def grow(spid, node):
    return lambda ids: effect(ids, "emph", 6, 0, node, lambda i: '<p:animScale>%s<p:by x="150000" y="150000"/>'
                              "</p:animScale>" % c_bhvr(i, spid, 2000), spid)


def blink(spid, node):
    return lambda ids: effect(ids, "emph", 26, 0, node, lambda i: '<p:anim calcmode="discrete" valueType="str">%s'
                              '<p:tavLst><p:tav tm="0"><p:val><p:strVal val="hidden"/></p:val></p:tav>'
                              '<p:tav tm="50000"><p:val><p:strVal val="visible"/></p:val></p:tav></p:tavLst>'
                              "</p:anim>" % c_bhvr(i, spid, 500, attr="style.visibility"), spid)


def fade_out(spid, node):
    return lambda ids: effect(ids, "exit", 10, 0, node, lambda i: anim_effect(i, spid, 500, "out", "fade")
                              + set_visibility(i, spid, "hidden", delay=499), spid)


def move_right(spid, node):
    return lambda ids: effect(ids, "path", 1, 0, node, lambda i: '<p:animMotion origin="layout" '
                              'path="M 0 0 L 0.25 0 E" pathEditMode="relative" ptsTypes="">%s</p:animMotion>'
                              % c_bhvr(i, spid, 2000, attr=("ppt_x", "ppt_y")), spid)


def animation_slides(size):
    w, h = size
    title = Slide(0, lambda r: [
        placeholder(2, "Title 1", 'type="ctrTitle"', text=body(para(run("Animations")))),
        placeholder(3, "Subtitle 2", 'type="subTitle" idx="1"', text=body(para(run("Entrances, emphasis and exits")))),
    ], ["Animations", "Entrances, emphasis and exits"],
        timing=timing([lambda ids: click_group(ids, [
            lambda i: step(i, 0, [fade_in(2, "clickEffect")]),
            lambda i: step(i, 500, [fly_in_from_bottom(3, "afterEffect")]),
        ])]))
    points = [(0, "Built paragraph by paragraph"), (0, "Each paragraph wipes in"), (0, "On a click of its own")]
    built = bullet_slide("A text build", points)
    built.timing = timing([lambda ids, p=p: click_group(ids, [lambda i, p=p: step(i, 0, [wipe_from_left(3, p)])])
                           for p in range(len(points))], builds=[3])
    top = inch(2.2)
    box = inch(1.8)

    def shapes(r):
        return [
            placeholder(2, "Title 1", 'type="title"', text=body(para(run("Emphasis, exit and a path")))),
            shape(3, "Spinning star", "star5", (inch(1), top, box, box), fill=solid("FFC000")),
            shape(4, "Moving arrow", "rightArrow", (inch(4), top, box, box), fill=solid("2E75B6")),
            shape(5, "Button", "roundRect", (inch(1), top + inch(2.6), inch(2.4), inch(0.8)), fill=solid("70AD47"),
                  text=body(para(run("Click me", size=18, color="FFFFFF"), align="ctr"), anchor="ctr")),
        ]

    moves = Slide(2, shapes, ["Emphasis, exit and a path", "Click me"],
                  timing=timing([
                      lambda ids: click_group(ids, [lambda i: step(i, 0, [spin(3, "clickEffect"), grow(4, "withEffect")])]),
                      lambda ids: click_group(ids, [lambda i: step(i, 0, [fade_out(3, "clickEffect")]),
                                                    lambda i: step(i, 500, [move_right(4, "afterEffect")])]),
                  ], triggers=[(5, [lambda ids: click_group(ids, [lambda i: step(i, 0, [blink(4, "clickEffect")])])])]))

    def letters(r):
        frame = (inch(1), inch(1.8), inch(8), inch(1.2))
        return [
            placeholder(2, "Title 1", 'type="title"', text=body(para(run("Letters and words")))),
            shape(3, "Words", "rect", frame, text=body(para(run("Every word fades in", size=40, color="1F4E79")))),
            shape(4, "Letters", "rect", (inch(1), inch(3.8), inch(8), inch(1.2)),
                  text=body(para(run("Letters fly in", size=40, bold=True, color="C00000")))),
        ]

    units = Slide(2, letters, ["Letters and words", "Every word fades in", "Letters fly in"],
                  timing=timing([
                      lambda ids: click_group(ids, [lambda i: step(i, 0, [fade_in_by_word(3, "clickEffect")])]),
                      lambda ids: click_group(ids, [lambda i: step(i, 0, [fly_in_by_letter(4, "clickEffect")])]),
                  ], builds=[3, 4], build="whole"))
    return [title, built, moves, units]


# ---------------------------------------------------------------- packages


def rels(entries):
    body_ = "".join(
        '<Relationship Id="%s" Type="%s" Target="%s"/>' % (rid, R + kind, target) for rid, kind, target in entries
    )
    return DECL + '<Relationships xmlns="%s">%s</Relationships>' % (REL_NS, body_)


# A printer's settings as a program stores them: a device mode record (its
# device name, version numbers, sizes and fields, then paper, orientation and
# copies), kept as bytes the viewer never reads.
PRINTER_SETTINGS = (
    "Sample Printer".encode("utf-16-le").ljust(64, b"\0")
    + struct.pack("<HHHHI", 0x0401, 0x0001, 220, 0, 0x0000770F)
    + struct.pack("<hhhhhhhhhhhhh", 1, 9, 2970, 2100, 100, 1, 7, 600, 1, 1, 600, 1, 1)
    + b"\0" * (220 - 64 - 12 - 26)
)
PRESENTATION_EXTENSIONS = (
    '<p:extLst><p:ext uri="{EFAFB233-063F-42B5-8137-9DF3F51BA10A}">'
    '<p15:sldGuideLst xmlns:p15="http://schemas.microsoft.com/office/powerpoint/2012/main"/></p:ext>'
    '<p:ext uri="{2D200454-40CA-4A62-9FC3-DE9A4176ACB9}">'
    '<p15:notesGuideLst xmlns:p15="http://schemas.microsoft.com/office/powerpoint/2012/main"/></p:ext></p:extLst>'
)


def package(title, size, slides, themes):
    """The package entries (name -> bytes) of a deck; themes: one (xml, logo) per master."""
    parts = {}
    overrides = [("/ppt/presentation.xml", CT_P + "presentation.main+xml"),
                 ("/ppt/presProps.xml", CT_P + "presProps+xml"), ("/ppt/viewProps.xml", CT_P + "viewProps+xml"),
                 ("/ppt/tableStyles.xml", CT_P + "tableStyles+xml"),
                 ("/docProps/core.xml", "application/vnd.openxmlformats-package.core-properties+xml"),
                 ("/docProps/app.xml", CT_D + "extended-properties+xml")]
    pres_rels = []
    theme_no = 0
    masters = []
    layout_no = 0
    backgrounds = [
        '<p:bgPr>%s<a:effectLst/></p:bgPr>' % gradient("FFFFFF", "E8EEF4"),
        '<p:bgRef idx="1001"><a:schemeClr val="bg2"/></p:bgRef>',
    ]
    for m, master in enumerate(themes):
        theme_xml, logo = master[:2]
        styles = master[2] if len(master) > 2 else None
        theme_no += 1
        tname = "theme%d.xml" % theme_no
        parts["ppt/theme/" + tname] = theme_xml
        overrides.append(("/ppt/theme/" + tname, CT_D + "theme+xml"))
        first_layout = layout_no + 1
        lrels = []
        for i, (kind, name) in enumerate(LAYOUTS):
            layout_no += 1
            lname = "slideLayout%d.xml" % layout_no
            parts["ppt/slideLayouts/" + lname] = layout_xml(kind, name, size)
            parts["ppt/slideLayouts/_rels/%s.rels" % lname] = rels([("rId1", "slideMaster",
                                                                     "../slideMasters/slideMaster%d.xml" % (m + 1))])
            overrides.append(("/ppt/slideLayouts/" + lname, CT_P + "slideLayout+xml"))
            lrels.append(("rId%d" % (i + 1), "slideLayout", "../slideLayouts/" + lname))
        mname = "slideMaster%d.xml" % (m + 1)
        parts["ppt/slideMasters/" + mname] = master_xml(size, LAYOUTS, backgrounds[m % 2], logo,
                                                           2147483648 + 10 * m + 1, styles)
        parts["ppt/slideMasters/_rels/%s.rels" % mname] = rels(lrels + [("rId%d" % (len(LAYOUTS) + 1), "theme",
                                                                          "../theme/" + tname)])
        overrides.append(("/ppt/slideMasters/" + mname, CT_P + "slideMaster+xml"))
        masters.append(first_layout)

    # Notes master with a theme of its own.
    theme_no += 1
    ntheme = "theme%d.xml" % theme_no
    parts["ppt/theme/" + ntheme] = OFFICE
    overrides.append(("/ppt/theme/" + ntheme, CT_D + "theme+xml"))
    notes_size = (size[1], size[0])
    parts["ppt/notesMasters/notesMaster1.xml"] = notes_master_xml(notes_size)
    parts["ppt/notesMasters/_rels/notesMaster1.xml.rels"] = rels([("rId1", "theme", "../theme/" + ntheme)])
    overrides.append(("/ppt/notesMasters/notesMaster1.xml", CT_P + "notesMaster+xml"))

    media = {"sunset.png": png(64, 48, sunset), "checks.png": png(32, 32, checks),
             "garden.png": png(192, 128, garden)}
    used_media = sorted({name for s in slides for name in s.images})
    for name in used_media:
        parts["ppt/media/" + name] = media[name]

    sld_ids = []
    tag_no = 0
    for n, s in enumerate(slides, 1):
        srels = [("rId1", "slideLayout", "../slideLayouts/slideLayout%d.xml" % (masters[s.master] + s.layout))]
        rid_of = {}
        for name in s.images:
            rid = "rId%d" % (len(srels) + 1)
            srels.append((rid, "image", "../media/" + name))
            rid_of[name] = rid
        for key, kind, part_name, data, content_type in s.parts:
            if kind:  # else a part related by another one (its relationships, its pictures)
                rid = "rId%d" % (len(srels) + 1)
                srels.append((rid, kind, "../" + part_name[len("ppt/"):]))
                rid_of[key] = rid
            parts[part_name] = data
            if content_type:
                overrides.append(("/" + part_name, content_type))
        if s.notes:
            srels.append(("rId%d" % (len(srels) + 1), "notesSlide", "../notesSlides/notesSlide%d.xml" % n))
            parts["ppt/notesSlides/notesSlide%d.xml" % n] = notes_xml(s.notes, n)
            parts["ppt/notesSlides/_rels/notesSlide%d.xml.rels" % n] = rels([
                ("rId1", "notesMaster", "../notesMasters/notesMaster1.xml"),
                ("rId2", "slide", "../slides/slide%d.xml" % n)])
            overrides.append(("/ppt/notesSlides/notesSlide%d.xml" % n, CT_P + "notesSlide+xml"))
        if s.tags:
            rid_of["tags"] = "rId%d" % (len(srels) + 1)
            tag_no += 1
            srels.append((rid_of["tags"], "tags", "../tags/tag%d.xml" % tag_no))
            parts["ppt/tags/tag%d.xml" % tag_no] = (
                DECL + "<p:tagLst %s>%s</p:tagLst>"
                % (NS, "".join('<p:tag name="%s" val="%s"/>' % (escape(k), escape(v)) for k, v in s.tags))
            )
            overrides.append(("/ppt/tags/tag%d.xml" % tag_no, CT_P + "tags+xml"))
        parts["ppt/slides/slide%d.xml" % n] = slide_xml(s, rid_of, n)
        parts["ppt/slides/_rels/slide%d.xml.rels" % n] = rels(srels)
        overrides.append(("/ppt/slides/slide%d.xml" % n, CT_P + "slide+xml"))
        sld_ids.append('<p:sldId id="%d" r:id="rId%d"/>' % (255 + n, 100 + n))
        pres_rels.append(("rId%d" % (100 + n), "slide", "slides/slide%d.xml" % n))

    for m in range(len(themes)):
        pres_rels.insert(m, ("rId%d" % (m + 1), "slideMaster", "slideMasters/slideMaster%d.xml" % (m + 1)))
    pres_rels += [("rId90", "notesMaster", "notesMasters/notesMaster1.xml"),
                  ("rId91", "presProps", "presProps.xml"), ("rId92", "viewProps", "viewProps.xml"),
                  ("rId93", "theme", "theme/theme1.xml"), ("rId94", "tableStyles", "tableStyles.xml"),
                  ("rId95", "printerSettings", "printerSettings/printerSettings1.bin"),
                  ("rId96", "customXml", "../customXml/item1.xml")]
    # What the program that made the file keeps of its own: the printer's
    # settings, a custom XML data item with its properties and custom
    # document properties.
    parts["ppt/printerSettings/printerSettings1.bin"] = PRINTER_SETTINGS
    overrides.append(("/ppt/printerSettings/printerSettings1.bin", CT_P + "printerSettings"))
    parts["customXml/item1.xml"] = (
        DECL + '<review xmlns="urn:pellimore:samples:review"><status>draft</status><owner>%s</owner></review>'
        % escape(title)
    )
    parts["customXml/itemProps1.xml"] = (
        DECL + '<ds:datastoreItem ds:itemID="{6A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D}" '
        'xmlns:ds="http://schemas.openxmlformats.org/officeDocument/2006/customXml">'
        '<ds:schemaRefs><ds:schemaRef ds:uri="urn:pellimore:samples:review"/></ds:schemaRefs></ds:datastoreItem>'
    )
    parts["customXml/_rels/item1.xml.rels"] = rels([("rId1", "customXmlProps", "itemProps1.xml")])
    overrides.append(("/customXml/itemProps1.xml", CT_D + "customXmlProperties+xml"))
    parts["docProps/custom.xml"] = (
        DECL + '<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/custom-properties" '
        'xmlns:vt="http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes">'
        '<property fmtid="{D5CDD505-2E9C-101B-9397-08002B2CF9AE}" pid="2" name="Department">'
        "<vt:lpwstr>Samples</vt:lpwstr></property>"
        '<property fmtid="{D5CDD505-2E9C-101B-9397-08002B2CF9AE}" pid="3" name="Reviewed">'
        "<vt:bool>false</vt:bool></property></Properties>"
    )
    overrides.append(("/docProps/custom.xml", CT_D + "custom-properties+xml"))
    master_ids = "".join('<p:sldMasterId id="%d" r:id="rId%d"/>' % (2147483648 + 10 * m, m + 1)
                         for m in range(len(themes)))
    default_style = "<p:defaultTextStyle>%s</p:defaultTextStyle>" % level_style("lvl1pPr", 18, "tx1")
    parts["ppt/presentation.xml"] = (
        DECL + '<p:presentation %s saveSubsetFonts="1"><p:sldMasterIdLst>%s</p:sldMasterIdLst>'
        '<p:notesMasterIdLst><p:notesMasterId r:id="rId90"/></p:notesMasterIdLst>'
        "<p:sldIdLst>%s</p:sldIdLst>" % (NS, master_ids, "".join(sld_ids))
        + '<p:sldSz cx="%d" cy="%d"/><p:notesSz cx="%d" cy="%d"/>%s%s</p:presentation>'
        % (size[0], size[1], notes_size[0], notes_size[1], default_style, PRESENTATION_EXTENSIONS)
    )
    parts["ppt/_rels/presentation.xml.rels"] = rels(pres_rels)
    parts["ppt/presProps.xml"] = DECL + "<p:presentationPr %s/>" % NS
    parts["ppt/viewProps.xml"] = (
        DECL + '<p:viewPr %s><p:normalViewPr><p:restoredLeft sz="15620"/><p:restoredTop sz="94660"/>'
        "</p:normalViewPr><p:gridSpacing cx=\"76200\" cy=\"76200\"/></p:viewPr>" % NS
    )
    parts["ppt/tableStyles.xml"] = (
        DECL + '<a:tblStyleLst xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" '
        'def="{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}"/>'
    )
    parts["docProps/core.xml"] = (
        DECL + '<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" '
        'xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/" '
        'xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"><dc:title>%s</dc:title>'
        "<dc:creator>Pellimore Viewer samples</dc:creator>"
        '<dcterms:created xsi:type="dcterms:W3CDTF">2026-12-14T00:00:00Z</dcterms:created>'
        "</cp:coreProperties>" % escape(title)
    )
    parts["docProps/app.xml"] = (
        DECL + '<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties">'
        "<Slides>%d</Slides><HiddenSlides>%d</HiddenSlides></Properties>"
        % (len(slides), sum(1 for s in slides if s.hidden))
    )
    parts["_rels/.rels"] = rels([
        ("rId1", "officeDocument", "ppt/presentation.xml"),
        ("rId2", "extended-properties", "docProps/app.xml"),
        ("rId4", "custom-properties", "docProps/custom.xml"),
    ]).replace("</Relationships>",
               '<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/package/2006/relationships/'
               'metadata/core-properties" Target="docProps/core.xml"/></Relationships>')
    defaults = (
        '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
        '<Default Extension="xml" ContentType="application/xml"/><Default Extension="png" ContentType="image/png"/>'
    )
    extensions = {name.rsplit(".", 1)[-1] for name in parts}
    for ext, content_type in [("emf", "image/x-emf"), ("vml", CT_D + "vmlDrawing"), ("bin", CT_D + "oleObject")]:
        if ext in extensions:
            defaults += '<Default Extension="%s" ContentType="%s"/>' % (ext, content_type)
    parts["[Content_Types].xml"] = (
        DECL + '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">%s%s</Types>'
        % (defaults, "".join('<Override PartName="%s" ContentType="%s"/>' % o for o in overrides))
    )
    return {k: (v.encode("utf-8") if isinstance(v, str) else v) for k, v in parts.items()}


DECKS = [
    ("welcome.pptx", "Welcome to Pellimore Viewer", STANDARD, welcome_slides, [(OFFICE, ("ellipse", "2E75B6"))]),
    ("text.pptx", "Working with text", WIDE, text_slides, [(OFFICE, ("ellipse", "2E75B6"))]),
    ("themes.pptx", "Two themes", STANDARD, theme_slides,
     [(OFFICE, ("ellipse", "2E75B6")), (GARDEN, ("diamond", "4E8542"))]),
    ("deck48.pptx", "A deck of 48 slides", WIDE, deck48_slides, [(OFFICE, ("ellipse", "2E75B6"))]),
    ("effects.pptx", "Picture effects", WIDE, effects_slides, [(OFFICE, ("ellipse", "2E75B6"))]),
    ("fidelity.pptx", "Drawn as written", WIDE, fidelity_slides,
     [(OFFICE, ("ellipse", "2E75B6"), text_styles(title_cap="all", bullets=SYMBOL_BULLETS))]),
    ("animations.pptx", "Animations", STANDARD, animation_slides, [(OFFICE, ("ellipse", "2E75B6"))]),
]


def zip_bytes(parts):
    out = io.BytesIO()
    order = ["[Content_Types].xml"] + sorted(k for k in parts if k != "[Content_Types].xml")
    with zipfile.ZipFile(out, "w") as z:
        for name in order:
            info = zipfile.ZipInfo(name, date_time=(1980, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            z.writestr(info, parts[name])
    return out.getvalue()


def expected(decks):
    lines = []
    for name, _, size, slides in decks:
        lines.append("%s\tslides\t%d" % (name, len(slides)))
        lines.append("%s\tsize\t%d\t%d" % (name, size[0], size[1]))
        for n, s in enumerate(slides, 1):
            for words in s.words:
                lines.append("%s\ttext\t%d\t%s" % (name, n, words))
    return "\n".join(lines) + "\n"


def build():
    files = {}
    decks = []
    for name, title, size, make, themes in DECKS:
        slides = make(size)
        files[name] = package(title, size, slides, themes)
        decks.append((name, title, size, slides))
    return files, expected(decks)


def main():
    check = "--check" in sys.argv[1:]
    files, facts = build()
    if check:
        bad = []
        for name, parts in files.items():
            path = os.path.join(OUT, name)
            try:
                with zipfile.ZipFile(path) as z:
                    have = {i.filename: z.read(i.filename) for i in z.infolist()}
            except (OSError, zipfile.BadZipFile):
                have = None
            if have != parts:
                bad.append(name)
        try:
            with open(os.path.join(OUT, "expected.txt"), encoding="utf-8") as f:
                if f.read() != facts:
                    bad.append("expected.txt")
        except OSError:
            bad.append("expected.txt")
        if bad:
            print("make-samples: samples/%s differ from the generator; run scripts/make-samples.py"
                  % ", samples/".join(bad), file=sys.stderr)
            return 1
        return 0
    os.makedirs(OUT, exist_ok=True)
    for name, parts in files.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(zip_bytes(parts))
    with open(os.path.join(OUT, "expected.txt"), "w", encoding="utf-8") as f:
        f.write(facts)
    return 0


if __name__ == "__main__":
    sys.exit(main())
