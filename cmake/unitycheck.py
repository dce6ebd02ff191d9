#!/usr/bin/env python3
"""Checks that the sources of one target can share a unity translation unit.

In a unity build several .cpp files of a target are compiled as one, so what
each file keeps to itself reaches the files after it. Most clashes stop the
compiler (two file-local types or constants of one name), but some compile
and change what the code does: a file-local function of the same name as
another file's picks the other one's overload, a macro left defined rewrites
the next file. This check finds those before the compiler does:

- a name declared file-locally (in an anonymous namespace, or `static` at
  namespace scope) in two files of the target, whatever namespace holds it,
  or declared in one and brought in by a using-declaration in another;
- a macro that a .cpp file defines and does not #undef.

Usage: unitycheck.py [--stamp FILE] TARGET SOURCE...
       unitycheck.py --compile-commands build/compile_commands.json
Exit status 1 and one line per clash when the sources are not unity-safe.
"""

import json
import os
import re
import sys
from collections import defaultdict

KEYWORDS = {
    "const", "constexpr", "consteval", "constinit", "static", "inline", "volatile", "mutable",
    "unsigned", "signed", "thread_local", "extern", "auto", "void", "bool", "char", "int", "long",
    "short", "float", "double", "typename", "struct", "class", "enum", "union", "noexcept",
    "override", "final", "decltype", "operator", "return", "template", "using", "namespace",
    "friend", "virtual", "explicit", "nodiscard", "maybe_unused", "std", "alignas", "char16_t",
    "char32_t", "char8_t", "wchar_t", "size_t", "requires",
}

# Macros called at namespace scope that declare nothing file-local by name.
MACRO_CALL = re.compile(r"^(?:TEST|TYPED_TEST|INSTANTIATE_|REGISTER_TYPED|MOCK_|GTEST_|BENCHMARK|QEL_)")


def strip_code(text):
    """Returns the text with comments, string and character literals blanked
    (newlines kept), and the list of preprocessor lines taken out."""
    out = []
    directives = []
    i = 0
    n = len(text)
    line_start = True
    while i < n:
        c = text[i]
        if line_start and c in " \t":
            out.append(c)
            i += 1
            continue
        if line_start and c == "#":
            # A directive, with its continuation lines.
            j = i
            while True:
                k = text.find("\n", j)
                if k < 0:
                    k = n
                if k > 0 and text[k - 1] == "\\":
                    j = k + 1
                    continue
                break
            directive = text[i:k]
            directives.append(re.sub(r"//.*|/\*.*?\*/", "", directive.replace("\\\n", " ")))
            out.append("\n" * directive.count("\n"))
            i = k
            continue
        line_start = False
        if c == "\n":
            line_start = True
            out.append(c)
            i += 1
        elif text.startswith("//", i):
            k = text.find("\n", i)
            i = n if k < 0 else k
        elif text.startswith("/*", i):
            k = text.find("*/", i + 2)
            k = n if k < 0 else k + 2
            out.append("\n" * text.count("\n", i, k))
            i = k
        elif c == '"' or (c == "'" and not re.search(r"(?<![A-Za-z_])[0-9][0-9a-fA-FxX']*$", text[max(0, i - 30):i])):
            # Raw strings: R"delim( ... )delim" (with an optional u8/u/U/L prefix).
            m = re.match(r'R"([^(\s]*)\(', text[i - 1:i + 20]) if c == '"' and i > 0 and text[i - 1] == "R" else None
            if m:
                end = text.find(")" + m.group(1) + '"', i)
                end = n if end < 0 else end + len(m.group(1)) + 2
            else:
                end = i + 1
                while end < n and text[end] != c:
                    end += 2 if text[end] == "\\" else 1
                end += 1
            out.append(c + "\n" * text.count("\n", i, end) + c)
            i = end
        else:
            out.append(c)
            i += 1
    return "".join(out), directives


def skip_angles(s):
    """Drops template argument lists (<...>) from a declaration head."""
    result = []
    depth = 0
    for ch in s:
        if ch == "<":
            depth += 1
        elif ch == ">" and depth:
            depth -= 1
        elif depth == 0:
            result.append(ch)
    return "".join(result)


def declared_name(head):
    """The name a namespace-scope declaration head declares, or None."""
    head = re.sub(r"\[\[.*?\]\]", " ", head).strip()
    head = re.sub(r"^template\s*<.*?>\s*(?=[a-zA-Z_])", "", head, flags=re.S)
    head = re.sub(r"\s+", " ", head)
    if not head:
        return None
    m = re.match(r"^(?:typedef\b.*?\b(\w+)\s*;?$)", head)
    if m:
        return m.group(1)
    m = re.match(r"^using (\w+)\s*=", head)
    if m:
        return m.group(1)
    if head.startswith("using ") or head.startswith("static_assert") or head.startswith("extern template"):
        return None
    m = re.match(r"^(?:struct|class|union|enum(?: class| struct)?) (\w+)\s*(?:final\s*)?(?::|$)", head)
    if m:
        return m.group(1)
    flat = skip_angles(head)
    paren = flat.find("(")
    equal = flat.find("=")
    if paren >= 0 and (equal < 0 or paren < equal):
        before = flat[:paren].rstrip()
        m = re.search(r"(operator\s*\S+|[A-Za-z_]\w*)$", before)
        if not m:
            return None
        name = m.group(1)
        if MACRO_CALL.match(name) or name in KEYWORDS:
            return None
        return re.sub(r"\s+", "", name)
    # A variable, or several: "constexpr ARGB kRed = ..., kBlue = ...;".
    names = []
    for i, part in enumerate(split_top_level(flat)):
        body = re.split(r"[={;]", part)[0]
        body = re.sub(r"\[.*?\]", "", body).strip()
        m = re.search(r"([A-Za-z_]\w*)$", body)
        if m and m.group(1) not in KEYWORDS:
            names.append(m.group(1))
    return names or None


