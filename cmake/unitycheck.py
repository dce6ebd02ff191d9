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
- a name a file keeps at global scope (file-local, or brought in by a
  using-declaration) that a namespace declares too, in a project header the
  target's sources include, when a source that may share its batch brings
  that namespace in whole (`using namespace N;` at file scope): unqualified,
  the name is then ambiguous, or an overload of the other;
- a name that one source keeps file-locally, or brings into a namespace by a
  using-declaration, where another source's using-directive looks (at
  namespace scope: in every later file of its batch; in a function body:
  where that function uses the name unqualified), when the directive's
  namespace declares the name too: there it is ambiguous, or the wrong one
  is found first;
- a macro that a .cpp file defines and does not #undef, or a macro of a
  project header that a .cpp file defines again or undefines.

Every check is target-wide: it reports a clash whatever the batch size and
the order of the sources.

Sources that bring in a namespace of the --apart list whole are batched
only with sources that bring in the same ones (cmake/QelTargets.cmake).

Usage: unitycheck.py [--stamp FILE [--depfile FILE]] [--root DIR] [--apart NAMESPACE]... TARGET SOURCE...
       unitycheck.py [--stamp FILE [--depfile FILE]] [--root DIR] [--apart NAMESPACE]... --targets LIST
       unitycheck.py [--root DIR] [--apart NAMESPACE]... --compile-commands build/compile_commands.json
--root is the folder #include "..." paths start from; without it, the
namespace check is left out. --depfile lists the headers read, for the
build tool. --targets checks every target of LIST in one run (the build's
way: each file is read once, however many targets hold it or include it),
one target a line: its name, a tab, its sources separated by ';'.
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
        if line_start:
            line_start = False
            j = i
            while j < n and text[j] in " \t":
                j += 1
            out.append(text[i:j])
            i = j
            if i < n and text[i] == "#":
                # A directive, with its continuation lines.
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
        # Ordinary text up to the next newline, comment, or literal.
        m = _SPECIAL.search(text, i)
        if not m:
            out.append(text[i:])
            break
        if m.start() > i:
            out.append(text[i:m.start()])
            i = m.start()
        c = text[i]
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


# What ends a run of ordinary text in strip_code.
_SPECIAL = re.compile(r"[\n/\"']")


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


class Scan:
    """What one file declares that a unity batch shares."""

    def __init__(self):
        self.names = set()  # (name, using-declaration target or None): file-local names
        self.macros = set()  # macros left defined
        self.touched = set()  # macros defined (not as a default) or undefined
        self.global_names = {}  # name -> entity: file-local names and using-declarations at global scope
        self.directives = set()  # namespaces brought in whole at file scope
        self.declared = set()  # (namespace, name, entity): what named namespaces declare
        self.includes = []  # "path" of each #include "..."
        # (name, namespace, entity): file-local names and namespace-scope
        # using-declarations, with the namespace whose lookup finds them
        # (an anonymous namespace's names are found in the one around it).
        self.visible = []
        # (namespace as written, namespace around it, at namespace scope):
        # every using-directive, in a function body too.
        self.using_directives = []
        self.namespaces = set()  # every named namespace the file opens
        self.unqualified = set()  # identifiers the file uses without a qualifier


_scans = {}


