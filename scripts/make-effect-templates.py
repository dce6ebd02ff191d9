#!/usr/bin/env python3
"""Turns the effect templates (data/effecttemplates.txt) into the table the
timing export builds effect trees from (formats/ooxml/timing/effecttemplatetable.cpp).

The description language is explained at the top of the data file. Every
subtype case is written out in full: the head and tail behaviours of an
effect are repeated in each of its cases and in its list for other subtypes.

    make-effect-templates.py            write the table
    make-effect-templates.py --check    fail when the table differs from what it would write
"""

import os
import shlex
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOURCE = os.path.join(ROOT, "data", "effecttemplates.txt")
OUTPUT = os.path.join(ROOT, "formats", "ooxml", "timing", "effecttemplatetable.cpp")

# Positions of ST_SchemeColorVal's values.
SCHEMES = ["bg1", "tx1", "bg2", "tx2", "accent1", "accent2", "accent3", "accent4", "accent5", "accent6",
           "hlink", "folHlink", "phClr", "dk1", "lt1", "dk2", "lt2"]
KINDS = {"set": "Set", "anim": "Anim", "animeffect": "Effect", "animeffect-nostart": "EffectNoStart", "scale": "Scale",
         "motion": "Motion", "rot": "Rot", "clr": "Clr", "cmd": "Cmd", "audio": "Audio", "video": "Video",
         "samplesound": "SampleSound"}
EVENTS = {"colorkeys": "ColorKeys", "colorkeys-second": "SecondColorKeys", "font": "Font", "size": "Size",
          "italic": "Italic", "bold": "Bold", "underline": "Underline", "color": "Color"}
FLAGS = {"nofill": "kNoFill", "autorev": "kAutoRev", "override": "kOverride", "additive": "kAdditive"}
CALCMODES = {"discrete": 0, "lin": 1, "fmla": 2}
VALUE_TYPES = {"str": 0, "num": 1, "clr": 2}
TRANSITIONS = {"in": 0, "out": 1, "none": 2}
COMMAND_TYPES = {"evt": 0, "call": 1, "verb": 2}
END_MARK = 4294967295


class DataError(Exception):
    pass


def scheme(name, where):
    if name not in SCHEMES:
        raise DataError("%s: unknown scheme colour %r" % (where, name))
    return SCHEMES.index(name)


def integer(text, where):
    try:
        return int(text)
    except ValueError:
        raise DataError("%s: %r is not a number" % (where, text)) from None


def point(text, where):
    parts = text.split(",")
    if len(parts) != 2:
        raise DataError("%s: %r is not a point x,y" % (where, text))
    return [integer(p, where) for p in parts]


def parse_key(text, where):
    parts = text.split("|")
    if len(parts) < 2 or ":" not in parts[1]:
        raise DataError("%s: key %r is not TIME|KIND:VALUE" % (where, text))
    key = {"time": integer(parts[0], where), "kind": 0, "number": 0.0, "text": None, "scheme": 0,
           "formula": None}
    kind, value = parts[1].split(":", 1)
    if kind == "f":
        key["kind"] = 0
        try:
            key["number"] = float(value)
        except ValueError:
            raise DataError("%s: %r is not a number" % (where, value)) from None
    elif kind == "s":
        key["kind"] = 1
        key["text"] = value
    elif kind == "c":
        key["kind"] = 2
        key["scheme"] = scheme(value, where)
    else:
        raise DataError("%s: unknown key kind %r" % (where, kind))
    for extra in parts[2:]:
        if not extra.startswith("fmla="):
            raise DataError("%s: unknown key part %r" % (where, extra))
        key["formula"] = extra[len("fmla="):]
    return key


