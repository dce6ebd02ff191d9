#!/usr/bin/env python3
"""Generates the VML shape-type templates (formats/html/vml/vmlshapetypetable.cpp).

Each template is the v:shapetype of a VML shape type (its "o:spt" number):
the geometry of the standard's preset shape definition of that shape, written
in VML's own terms in a coordinate space of 21600 x 21600: its adjust values
("adj"), the guide formulas (v:formulas), the outline ("path"), the adjust
handles (v:handles), the text box rectangle and the connection sites (v:path).
The guides are taken in a square of that space (the shape's width and height
both 21600), so that the outline stretches with the shape as VML outlines do.
Arcs are written as the Bezier curves the program draws them with.

A template's adjust values are those the program's HTML copy writes and its
HTML paste reads for the shape type: handle coordinates in the 21600 space,
taken from the moves in formats/xhtml/vmlshapetypes.cpp (kLinearMoves,
kHandlePointTypes; the few types whose values the paste combines are written
out below). From them the template's formulas compute the preset's own
adjust values by inverting the handle's position, which for every handle
moved this way is linear in its adjust value.

The VML types come from the paste's table of shape types and presets
(kTypePresets in formats/xhtml/vmlshapetypes.cpp) and the preset names from
formats/ooxml/drawingml/shape/presettypes.cpp; the rectangle, the connectors
and the one action button the templates carry are named below. Rows 4, 32, 75
and 202 are the texts the VML vocabulary gives. Rows 1 and 3 are the
rectangle's and the ellipse's shape types like every other row, not sample
elements: a sample element would put a shape of its own into every copy that
carries it, and a shape of type 1 or 3 would find no shape type when read
back.

Usage: make-vml-shapetypes.py [--check | --verify] [DEFINITIONS]
DEFINITIONS defaults to presetShapeDefinitions.xml in the shared data folder
beside the repository. With --check the committed file is compared with what
would be generated (exit 1 when they differ, 0 with a note when the
definitions are not available). With --verify each template's outline, its
formulas evaluated in real numbers, is compared with the definition's for the
adjust values the paste's moves give (at the template's values and 10 % either
side): the largest deviations are printed, and the exit is 1 past 30 of the
21600 units (the arcs' curves are approximations of a few units).
"""

import math
import os
import re
import sys
import xml.etree.ElementTree as ET

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PRESETS = os.path.join(ROOT, "formats", "ooxml", "drawingml", "shape", "presettypes.cpp")
SHAPETYPES = os.path.join(ROOT, "formats", "xhtml", "vmlshapetypes.cpp")
OUTPUT = os.path.join(ROOT, "formats", "html", "vml", "vmlshapetypetable.cpp")
DEFAULT_DEFINITIONS = [
    os.path.join(ROOT, "..", "shared", "data", "presetShapeDefinitions.xml"),
    os.path.join(ROOT, "..", "..", "shared", "data", "presetShapeDefinitions.xml"),
]

# The ids of the table, in order (the vocabulary's 128 rows).
IDS = ([1] + list(range(3, 14)) + [15, 16, 19, 21, 22, 23, 32, 34, 36, 38, 41, 43, 44] + list(range(46, 100)) +
       list(range(101, 129)) + list(range(130, 136)) + list(range(176, 189)) + [193, 202])

# Shape types the paste does not build (the rectangle, connectors, an action
# button): their presets by name.
NAMED = {1: "rect", 32: "straightConnector1", 34: "bentConnector3", 36: "bentConnector5", 38: "curvedConnector3",
         193: "actionButtonForwardNext"}
CONNECTORS = {32, 34, 36, 38}

# The rows the vocabulary gives as they stand.
GIVEN = {
    4: ('<v:shapetype id="_x0000_t4" coordsize="21600,21600" o:spt="4" '
        'path="m10800,l,10800,10800,21600,21600,10800xe"><v:stroke joinstyle="miter"/><v:path '
        'gradientshapeok="t" o:connecttype="rect" textboxrect="5400,5400,16200,16200"/></v:shapetype>'),
    32: ('<v:shapetype id="_x0000_t32" coordsize="21600,21600" o:spt="32" o:oned="t" '
         'path="m,l21600,21600e" filled="f"><v:path arrowok="t" fillok="f" '
         'o:connecttype="none"/><o:lock v:ext="edit" shapetype="t"/></v:shapetype>'),
    75: ('<v:shapetype id="_x0000_t75" coordsize="21600,21600" o:spt="75" o:preferrelative="t" '
         'path="m@4@5l@4@11@9@11@9@5xe" filled="f" stroked="f"><v:stroke '
         'joinstyle="miter"/><v:formulas><v:f eqn="if lineDrawn pixelLineWidth 0"/><v:f eqn="sum @0 1 '
         '0"/><v:f eqn="sum 0 0 @1"/><v:f eqn="prod @2 1 2"/><v:f eqn="prod @3 21600 pixelWidth"/><v:f '
         'eqn="prod @3 21600 pixelHeight"/><v:f eqn="sum @0 0 1"/><v:f eqn="prod @6 1 2"/><v:f eqn="prod '
         '@7 21600 pixelWidth"/><v:f eqn="sum @8 21600 0"/><v:f eqn="prod @7 21600 pixelHeight"/><v:f '
         'eqn="sum @10 21600 0"/></v:formulas><v:path o:extrusionok="f" gradientshapeok="t" '
         'o:connecttype="rect"/><o:lock v:ext="edit" aspectratio="t"/></v:shapetype>'),
    202: ('<v:shapetype id="_x0000_t202" coordsize="21600,21600" o:spt="202" '
          'path="m0,0l0,21600,21600,21600,21600,0xe"><v:stroke joinstyle="miter"/><v:path '
          'gradientshapeok="t" o:connecttype="rect"/></v:shapetype>'),
}

SIZE = 21600.0
FD = 65536.0 / 60000.0  # 16.16 degrees per 60000th of a degree
FULL_FD = 360 * 65536


def read_presets():
    text = open(PRESETS, encoding="utf-8").read()
    return {int(i): name for i, name in re.findall(r"\{(\d+), ST_ShapeType::(\w+)\}", text)}


