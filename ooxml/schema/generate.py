#!/usr/bin/env python3
"""Generates the element table of the OOXML layer from the schema description.

Reads every *.schema file of this folder (in name order) and writes
  ../ooxmlids.h          element, attribute and enumeration ids (public)
  ../schemadata.cpp      the table the element model reads at run time

Description language (one statement per line, '#' starts a comment):

  ns PREFIX URI HIGHBYTE        a namespace; its elements get ids HIGHBYTE << 24 | n
                                ("-" as URI: elements without namespace)
  st NAME KIND                  a simple type: one of the value kinds below
  enum NAME v1 v2 ...           an enumeration; values in schema order ("\\" continues)
  ag NAME                       an attribute group; "a" lines follow
  ct NAME [: BASE] [text] [ext] a complex type ("text": simple text content; "ext": an
                                extension whose content stays XML text unless every
                                child is one of its declared elements)
  group NAME choice|seq         an element group; "e", "g" and "choice" lines follow
  id QNAME 0xID                 a fixed element id
  root QNAME TYPE               a global element (roots and free-standing elements)

  inside ag/ct:   a NAME:TYPE[=DEFAULT|!] ...   attributes ("!" required)
                  & AGNAME                      attribute group
  inside ct/group: e QNAME TYPE [?|*|+]         an element (schema order)
                  g GROUP [?|*|+]               an element group
                  choice [?|*|+] ... end        a choice of "e" and "g" lines

Value kinds: string bool int uint long double coord coord32 pct hex adjcoord
adjangle tltime tlavtime datetime.
"""

import os
import re
import sys

KINDS = {
    "string": "String", "bool": "Bool", "int": "Int", "uint": "UInt", "long": "Long",
    "double": "Double", "coord": "Coord", "coord32": "Coord32", "pct": "Percent",
    "hex": "Hex", "adjcoord": "AdjCoord", "adjangle": "AdjAngle", "tltime": "TLTime",
    "tlavtime": "TLTimeAnimateValueTime", "datetime": "DateTime",
}
UNBOUNDED = 255
CPP_KEYWORDS = {
    "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break", "case",
    "catch", "char", "class", "compl", "concept", "const", "consteval", "constexpr", "constinit",
    "const_cast", "continue", "co_await", "co_return", "co_yield", "decltype", "default", "delete",
    "do", "double", "dynamic_cast", "else", "enum", "explicit", "export", "extern", "false", "float",
    "for", "friend", "goto", "if", "inline", "int", "long", "mutable", "namespace", "new", "noexcept",
    "not", "not_eq", "nullptr", "operator", "or", "or_eq", "private", "protected", "public",
    "register", "reinterpret_cast", "requires", "return", "short", "signed", "sizeof", "static",
    "static_assert", "static_cast", "struct", "switch", "template", "this", "thread_local", "throw",
    "true", "try", "typedef", "typeid", "typename", "union", "unsigned", "using", "virtual", "void",
    "volatile", "wchar_t", "while", "xor", "xor_eq", "TRUE", "FALSE", "NULL",
}


class Error(Exception):
    pass


def ident(text):
    out = re.sub(r"[^A-Za-z0-9_]", "_", text)
    if out[0].isdigit():
        out = "_" + out
    if out in CPP_KEYWORDS:
        out += "_"
    return out


class Namespace:
    def __init__(self, index, prefix, uri, high):
        self.index, self.prefix, self.uri, self.high = index, prefix, uri, high


class Attr:
    def __init__(self, name, kind, enum, default, required):
        self.name, self.kind, self.enum, self.default, self.required = name, kind, enum, default, required


class Particle:
    def __init__(self, qname, type_name, order, choice, mn, mx, choice_max):
        self.qname, self.type_name, self.order = qname, type_name, order
        self.choice, self.min, self.max, self.choice_max = choice, mn, mx, choice_max