def parse_behaviour(tokens, where, exit_effect):
    kind = tokens[0]
    if kind not in KINDS:
        raise DataError("%s: unknown behaviour %r" % (where, kind))
    b = {"kind": KINDS[kind], "event": "None", "flags": [], "attrs": [], "dur": 1, "delay": 0,
         "accel": None, "decel": None, "tmFilter": None, "rctx": None, "calcmode": 1, "valueType": 1,
         "from": None, "to": None, "by": None, "keys": [], "setString": None, "scheme": 0,
         "transition": 1 if exit_effect else 0, "filter": None, "prLst": None,
         "points": [0] * 6, "path": None, "ptsTypes": None, "rotBy": 0, "hsl": [0, 0, 0],
         "cmdType": 1, "cmd": None}
    for token in tokens[1:]:
        if "=" not in token:
            if token in FLAGS:
                b["flags"].append(FLAGS[token])
            elif kind in ("animeffect", "animeffect-nostart"):
                b["filter"] = token
            else:
                b["attrs"].append(token)
            continue
        name, value = token.split("=", 1)
        if name == "dur":
            if value == "indefinite":
                b["flags"].append("kIndefinite")
            else:
                b["dur"] = integer(value, where)
        elif name == "delay":
            b["delay"] = END_MARK if value == "end" else integer(value, where)
        elif name in ("accel", "decel"):
            b[name] = integer(value, where)
        elif name == "tmfilter":
            b["tmFilter"] = value
        elif name == "rctx":
            b["rctx"] = value
        elif name == "calc":
            b["calcmode"] = CALCMODES[value]
        elif name == "vt":
            b["valueType"] = VALUE_TYPES[value]
        elif name == "key":
            b["keys"].append(parse_key(value, where))
        elif name == "event":
            if value not in EVENTS:
                raise DataError("%s: unknown event value %r" % (where, value))
            b["event"] = EVENTS[value]
        elif name == "val":
            b["setString"] = value
        elif name == "tr":
            if value == "notr":
                b["flags"].append("kNoTransition")
            else:
                b["transition"] = TRANSITIONS[value]
        elif name == "prlst":
            b["prLst"] = value
        elif name == "path":
            b["path"] = value
        elif name == "pts":
            b["ptsTypes"] = value
        elif name == "type":
            b["cmdType"] = COMMAND_TYPES[value]
        elif name == "cmd":
            b["cmd"] = value
        elif name == "hsl":
            parts = value.split(",")
            if len(parts) != 3:
                raise DataError("%s: %r is not h,s,l" % (where, value))
            b["hsl"] = [integer(p, where) for p in parts]
            b["flags"].append("kColourBy")
        elif name == "clr":
            b["scheme"] = scheme(value, where)
            b["flags"].append("kSetColour")
        elif name in ("from", "to", "by") and kind == "scale":
            offset = {"from": 0, "to": 2, "by": 4}[name]
            b["points"][offset:offset + 2] = point(value, where)
            b["flags"].append({"from": "kScaleFrom", "to": "kScaleTo", "by": "kScaleBy"}[name])
        elif name == "by" and kind == "rot":
            b["rotBy"] = integer(value, where)
        elif name == "to" and kind == "clr":
            b["scheme"] = scheme(value, where)
        elif name in ("from", "to", "by") and kind == "anim":
            b[name] = value
        else:
            raise DataError("%s: %r does not fit a %s" % (where, token, kind))
    if b["accel"] is not None:
        b["flags"].append("kAccel")
    if b["decel"] is not None:
        b["flags"].append("kDecel")
    if len(b["attrs"]) > 2 or (len(b["attrs"]) == 2 and kind != "motion"):
        raise DataError("%s: too many attribute names" % where)
    if len(b["keys"]) == 1:
        raise DataError("%s: a value list needs two keys at least" % where)
    times = [k["time"] for k in b["keys"]]
    if times != sorted(times) or len(set(times)) != len(times):
        raise DataError("%s: key times out of order" % where)
    if any(k["formula"] for k in b["keys"][1:]):
        raise DataError("%s: only the first key takes a formula" % where)
    return b


def effect_class(effect_id):
    if 1 <= effect_id <= 58:
        return "entrance", effect_id
    if 101 <= effect_id <= 137:
        return "emphasis", effect_id - 100
    if 201 <= effect_id <= 258:
        return "exit", effect_id - 200
    if effect_id == 301:
        return "path", 0
    if effect_id in (501, 502, 506):
        return "media", 3 if effect_id == 506 else effect_id - 500
    if effect_id in (503, 504, 505):
        return "template", 0
    raise DataError("effect %d: no such effect id" % effect_id)