def read_shapetypes():
    """The paste's type-to-preset table, its linear moves and handle-point types."""
    text = open(SHAPETYPES, encoding="utf-8").read()

    def body(name):
        m = re.search(name + r"\[\] = \{(.*?)\n\};", text, re.S)
        if not m:
            raise SystemExit(f"{SHAPETYPES}: no table {name}")
        return m.group(1)

    type_presets = {int(a): int(b) for a, b in re.findall(r"\{(\d+), (\d+)\}", body("kTypePresets"))}
    moves = {}
    for t, h, axis, size, v in re.findall(r"\{(\d+), (\d+), '([xy])', '([WH])', (\d+)\}", body("kLinearMoves")):
        moves.setdefault(int(t), []).append((int(h), axis, size, int(v)))
    points = [(int(a), int(b), int(h)) for a, b, h in re.findall(r"\{(\d+), (\d+), (-?\d+)\}",
                                                                 body("kHandlePointTypes"))]
    if not type_presets or not moves or not points:
        raise SystemExit(f"{SHAPETYPES}: the tables could not be read")
    return type_presets, moves, points


def local(tag):
    return tag.split("}", 1)[-1]


# ---- Operands and VML formulas ----

class Const:
    def __init__(self, value):
        self.value = float(value)


class Ref:
    """A formula's result; angle: the value is in 16.16 degrees."""

    def __init__(self, index, angle=False):
        self.index = index
        self.angle = angle


class Formulas:
    def __init__(self):
        self.eqns = []
        self.known = {}

    def emit(self, op, *args, angle=False):
        eqn = " ".join([op] + list(args))
        key = (eqn, angle)
        if key not in self.known:
            self.known[key] = len(self.eqns)
            self.eqns.append(eqn)
        return Ref(self.known[key], angle)

    # Arguments of a formula: a constant rounded, or @n. A formula takes no
    # negative number: a negative constant is a formula of its own.
    def scalar_text(self, operand):
        if isinstance(operand, Const):
            value = int(round(operand.value))
            if value >= 0:
                return str(value)
            return "@%d" % self.emit("sum", "0", "0", str(-value)).index
        return "@%d" % operand.index

    def scalar(self, operand):
        """The operand as a plain number (60000ths for an angle)."""
        if isinstance(operand, Const) or not operand.angle:
            return operand
        # 16.16 degrees to 60000ths: x 1875 / 2048 in two steps that stay in
        # 32 bits for angles of a few turns.
        step = self.emit("prod", "@%d" % operand.index, "75", "64")
        return self.emit("prod", "@%d" % step.index, "25", "32")

    def angle(self, operand):
        """The operand in 16.16 degrees (a constant stays in 60000ths: it is
        turned into 16.16 degrees where it is written)."""
        if isinstance(operand, Const):
            return operand
        if operand.angle:
            return operand
        step = self.emit("prod", "@%d" % operand.index, "32", "25")
        return self.emit("prod", "@%d" % step.index, "64", "75", angle=True)

    def text(self, operand, angle=False):
        if angle and isinstance(operand, Const):
            return self.scalar_text(Const(operand.value * FD))
        return self.scalar_text(self.angle(operand) if angle else self.scalar(operand))

    # Arithmetic that folds constants.
    def iff(self, condition, a, b, angle=False):
        if isinstance(condition, Const):
            return a if condition.value > 0 else b
        return self.emit("if", self.text(condition, angle and condition.angle if isinstance(condition, Ref)
                                         else False), self.text(a, angle), self.text(b, angle), angle=angle)

    def absolute(self, a, angle=False):
        if isinstance(a, Const):
            return Const(abs(a.value))
        return self.emit("abs", self.text(a, angle), angle=angle)

    def sum(self, a, b, c, angle=False):
        if all(isinstance(x, Const) for x in (a, b, c)):
            return Const(a.value + b.value - c.value)
        return self.emit("sum", self.text(a, angle), self.text(b, angle), self.text(c, angle), angle=angle)

    def prod(self, a, b, c, angle=False):
        if all(isinstance(x, Const) for x in (a, b, c)):
            return Const(a.value * b.value / c.value if c.value else 0.0)
        return self.emit("prod", self.text(a, angle), self.text(b), self.text(c), angle=angle)


# ---- DrawingML guides ----

def builtins():
    w = h = SIZE
    ss, ls = min(w, h), max(w, h)
    values = {"w": w, "h": h, "l": 0, "t": 0, "r": w, "b": h, "hc": w / 2, "vc": h / 2, "ss": ss, "ls": ls,
              "cd2": 10800000, "cd4": 5400000, "cd8": 2700000, "3cd4": 16200000, "3cd8": 8100000,
              "5cd8": 13500000, "7cd8": 18900000}
    for n in (2, 3, 4, 5, 6, 8, 10, 12, 32):
        values["wd%d" % n] = w / n
        values["hd%d" % n] = h / n
    for n in (2, 4, 6, 8, 16, 32):
        values["ssd%d" % n] = ss / n
    return values


BUILTINS = builtins()


def deg(v):
    return v / 60000.0 * math.pi / 180.0


def evaluate(fmla, values):
    """A guide formula's value in real numbers."""
    op, *args = fmla.split()

    def a(i):
        t = args[i]
        return values[t] if t in values else float(t)

    if op == "*/":
        return a(0) * a(1) / a(2) if a(2) else 0.0
    if op == "+-":
        return a(0) + a(1) - a(2)
    if op == "+/":
        return (a(0) + a(1)) / a(2) if a(2) else 0.0
    if op == "?:":
        return a(1) if a(0) > 0 else a(2)
    if op == "abs":
        return abs(a(0))
    if op == "at2":
        return math.degrees(math.atan2(a(1), a(0))) * 60000.0
    if op == "cat2":
        return a(0) * math.cos(math.atan2(a(2), a(1)))
    if op == "sat2":
        return a(0) * math.sin(math.atan2(a(2), a(1)))
    if op == "cos":
        return a(0) * math.cos(deg(a(1)))
    if op == "sin":
        return a(0) * math.sin(deg(a(1)))
    if op == "tan":
        return a(0) * math.tan(deg(a(1)))
    if op == "max":
        return max(a(0), a(1))
    if op == "min":
        return min(a(0), a(1))
    if op == "mod":
        return math.sqrt(a(0) ** 2 + a(1) ** 2 + a(2) ** 2)
    if op == "pin":
        return a(0) if a(1) < a(0) else (a(2) if a(1) > a(2) else a(1))
    if op == "sqrt":
        return math.sqrt(max(a(0), 0.0))
    if op == "val":
        return a(0)
    raise SystemExit(f"unknown guide formula {fmla}")