class Type:
    def __init__(self, name, base, text, line):
        self.name, self.base, self.text, self.line = name, base, text, line
        self.items = []  # ("a", Attr) | ("ag", name) | ("e", qname, type, occ) | ("g", name, occ) | ("choice", occ, [items])
        self.attrs = None
        self.particles = None


class Group:
    def __init__(self, name, kind, line):
        self.name, self.kind, self.line = name, kind, line
        self.items = []


def occurs(tok):
    return {"": (1, 1), "?": (0, 1), "*": (0, UNBOUNDED), "+": (1, UNBOUNDED)}[tok]


class Schema:
    def __init__(self):
        self.namespaces = []
        self.ns_by_prefix = {}
        self.simple = {}
        self.enums = {}
        self.enum_order = []
        self.attr_groups = {}
        self.types = {}
        self.type_order = []
        self.groups = {}
        self.fixed_ids = {}
        self.roots = []
        self.where = ""

    def fail(self, msg):
        raise Error(f"{self.where}: {msg}")

    def split_qname(self, qname):
        if ":" in qname:
            prefix, local = qname.split(":", 1)
        else:
            prefix, local = "-", qname
        if prefix not in self.ns_by_prefix:
            self.fail(f"unknown prefix in {qname}")
        return prefix, local

    def parse_attr(self, tok):
        m = re.match(r'^([A-Za-z_][\w:.-]*):([\w]+)(?:(!)|=(.*))?$', tok)
        if not m:
            self.fail(f"bad attribute '{tok}'")
        name, typ, req, default = m.group(1), m.group(2), m.group(3), m.group(4)
        if default is not None and default.startswith('"'):
            default = default[1:-1]
        if ":" in name:
            self.split_qname(name)
        return Attr(name, typ, None, default, bool(req))

    def load(self, path):
        current = None
        stack = []
        with open(path, encoding="utf-8") as f:
            lines = f.read().split("\n")
        i = 0
        pending = ""
        while i < len(lines):
            raw = lines[i]
            i += 1
            self.where = f"{os.path.basename(path)}:{i}"
            line = raw.split("#", 1)[0].rstrip()
            if line.endswith("\\"):
                pending += line[:-1] + " "
                continue
            line = pending + line
            pending = ""
            if not line.strip():
                continue
            indented = line[0] in " \t"
            toks = tokenize(line.strip())
            head = toks[0]
            if not indented:
                current = None
                stack = []
                if head == "ns":
                    prefix, uri, high = toks[1], toks[2], int(toks[3], 16)
                    nsp = Namespace(len(self.namespaces), prefix, "" if uri == "-" else uri, high)
                    self.namespaces.append(nsp)
                    self.ns_by_prefix[prefix] = nsp
                elif head == "st":
                    if toks[2] not in KINDS:
                        self.fail(f"unknown kind {toks[2]}")
                    self.simple[toks[1]] = toks[2]
                elif head == "enum":
                    if toks[1] in self.enums:
                        self.fail(f"enum {toks[1]} twice")
                    self.enums[toks[1]] = toks[2:]
                    self.enum_order.append(toks[1])
                elif head == "ag":
                    current = Type(toks[1], None, False, self.where)
                    self.attr_groups[toks[1]] = current
                elif head == "ct":
                    base = None
                    text = False
                    rest = toks[2:]
                    if rest and rest[0] == ":":
                        base = rest[1]
                        rest = rest[2:]
                    text = "text" in rest
                    ext = "ext" in rest
                    if toks[1] in self.types:
                        self.fail(f"type {toks[1]} twice")
                    current = Type(toks[1], base, text, self.where)
                    current.ext = ext
                    self.types[toks[1]] = current
                    self.type_order.append(toks[1])
                elif head == "group":
                    current = Group(toks[1], toks[2], self.where)
                    self.groups[toks[1]] = current
                elif head == "id":
                    self.split_qname(toks[1])
                    self.fixed_ids[toks[1]] = int(toks[2], 16)
                elif head == "root":
                    self.split_qname(toks[1])
                    self.roots.append((toks[1], toks[2], self.where))
                else:
                    self.fail(f"unknown statement {head}")
                stack = [current.items] if current is not None else []
                continue
            if current is None:
                self.fail("indented line outside a block")
            items = stack[-1]
            if head == "a":
                for tok in toks[1:]:
                    items.append(("a", self.parse_attr(tok)))
            elif head == "&":
                items.append(("ag", toks[1]))
            elif head == "e":
                self.split_qname(toks[1])
                occ = toks[3] if len(toks) > 3 else ""
                items.append(("e", toks[1], toks[2], occ, self.where))
            elif head == "g":
                occ = toks[2] if len(toks) > 2 else ""
                items.append(("g", toks[1], occ, self.where))
            elif head == "choice":
                occ = toks[1] if len(toks) > 1 else ""
                sub = []
                items.append(("choice", occ, sub, self.where))
                stack.append(sub)
            elif head == "end":
                if len(stack) < 2:
                    self.fail("end without choice")
                stack.pop()
            else:
                self.fail(f"unknown item {head}")

    # -- resolution ---------------------------------------------------------
    def resolve_kind(self, typ, where):
        if typ in KINDS:
            return KINDS[typ], None
        if typ in self.enums:
            return "Enum", typ
        if typ in self.simple:
            return KINDS[self.simple[typ]], None
        raise Error(f"{where}: unknown simple type {typ}")

    def type_attrs(self, t, seen=()):
        if t.attrs is not None:
            return t.attrs
        if t.name in seen:
            raise Error(f"{t.line}: base cycle")
        attrs = []
        if t.base:
            if t.base not in self.types:
                raise Error(f"{t.line}: unknown base {t.base}")
            attrs.extend(self.type_attrs(self.types[t.base], seen + (t.name,)))

        def add(items):
            for item in items:
                if item[0] == "a":
                    a = item[1]
                    kind, enum = self.resolve_kind(a.kind, t.line)
                    if enum and a.default is not None and a.default not in self.enums[enum]:
                        raise Error(f"{t.line}: default {a.default} not in {enum}")
                    attrs.append(Attr(a.name, kind, enum, a.default, a.required))
                elif item[0] == "ag":
                    if item[1] not in self.attr_groups:
                        raise Error(f"{t.line}: unknown attribute group {item[1]}")
                    add(self.attr_groups[item[1]].items)

        add(t.items)
        names = [a.name for a in attrs]
        if len(set(names)) != len(names):
            raise Error(f"{t.line}: duplicate attribute in {t.name}")
        t.attrs = attrs
        return attrs

    def type_particles(self, t):
        if t.particles is not None:
            return t.particles
        parts = []
        state = {"order": 0, "choice": 0}
        if t.base:
            base = self.types[t.base]
            parts.extend(self.type_particles(base))
            if parts:
                state["order"] = max(p.order for p in parts) + 1
                state["choice"] = max(p.choice for p in parts)

        def element(qname, typ, occ, where, choice, choice_max, in_choice):
            if typ not in self.types:
                raise Error(f"{where}: unknown type {typ}")
            mn, mx = occurs(occ)
            parts.append(Particle(qname, typ, state["order"], choice, mn, mx, choice_max))
            if not in_choice:
                state["order"] += 1

        def walk(items, choice, choice_max, in_choice):
            for item in items:
                if item[0] == "e":
                    element(item[1], item[2], item[3], item[4], choice, choice_max, in_choice)
                elif item[0] == "g":
                    group = self.groups.get(item[1])
                    if group is None:
                        raise Error(f"{item[3]}: unknown group {item[1]}")
                    open_choice(group.items, item[2], group.kind == "choice", choice, choice_max, in_choice)
                elif item[0] == "choice":
                    open_choice(item[2], item[1], True, choice, choice_max, in_choice)

        def open_choice(items, occ, is_choice, choice, choice_max, in_choice):
            if not is_choice:
                walk(items, choice, choice_max, in_choice)
                return
            if in_choice:
                walk(items, choice, choice_max, True)
                return
            state["choice"] += 1
            mx = occurs(occ)[1]
            walk(items, state["choice"], mx, True)
            state["order"] += 1

        walk(t.items, 0, 1, False)
        t.particles = parts
        return parts


