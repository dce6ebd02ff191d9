#!/usr/bin/env python3
"""Writes the built-in table style list, data/TableStyles.xml.

The gallery's ids and their four groups are read from the table style list
code (shape/table/style/tablestylelist.cpp), so they stay in one place. Each
group is one family of styles (themed, light, medium, dark); a family holds
one or more patterns, and every pattern is made once for the theme's dark
text colour and each of the six accents, in that order: the gallery index of
a style is pattern * 7 + colour.

A pattern names the look of the style's parts: the whole table, the header
and total rows, the first and last columns and the row bands. A part may give
a fill, borders and the text's colour and weight; colours are written as
theme colours ("C" the style's colour, "dk1", "lt1") with an optional tint or
shade in per cent.

    make-table-styles.py            write data/TableStyles.xml
    make-table-styles.py --check    fail when the file differs from what it would write
"""

import os
import re
import sys

from picturekit import write_or_check

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOURCE = os.path.join(ROOT, "shape", "table", "style", "tablestylelist.cpp")
OUTPUT = os.path.join(ROOT, "data", "TableStyles.xml")

COLOURS = [("dk1", "Dark"), ("accent1", "Accent 1"), ("accent2", "Accent 2"), ("accent3", "Accent 3"),
           ("accent4", "Accent 4"), ("accent5", "Accent 5"), ("accent6", "Accent 6")]

THIN = 12700
THICK = 38100

# Colours of a pattern: (slot, tint, shade); slot "C" is the style's colour.
C = ("C", None, None)
LT1 = ("lt1", None, None)
DK1 = ("dk1", None, None)


def tint(percent):
    return ("C", percent, None)


def shade(percent):
    return ("C", None, percent)


def part(fill=None, borders=None, text=None, bold=False):
    return {"fill": fill, "borders": borders or {}, "text": text, "bold": bold}


def lines(colour, width, *names):
    return {name: (colour, width) for name in names}


OUTER = ("left", "right", "top", "bottom")
ALL = OUTER + ("insideH", "insideV")

# The families, one per gallery group, in the order of the groups.
FAMILIES = [
    ("Themed Style", [
        {"wholeTbl": part(None, lines(C, THIN, *ALL), DK1),
         "firstRow": part(C, {}, LT1, True),
         "lastRow": part(None, lines(C, THICK, "top"), None, True),
         "firstCol": part(None, {}, None, True), "lastCol": part(None, {}, None, True),
         "band1H": part(tint(40)), "band1V": part(tint(40))},
        {"wholeTbl": part(C, lines(LT1, THIN, *ALL), LT1),
         "firstRow": part(shade(50), lines(LT1, THICK, "bottom"), LT1, True),
         "lastRow": part(None, lines(LT1, THICK, "top"), None, True),
         "firstCol": part(None, {}, None, True), "lastCol": part(None, {}, None, True),
         "band1H": part(tint(75)), "band1V": part(tint(75))},
    ]),
    ("Light Style", [
        {"wholeTbl": part(None, lines(C, THIN, "top", "bottom"), DK1),
         "firstRow": part(None, lines(C, THIN, "bottom"), None, True),
         "lastRow": part(None, lines(C, THIN, "top"), None, True),
         "firstCol": part(None, {}, None, True), "lastCol": part(None, {}, None, True),
         "band1H": part(tint(20)), "band1V": part(tint(20))},
        {"wholeTbl": part(None, lines(C, THIN, *OUTER), DK1),
         "firstRow": part(C, {}, LT1, True),
         "lastRow": part(None, lines(C, THICK, "top"), None, True),
         "firstCol": part(None, {}, None, True), "lastCol": part(None, {}, None, True),
         "band1H": part(None, lines(C, THIN, "top", "bottom")),
         "band1V": part(None, lines(C, THIN, "left", "right"))},
        {"wholeTbl": part(None, lines(C, THIN, *ALL), DK1),
         "firstRow": part(None, lines(C, THICK, "bottom"), C, True),
         "lastRow": part(None, lines(C, THICK, "top"), None, True),
         "firstCol": part(None, {}, None, True), "lastCol": part(None, {}, None, True),
         "band1H": part(tint(20)), "band1V": part(tint(20))},
    ]),
    ("Medium Style", [
        {"wholeTbl": part(tint(20), lines(LT1, THIN, *ALL), DK1),
         "firstRow": part(C, lines(LT1, THICK, "bottom"), LT1, True),
         "lastRow": part(C, lines(LT1, THICK, "top"), LT1, True),
         "firstCol": part(C, {}, LT1, True), "lastCol": part(C, {}, LT1, True),
         "band1H": part(tint(40)), "band1V": part(tint(40))},
        {"wholeTbl": part(LT1, lines(C, THIN, "top", "bottom", "insideH"), DK1),
         "firstRow": part(C, {}, LT1, True),
         "lastRow": part(None, lines(C, THICK, "top"), None, True),
         "firstCol": part(None, {}, None, True), "lastCol": part(None, {}, None, True),
         "band1H": part(tint(20)), "band1V": part(tint(20))},
        {"wholeTbl": part(LT1, lines(DK1, THICK, "top", "bottom"), DK1),
         "firstRow": part(C, lines(DK1, THICK, "bottom"), LT1, True),
         "lastRow": part(LT1, lines(DK1, THICK, "top"), None, True),
         "firstCol": part(C, {}, LT1, True), "lastCol": part(C, {}, LT1, True),
         "band1H": part(("dk1", 20, None)), "band1V": part(("dk1", 20, None))},
        {"wholeTbl": part(tint(20), lines(C, THIN, *ALL), DK1),
         "firstRow": part(tint(20), {}, C, True),
         "lastRow": part(tint(20), lines(C, THICK, "top"), None, True),
         "firstCol": part(None, {}, None, True), "lastCol": part(None, {}, None, True),
         "band1H": part(tint(40)), "band1V": part(tint(40))},
    ]),
    ("Dark Style", [
        {"wholeTbl": part(shade(20), {}, LT1),
         "firstRow": part(DK1, lines(LT1, THICK, "bottom"), None, True),
         "lastRow": part(shade(50), lines(LT1, THICK, "top"), None, True),
         "firstCol": part(shade(60), lines(LT1, THIN, "right"), None, True),
         "lastCol": part(shade(60), lines(LT1, THIN, "left"), None, True),
         "band1H": part(shade(40)), "band1V": part(shade(40))},
        {"wholeTbl": part(tint(20), {}, DK1),
         "firstRow": part(C, {}, LT1, True),
         "lastRow": part(tint(20), lines(DK1, THICK, "top"), None, True),
         "firstCol": part(None, {}, None, True), "lastCol": part(None, {}, None, True),
         "band1H": part(tint(40)), "band1V": part(tint(40))},
    ]),
]