class Preset:
    def __init__(self, element):
        parts = {local(c.tag): c for c in element}
        self.name = local(element.tag)
        self.adjusts = [(g.get("name"), g.get("fmla")) for g in parts.get("avLst", [])]
        self.guides = [(g.get("name"), g.get("fmla")) for g in parts.get("gdLst", [])]
        self.handles = list(parts.get("ahLst", []))
        self.sites = list(parts.get("cxnLst", []))
        self.rect = parts.get("rect")
        self.paths = list(parts.get("pathLst", []))
        self.formulas = dict(self.adjusts + self.guides)

    def values(self, adjusts=None, bypass=None):
        """Every guide's value (adjusts overriding the defaults; a pin of a
        bypassed adjust value taken as the value itself)."""
        values = dict(BUILTINS)
        for name, fmla in self.adjusts:
            values[name] = adjusts[name] if adjusts and name in adjusts else evaluate(fmla, values)
        for name, fmla in self.guides:
            parts = fmla.split()
            if bypass and parts[0] == "pin" and parts[2] == bypass:
                values[name] = values[bypass]
            else:
                values[name] = evaluate(fmla, values)
        return values


class Compiler:
    """The guides of a preset as operands, given an operand for each adjust
    value; a pin of the bypassed adjust value stands for the value itself.
    A guide name may be defined again further down: a formula refers to the
    last definition before it, the outline and the rest to the last one."""

    def __init__(self, preset, formulas, adjusts, bypass=None):
        self.preset = preset
        self.f = formulas
        self.env = {}
        for name, value in BUILTINS.items():
            self.env[name] = Const(value)
        for name, fmla in preset.adjusts:
            self.env[name] = adjusts.get(name, Const(evaluate(fmla, BUILTINS)))
        self.bypass = bypass
        self.defs = preset.guides
        self.made = {}

    def operand(self, token, limit=None):
        limit = len(self.defs) if limit is None else limit
        for k in range(limit - 1, -1, -1):
            if self.defs[k][0] == token:
                if k not in self.made:
                    self.made[k] = self.compile(self.defs[k][1], k)
                return self.made[k]
        if token in self.env:
            return self.env[token]
        return Const(float(token))

    def compile(self, fmla, at):
        f = self.f
        op, *names = fmla.split()
        if op == "pin" and self.bypass and names[1] == self.bypass:
            return self.operand(names[1], at)
        args = [self.operand(n, at) for n in names]
        if all(isinstance(a, Const) for a in args):
            values = dict(zip(names, [a.value for a in args]))
            return Const(evaluate(fmla, values))
        is_angle = [isinstance(a, Ref) and a.angle for a in args]
        if op == "*/":
            angle = is_angle[0] or is_angle[1]
            if is_angle[0] and is_angle[1] or is_angle[2]:
                args = [f.scalar(a) for a in args]
                angle = False
            if angle:
                first, second = (args[0], args[1]) if is_angle[0] else (args[1], args[0])
                return f.emit("prod", f.text(first, True), f.text(second), f.text(args[2]), angle=True)
            return f.prod(args[0], args[1], args[2])
        if op == "+-":
            return f.sum(args[0], args[1], args[2], angle=any(is_angle))
        if op == "+/":
            angle = any(is_angle)
            total = f.sum(args[0], args[1], Const(0), angle=angle)
            return f.emit("prod", f.text(total, angle), "1", f.text(args[2]), angle=angle)
        if op == "?:":
            angle = is_angle[1] or is_angle[2]
            return f.emit("if", f.text(args[0]), f.text(args[1], angle), f.text(args[2], angle), angle=angle)
        if op in ("abs", "val", "sqrt"):
            angle = is_angle[0] and op != "sqrt"
            if op == "val":
                return args[0]
            return f.emit(op, f.text(args[0], angle), angle=angle)
        if op in ("max", "min"):
            angle = any(is_angle)
            return f.emit(op, f.text(args[0], angle), f.text(args[1], angle), angle=angle)
        if op == "pin":
            angle = any(is_angle)
            # y < x gives x, y > z gives z, else y.
            below = f.sum(args[0], Const(0), args[1], angle=angle)
            above = f.sum(args[1], Const(0), args[2], angle=angle)
            upper = f.emit("if", f.text(above), f.text(args[2], angle), f.text(args[1], angle), angle=angle)
            return f.emit("if", f.text(below), f.text(args[0], angle), f.text(upper, angle), angle=angle)
        if op == "at2":
            return f.emit("atan2", f.text(args[0]), f.text(args[1]), angle=True)
        if op in ("cat2", "sat2"):
            vml = "cosatan2" if op == "cat2" else "sinatan2"
            return f.emit(vml, f.text(args[0]), f.text(args[1]), f.text(args[2]))
        if op in ("cos", "sin", "tan"):
            return f.emit(op, f.text(args[0]), f.text(args[1], True))
        if op == "mod":
            return f.emit("mod", f.text(args[0]), f.text(args[1]), f.text(args[2]))
        raise SystemExit(f"{self.preset.name}: unknown guide formula {fmla}")


# ---- Adjust values from VML values ----

def position_guides(handle):
    pos = next(c for c in handle if local(c.tag) == "pos")
    return pos.get("x"), pos.get("y")


