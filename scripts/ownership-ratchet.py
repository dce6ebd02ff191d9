#!/usr/bin/env python3
"""Keeps hand-managed lifetimes and broad catches from coming back.

The product code (every tracked .h and .cpp outside tests/, bench/, fuzz/ and
tools/) is searched for these kinds of construct:

  new          a raw owning `new`: `= new ...`, `return new ...`, or either
               branch of `? :` (`x ? new T : nullptr`). Hand the object to
               an owner instead: std::make_unique, a SharePtr, or a factory
               that returns a holder.
  delete       a bare `delete x;` (or `delete[]`) outside `delete this`: the
               object's owner (std::unique_ptr, a holder with its deleter)
               ends it, not a hand-written delete beside a flag.
  delete-this  `delete this`. A counted object derives from CQelRefCounted
               (platform/win/refcounted.h), whose Release is the one place
               that deletes a counted object.
  addref       a hand-written AddRef (a definition or an override; the
               interfaces' pure declarations are not counted). Derive from
               CQelRefCounted, or CQelNotCounted for an object its owner
               keeps alive.
  catch-exception
               `catch (const std::exception&)`. Catch what the code can
               handle by name (std::bad_alloc, Qel::Shape::GuideError ...);
               only the edge of a layer, where nothing may pass (a callback
               of the window system, a whole page being drawn), catches
               everything, and is listed.
  catch-all    `catch (...)`. The same rule: catch what a call can throw by
               name (an allocation catches std::bad_alloc); only the edges
               of layers catch everything.
  bare-id      a show action id written as its number outside
               commands/ruzuactionids.h, which names them (ZorRuzuAction):
               a number there says nothing and drifts when an id moves.

The occurrences that were there when the check began are listed, file by
file with their count, in scripts/ownership-allowlist.txt. The check fails
when a file has more of a kind than its line allows (a file without a line
allows none): new code must not add any. When a file has fewer, the check
says so: lower (or remove) its line in the same change, so that the
allowance only ever shrinks. `--write` rewrites the list from the tree as it
is (for that lowering; review the difference before committing it).
"""
import re
import subprocess
import sys
from collections import Counter
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
LIST = ROOT / "scripts" / "ownership-allowlist.txt"
EXCLUDED = ("tests/", "bench/", "fuzz/", "tools/")

KINDS = {
    # `= new`, `return new`, and `new` after the `?` or the `:` of a
    # conditional (a `::new` or a label's `:` is not one).
    "new": re.compile(r"(?:=|\breturn|\?|(?<![:?\w]):|(?<=\w):)\s*new\b"),
    "delete-this": re.compile(r"\bdelete\s+this\b"),
    # A delete expression: not `= delete`, not `operator delete`, not
    # `delete this`.
    "delete": re.compile(r"(?<![\w:])(?<!operator )(?<!=)(?<!= )\bdelete\b(?!\s+this\b)\s*(?:\[\s*\]\s*)?(?=[A-Za-z_(*:])"),
    # A return type (and the class's name) before AddRef(): a definition or
    # a declaration, never a call; pure declarations are dropped below.
    "addref": re.compile(r"^\s*(?:virtual\s+)?[A-Za-z_]\w*\s+(?:\w+::)*AddRef\s*\(\s*\)(?!\s*=\s*0)"),
    "catch-exception": re.compile(r"\bcatch\s*\(\s*(?:const\s+)?std::exception\s*(?:const\s*)?&"),
    "catch-all": re.compile(r"\bcatch\s*\(\s*\.\.\.\s*\)"),
    "bare-id": None,  # built from the named ids by bare_id_pattern()
}

# The header that names the show's action ids; the ids' numbers anywhere else
# are bare ids.
ACTION_IDS = "commands/ruzuactionids.h"


def bare_id_pattern():
    header = (ROOT / ACTION_IDS).read_text(encoding="utf-8")
    ids = sorted(set(re.findall(r"=\s*(\d{4,})\b", strip_comments(header))))
    if not ids:
        sys.exit(f"{ACTION_IDS}: no action ids found")
    return re.compile(r"(?<![\w.])-?(?:" + "|".join(ids) + r")(?![\w.])")