def scan(path):
    """Returns the Scan of one file (read once per run)."""
    if path in _scans:
        return _scans[path]
    result = Scan()
    _scans[path] = result
    with open(path, encoding="utf-8", errors="replace") as f:
        code, directives = strip_code(f.read())
    defined = {}
    previous = ""
    for d in directives:
        m = re.match(r"#\s*define\s+(\w+)", d)
        # "#ifndef X / #define X": a default for a definition the build gives.
        if m and not re.match(r"#\s*ifndef\s+" + m.group(1) + r"\s*$", previous):
            defined[m.group(1)] = True
            result.touched.add(m.group(1))
        previous = d.strip()
        m = re.match(r"#\s*undef\s+(\w+)", d)
        if m:
            defined.pop(m.group(1), None)
            result.touched.add(m.group(1))
        m = re.match(r'#\s*include\s*"([^"]+)"', d)
        if m:
            result.includes.append(m.group(1))
    result.macros = set(defined)
    names = result.names

    # scopes: one entry per open brace: ("ns", name), ("anon", "") or ("other", "").
    scopes = []
    head = []  # text of the current namespace-scope statement

    def namespace_path():
        return "::".join(s[1] for s in scopes if s[0] == "ns" and s[1])

    def record(text):
        text = text.strip()
        if not text:
            return
        anonymous = any(s[0] == "anon" for s in scopes)
        at_global = namespace_path() == ""
        m = re.match(r"^using\s+namespace\s+((?:\w+\s*::\s*)*\w+)$", text)
        if m:
            if at_global and not anonymous:
                result.directives.add(re.sub(r"\s+|^::", "", m.group(1)))
            return
        # "using Other::Name;" brings Name to the files after this one too.
        m = re.match(r"^using\s+((?:\w+\s*::\s*)+(\w+))$", text)
        if m:
            entity = re.sub(r"\s+|^::", "", m.group(1))
            names.add((m.group(2), entity))
            result.visible.append((m.group(2), namespace_path(), entity))
            if at_global:
                result.global_names.setdefault(m.group(2), entity)
            elif not anonymous:
                result.declared.add((namespace_path(), m.group(2), entity))
            return
        local = anonymous or re.match(r"^(?:template\s*<.*?>\s*)?static\b", text, re.S)
        found = declared_name(text)
        found = [found] if isinstance(found, str) else found or []
        if local:
            for name in found:
                names.add((name, None))
                if "::" not in name:
                    where = namespace_path()
                    result.visible.append((name, where, f"{path}:{where}::{name}"))
                if at_global:
                    result.global_names.setdefault(name, f"{path}::{name}")
        elif not at_global:
            for name in found:
                if "::" not in name and not name.startswith("operator"):
                    result.declared.add((namespace_path(), name, f"{namespace_path()}::{name}"))

    # Where each using-directive starts: recorded with the scopes open there.
    directive_at = {m.start(): re.sub(r"\s+", "", m.group(1))
                    for m in re.finditer(r"\busing\s+namespace\s+((?:::\s*)?(?:\w+\s*::\s*)*\w+)\s*;", code)}
    result.unqualified = {m.group(2) for m in re.finditer(r"(::|\.|->)?\s*\b([A-Za-z_]\w*)", code) if not m.group(1)}

    pending = None  # head of a statement whose brace block is open
    others = 0  # open blocks that are not namespaces (a class, a function body ...)
    spots = sorted(directive_at)
    spot = 0
    pos = 0
    for brace in re.finditer(r"[{};]", code):
        i = brace.start()
        while spot < len(spots) and spots[spot] < i:
            result.using_directives.append((directive_at[spots[spot]], namespace_path(), others == 0))
            spot += 1
        if others == 0:
            head.append(code[pos:i])
        pos = i + 1
        c = code[i]
        if c == "{":
            if others == 0:
                text = "".join(head)
                stripped = text.strip()
                m = re.match(r"^(inline\s+)?namespace(\s+[\w:]+)?\s*$", stripped)
                if m:
                    if not m.group(2):
                        scopes.append(("anon", ""))
                    else:
                        # An inline namespace's names are its parent's too.
                        scopes.append(("ns", "" if m.group(1) else re.sub(r"\s+", "", m.group(2))))
                        parts = namespace_path().split("::")
                        result.namespaces.update("::".join(parts[:k]) for k in range(1, len(parts) + 1))
                    head = []
                elif re.match(r'^extern\s*"', stripped):
                    scopes.append(("ns", ""))
                    head = []
                else:
                    scopes.append(("other", ""))
                    others += 1
                    pending = text
                    head = []
            else:
                scopes.append(("other", ""))
                others += 1
        elif c == "}":
            if scopes:
                kind = scopes.pop()[0]
                if kind == "other":
                    others -= 1
                if kind == "other" and others == 0 and pending is not None:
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
        elif others == 0:
            record("".join(head))
            head = []
            pending = None
    for rest in spots[spot:]:
        result.using_directives.append((directive_at[rest], namespace_path(), others == 0))
    return result