def moves_of(vml_type, linear, points, preset):
    """The handle moves a type's VML values make: (handle, target x, target
    y), the targets functions of the VML values (#n as operands)."""
    if vml_type in linear:
        return [(h, ("v", v) if axis == "x" else ("c", 0), ("v", v) if axis == "y" else ("c", 0))
                for h, axis, size, v in linear[vml_type]]
    for first, last, handle in points:
        if first <= vml_type <= last:
            index = handle if handle >= 0 else len(preset.handles) - 1
            return [(index, ("v", 0), ("v", 1))]
    # The types whose values the paste combines (formats/xhtml/vmlshapetypes.cpp,
    # MovesFor), in the square space.
    special = {
        96: [(0, ("c", 0), ("smile", 0))],
        89: [(2, ("c", 0), ("v", 2)), (1, ("v", 0), ("c", 0)), (0, ("c", 0), ("leftup", 0))],
        90: [(2, ("c", 0), ("v", 2)), (1, ("v", 0), ("c", 0)), (0, ("c", 0), ("bentup", 0))],
        91: [(1, ("c", 0), ("c", SIZE * 0.5628704)), (0, ("bent", 0), ("c", 0)), (2, ("v", 0), ("c", 0))],
        101: [(4, ("c", 0), ("c", SIZE * 0.6666667)), (2, ("c", 0), ("c", SIZE * 0.41666666)),
              (0, ("c", SIZE * 0.28125), ("c", 0))],
        102: [(1, ("c", 0), ("v", 0)), (0, ("c", 0), ("curved", 0)), (2, ("v", 2), ("c", 0))],
    }
    special[103] = special[102]
    return special.get(vml_type, [])


def target_operand(f, spec):
    kind, value = spec
    if kind == "c":
        return Const(value)
    if kind == "v":
        return f.emit("val", "#%d" % value)
    if kind == "smile":
        # 16555 + (#0 - 16555) x 0.6
        return f.emit("sum", f.scalar_text(f.emit("prod", "#0", "3", "5")), "6622", "0")
    if kind == "leftup":
        return f.emit("sum", "21600", "#0", "#1")
    if kind == "bentup":
        twice = f.emit("prod", "#1", "2", "1")
        return f.emit("sum", f.scalar_text(f.emit("sum", "43200", "#0", "0")), "0", "@%d" % twice.index)
    if kind == "bent":
        return f.emit("sum", "12158", "0", "@%d" % f.emit("prod", "#1", "2", "1").index)
    if kind == "curved":
        half = f.emit("prod", f.scalar_text(f.emit("sum", "#0", "21600", "0")), "1", "2")
        return f.emit("sum", f.scalar_text(f.emit("prod", "@%d" % half.index, "2", "1")), "0", "#1")
    raise SystemExit(f"unknown target {kind}")


def default_vml_values(vml_type, linear, points, preset):
    """The VML values of the preset at its default adjust values: the handle
    coordinates the copy writes."""
    values = preset.values()

    def pos(handle):
        x, y = position_guides(preset.handles[handle])
        return values.get(x, 0.0) if x in values else float(x), values.get(y, 0.0) if y in values else float(y)

    if vml_type in linear:
        count = max(v for _, _, _, v in linear[vml_type]) + 1
        out = [0] * count
        for h, axis, size, v in linear[vml_type]:
            p = pos(h)
            out[v] = int(math.trunc(p[0] if axis == "x" else p[1]))
        return out
    for first, last, handle in points:
        if first <= vml_type <= last:
            p = pos(handle if handle >= 0 else len(preset.handles) - 1)
            return [int(math.trunc(p[0])), int(math.trunc(p[1]))]
    if vml_type == 96:
        return [int(math.trunc((pos(0)[1] - 6622) * 5 / 3))]
    if vml_type in (89, 90):
        v0, v2 = int(pos(1)[0]), int(pos(2)[1])
        y0 = pos(0)[1]
        v1 = v0 + (SIZE - y0) if vml_type == 89 else (43200 + v0 - y0) / 2
        return [v0, int(math.trunc(v1)), v2]
    if vml_type == 91:
        return [int(pos(2)[0]), int(math.trunc((12158 - pos(0)[0]) / 2))]
    if vml_type in (102, 103):
        v0 = int(pos(1)[1])
        half = math.trunc((v0 + 21600) / 2) * 2
        return [v0, int(math.trunc(half - pos(0)[1])), int(pos(2)[0])]
    return []


def solve_adjusts(vml_type, linear, points, preset, f, warnings):
    """The preset's adjust values as operands of the VML values."""
    adjusts = {}
    values = preset.values()
    for index, tx, ty in moves_of(vml_type, linear, points, preset):
        if index >= len(preset.handles):
            continue
        handle = preset.handles[index]
        kind = local(handle.tag)
        x_guide, y_guide = position_guides(handle)
        parts = []
        if kind == "ahXY":
            if handle.get("gdRefX"):
                parts.append((handle.get("gdRefX"), x_guide, tx))
            if handle.get("gdRefY"):
                parts.append((handle.get("gdRefY"), y_guide, ty))
        else:
            # A polar handle's radius follows the coordinate of its
            # position that depends on it; its angle is not moved.
            radius = handle.get("gdRefR")
            if radius:
                default = Preset.values(preset)
                moved = Preset.values(preset, {radius: default[radius] + 1000})
                if moved.get(x_guide, 0) != default.get(x_guide, 0):
                    parts.append((radius, x_guide, tx))
                elif moved.get(y_guide, 0) != default.get(y_guide, 0):
                    parts.append((radius, y_guide, ty))
            if handle.get("gdRefAng"):
                warnings.append(f"{vml_type} {preset.name}: an angle handle keeps its default")
        for adjust, guide, target_spec in parts:
            # The position as a function of the value: linear, checked at
            # three values with the value's own pin left out.
            samples = []
            for k in (0.0, 10000.0, 20000.0):
                v = preset.values({**{n: adjusts_value(a, values, n) for n, a in adjusts.items()}, adjust: k},
                                  bypass=adjust)
                samples.append(v[guide] if guide in v else float(guide))
            if abs(samples[2] - 2 * samples[1] + samples[0]) > 1e-6 * max(1.0, abs(samples[2])) or \
                    abs(samples[1] - samples[0]) < 1e-9:
                warnings.append(f"{vml_type} {preset.name}: {adjust} keeps its default (its handle is not linear)")
                continue
            # The position at 0 and at 10000 with the other values as they
            # stand; the value is (target - p0) x 10000 / (p1 - p0).
            at0 = Compiler(preset, f, {**adjusts, adjust: Const(0)}, bypass=adjust).operand(guide)
            at1 = Compiler(preset, f, {**adjusts, adjust: Const(10000)}, bypass=adjust).operand(guide)
            target = target_operand(f, target_spec)
            offset = f.sum(target, Const(0), at0)
            span = f.sum(at1, Const(0), at0)
            adjusts[adjust] = f.prod(offset, Const(10000), span)
    return adjusts


