#!/usr/bin/env python3
"""Generates the preset shape catalogue (data/catalog/presets.xml).

The catalogue is a drawing of the program's own kind (zp:drawing / zp:body)
whose shape tree holds one form per preset id, in the order of the catalogue
index: ids 100-109, 200-208, 900-911, 400-431, 500-505, 700-719, 800-815,
300-348, 600-627, 1000-1005. Each form is the DrawingML shape of the preset's
shape type with the full custom geometry of the standard's preset shape
definitions (guides, adjust values, handles, connection sites, text rectangle
and paths), a one-inch frame at the origin and the style references new
shapes get. Ids 100-109 are connectors. Id 348, the program's extra preset,
is not in the standard's definitions: its slot holds a plain rectangle.

The preset ids and shape types come from the table in
formats/ooxml/drawingml/shape/presettypes.cpp, so they are kept in one place.

Usage: make-preset-catalog.py [--check] [DEFINITIONS]
DEFINITIONS defaults to presetShapeDefinitions.xml in the shared data folder
beside the repository. With --check the committed file is compared with what
would be generated (exit 1 when they differ, 0 with a note when the
definitions are not available).
"""

import os
import re
import sys
import xml.etree.ElementTree as ET
from xml.sax.saxutils import quoteattr

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TABLE = os.path.join(ROOT, "formats", "ooxml", "drawingml", "shape", "presettypes.cpp")
OUTPUT = os.path.join(ROOT, "data", "catalog", "presets.xml")
DEFAULT_DEFINITIONS = [
    os.path.join(ROOT, "..", "shared", "data", "presetShapeDefinitions.xml"),
    os.path.join(ROOT, "..", "..", "shared", "data", "presetShapeDefinitions.xml"),
]

NS_A = "http://schemas.openxmlformats.org/drawingml/2006/main"
NS_P = "http://schemas.openxmlformats.org/presentationml/2006/main"
NS_ZP = "urn:pellimore-viewer:ooxml:2010:main"

CATALOG_ORDER = [(100, 109), (200, 208), (900, 911), (400, 431), (500, 505), (700, 719), (800, 815),
                 (300, 348), (600, 627), (1000, 1005)]
EXTRA_PRESET = 348
INCH = 914400

# The children of a custom geometry in schema order.
GEOMETRY_PARTS = ["avLst", "gdLst", "ahLst", "cxnLst", "rect", "pathLst"]

# Style references of new shapes, and of connectors and the line-like
# presets (arcs, brackets and braces), as the built-in object defaults give them.
SHAPE_STYLE = ('<a:lnRef idx="2"><a:schemeClr val="accent1"><a:shade val="20000"/></a:schemeClr></a:lnRef>'
               '<a:fillRef idx="1"><a:schemeClr val="accent1"/></a:fillRef>'
               '<a:effectRef idx="0"><a:schemeClr val="accent1"/></a:effectRef>'
               '<a:fontRef idx="minor"><a:schemeClr val="lt1"/></a:fontRef>')
LINE_STYLE = ('<a:lnRef idx="1"><a:schemeClr val="accent1"/></a:lnRef>'
              '<a:fillRef idx="0"><a:schemeClr val="accent1"/></a:fillRef>'
              '<a:effectRef idx="0"><a:schemeClr val="accent1"/></a:effectRef>'
              '<a:fontRef idx="minor"><a:schemeClr val="tx1"/></a:fontRef>')


def read_table():
    text = open(TABLE, encoding="utf-8").read()
    pairs = re.findall(r"\{(\d+), ST_ShapeType::(\w+)\}", text)
    table = {int(i): name for i, name in pairs}
    if len(table) != 188:
        raise SystemExit(f"{TABLE}: expected 188 preset ids, found {len(table)}")
    return table


def local(tag):
    return tag.split("}", 1)[-1]