def headers_of(sources, root):
    """The project headers the sources include, directly or not."""
    seen = set()
    todo = list(sources)
    while todo:
        current = todo.pop()
        for include in scan(current).includes:
            for candidate in (os.path.join(root, include), os.path.join(os.path.dirname(current), include)):
                candidate = os.path.normpath(candidate)
                if os.path.isfile(candidate):
                    if candidate not in seen:
                        seen.add(candidate)
                        todo.append(candidate)
                    break
    return sorted(seen)


def same_entity(a, b):
    """Whether two qualified names may name one thing (a using-declaration
    may name it from a namespace nearer than the global one)."""
    return a == b or a.endswith("::" + b) or b.endswith("::" + a)


def batch_group(scanned, apart):
    """The sources a source may share a batch with have the same group: the
    namespaces of the apart list it brings in whole (cmake/QelTargets.cmake)."""
    return tuple(ns for ns in apart if ns in scanned.directives)


def check(target, sources, root=None, apart=()):
    owners = defaultdict(list)
    problems = []
    sources = [src for src in sources if src.endswith((".cpp", ".cc", ".cxx")) and os.path.exists(src)]
    for src in sources:
        scanned = scan(src)
        for name, used in scanned.names:
            owners[name].append((src, used))
        for macro in sorted(scanned.macros):
            problems.append(f"{src}: macro {macro} stays defined after the file (#undef it at its end)")
    for name, entries in sorted(owners.items()):
        files = sorted({f for f, _ in entries})
        # Only using-declarations: the compiler stops on two that disagree.
        if len(files) > 1 and not all(used for _, used in entries):
            listed = ", ".join(os.path.relpath(f) for f in files)
            problems.append(f"{target}: file-local name '{name}' is declared in {len(files)} files: {listed}")
    if root is None:
        return problems

    # A name a source keeps at global scope (file-local, or brought in by a
    # using-declaration) against the same name in a namespace that a source
    # of its batch brings in whole: the next files' calls of either may take
    # the other, or stop as ambiguous.
    headers = headers_of(sources, root)

    # A source that defines again or undefines a macro of a project header
    # changes it for the sources after it in its batch (the header is not
    # read again there).
    header_macros = {}
    for header in headers:
        for macro in scan(header).touched:
            header_macros.setdefault(macro, header)
    for src in sources:
        for macro in sorted(scan(src).touched & header_macros.keys()):
            problems.append(f"{src}: macro {macro} of {os.path.relpath(header_macros[macro])} is defined again "
                            f"or undefined here, and so for the sources after it in a batch")

    declared = defaultdict(list)  # (namespace, name) -> [(entity, header)]
    for header in headers:
        for namespace, name, entity in scan(header).declared:
            declared[(namespace, name)].append((entity, header))

    def resolve(entity):
        # "N::X" where N declares X by a using-declaration: what that names.
        for _ in range(8):
            namespace, _, name = entity.rpartition("::")
            targets = {e for e, _ in declared.get((namespace, name), []) if e != entity}
            if len(targets) != 1:
                break
            entity = targets.pop()
        return entity

    by_group = defaultdict(list)
    for src in sources:
        by_group[batch_group(scan(src), apart)].append(src)
    for group_sources in by_group.values():
        nominated = defaultdict(list)  # namespace -> sources that bring it in whole
        for src in group_sources:
            for namespace in scan(src).directives:
                nominated[namespace].append(src)
        for src in group_sources:
            for name, entity in sorted(scan(src).global_names.items()):
                for namespace, users in sorted(nominated.items()):
                    for other, header in declared.get((namespace, name), []):
                        if not same_entity(resolve(entity), resolve(other)):
                            user = os.path.relpath(users[0])
                            problems.append(
                                f"{target}: '{name}' of {os.path.relpath(src)} clashes with {namespace}::{name} "
                                f"({os.path.relpath(header)}), which {user} brings in whole (using namespace "
                                f"{namespace};)")
                            break

    # A using-directive anywhere (a function body's too) against a name that
    # another source keeps file-locally, or brings in by a using-declaration,
    # in a namespace the directive's code looks in: in one batch the name is
    # ambiguous there, or the nearer of the two is taken silently. A
    # directive at namespace scope reaches every later file's code in its
    # namespace; one in a function body, that function only (and then only
    # an unqualified use of the name in that file matters). The batch order
    # is left out: the two sources may meet either way round.
    known = set()
    for scanned in _scans.values():
        known |= scanned.namespaces

    def nominated(written, around):
        if written.startswith("::"):
            return written[2:]
        parts = around.split("::") if around else []
        for k in range(len(parts), -1, -1):
            candidate = "::".join(parts[:k] + [written])
            if candidate in known:
                return candidate
        return written

    def common_namespace(a, b):
        common = []
        for x, y in zip(a.split("::"), b.split("::")):
            if x != y:
                break
            common.append(x)
        return "::".join(common)

    def encloses(outer, inner):
        return outer == "" or inner == outer or inner.startswith(outer + "::")

    clashes = defaultdict(list)  # (source, name, namespace, directive's namespace) -> [(user, ...)]
    for group_sources in by_group.values():
        for user in group_sources:
            for written, around, namespace_scope in sorted(set(scan(user).using_directives)):
                namespace = nominated(written, around)
                for src in group_sources:
                    if src == user:
                        continue
                    for name, where, entity in scan(src).visible:
                        if namespace_scope and where == "" and around == "":
                            continue  # the global case above
                        if (namespace, name) not in declared:
                            continue
                        # The directive's names are found as if declared
                        # in the namespace that holds both it and the
                        # directive; the file-local one, in `where`. Code of
                        # the directive's reach that sees both finds them at
                        # one level (ambiguous), or the file-local one first
                        # (not what it meant); code of the other source sees
                        # the directive's name only at its own level or a
                        # deeper one, where it stops as ambiguous.
                        level = common_namespace(namespace, around)
                        if encloses(where, around) and encloses(level, where):
                            reaches = namespace_scope or name in scan(user).unqualified
                        else:
                            reaches = namespace_scope and level == where
                        if not reaches:
                            continue
                        if any(same_entity(resolve(entity), resolve(other)) for other, _ in declared[(namespace, name)]):
                            continue
                        clashes[(src, name, where, namespace)].append((user, written, namespace_scope))
    for (src, name, where, namespace), users in sorted(clashes.items()):
        header = declared[(namespace, name)][0][1]
        user, written, namespace_scope = users[0]
        place = "at namespace scope" if namespace_scope else "in a function"
        more = f" (and {len(users) - 1} more sources)" if len(users) > 1 else ""
        problems.append(
            f"{target}: '{name}' of {os.path.relpath(src)} (in namespace {where or '::'}) clashes "
            f"with {namespace}::{name} ({os.path.relpath(header)}), which {os.path.relpath(user)}{more} "
            f"brings in whole {place} (using namespace {written};)")
    return problems