def parse(text):
    effects = []
    current = None
    case = None
    for number, line in enumerate(text.splitlines(), 1):
        where = "%s:%d" % (os.path.basename(SOURCE), number)
        stripped = line.strip()
        if not stripped or stripped.startswith("#"):
            continue
        try:
            tokens = shlex.split(stripped, posix=True)
        except ValueError as error:
            raise DataError("%s: %s" % (where, error)) from None
        word = tokens[0]
        if word == "effect":
            effect_id = integer(tokens[1], where)
            cls, preset = effect_class(effect_id)
            current = {"id": effect_id, "class": cls, "preset": preset, "default": 0, "iterate": None,
                       "nodeAccel": None, "nodeDecel": None, "nodeId": 1 if cls == "template" else 5,
                       "firstNode": 6, "elseNone": False, "head": [], "tail": [], "cases": []}
            for option in tokens[2:]:
                name, _, value = option.partition("=")
                if name == "default":
                    current["default"] = integer(value, where)
                elif name == "iterate":
                    how, _, amount = value.partition(":")
                    if how not in ("pct", "abs"):
                        raise DataError("%s: iterate is pct:N or abs:N" % where)
                    current["iterate"] = (how, integer(amount, where))
                elif name in ("node-accel", "node-decel"):
                    current["nodeAccel" if name == "node-accel" else "nodeDecel"] = integer(value, where)
                elif name == "node-id":
                    current["nodeId"] = integer(value, where)
                elif name == "first-node":
                    current["firstNode"] = integer(value, where)
                elif option == "else=none":
                    current["elseNone"] = True
                else:
                    raise DataError("%s: unknown effect option %r" % (where, option))
            if any(e["id"] == effect_id for e in effects):
                raise DataError("%s: effect %d given twice" % (where, effect_id))
            effects.append(current)
            case = None
        elif current is None:
            raise DataError("%s: %r before the first effect" % (where, word))
        elif word in ("head", "tail"):
            current[word].append(parse_behaviour(tokens[1:], where, current["class"] == "exit"))
        elif word == "case":
            subtypes = [-1] if tokens[1:] == ["*"] else [integer(s, where) for s in ",".join(tokens[1:]).split(",")
                                                        if s]
            case = {"subtypes": subtypes, "behaviours": []}
            current["cases"].append(case)
        elif case is None:
            raise DataError("%s: a behaviour outside a case" % where)
        else:
            case["behaviours"].append(parse_behaviour(tokens, where, current["class"] == "exit"))
    return effects


def literal(text):
    if text is None:
        return "nullptr"
    return 'u"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def number(value):
    text = repr(float(value))
    return text + "f"


