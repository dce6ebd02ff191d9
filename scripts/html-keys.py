#!/usr/bin/env python3
"""Keeps parameter-set keys named: no bare key number in code.

Keys are named in typed key sets (an enum class per kind of node or set):
the HTML model's attribute keys in formats/html/htmlkeys.h, the frame's
command sets' keys in commands/ruzuactionids.h, the text hyperlink record's
in document/shapes/texthyperlinkrecord.h. Code names the key
(HtmlShapeLayoutKey::Width, FrameZoomKey::Fit) and HtmlKey(), FrameKey() or
TextLinkKey() gives its number where a number is needed. Two kinds of bare
key are rejected, in every product folder, in tests/ and in fuzz/:

  html-key  an HTML model attribute key (0x5000 to 0x5FFF as a literal of
            four hex digits) in a file that uses the model: the folders that
            hold, read and write it (formats/html/, formats/xhtml/,
            formats/officedrawing/, formats/rtf/), fuzz/, and every file that
            includes one of their headers. Comments count too. A number in
            that range that is no key (a record's value in a test) is marked
            by a comment holding "(not a key)" on its line, which the check
            skips.
  set-key   a parameter-set item key (0x7000 to 0x70FF) in code anywhere,
            except where a line defines it (NAME = 0x70..); comments may
            give a set's layout by number.

Any bare key of either kind fails the check, with the file and line of each.
"""
import re
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
MODEL_FOLDERS = ["formats/html", "formats/xhtml", "formats/officedrawing", "formats/rtf"]
STRICT_FOLDERS = MODEL_FOLDERS + ["fuzz"]
NAMES = "formats/html/htmlkeys.h"
HTML_KEY = re.compile(r"\b0x5[0-9A-Fa-f]{3}(?:[uU]?[lL]{0,2})\b")
SET_KEY = re.compile(r"\b0x70[0-9A-Fa-f]{2}(?:[uU]?[lL]{0,2})\b")
SET_KEY_DEFINITION = re.compile(r"\b\w+\s*=\s*0x70[0-9A-Fa-f]{2}\b")
NOT_A_KEY = "(not a key)"
MODEL_INCLUDE = re.compile(r'#include "(?:' + "|".join(re.escape(f) for f in MODEL_FOLDERS) + r')/')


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
    """(path, line number, kind, literal) of each bare key."""
    hits = []
    for path in sources():
        text = (ROOT / path).read_text(errors="replace")
        uses_model = in_folders(path, STRICT_FOLDERS) or MODEL_INCLUDE.search(text) is not None
        for number, line in enumerate(text.splitlines(), 1):
            if uses_model and path != NAMES and NOT_A_KEY not in line:
                for match in HTML_KEY.finditer(line):
                    hits.append((path, number, "html-key", match.group(0)))
            code = line.split("//", 1)[0]
            if not SET_KEY_DEFINITION.search(code):
                for match in SET_KEY.finditer(code):
                    hits.append((path, number, "set-key", match.group(0)))
    return hits


def main():
    hits = scan()
    for path, number, kind, literal in hits:
        print(f"keys: {path}:{number}: bare {kind} {literal} (name it in its typed key set)", file=sys.stderr)
    return 1 if hits else 0


if __name__ == "__main__":
    sys.exit(main())