def main(argv):
    stamp = None
    depfile = None
    root = None
    apart = []
    while argv[:1] and argv[0] in ("--stamp", "--depfile", "--root", "--apart"):
        option, value = argv[0], argv[1]
        argv = argv[2:]
        if option == "--stamp":
            stamp = value
        elif option == "--depfile":
            depfile = value
        elif option == "--root":
            root = value
        else:
            apart.append(value)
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
            problems += check(target, sources, root, apart)
    elif argv[:1] == ["--targets"]:
        problems = []
        with open(argv[1], encoding="utf-8") as f:
            for line in f:
                target, _, sources = line.rstrip("\n").partition("\t")
                if target:
                    problems += check(target, sources.split(";"), root, apart)
    else:
        problems = check(argv[0], argv[1:], root, apart)
    for p in problems:
        print(f"unity check: {p}", file=sys.stderr)
    if problems:
        print("unity check: give file-local names a distinctive name or a namespace named after the file, "
              "or qualify the name (README, Development)", file=sys.stderr)
        return 1
    if stamp:
        os.makedirs(os.path.dirname(stamp), exist_ok=True)
        with open(stamp, "w") as f:
            f.write("ok\n")
        if depfile:
            # The check runs again when a header it read changes.
            headers = sorted(p for p in _scans if not p.endswith((".cpp", ".cc", ".cxx")))
            with open(depfile, "w") as f:
                f.write(stamp.replace(" ", "\\ ") + ":" + "".join(" \\\n " + h.replace(" ", "\\ ") for h in headers) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
