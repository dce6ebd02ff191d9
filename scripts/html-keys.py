#!/usr/bin/env python3
"""Keeps parameter-set keys named: no bare key number in code.

Keys are named in typed key sets (an enum class per kind of node or set):
the HTML model's attribute keys in formats/html/htmlkeys.h, the frame's
command sets' keys in commands/ruzuactionids.h, the text hyperlink record's
in document/shapes/texthyperlinkrecord.h. Code names the key
(HtmlShapeLayoutKey::Width, FrameZoomKey::Fit) and HtmlKey(), FrameKey() or
TextLinkKey() gives its number where a number is needed. Two kinds of bare
key are counted, in every product folder, in tests/ and in fuzz/:

  html-key  an HTML model attribute key (0x5000 to 0x5FFF as a literal of
            four hex digits) in a file that uses the model: the folders that
            hold, read and write it (formats/html/, formats/xhtml/,
            formats/officedrawing/, formats/rtf/), fuzz/, and every file that
            includes one of their headers. Comments count too. The model's
            own folders and fuzz/ have none at all. A number in that range
            that is no key (a record's value in a test) is marked by a
            comment holding "(not a key)" on its line, which the count skips.
  set-key   a parameter-set item key (0x7000 to 0x70FF) in code anywhere,
            except where a line defines it (NAME = 0x70..); comments may
            give a set's layout by number.

The files that still hold bare keys are listed with their count in
scripts/html-keys-allowlist.txt (KIND COUNT PATH); a file may hold at most
its count, a file without a line none. A change that removes bare keys
lowers the count (--write rewrites the list from the tree).
"""
import re
import subprocess
import sys
from collections import Counter
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
MODEL_FOLDERS = ["formats/html", "formats/xhtml", "formats/officedrawing", "formats/rtf"]
STRICT_FOLDERS = MODEL_FOLDERS + ["fuzz"]
NAMES = "formats/html/htmlkeys.h"
LIST = ROOT / "scripts" / "html-keys-allowlist.txt"
HTML_KEY = re.compile(r"\b0x5[0-9A-Fa-f]{3}(?:[uU]?[lL]{0,2})\b")
SET_KEY = re.compile(r"\b0x70[0-9A-Fa-f]{2}(?:[uU]?[lL]{0,2})\b")
SET_KEY_DEFINITION = re.compile(r"\b\w+\s*=\s*0x70[0-9A-Fa-f]{2}\b")
NOT_A_KEY = "(not a key)"
MODEL_INCLUDE = re.compile(r'#include "(?:' + "|".join(re.escape(f) for f in MODEL_FOLDERS) + r')/')
HEADER = """\
# Files that still hold bare parameter-set keys, checked by
# scripts/html-keys.py (run by scripts/check.sh), which explains the kinds.
# One line per file and kind:
#   KIND COUNT PATH
# A file may hold at most COUNT bare keys of KIND; a file without a line,
# none. New code names its keys (a typed key set) and adds no line; a change
# that names keys lowers the count (scripts/html-keys.py --write rewrites
# the list from the tree).
"""


def sources():
    try:
        command = ["git", "ls-files", "--cached", "--others", "--exclude-standard", "*.h", "*.cpp"]
        paths = subprocess.run(command, cwd=ROOT, check=True, capture_output=True, text=True).stdout.split()
    except (OSError, subprocess.CalledProcessError):
        paths = [str(p.relative_to(ROOT)) for p in ROOT.rglob("*") if p.suffix in (".h", ".cpp")]
    return [p for p in paths if not p.startswith("build") and (ROOT / p).is_file()]


def in_folders(path, folders):
    return any(path.startswith(folder + "/") for folder in folders)


def scan():
    """(kind, path) -> count, and (path, line number, kind, literal) of each."""
    counts = Counter()
    hits = []
    for path in sources():
        text = (ROOT / path).read_text(errors="replace")
        uses_model = in_folders(path, STRICT_FOLDERS) or MODEL_INCLUDE.search(text) is not None
        for number, line in enumerate(text.splitlines(), 1):
            if uses_model and path != NAMES and NOT_A_KEY not in line:
                for match in HTML_KEY.finditer(line):
                    counts[("html-key", path)] += 1
                    hits.append((path, number, "html-key", match.group(0)))
            code = line.split("//", 1)[0]
            if not SET_KEY_DEFINITION.search(code):
                for match in SET_KEY.finditer(code):
                    counts[("set-key", path)] += 1
                    hits.append((path, number, "set-key", match.group(0)))
    return counts, hits


def read_list():
    allowed = {}
    if LIST.exists():
        for line in LIST.read_text().splitlines():
            if not line.strip() or line.startswith("#"):
                continue
            kind, count, path = line.split(maxsplit=2)
            allowed[(kind, path)] = int(count)
    return allowed


def main():
    counts, hits = scan()
    if "--write" in sys.argv[1:]:
        lines = [f"{kind} {n} {path}" for (kind, path), n in sorted(counts.items())
                 if not (kind == "html-key" and in_folders(path, STRICT_FOLDERS))]
        LIST.write_text(HEADER + "".join(line + "\n" for line in lines))
        return 0
    allowed = read_list()
    problems = []
    for key in sorted(set(counts) | set(allowed)):
        kind, path = key
        have = counts.get(key, 0)
        may = 0 if kind == "html-key" and in_folders(path, STRICT_FOLDERS) else allowed.get(key, 0)
        if have > may:
            where = [f"{p}:{n}: {literal}" for p, n, k, literal in hits if (k, p) == key]
            problems.append(f"{path}: {have} bare {kind} literals, {may} allowed (name them in their "
                            f"typed key set):\n  " + "\n  ".join(where))
        elif have < may:
            problems.append(f"{path}: {have} bare {kind} literals, the list allows {may}: lower its line "
                            f"in {LIST.relative_to(ROOT)} (or run scripts/html-keys.py --write)")
    for problem in problems:
        print(f"keys: {problem}", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