def adjusts_value(operand, values, name):
    """A number for a solved adjust value in the linearity check: its
    default (the check does not depend on the other values' exact ones)."""
    return values[name]


# ---- Paths ----

def fmt(operand, f):
    return f.text(operand)


class PathWriter:
    def __init__(self, compiler, f):
        self.c = compiler
        self.f = f
        self.text = ""
        self.curved = False

    def point(self, pt, scale):
        x, y = self.c.operand(pt.get("x")), self.c.operand(pt.get("y"))
        return self.scaled(x, y, scale)

    def scaled(self, x, y, scale):
        if scale[0] != 1.0:
            x = self.f.prod(x, Const(SIZE), Const(scale[2]))
        if scale[1] != 1.0:
            y = self.f.prod(y, Const(SIZE), Const(scale[3]))
        return x, y

    def pair(self, p):
        return "%s,%s" % (fmt(p[0], self.f), fmt(p[1], self.f))

    def arc(self, cp, command, scale):
        f = self.f
        wr, hr = self.scaled(self.c.operand(command.get("wR")), self.c.operand(command.get("hR")), scale)
        start, sweep = self.c.operand(command.get("stAng")), self.c.operand(command.get("swAng"))
        self.curved = True
        if all(isinstance(v, Const) for v in (cp[0], cp[1], wr, hr, start, sweep)):
            return self.constant_arc(cp, wr.value, hr.value, start.value, sweep.value)
        return self.formula_arc(cp, wr, hr, start, sweep)

    def constant_arc(self, cp, wr, hr, start, sweep):
        # As the program draws an arc: angles measured on the ellipse, at
        # most a quarter turn a curve.
        if wr == 0 and hr == 0:
            return cp
        wr = wr or 1.0
        hr = hr or 1.0
        a0 = start / 60000.0
        sw = max(-360.0, min(360.0, sweep / 60000.0))

        def param(a):
            rad = math.radians(a)
            t = math.atan2(wr * math.sin(rad), hr * math.cos(rad))
            return t + 2 * math.pi * math.floor((rad - t + math.pi) / (2 * math.pi))

        t0 = param(a0)
        t1 = t0 + math.radians(sw) if abs(sw) >= 360 else param(a0 + sw)
        total = t1 - t0
        if abs(sw) < 360:
            if sw > 0 and total < 0:
                total += 2 * math.pi
            if sw < 0 and total > 0:
                total -= 2 * math.pi
        if sw == 0:
            return cp
        segments = max(1, int(math.ceil(abs(total) / (math.pi / 2) - 1e-9)))
        step = total / segments
        k = 4.0 / 3.0 * math.tan(step / 4)
        cx = cp[0].value - wr * math.cos(t0)
        cy = cp[1].value - hr * math.sin(t0)
        t = t0
        out = []
        for _ in range(segments):
            a, b = t, t + step
            c1 = (cx + wr * (math.cos(a) - k * math.sin(a)), cy + hr * (math.sin(a) + k * math.cos(a)))
            c2 = (cx + wr * (math.cos(b) + k * math.sin(b)), cy + hr * (math.sin(b) - k * math.cos(b)))
            end = (cx + wr * math.cos(b), cy + hr * math.sin(b))
            out.append("%d,%d,%d,%d,%d,%d" % tuple(int(round(v)) for v in c1 + c2 + end))
            t = b
        self.text += "c" + ",".join(out)
        return Const(end[0]), Const(end[1])

    def formula_arc(self, cp, wr, hr, start, sweep):
        # The same with formulas: the parametric angles of the two ends, the
        # turn between them in the sweep's direction, curves of at most a
        # quarter turn each (four of a quarter of the turn when the turn is
        # only known as a formula).
        f = self.f
        a0 = f.angle(start)
        sw = f.angle(sweep)
        a1 = f.sum(a0, sw, Const(0), angle=True)
        circle = wr is hr or (isinstance(wr, Const) and isinstance(hr, Const) and wr.value == hr.value)

        def param(a):
            # On the axes the angle is its own parameter; a constant one is
            # taken into (-180, 180] as atan2 gives the others, so that one
            # turn at most lies between two of them.
            if isinstance(a, Const) and a.value % 5400000 == 0:
                return Const(180 * 60000 - (180 * 60000 - a.value) % 21600000)
            along = f.emit("cos", f.text(hr), f.text(a, True))
            across = f.emit("sin", f.text(wr), f.text(a, True))
            return f.emit("atan2", "@%d" % along.index, "@%d" % across.index, angle=True)

        full = Const(21600000)
        # On a circle the angles are their own parameters: the turn is the
        # sweep.
        t0, t1 = (a0, a1) if circle else (param(a0), param(a1))
        if circle:
            total = sw if not isinstance(sw, Const) else Const(max(-full.value, min(full.value, sw.value)))
        elif isinstance(sw, Const) and abs(sw.value) >= full.value:
            total = Const(math.copysign(full.value, sw.value))
        else:
            turn = f.sum(t1, Const(0), t0, angle=True)
            if isinstance(turn, Const) and isinstance(sw, Const):
                value = turn.value
                if sw.value > 0 and value <= 0:
                    value += full.value
                if sw.value < 0 and value >= 0:
                    value -= full.value
                total = Const(value if sw.value else 0)
            else:
                up = f.sum(turn, full, Const(0), angle=True)
                down = f.sum(turn, Const(0), full, angle=True)
                forward = f.iff(turn, turn, up, angle=True)
                backward = f.iff(f.sum(Const(0), Const(0), turn, angle=True), turn, down, angle=True)
                chosen = f.iff(sw, forward, f.iff(f.sum(Const(0), Const(0), sw, angle=True), backward, Const(0),
                                                  angle=True), angle=True)
                whole = f.sum(f.absolute(sw, angle=True), Const(0), full, angle=True)
                total = f.iff(whole, sw, chosen, angle=True)
        if isinstance(total, Const):
            if total.value == 0:
                return cp
            segments = max(1, int(math.ceil(abs(total.value) / 5400000 - 1e-9)))
        else:
            segments = 4
        step = f.prod(total, Const(1), Const(segments), angle=True)
        quarter = f.prod(step, Const(1), Const(4), angle=True)
        kx = f.prod(f.emit("tan", f.text(wr), f.text(quarter, True)), Const(4), Const(3))
        ky = f.prod(f.emit("tan", f.text(hr), f.text(quarter, True)), Const(4), Const(3))
        cx = f.sum(cp[0], Const(0), f.emit("cos", f.text(wr), f.text(t0, True)))
        cy = f.sum(cp[1], Const(0), f.emit("sin", f.text(hr), f.text(t0, True)))
        t = t0
        x, y = cp
        out = []
        for _ in range(segments):
            b = f.sum(t, step, Const(0), angle=True)
            c1x = f.sum(x, Const(0), f.emit("sin", f.text(kx), f.text(t, True)))
            c1y = f.sum(y, f.emit("cos", f.text(ky), f.text(t, True)), Const(0))
            ex = f.sum(cx, f.emit("cos", f.text(wr), f.text(b, True)), Const(0))
            ey = f.sum(cy, f.emit("sin", f.text(hr), f.text(b, True)), Const(0))
            c2x = f.sum(ex, f.emit("sin", f.text(kx), f.text(b, True)), Const(0))
            c2y = f.sum(ey, Const(0), f.emit("cos", f.text(ky), f.text(b, True)))
            out.append(",".join(fmt(v, f) for v in (c1x, c1y, c2x, c2y, ex, ey)))
            t, x, y = b, ex, ey
        self.text += "c" + ",".join(out)
        return x, y

    def write(self, path):
        # A path of its own size is scaled into the 21600 space.
        w, h = path.get("w"), path.get("h")
        scale = (SIZE / float(w) if w and float(w) else 1.0, SIZE / float(h) if h and float(h) else 1.0,
                 float(w) if w else SIZE, float(h) if h else SIZE)
        f = self.f
        cp = start = (Const(0), Const(0))
        for command in path:
            kind = local(command.tag)
            points = [self.point(p, scale) for p in command if local(p.tag) == "pt"]
            if kind == "moveTo":
                self.text += "m" + self.pair(points[0])
                cp = start = points[0]
            elif kind == "lnTo":
                self.text += "l" + self.pair(points[0])
                cp = points[0]
            elif kind == "cubicBezTo":
                self.curved = True
                self.text += "c" + ",".join(self.pair(p) for p in points)
                cp = points[2]
            elif kind == "quadBezTo":
                # The cubic curve of the quadratic one: its controls two
                # thirds of the way from each end to the quadratic control.
                self.curved = True
                q, end = points

                def control(from_point):
                    return tuple(f.prod(f.sum(f.sum(from_point[i], q[i], Const(0)), q[i], Const(0)), Const(1),
                                        Const(3)) for i in (0, 1))

                self.text += "c" + ",".join(self.pair(p) for p in (control(cp), control(end), end))
                cp = end
            elif kind == "arcTo":
                cp = self.arc(cp, command, scale)
            elif kind == "close":
                self.text += "x"
                cp = start
            else:
                raise SystemExit(f"unknown path command {kind}")
        if path.get("fill") == "none":
            self.text += "nf"
        if path.get("stroke") == "false":
            self.text += "ns"
        self.text += "e"