def write(effects):
    keys = []
    behaviours = []
    cases = []
    templates = []

    def add_list(items):
        first = len(behaviours)
        for b in items:
            key_first = len(keys)
            keys.extend(b["keys"])
            behaviours.append((b, key_first))
        return first, len(items)

    for e in sorted(effects, key=lambda e: e["id"]):
        case_first = len(cases)
        for c in e["cases"]:
            first, count = add_list(e["head"] + c["behaviours"] + e["tail"])
            for subtype in c["subtypes"]:
                cases.append((subtype, first, count))
        other = (0, 0) if e["elseNone"] else add_list(e["head"] + e["tail"])
        templates.append((e, case_first, len(cases) - case_first, other))

    out = []
    out.append("// Generated by scripts/make-effect-templates.py from data/effecttemplates.txt; do not edit.")
    out.append("// clang-format off")
    out.append('#include "formats/ooxml/timing/effecttemplates.h"')
    out.append("")
    out.append("namespace EffectTemplates {")
    out.append("")
    out.append("namespace {")
    out.append("")
    out.append("constexpr Key kKeys[] = {")
    for k in keys:
        out.append("    {%d, %d, %s, %s, %d, %s}," % (k["time"], k["kind"], number(k["number"]), literal(k["text"]),
                                                 k["scheme"], literal(k["formula"])))
    out.append("};")
    out.append("")
    out.append("constexpr Behaviour kBehaviours[] = {")
    for b, key_first in behaviours:
        flags = " | ".join(sorted(set(b["flags"]))) or "0"
        attrs = b["attrs"] + [None] * (2 - len(b["attrs"]))
        out.append("    {Kind::%s, EventValue::%s, %s, %s, %s," % (b["kind"], b["event"], flags, literal(attrs[0]),
                                                               literal(attrs[1])))
        out.append("     %du, %du, %d, %d, %s, %s, %d, %d, %s, %s, %s, %d, %d," % (
            b["dur"], b["delay"], b["accel"] or 0, b["decel"] or 0, literal(b["tmFilter"]), literal(b["rctx"]),
            b["calcmode"], b["valueType"], literal(b["from"]), literal(b["to"]), literal(b["by"]), key_first,
            len(b["keys"])))
        out.append("     %s, %d, %d, %s, %s, {%s}, %s, %s, %d, {%s}, %d, %s}," % (
            literal(b["setString"]), b["scheme"], b["transition"], literal(b["filter"]), literal(b["prLst"]),
            ", ".join(str(p) for p in b["points"]), literal(b["path"]), literal(b["ptsTypes"]), b["rotBy"],
            ", ".join(str(v) for v in b["hsl"]), b["cmdType"], literal(b["cmd"])))
    out.append("};")
    out.append("")
    out.append("constexpr Case kCases[] = {")
    for subtype, first, count in cases:
        out.append("    {%d, %d, %d}," % (subtype, first, count))
    out.append("};")
    out.append("")
    out.append("constexpr Template kTemplates[] = {")
    for e, case_first, case_count, other in templates:
        iterate = e["iterate"]
        out.append("    {%d, Class::%s, %d, %d, %s, %d, %s, %d, %s, %d, %d, %d, %d, %d, %d, %d}," % (
            e["id"], e["class"].capitalize(), e["preset"], e["default"],
            {"pct": "Iterate::Percent", "abs": "Iterate::Absolute", None: "Iterate::None"}[
                iterate[0] if iterate else None],
            iterate[1] if iterate else 0, "true" if e["nodeAccel"] is not None else "false", e["nodeAccel"] or 0,
            "true" if e["nodeDecel"] is not None else "false", e["nodeDecel"] or 0, e["nodeId"], e["firstNode"],
            case_first, case_count, other[0], other[1]))
    out.append("};")
    out.append("")
    out.append("} // namespace")
    out.append("")
    out.append("std::span<const Template> Templates()")
    out.append("{")
    out.append("    return kTemplates;")
    out.append("}")
    out.append("")
    out.append("std::span<const Case> Cases()")
    out.append("{")
    out.append("    return kCases;")
    out.append("}")
    out.append("")
    out.append("std::span<const Behaviour> Behaviours()")
    out.append("{")
    out.append("    return kBehaviours;")
    out.append("}")
    out.append("")
    out.append("std::span<const Key> Keys()")
    out.append("{")
    out.append("    return kKeys;")
    out.append("}")
    out.append("")
    out.append("} // namespace EffectTemplates")
    return "\n".join(out) + "\n"


def main():
    with open(SOURCE, encoding="utf-8") as f:
        try:
            table = write(parse(f.read()))
        except DataError as error:
            print("make-effect-templates: %s" % error, file=sys.stderr)
            return 1
    if "--check" in sys.argv[1:]:
        try:
            with open(OUTPUT, encoding="utf-8") as f:
                if f.read() == table:
                    return 0
        except OSError:
            pass
        print("make-effect-templates: %s is out of date; run scripts/make-effect-templates.py"
              % os.path.relpath(OUTPUT, ROOT), file=sys.stderr)
        return 1
    with open(OUTPUT, "w", encoding="utf-8") as f:
        f.write(table)
    return 0


if __name__ == "__main__":
    sys.exit(main())
