#!/usr/bin/env python3
"""Keeps hand-managed lifetimes and broad catches from coming back.

The product code (every tracked .h and .cpp outside tests/, bench/, fuzz/ and
tools/) is searched for four kinds of construct:

  new          a raw owning `new`: `= new ...` or `return new ...`. Hand the
               object to an owner instead: std::make_unique, a SharePtr, or
               a factory that returns a holder.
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
    "new": re.compile(r"(?:=|\breturn)\s*new\b"),
    "delete-this": re.compile(r"\bdelete\s+this\b"),
    # A return type (and the class's name) before AddRef(): a definition or
    # a declaration, never a call; pure declarations are dropped below.
    "addref": re.compile(r"^\s*(?:virtual\s+)?[A-Za-z_]\w*\s+(?:\w+::)*AddRef\s*\(\s*\)(?!\s*=\s*0)"),
    "catch-exception": re.compile(r"\bcatch\s*\(\s*(?:const\s+)?std::exception\s*(?:const\s*)?&"),
}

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
# the window layer's guard around every GTK callback (platform/ui/window.cpp),
# the frame's drawing of a slide picture (app/viewerframe.cpp) and the show
# view's drawing of a page (ruzu/view/ruzuview.cpp).
"""


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", lambda m: "\n" * m.group(0).count("\n"), text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def product_files():
    out = subprocess.run(["git", "ls-files", "--cached", "--others", "--exclude-standard", "*.h", "*.cpp"], cwd=ROOT, check=True, capture_output=True,
                         text=True).stdout.split()
    return sorted(p for p in out if not p.startswith(EXCLUDED))


def count_tree():
    counts = Counter()
    for path in product_files():
        try:
            text = strip_comments((ROOT / path).read_text(encoding="utf-8", errors="replace"))
        except FileNotFoundError:
            continue
        for kind, pattern in KINDS.items():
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