# The part elements in the order the schema lists them.
PART_ORDER = ["wholeTbl", "band1H", "band2H", "band1V", "band2V", "lastCol", "firstCol", "lastRow",
              "seCell", "swCell", "firstRow", "neCell", "nwCell"]
BORDER_ORDER = ["left", "right", "top", "bottom", "insideH", "insideV", "tl2br", "tr2bl"]


def read_gallery():
    with open(SOURCE, encoding="utf-8") as f:
        code = f.read()
    groups = []
    for index in range(4):
        match = re.search(r"kGalleryGroup%d\[\] = \{(.*?)\};" % index, code, re.S)
        if not match:
            sys.exit("make-table-styles: gallery group %d not found in %s" % (index, SOURCE))
        groups.append(re.findall(r'u"(\{[0-9A-Fa-f-]{36}\})"', match.group(1)))
    return groups


def colour_xml(colour, slot):
    name, tint_value, shade_value = colour
    value = slot if name == "C" else name
    mods = ""
    if tint_value is not None:
        mods += '<a:tint val="%d"/>' % (tint_value * 1000)
    if shade_value is not None:
        mods += '<a:shade val="%d"/>' % (shade_value * 1000)
    if not mods:
        return '<a:schemeClr val="%s"/>' % value
    return '<a:schemeClr val="%s">%s</a:schemeClr>' % (value, mods)


def part_xml(name, spec, slot):
    out = ["<a:%s>" % name]
    text = ""
    if spec["text"] is not None or spec["bold"]:
        attrs = ' b="on"' if spec["bold"] else ""
        inner = ""
        if name == "wholeTbl":
            inner += '<a:fontRef idx="minor"><a:prstClr val="black"/></a:fontRef>'
        if spec["text"] is not None:
            inner += colour_xml(spec["text"], slot)
        text = "<a:tcTxStyle%s>%s</a:tcTxStyle>" % (attrs, inner) if inner else "<a:tcTxStyle%s/>" % attrs
    out.append(text)
    out.append("<a:tcStyle><a:tcBdr>")
    for border in BORDER_ORDER:
        if border in spec["borders"]:
            colour, width = spec["borders"][border]
            out.append('<a:%s><a:ln w="%d" cmpd="sng"><a:solidFill>%s</a:solidFill></a:ln></a:%s>'
                       % (border, width, colour_xml(colour, slot), border))
    out.append("</a:tcBdr>")
    if spec["fill"] is not None:
        out.append("<a:fill><a:solidFill>%s</a:solidFill></a:fill>" % colour_xml(spec["fill"], slot))
    out.append("</a:tcStyle></a:%s>" % name)
    return "".join(out)


def style_xml(style_id, name, pattern, slot):
    out = ['<a:tblStyle styleId="%s" styleName="%s">' % (style_id, name)]
    for part_name in PART_ORDER:
        if part_name in pattern:
            out.append(part_xml(part_name, pattern[part_name], slot))
    out.append("</a:tblStyle>")
    return "".join(out)


def build():
    groups = read_gallery()
    if [len(g) for g in groups] != [len(p) * len(COLOURS) for _, p in FAMILIES]:
        sys.exit("make-table-styles: the families do not match the gallery groups %s"
                 % [len(g) for g in groups])
    default = groups[2][1]
    lines_out = ['<?xml version="1.0" encoding="UTF-8" standalone="yes"?>',
                 '<a:tblStyleLst xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" def="%s">'
                 % default]
    for (family, patterns), ids in zip(FAMILIES, groups):
        for p, pattern in enumerate(patterns):
            for c, (slot, colour_name) in enumerate(COLOURS):
                name = "%s %d - %s" % (family, p + 1, colour_name)
                lines_out.append(style_xml(ids[p * len(COLOURS) + c], name, pattern, slot))
    lines_out.append("</a:tblStyleLst>")
    return "\n".join(lines_out) + "\n"


def main():
    stale = []
    write_or_check(OUTPUT, build().encode("utf-8"), "--check" in sys.argv[1:], stale)
    if stale:
        sys.exit("make-table-styles: data/TableStyles.xml is out of date; run scripts/make-table-styles.py")


if __name__ == "__main__":
    main()