def template(vml_type, preset, linear, points, warnings):
    f = Formulas()
    adjusts = solve_adjusts(vml_type, linear, points, preset, f, warnings)
    c = Compiler(preset, f, adjusts)
    writer = PathWriter(c, f)
    filled = False
    for path in preset.paths:
        writer.write(path)
        filled = filled or path.get("fill") != "none"
    path_text = writer.text
    attrs = [("id", "_x0000_t%d" % vml_type), ("coordsize", "21600,21600"), ("o:spt", str(vml_type))]
    defaults = default_vml_values(vml_type, linear, points, preset)
    if defaults:
        attrs.append(("adj", ",".join(str(v) for v in defaults)))
    attrs.append(("path", path_text))
    connector = vml_type in CONNECTORS
    if connector:
        attrs += [("o:oned", "t"), ("filled", "f")]
    out = "<v:shapetype " + " ".join('%s="%s"' % kv for kv in attrs) + ">"
    if not connector and not writer.curved:
        out += '<v:stroke joinstyle="miter"/>'
    # Everything the outline, the text box, the sites and the handles need,
    # in the order made.
    text_box = None
    if preset.rect is not None and not connector:
        text_box = ",".join(fmt(c.operand(preset.rect.get(k)), f) for k in ("l", "t", "r", "b"))
    sites = []
    for site in preset.sites:
        pos = next(p for p in site if local(p.tag) == "pos")
        try:
            angle = c.operand(site.get("ang"))
        except ValueError:
            # A name the standard does not define (one site says "cd3"):
            # the site leaves to the right, as the program reads it.
            angle = Const(0)
        degrees = int(round((angle.value if isinstance(angle, Const) else 0) / 60000.0)) % 360
        sites.append((fmt(c.operand(pos.get("x")), f) + "," + fmt(c.operand(pos.get("y")), f), degrees))
    handles = handle_elements(vml_type, linear, points, preset)
    if f.eqns:
        out += "<v:formulas>" + "".join('<v:f eqn="%s"/>' % e for e in f.eqns) + "</v:formulas>"
    path_attrs = []
    if connector:
        path_attrs += [("arrowok", "t"), ("fillok", "f"), ("o:connecttype", "none")]
    else:
        if filled:
            path_attrs.append(("gradientshapeok", "t"))
        if sites:
            path_attrs += [("o:connecttype", "custom"), ("o:connectlocs", ";".join(s for s, _ in sites)),
                           ("o:connectangles", ",".join(str(a) for _, a in sites))]
        if text_box:
            path_attrs.append(("textboxrect", text_box))
    out += "<v:path " + " ".join('%s="%s"' % kv for kv in path_attrs) + "/>"
    if handles:
        out += "<v:handles>" + "".join(handles) + "</v:handles>"
    if connector:
        out += '<o:lock v:ext="edit" shapetype="t"/>'
    return out + "</v:shapetype>"


