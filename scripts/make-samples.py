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
  fidelity.pptx what files from other programs hold: a master whose text
                styles never set latinLnBrk (words stay whole), titles in
                all capitals, Wingdings 2 and Wingdings 3 bullets, small
                capitals, a face that is not installed (Arial Black), an
                embedded object whose preview (an EMF drawn with path
                records) lives only in the legacy drawing (o:relid), and a
                chart with neither plug-in nor fallback over a shape

expected.txt has one fact per line, tab-separated:
  DECK  slides  COUNT
  DECK  size    WIDTH_EMU  HEIGHT_EMU
  DECK  text    SLIDE      WORDS      (WORDS appear on the page of SLIDE, from 1)

The packages are byte-for-byte the same on every run (fixed entry times and
order). Usage: make-samples.py [--check]; with --check the committed files
are compared entry by entry with what would be written (exit 1 when they
differ).
"""

import io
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


def checks(x, y):
    return (230, 60, 60) if (x // 8 + y // 8) % 2 else (250, 240, 220)


# ---------------------------------------------------------------- themes


def theme(name, colors, major, minor):
    """A theme: colours dk2, lt2, accent1-6, hlink, folHlink; major and minor latin faces."""
    keys = ["dk2", "lt2", "accent1", "accent2", "accent3", "accent4", "accent5", "accent6", "hlink", "folHlink"]
    scheme = "".join('<a:%s><a:srgbClr val="%s"/></a:%s>' % (k, v, k) for k, v in zip(keys, colors))

    def fonts(kind, face):
        return '<a:%s><a:latin typeface="%s"/><a:ea typeface=""/><a:cs typeface=""/></a:%s>' % (kind, face, kind)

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
        '<a:srgbClr val="000000"><a:alpha val="63000"/></a:srgbClr></a:outerShdw></a:effectLst></a:effectStyle>'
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
        + "</a:themeElements><a:objectDefaults/><a:extraClrSchemeLst/></a:theme>"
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


def placeholder(sid, name, ph, text=None, frame=None):
    """A placeholder; ph is the p:ph element's attributes."""
    sppr = "<p:spPr>%s</p:spPr>" % xfrm(*frame) if frame else "<p:spPr/>"
    tx = text if text is not None else body()
    return (
        '<p:sp><p:nvSpPr><p:cNvPr id="%d" name="%s"/><p:cNvSpPr><a:spLocks noGrp="1"/></p:cNvSpPr>'
        "<p:nvPr><p:ph %s/></p:nvPr></p:nvSpPr>%s%s</p:sp>" % (sid, escape(name), ph, sppr, tx)
    )