HEADER = """\
# Allowed occurrences of hand-managed lifetimes and broad catches in the
# product code, checked by scripts/ownership-ratchet.py (run by
# scripts/check.sh), which explains the kinds. One line per file and kind:
#   KIND COUNT PATH
# A file may have at most COUNT of KIND; a file without a line, none. New
# code adds no line and raises no count: it uses an owner, CQelRefCounted or
# CQelNotCounted, and names what it catches. When a change removes
# occurrences, it lowers the line with them (scripts/ownership-ratchet.py
# --write rewrites the list from the tree).
#
# The addref and delete-this lines of platform/win/refcounted.h are the
# shared implementations themselves; foundation/memory/uniqueptr.h's addref is
# the handle's own count of its block. A factory hands a new counted object
# out in a QelRefHolder (QelMakeCounted, or the holder's constructor where the
# object's constructor is private). A window that ends itself hands its
# procedure to the window (QelAdoptWindowProc, platform/ui/window.h), which
# deletes it after the final message. An element tree without a parent is
# held by a CSDObjectPtr (ooxml/sdobjectptr.h): the element's own delete ends
# the tree, so no element ends itself.
#
# A never-destroyed static (a registry or cache that exit handlers still
# reach) is a QelNoDestructor (platform/base/nodestructor.h), not a leaked new.
# A process-wide object of the process-object registry is made by its one
# create function, QelNewProcessObject (foundation/process/
# qelprocessobjectgetter.h), and destroyed by the paired
# QelDeleteProcessObject when its getter or last holder lets it go.
#
# The other new lines are edges of layers too:
#   the holders' own count blocks (foundation/memory: sharedcursor.cpp,
#     shareptr.cpp, uniqueptr.cpp), which their handles share and free;
#   the word-art module's exported C functions (document/shapes/
#     glyphoralibrary.cpp: XGL_CreateObj, whose object the caller gives back
#     to XGL_DeleteObj);
#   the drawing layer's back-end factory (shape/render/gdiplus:
#     gdiplusfactory.cpp and PathImpl::Clone), whose interface hands
#     implementation objects to the front-end objects, which hold them.
#
# The catch-exception lines are the edges of layers, where nothing may pass:
# the window layer's guard around every GTK callback (platform/ui/window.cpp)
# and the show view's drawing of a page (ruzu/view/ruzuview.cpp). The catch-all lines are
# such edges too: the guard around the message loop's sections (app/
# viewerapp.cpp) and around a command's run (commands/actionmanager.cpp),
# both of which hand what they caught to the recovery mode, and the window
# layer's guard.
#
# The delete lines are the other half of the lines above (the holders'
# blocks, the process objects, the word-art module, the back-end factory,
# the element trees), the destroy callbacks that C libraries call with the
# data they were given (GLib's destroy notifiers in platform/media and
# platform/ui/gtk, cairo's and the print system's), the frames and deferred
# objects the application deletes after their last message, and the
# holders that own their object only when told
# (app/window/smarttag.cpp, text/model/textimageholder.cpp, text/paint: the
# painter's graphics of a window or device context).
#
# The bare-id lines are the frame's command bridge (commands/frameui*), whose
# ids are named with the rest of its command ids.
"""


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", lambda m: "\n" * m.group(0).count("\n"), text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def strip_strings(text):
    """Empties string and character literals, so that a number or a word in
    a text is not taken for code."""
    text = re.sub(r'\bR"([^(\s]*)\((?:.|\n)*?\)\1"', lambda m: '""' + "\n" * m.group(0).count("\n"), text)
    text = re.sub(r'"(?:\\.|[^"\\\n])*"', '""', text)
    return re.sub(r"'(?:\\.|[^'\\\n])+'", "' '", text)


def product_files():
    out = subprocess.run(["git", "ls-files", "--cached", "--others", "--exclude-standard", "*.h", "*.cpp"], cwd=ROOT, check=True, capture_output=True,
                         text=True).stdout.split()
    return sorted(p for p in out if not p.startswith(EXCLUDED))


def count_tree():
    counts = Counter()
    patterns = dict(KINDS, **{"bare-id": bare_id_pattern()})
    for path in product_files():
        try:
            text = strip_strings(strip_comments((ROOT / path).read_text(encoding="utf-8", errors="replace")))
        except FileNotFoundError:
            continue
        for kind, pattern in patterns.items():
            if kind == "bare-id" and path == ACTION_IDS:
                continue
            flags_lines = text.split("\n") if kind == "addref" else [text]
            n = sum(len(pattern.findall(line)) for line in flags_lines)
            if n:
                counts[(kind, path)] = n
    return counts


def read_list():
    allowed = {}
    for number, line in enumerate(LIST.read_text(encoding="utf-8").splitlines(), 1):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        parts = line.split()
        if len(parts) != 3 or parts[0] not in KINDS or not parts[1].isdigit():
            sys.exit(f"{LIST.relative_to(ROOT)}:{number}: expected KIND COUNT PATH, got: {line}")
        allowed[(parts[0], parts[2])] = int(parts[1])
    return allowed


def main():
    counts = count_tree()
    if sys.argv[1:] == ["--write"]:
        lines = [f"{kind} {n} {path}" for (kind, path), n in sorted(counts.items())]
        LIST.write_text(HEADER + "\n" + "\n".join(lines) + "\n", encoding="utf-8")
        return 0
    allowed = read_list()
    failed = False
    for key in sorted(set(counts) | set(allowed)):
        kind, path = key
        have, may = counts.get(key, 0), allowed.get(key, 0)
        if have > may:
            print(f"check: {path} has {have} {kind} where {may} are allowed "
                  f"(scripts/ownership-ratchet.py says what to use instead)", file=sys.stderr)
            failed = True
        elif have < may:
            print(f"check: {path} has {have} {kind}, fewer than the {may} allowed: lower its line in "
                  f"scripts/ownership-allowlist.txt", file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