def tokenize(line):
    out = []
    for m in re.finditer(r'(?:[^\s"]|"[^"]*")+', line):
        out.append(m.group(0))
    return out


def c_str(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    schema = Schema()
    for name in sorted(os.listdir(here)):
        if name.endswith(".schema"):
            schema.load(os.path.join(here, name))

    # Types: resolve attributes and particles.
    for name in schema.type_order:
        t = schema.types[name]
        schema.type_attrs(t)
        schema.type_particles(t)
    type_index = {name: i for i, name in enumerate(schema.type_order)}
    for qname, typ, where in schema.roots:
        if typ not in schema.types:
            raise Error(f"{where}: unknown root type {typ}")

    # Elements: every qualified name used; ids per high byte.
    qnames = []
    seen = set()

    def note(q):
        if q not in seen:
            seen.add(q)
            qnames.append(q)

    for q in schema.fixed_ids:
        note(q)
    for q, _, _ in schema.roots:
        note(q)
    for name in schema.type_order:
        for p in schema.types[name].particles:
            note(p.qname)
    used = {}
    element_id = {}
    for q, value in schema.fixed_ids.items():
        if value in used:
            raise Error(f"fixed id {value:#x} used by {used[value]} and {q}")
        prefix, _ = schema.split_qname(q)
        if value >> 24 != schema.ns_by_prefix[prefix].high:
            raise Error(f"fixed id of {q} is outside its namespace")
        used[value] = q
        element_id[q] = value
    # Ids not fixed by the schema are pinned in ids.txt once assigned, so that
    # adding an element or attribute changes only its own lines; new names
    # take the first free number of their namespace.
    pinned_elements, pinned_attrs = load_pins(os.path.join(here, PINS))
    counters = {}
    for q in qnames:
        if q in element_id:
            continue
        value = pinned_elements.get(q)
        if value is not None and value not in used:
            used[value] = q
            element_id[q] = value
    for q in qnames:
        if q in element_id:
            continue
        prefix, _ = schema.split_qname(q)
        high = schema.ns_by_prefix[prefix].high
        n = counters.get(high, 0)
        while True:
            n += 1
            value = (high << 24) | n
            if value not in used:
                break
        counters[high] = n
        used[value] = q
        element_id[q] = value

    # Default type of each element: its root declaration, else its first use.
    default_type = {}
    for q, typ, _ in schema.roots:
        default_type.setdefault(q, typ)
    for name in schema.type_order:
        for p in schema.types[name].particles:
            default_type.setdefault(p.qname, p.type_name)

    # Attribute names: pinned ids first, new names after the largest id.
    wanted = []
    for name in schema.type_order:
        for a in schema.types[name].attrs:
            wanted.append(a.name)
    for ag in schema.attr_groups.values():
        for item in ag.items:
            if item[0] == "a":
                wanted.append(item[1].name)
    attr_id = {}
    for a in wanted:
        if a in pinned_attrs and a not in attr_id:
            attr_id[a] = pinned_attrs[a]
    next_attr = max(attr_id.values(), default=0)
    for a in wanted:
        if a not in attr_id:
            next_attr += 1
            attr_id[a] = next_attr
    # Ids of names the schema dropped stay unused, so that ids never move.
    by_id = {v: a for a, v in attr_id.items()}
    attr_names = [by_id.get(i) for i in range(1, next_attr + 1)]

    enum_index = {name: i for i, name in enumerate(schema.enum_order)}

    def cpp_name(qname):
        if ":" in qname:
            prefix, local = qname.split(":", 1)
            return ident(prefix + "_" + local)
        return ident(qname)

    def check_unique(names, what):
        dup = {n for n in names if names.count(n) > 1}
        if dup:
            raise Error(f"{what} names collide in C++: {sorted(dup)}")

    # -- ooxmlids.h ---------------------------------------------------------
    out = []
    out.append("// Generated by ooxml/schema/generate.py from the *.schema files; do not edit.")
    out.append("// Element type ids (namespace in the high byte), attribute ids and the values")
    out.append("// of the enumerations in schema order.")
    out.append("// clang-format off")
    out.append("#pragma once")
    out.append("")
    out.append('#include "platform/base/wintypes.h"')
    out.append("")
    out.append("namespace OOXML {")
    out.append("namespace El {")
    elems_sorted = sorted(element_id.items(), key=lambda kv: kv[1])
    check_unique([cpp_name(q) for q, _ in elems_sorted], "element")
    for q, value in elems_sorted:
        out.append(f"constexpr DWORD {cpp_name(q)} = 0x{value:08X}u;")
    out.append("} // namespace El")
    out.append("")
    out.append("namespace At {")
    check_unique([cpp_name(a) for a in attr_names if a], "attribute")
    for a in attr_names:
        if a:
            out.append(f"constexpr DWORD {cpp_name(a)} = {attr_id[a]}u;")
    out.append("} // namespace At")
    out.append("")
    for name in schema.enum_order:
        values = schema.enums[name]
        idents = [ident(v) for v in values]
        check_unique(idents, name)
        body = " ".join(f"constexpr int {n} = {i};" for i, n in enumerate(idents))
        out.append(f"namespace {name} {{ {body} }}")
    out.append("} // namespace OOXML")
    out.append("")
    write(os.path.join(here, "..", "ooxmlids.h"), "\n".join(out))

    # -- schemadata.cpp -----------------------------------------------------
    out = []
    out.append("// Generated by ooxml/schema/generate.py from the *.schema files; do not edit.")
    out.append("// clang-format off")
    out.append('#include "ooxml/schema.h"')
    out.append("")
    out.append("namespace OOXML::Schema {")
    out.append("")
    out.append("const NamespaceInfo kNamespaces[] = {")
    for n in schema.namespaces:
        out.append(f"    {{{c_str(n.uri)}, {c_str('' if n.prefix == '-' else n.prefix)}, 0x{n.high:02X}}},")
    out.append("};")
    out.append(f"const size_t kNamespaceCount = {len(schema.namespaces)};")
    out.append("")
    out.append("// Sorted by id.")
    out.append("const ElementInfo kElements[] = {")
    for q, value in elems_sorted:
        prefix, local = schema.split_qname(q)
        ns = schema.ns_by_prefix[prefix].index
        out.append(f"    {{0x{value:08X}u, {ns}, {c_str(local)}, {type_index[default_type[q]]}}},")
    out.append("};")
    out.append(f"const size_t kElementCount = {len(elems_sorted)};")
    out.append("")
    out.append("// Index = attribute id - 1.")
    out.append("const AttributeName kAttributeNames[] = {")
    for a in attr_names:
        if a is None:
            out.append('    {kNoNamespace, ""}, // unused')
            continue
        if ":" in a:
            prefix, local = a.split(":", 1)
            ns = schema.ns_by_prefix[prefix].index
        else:
            local, ns = a, "kNoNamespace"
        out.append(f"    {{{ns}, {c_str(local)}}},")
    out.append("};")
    out.append(f"const size_t kAttributeCount = {len(attr_names)};")
    out.append("")
    out.append("const char* const kEnumValues[] = {")
    enum_first = {}
    count = 0
    for name in schema.enum_order:
        enum_first[name] = count
        out.append("    " + ", ".join(c_str(v) for v in schema.enums[name]) + ",")
        count += len(schema.enums[name])
    out.append("};")
    out.append("const EnumInfo kEnums[] = {")
    for name in schema.enum_order:
        out.append(f"    {{{c_str(name)}, {enum_first[name]}, {len(schema.enums[name])}}},")
    out.append("};")
    out.append(f"const size_t kEnumCount = {len(schema.enum_order)};")
    out.append("")
    out.append("const AttributeDecl kAttributeDecls[] = {")
    attr_first = {}
    count = 0
    for name in schema.type_order:
        t = schema.types[name]
        attr_first[name] = count
        for a in t.attrs:
            enum = enum_index[a.enum] if a.enum else 0xFFFF
            default = c_str(a.default) if a.default is not None else "nullptr"
            out.append(f"    {{{attr_id[a.name]}, ValueKind::{a.kind}, {enum}, {default}, {1 if a.required else 0}}},"
                       f" // {name}")
            count += 1
    out.append("    {0, ValueKind::String, 0xFFFF, nullptr, 0},")
    out.append("};")
    out.append("")
    out.append("const Particle kParticles[] = {")
    part_first = {}
    count = 0
    for name in schema.type_order:
        t = schema.types[name]
        part_first[name] = count
        for p in t.particles:
            out.append(f"    {{0x{element_id[p.qname]:08X}u, {type_index[p.type_name]}, {p.order}, {p.choice}, "
                       f"{p.min}, {p.max}, {p.choice_max}}}, // {name}")
            count += 1
    out.append("    {0, 0, 0, 0, 0, 0, 0},")
    out.append("};")
    out.append("")
    out.append("const TypeInfo kTypes[] = {")
    for name in schema.type_order:
        t = schema.types[name]
        flags = " | ".join(f for f, on in (("kTypeText", t.text), ("kTypeExtension", getattr(t, "ext", False))) if on) or "0"
        out.append(f"    {{{c_str(name)}, {attr_first[name]}, {len(t.attrs)}, {part_first[name]}, "
                   f"{len(t.particles)}, {flags}}},")
    out.append("};")
    out.append(f"const size_t kTypeCount = {len(schema.type_order)};")
    out.append("")
    out.append("} // namespace OOXML::Schema")
    out.append("")
    write(os.path.join(here, "..", "schemadata.cpp"), "\n".join(out))
    pins = ["# Generated by generate.py: the ids given to elements and attributes, kept so that",
            "# they never move. Lines are added when names are added; do not edit."]
    pins += [f"E {q} 0x{v:08X}" for q, v in elems_sorted if q not in schema.fixed_ids]
    pins += [f"A {a} {attr_id[a]}" for a in attr_names if a]
    write(os.path.join(here, PINS), "\n".join(pins) + "\n")
    if not CHECK:
        print(f"{len(element_id)} elements, {len(attr_names)} attributes, {len(schema.type_order)} types, "
          f"{len(schema.enum_order)} enumerations")


PINS = "ids.txt"
CHECK = False
STALE = []


def load_pins(path):
    elements, attrs = {}, {}
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            for line in f:
                toks = line.split()
                if len(toks) == 3 and toks[0] == "E":
                    elements[toks[1]] = int(toks[2], 16)
                elif len(toks) == 3 and toks[0] == "A":
                    attrs[toks[1]] = int(toks[2])
    return elements, attrs


def write(path, text):
    path = os.path.normpath(path)
    old = None
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            old = f.read()
    if CHECK:
        if old != text:
            STALE.append(path)
        return
    if old != text:
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)


if __name__ == "__main__":
    CHECK = "--check" in sys.argv[1:]
    try:
        main()
        if STALE:
            for path in STALE:
                print(f"generate.py: {os.path.relpath(path)} does not match the schema files; "
                      "run python3 ooxml/schema/generate.py", file=sys.stderr)
            sys.exit(1)
    except Error as e:
        print(f"generate.py: {e}", file=sys.stderr)
        sys.exit(1)