def shape(sid, name, preset, frame, fill=None, line=None, effects="", text=None, rot=0, style=False):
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
    return (
        '<p:sp><p:nvSpPr><p:cNvPr id="%d" name="%s"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr>'
        '<p:spPr>%s<a:prstGeom prst="%s"><a:avLst/></a:prstGeom>%s%s%s</p:spPr>%s%s</p:sp>'
        % (sid, escape(name), xfrm(*frame, rot=rot), preset, fill_xml, line_xml, effect_xml, style_xml,
           text or "")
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


def picture(sid, name, rid, frame, crop=None):
    src = '<a:srcRect l="%d" t="%d" r="%d" b="%d"/>' % crop if crop else ""
    return (
        '<p:pic><p:nvPicPr><p:cNvPr id="%d" name="%s" descr="%s"/><p:cNvPicPr><a:picLocks noChangeAspect="1"/>'
        "</p:cNvPicPr><p:nvPr/></p:nvPicPr><p:blipFill><a:blip r:embed=\"%s\"/>%s<a:stretch><a:fillRect/>"
        "</a:stretch></p:blipFill><p:spPr>%s<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>%s</p:spPr></p:pic>"
        % (sid, escape(name), escape(name), rid, src, xfrm(*frame), outline("404040", 12700))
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


def level_style(tag, size, color, bullet=None, margin=0, indent=0, bullet_face="Arial"):
    bu = '<a:buFont typeface="%s"/><a:buChar char="%s"/>' % (bullet_face, bullet) if bullet else "<a:buNone/>"
    mar = ' marL="%d" indent="%d"' % (margin, indent) if bullet else ""
    return (
        '<a:%s%s algn="l" rtl="0"><a:spcBef><a:spcPct val="20000"/></a:spcBef>%s<a:defRPr sz="%d" kern="1200">'
        '%s<a:latin typeface="+mn-lt"/><a:ea typeface="+mn-ea"/><a:cs typeface="+mn-cs"/></a:defRPr></a:%s>'
        % (tag, mar, bu, size * 100, scheme(color), tag)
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
        level_style("lvl%dpPr" % (i + 1), size, "tx1", bullet[1], margin, -228600, bullet_face=bullet[0])
        for i, ((size, margin), bullet) in enumerate(
            zip([(28, 228600), (24, 685800), (20, 1143000), (18, 1600200), (18, 2057400)], bullets)
        )
    )
    other = '<p:otherStyle>%s</p:otherStyle>' % level_style("lvl1pPr", 18, "tx1")
    return "<p:txStyles>%s<p:bodyStyle>%s</p:bodyStyle>%s</p:txStyles>" % (title, levels, other)


def master_xml(size, layouts, background, logo, styles=None):
    w, h = size
    margin = inch(0.5)
    shapes = [
        placeholder(2, "Title Placeholder 1", 'type="title"', frame=(margin, inch(0.3), w - 2 * margin, inch(1.25))),
        placeholder(3, "Text Placeholder 2", 'type="body" idx="1"', frame=(margin, inch(1.75), w - 2 * margin, h - inch(2.6))),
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
    ids = "".join('<p:sldLayoutId id="%d" r:id="rId%d"/>' % (2147483649 + i, i + 1) for i in range(len(layouts)))
    return (
        DECL + "<p:sldMaster %s><p:cSld><p:bg>%s</p:bg>%s</p:cSld>" % (NS, background, sp_tree(*shapes))
        + '<p:clrMap bg1="lt1" tx1="dk1" bg2="lt2" tx2="dk2" accent1="accent1" accent2="accent2" accent3="accent3" '
        'accent4="accent4" accent5="accent5" accent6="accent6" hlink="hlink" folHlink="folHlink"/>'
        + "<p:sldLayoutIdLst>%s</p:sldLayoutIdLst>%s</p:sldMaster>" % (ids, styles or text_styles())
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
        '<p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sldLayout>' % (NS, kind, name, sp_tree(*shapes))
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


def notes_xml(text):
    shapes = [
        placeholder(2, "Slide Image Placeholder 1", 'type="sldImg"', text=""),
        placeholder(3, "Notes Placeholder 2", 'type="body" idx="1"', text=body(para(run(text)))),
    ]
    return (
        DECL + "<p:notes %s><p:cSld>%s</p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:notes>"
        % (NS, sp_tree(*shapes))
    )


# ---------------------------------------------------------------- slides


class Slide:
    def __init__(self, layout, shapes, words, notes=None, hidden=False, images=(), master=0, parts=()):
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


def slide_xml(slide, rids):
    show = ' show="0"' if slide.hidden else ""
    return (
        DECL + "<p:sld %s%s><p:cSld>%s</p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sld>"
        % (NS, show, sp_tree(*slide.shapes(rids)))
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
    ]


def theme_slides(size):
    return [
        title_slide("Two themes", "Harbour and Garden", master=0),
        bullet_slide("On the Harbour master", [(0, "Blue accents and Calibri")], master=0),
        title_slide("The Garden theme", "A second master", master=1),
        bullet_slide("On the Garden master", [(0, "Green accents and serif titles")], master=1),
    ]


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


# ---------------------------------------------------------------- packages


def rels(entries):
    body_ = "".join(
        '<Relationship Id="%s" Type="%s" Target="%s"/>' % (rid, R + kind, target) for rid, kind, target in entries
    )
    return DECL + '<Relationships xmlns="%s">%s</Relationships>' % (REL_NS, body_)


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
        parts["ppt/slideMasters/" + mname] = master_xml(size, LAYOUTS, backgrounds[m % 2], logo, styles)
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

    media = {"sunset.png": png(64, 48, sunset), "checks.png": png(32, 32, checks)}
    used_media = sorted({name for s in slides for name in s.images})
    for name in used_media:
        parts["ppt/media/" + name] = media[name]

    sld_ids = []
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
            parts["ppt/notesSlides/notesSlide%d.xml" % n] = notes_xml(s.notes)
            parts["ppt/notesSlides/_rels/notesSlide%d.xml.rels" % n] = rels([
                ("rId1", "notesMaster", "../notesMasters/notesMaster1.xml"),
                ("rId2", "slide", "../slides/slide%d.xml" % n)])
            overrides.append(("/ppt/notesSlides/notesSlide%d.xml" % n, CT_P + "notesSlide+xml"))
        parts["ppt/slides/slide%d.xml" % n] = slide_xml(s, rid_of)
        parts["ppt/slides/_rels/slide%d.xml.rels" % n] = rels(srels)
        overrides.append(("/ppt/slides/slide%d.xml" % n, CT_P + "slide+xml"))
        sld_ids.append('<p:sldId id="%d" r:id="rId%d"/>' % (255 + n, 100 + n))
        pres_rels.append(("rId%d" % (100 + n), "slide", "slides/slide%d.xml" % n))

    for m in range(len(themes)):
        pres_rels.insert(m, ("rId%d" % (m + 1), "slideMaster", "slideMasters/slideMaster%d.xml" % (m + 1)))
    pres_rels += [("rId90", "notesMaster", "notesMasters/notesMaster1.xml"),
                  ("rId91", "presProps", "presProps.xml"), ("rId92", "viewProps", "viewProps.xml"),
                  ("rId93", "theme", "theme/theme1.xml"), ("rId94", "tableStyles", "tableStyles.xml")]
    master_ids = "".join('<p:sldMasterId id="%d" r:id="rId%d"/>' % (2147483648 + 10 * m, m + 1)
                         for m in range(len(themes)))
    default_style = "<p:defaultTextStyle>%s</p:defaultTextStyle>" % level_style("lvl1pPr", 18, "tx1")
    parts["ppt/presentation.xml"] = (
        DECL + '<p:presentation %s saveSubsetFonts="1"><p:sldMasterIdLst>%s</p:sldMasterIdLst>'
        '<p:notesMasterIdLst><p:notesMasterId r:id="rId90"/></p:notesMasterIdLst>'
        "<p:sldIdLst>%s</p:sldIdLst>" % (NS, master_ids, "".join(sld_ids))
        + '<p:sldSz cx="%d" cy="%d"/><p:notesSz cx="%d" cy="%d"/>%s</p:presentation>'
        % (size[0], size[1], notes_size[0], notes_size[1], default_style)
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
    ("fidelity.pptx", "Drawn as written", WIDE, fidelity_slides,
     [(OFFICE, ("ellipse", "2E75B6"), text_styles(title_cap="all", bullets=SYMBOL_BULLETS))]),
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