def handle_elements(vml_type, linear, points, preset):
    """A v:h for each VML value that is a plain handle coordinate, the other
    coordinate where the handle stands by default, the range its limits
    give."""
    values = preset.values()

    def coordinate(name):
        return int(round(values[name] if name in values else float(name)))

    out = []
    if vml_type in linear:
        for h, axis, size, v in linear[vml_type]:
            if h >= len(preset.handles):
                continue
            x, y = position_guides(preset.handles[h])
            position = "#%d,%d" % (v, coordinate(y)) if axis == "x" else "%d,#%d" % (coordinate(x), v)
            out.append('<v:h position="%s"/>' % position)
        return out
    for first, last, handle in points:
        if first <= vml_type <= last and preset.handles:
            out.append('<v:h position="#0,#1"/>')
    return out


def cpp_text(text):
    return text.replace("\\", "\\\\").replace('"', '\\"')


def generate(definitions_path):
    presets = read_presets()
    type_presets, linear, points = read_shapetypes()
    definitions = {local(e.tag): e for e in ET.parse(definitions_path).getroot()}
    warnings = []
    rows = []
    for vml_type in IDS:
        if vml_type in GIVEN:
            rows.append((vml_type, GIVEN[vml_type]))
            continue
        name = NAMED.get(vml_type) or presets.get(type_presets.get(vml_type, -1))
        if not name or name not in definitions:
            raise SystemExit(f"shape type {vml_type}: no preset definition")
        rows.append((vml_type, template(vml_type, Preset(definitions[name]), linear, points, warnings)))
    if len(rows) != 128:
        raise SystemExit(f"expected 128 rows, made {len(rows)}")
    out = ["// Generated by scripts/make-vml-shapetypes.py from the standard's preset shape definitions;\n",
           "// do not edit.\n",
           '#include "formats/html/vml/vmlvocabulary.h"\n\n',
           "// clang-format off\n",
           "const VmlShapetypeRow VmlShapetypeTable[] = {\n"]
    for vml_type, text in rows:
        out.append("    {%d,\n" % vml_type)
        # The text in pieces of about a line each.
        pieces = [text[i:i + 100] for i in range(0, len(text), 100)]
        for k, piece in enumerate(pieces):
            out.append('     u"%s"%s\n' % (cpp_text(piece), "}," if k == len(pieces) - 1 else ""))
    out.append("    {0, nullptr},\n};\n// clang-format on\n")
    return "".join(out), warnings


# ---- Verification (--verify) ----
# Each template's outline, its formulas evaluated in real numbers, is
# compared with the definition's outline for the adjust values the paste's
# moves give, at the template's own values and 10 % either side of them.

def evaluate_template(text, values):
    results = []

    def arg(token):
        if token.startswith("#"):
            n = int(token[1:])
            return values[n] if n < len(values) else 0.0
        if token.startswith("@"):
            return results[int(token[1:])]
        return float(token)

    for eqn in re.findall(r'eqn="([^"]*)"', text):
        op, *args = eqn.split()
        v = [arg(a) for a in args]
        angle = lambda x: math.radians(x / 65536.0)
        results.append({
            "val": lambda: v[0], "sum": lambda: v[0] + v[1] - v[2],
            "prod": lambda: v[0] * v[1] / v[2] if v[2] else 0.0, "if": lambda: v[1] if v[0] > 0 else v[2],
            "abs": lambda: abs(v[0]), "min": lambda: min(v[0], v[1]), "max": lambda: max(v[0], v[1]),
            "mod": lambda: math.sqrt(v[0] ** 2 + v[1] ** 2 + v[2] ** 2),
            "atan2": lambda: math.degrees(math.atan2(v[1], v[0])) * 65536.0,
            "sin": lambda: v[0] * math.sin(angle(v[1])), "cos": lambda: v[0] * math.cos(angle(v[1])),
            "tan": lambda: v[0] * math.tan(angle(v[1])),
            "cosatan2": lambda: v[0] * math.cos(math.atan2(v[2], v[1])),
            "sinatan2": lambda: v[0] * math.sin(math.atan2(v[2], v[1])),
            "sqrt": lambda: math.sqrt(max(v[0], 0.0)),
        }[op]())
    path = re.search(r' path="([^"]*)"', text).group(1)
    return [t if t[0].isalpha() else arg(t) for t in re.findall(r"nf|ns|[a-z]|@\d+|#\d+|-?\d+(?:\.\d+)?", path)]


def definition_outline(preset, adjusts):
    values = preset.values(adjusts)
    out = []
    for path in preset.paths:
        w, h = path.get("w"), path.get("h")
        sx = SIZE / float(w) if w and float(w) else 1.0
        sy = SIZE / float(h) if h and float(h) else 1.0
        get = lambda n: values[n] if n in values else float(n)
        cp = start = (0.0, 0.0)
        for command in path:
            kind = local(command.tag)
            pts = [(get(p.get("x")) * sx, get(p.get("y")) * sy) for p in command if local(p.tag) == "pt"]
            if kind == "moveTo":
                out += ["m", *pts[0]]
                cp = start = pts[0]
            elif kind == "lnTo":
                out += ["l", *pts[0]]
                cp = pts[0]
            elif kind == "cubicBezTo":
                out += ["c"] + [v for p in pts for v in p]
                cp = pts[2]
            elif kind == "quadBezTo":
                q, e = pts
                out += ["c", (cp[0] + 2 * q[0]) / 3, (cp[1] + 2 * q[1]) / 3, (e[0] + 2 * q[0]) / 3,
                        (e[1] + 2 * q[1]) / 3, *e]
                cp = e
            elif kind == "arcTo":
                writer = PathWriter(None, Formulas())
                end = writer.constant_arc((Const(cp[0]), Const(cp[1])), get(command.get("wR")) * sx,
                                          get(command.get("hR")) * sy, get(command.get("stAng")),
                                          get(command.get("swAng")))
                out += [t if t.isalpha() else float(t) for t in re.findall(r"[a-z]|-?\d+", writer.text)]
                cp = (end[0].value, end[1].value)
            elif kind == "close":
                out.append("x")
                cp = start
    return out