def element_xml(e, depth):
    """An element of the definitions with the a: prefix, attributes in file order."""
    attrs = "".join(f" {k}={quoteattr(v)}" for k, v in e.attrib.items())
    children = list(e)
    pad = " " * depth
    if not children:
        return f"{pad}<a:{local(e.tag)}{attrs}/>\n"
    inner = "".join(element_xml(c, depth + 1) for c in children)
    return f"{pad}<a:{local(e.tag)}{attrs}>\n{inner}{pad}</a:{local(e.tag)}>\n"


def geometry_xml(definition, depth):
    parts = {local(c.tag): c for c in definition}
    unknown = set(parts) - set(GEOMETRY_PARTS)
    if unknown:
        raise SystemExit(f"{local(definition.tag)}: unexpected parts {sorted(unknown)}")
    pad = " " * depth
    out = f"{pad}<a:custGeom>\n"
    for name in GEOMETRY_PARTS:
        if name in parts:
            out += element_xml(parts[name], depth + 1)
    return out + f"{pad}</a:custGeom>\n"


def form_xml(preset_id, shape_type, definition, shape_id):
    connector = 100 <= preset_id <= 109
    line_like = connector or 341 <= preset_id <= 347
    kind = "cxnSp" if connector else "sp"
    nv = "nvCxnSpPr" if connector else "nvSpPr"
    kind_props = "cNvCxnSpPr" if connector else "cNvSpPr"
    out = f" <p:{kind}>\n"
    out += (f'  <p:{nv}><p:cNvPr id="{shape_id}" name="" zp:prst="{shape_type}"/>'
            f"<p:{kind_props}/><p:nvPr/></p:{nv}>\n")
    out += "  <p:spPr>\n"
    out += f'   <a:xfrm><a:off x="0" y="0"/><a:ext cx="{INCH}" cy="{INCH}"/></a:xfrm>\n'
    out += geometry_xml(definition, 3)
    out += "  </p:spPr>\n"
    out += f"  <p:style>{LINE_STYLE if line_like else SHAPE_STYLE}</p:style>\n"
    out += f" </p:{kind}>\n"
    return out


def generate(definitions_path):
    table = read_table()
    definitions = {local(e.tag): e for e in ET.parse(definitions_path).getroot()}
    out = ['<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n',
           "<!-- Generated by scripts/make-preset-catalog.py from the standard's preset shape definitions;"
           " do not edit. -->\n",
           f'<zp:drawing xmlns:zp="{NS_ZP}" xmlns:a="{NS_A}" xmlns:p="{NS_P}">\n',
           "<zp:body>\n<p:spTree>\n",
           ' <p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>\n',
           " <p:grpSpPr/>\n"]
    shape_id = 2
    for first, last in CATALOG_ORDER:
        for preset_id in range(first, last + 1):
            shape_type = table[preset_id]
            if preset_id == EXTRA_PRESET:
                definition = definitions["rect"]
            elif shape_type in definitions:
                definition = definitions[shape_type]
            else:
                raise SystemExit(f"{definitions_path}: no definition of {shape_type}")
            out.append(form_xml(preset_id, shape_type, definition, shape_id))
            shape_id += 1
    out.append("</p:spTree>\n</zp:body>\n</zp:drawing>\n")
    return "".join(out)


def main(argv):
    check = "--check" in argv
    args = [a for a in argv if a != "--check"]
    path = args[0] if args else next((p for p in DEFAULT_DEFINITIONS if os.path.exists(p)), None)
    if not path or not os.path.exists(path):
        if check:
            print("make-preset-catalog: the preset shape definitions are not available; not checked")
            return 0
        raise SystemExit("make-preset-catalog: presetShapeDefinitions.xml not found; give its path")
    text = generate(path)
    if check:
        current = open(OUTPUT, encoding="utf-8").read() if os.path.exists(OUTPUT) else ""
        if current != text:
            print(f"{OUTPUT} differs from what scripts/make-preset-catalog.py generates")
            return 1
        return 0
    os.makedirs(os.path.dirname(OUTPUT), exist_ok=True)
    with open(OUTPUT, "w", encoding="utf-8") as f:
        f.write(text)
    print(f"wrote {OUTPUT}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