def split_top_level(text):
    """Splits a declaration at the commas outside brackets."""
    parts = []
    depth = 0
    current = []
    for ch in text:
        if ch in "([{":
            depth += 1
        elif ch in ")]}":
            depth -= 1
        elif ch == "," and depth == 0:
            parts.append("".join(current))
            current = []
            continue
        current.append(ch)
    parts.append("".join(current))
    return parts


def scan(path):
    """Returns (file-local names, leaked macros) of one source file."""
    with open(path, encoding="utf-8", errors="replace") as f:
        code, directives = strip_code(f.read())
    names = set()
    defined = {}
    previous = ""
    for d in directives:
        m = re.match(r"#\s*define\s+(\w+)", d)
        # "#ifndef X / #define X": a default for a definition the build gives.
        if m and not re.match(r"#\s*ifndef\s+" + m.group(1) + r"\s*$", previous):
            defined[m.group(1)] = True
        previous = d.strip()
        m = re.match(r"#\s*undef\s+(\w+)", d)
        if m:
            defined.pop(m.group(1), None)
    macros = set(defined)

    # scopes: one entry per open brace: "ns", "anon" or "other".
    scopes = []
    head = []  # text of the current namespace-scope statement
    in_decl_block = 0  # depth of the current brace block of a statement (class body, function body, init)
    i = 0
    n = len(code)

    def at_namespace_scope():
        return all(s in ("ns", "anon") for s in scopes)

    def record(text):
        text = text.strip()
        if not text:
            return
        # "using Other::Name;" brings Name to the files after this one too.
        m = re.match(r"^using\s+((?:\w+\s*::\s*)+(\w+))$", text)
        if m:
            names.add((m.group(2), re.sub(r"\s+", "", m.group(1))))
            return
        local = "anon" in scopes or re.match(r"^(?:template\s*<.*?>\s*)?static\b", text, re.S)
        if local:
            found = declared_name(text)
            for name in [found] if isinstance(found, str) else found or []:
                names.add((name, None))

    pending = None  # head of a statement whose brace block is open
    while i < n:
        c = code[i]
        if c == "{":
            if at_namespace_scope():
                text = "".join(head)
                stripped = text.strip()
                m = re.match(r"^(?:inline\s+)?namespace(\s+[\w:]+)?\s*$", stripped)
                if m:
                    scopes.append("ns" if m.group(1) else "anon")
                    head = []
                elif re.match(r'^extern\s*"', stripped):
                    scopes.append("ns")
                    head = []
                else:
                    scopes.append("other")
                    pending = text
                    head = []
            else:
                scopes.append("other")
            i += 1
            continue
        if c == "}":
            if scopes:
                kind = scopes.pop()
                if kind == "other" and at_namespace_scope() and pending is not None:
                    # The block closed: a function body ends the statement;
                    # a class body or initialiser goes on to its ';'.
                    if re.match(r"^\s*(?:template\s*<.*?>\s*)?(?:struct|class|union|enum)\b", pending, re.S) or \
                            re.search(r"=\s*$", pending):
                        head = [pending, " {} "]
                    else:
                        record(pending)
                        head = []
                    pending = None
                elif kind in ("ns", "anon"):
                    head = []
            i += 1
            continue
        if at_namespace_scope():
            if c == ";":
                record("".join(head))
                head = []
                pending = None
            else:
                head.append(c)
        i += 1
    return names, macros


def check(target, sources):
    owners = defaultdict(list)
    problems = []
    for src in sources:
        if not src.endswith((".cpp", ".cc", ".cxx")) or not os.path.exists(src):
            continue
        names, macros = scan(src)
        for name, used in names:
            owners[name].append((src, used))
        for macro in sorted(macros):
            problems.append(f"{src}: macro {macro} stays defined after the file (#undef it at its end)")
    for name, entries in sorted(owners.items()):
        files = sorted({f for f, _ in entries})
        # Only using-declarations: the compiler stops on two that disagree.
        if len(files) > 1 and not all(used for _, used in entries):
            listed = ", ".join(os.path.relpath(f) for f in files)
            problems.append(f"{target}: file-local name '{name}' is declared in {len(files)} files: {listed}")
    return problems


def main(argv):
    stamp = None
    if argv[:1] == ["--stamp"]:
        stamp = argv[1]
        argv = argv[2:]
    if argv[:1] == ["--compile-commands"]:
        with open(argv[1]) as f:
            commands = json.load(f)
        targets = defaultdict(list)
        for entry in commands:
            m = re.search(r"CMakeFiles/([^/]+)\.dir/", entry.get("output", "") or entry["command"])
            if m:
                targets[m.group(1)].append(entry["file"])
        problems = []
        for target, sources in sorted(targets.items()):
            problems += check(target, sources)
    else:
        problems = check(argv[0], argv[1:])
    for p in problems:
        print(f"unity check: {p}", file=sys.stderr)
    if problems:
        print("unity check: give file-local names a distinctive name or a namespace named after the file "
              "(README, Development)", file=sys.stderr)
        return 1
    if stamp:
        os.makedirs(os.path.dirname(stamp), exist_ok=True)
        with open(stamp, "w") as f:
            f.write("ok\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