def flatten(tokens, steps=8):
    figures, current, cp, start, i = [], [], (0.0, 0.0), (0.0, 0.0), 0
    while i < len(tokens):
        t = tokens[i]
        i += 1
        if t in ("m", "l"):
            if t == "m" and current:
                figures.append(current)
                current = []
            while i < len(tokens) and not isinstance(tokens[i], str):
                cp = (tokens[i], tokens[i + 1])
                current.append(cp)
                if t == "m":
                    start = cp
                i += 2
        elif t == "c":
            while i < len(tokens) and not isinstance(tokens[i], str):
                p1, p2, p3 = [(tokens[i + k], tokens[i + k + 1]) for k in (0, 2, 4)]
                i += 6
                for k in range(1, steps + 1):
                    u = k / steps
                    a, b, c, d = (1 - u) ** 3, 3 * (1 - u) ** 2 * u, 3 * (1 - u) * u * u, u ** 3
                    current.append((a * cp[0] + b * p1[0] + c * p2[0] + d * p3[0],
                                    a * cp[1] + b * p1[1] + c * p2[1] + d * p3[1]))
                cp = p3
        elif t == "x":
            current.append(start)
            cp = start
    if current:
        figures.append(current)
    return figures


def distance(a, b):
    def segment(p, q, r):
        dx, dy = r[0] - q[0], r[1] - q[1]
        length = dx * dx + dy * dy
        u = 0 if length == 0 else max(0.0, min(1.0, ((p[0] - q[0]) * dx + (p[1] - q[1]) * dy) / length))
        return math.hypot(p[0] - q[0] - u * dx, p[1] - q[1] - u * dy)

    worst = 0.0
    for figure in a:
        for p in figure:
            worst = max(worst, min((segment(p, f[k], f[k + 1]) for f in b for k in range(len(f) - 1)),
                                   default=math.hypot(*p)))
    return worst


def moved_adjusts(vml_type, preset, linear, points, values):
    """The adjust values the paste's moves give for the VML values, solved
    in real numbers."""
    adjusts = {}

    def target(spec):
        kind, x = spec
        v = lambda n: values[n] if n < len(values) else 0.0
        return {"c": lambda: x, "v": lambda: v(x), "smile": lambda: 6622 + 0.6 * v(0),
                "leftup": lambda: 21600 + v(0) - v(1), "bentup": lambda: 43200 + v(0) - 2 * v(1),
                "bent": lambda: 12158 - 2 * v(1),
                "curved": lambda: math.trunc((v(0) + 21600) / 2) * 2 - v(1)}[kind]()

    for index, tx, ty in moves_of(vml_type, linear, points, preset):
        if index >= len(preset.handles):
            continue
        handle = preset.handles[index]
        x_guide, y_guide = position_guides(handle)
        parts = []
        if local(handle.tag) == "ahXY":
            if handle.get("gdRefX"):
                parts.append((handle.get("gdRefX"), x_guide, target(tx)))
            if handle.get("gdRefY"):
                parts.append((handle.get("gdRefY"), y_guide, target(ty)))
        elif handle.get("gdRefR"):
            parts.append((handle.get("gdRefR"), x_guide, target(tx)))
        for adjust, guide, goal in parts:
            at = lambda k: preset.values({**adjusts, adjust: k}, bypass=adjust)[guide]
            if at(10000) != at(0):
                adjusts[adjust] = (goal - at(0)) * 10000 / (at(10000) - at(0))
    return adjusts


def verify(rows, definitions, presets, type_presets, linear, points):
    worst = []
    for vml_type, text in rows:
        if vml_type in GIVEN:
            continue
        name = NAMED.get(vml_type) or presets.get(type_presets.get(vml_type, -1))
        preset = Preset(definitions[name])
        m = re.search(r' adj="([^"]*)"', text)
        base = [float(x) for x in m.group(1).split(",")] if m else []
        for factor in ((1.0,) if not base else (1.0, 0.9, 1.1)):
            values = [round(x * factor) for x in base]
            # The points of each outline against the other drawn finely.
            drawn = evaluate_template(text, values)
            defined = definition_outline(preset, moved_adjusts(vml_type, preset, linear, points, values))
            deviation = max(distance(flatten(drawn), flatten(defined, 32)),
                            distance(flatten(defined), flatten(drawn, 32)))
            worst.append((deviation, vml_type, factor))
    return sorted(worst, reverse=True)


def main(argv):
    check = "--check" in argv
    args = [a for a in argv if a not in ("--check", "--verify")]
    path = args[0] if args else next((p for p in DEFAULT_DEFINITIONS if os.path.exists(p)), None)
    if not path or not os.path.exists(path):
        if check:
            print("make-vml-shapetypes: the preset shape definitions are not available; not checked")
            return 0
        raise SystemExit("make-vml-shapetypes: presetShapeDefinitions.xml not found; give its path")
    text, warnings = generate(path)
    if "--verify" in argv:
        presets = read_presets()
        type_presets, linear, points = read_shapetypes()
        definitions = {local(e.tag): e for e in ET.parse(path).getroot()}
        rows = [(int(i), "".join(re.findall(r'u"(.*)"', body)).replace('\\"', '"'))
                for i, body in re.findall(r"\{(\d+),\n((?:     u\".*\"(?:\},)?\n)+)", text)]
        worst = verify(rows, definitions, presets, type_presets, linear, points)
        for deviation, vml_type, factor in worst[:10]:
            print("type %d at %.1f of its values: %.1f" % (vml_type, factor, deviation))
        return 1 if worst and worst[0][0] > 30 else 0
    if check:
        current = open(OUTPUT, encoding="utf-8").read() if os.path.exists(OUTPUT) else ""
        if current != text:
            print(f"{OUTPUT} differs from what scripts/make-vml-shapetypes.py generates")
            return 1
        return 0
    for w in warnings:
        print("note:", w)
    with open(OUTPUT, "w", encoding="utf-8") as f:
        f.write(text)
    print(f"wrote {OUTPUT}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
