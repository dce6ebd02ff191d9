#!/usr/bin/env python3
"""Keeps the HTML model's attribute keys named.

Every attribute key of the HTML document model has a name in
formats/html/htmlkeys.h, in the key set of the kind of node it belongs to
(the same number means different things on different kinds). This check
fails on a bare key number (0x5000 to 0x5FFF, as a literal of four hex
digits) anywhere else in formats/html/ or in the folders that read and write
the model (formats/xhtml/, formats/officedrawing/, formats/rtf/), comments
included: code names the key (HtmlShapeLayoutKey::Width), and HtmlKey() gives
its number where a number is needed.
"""
import re
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
FOLDERS = ["formats/html", "formats/xhtml", "formats/officedrawing", "formats/rtf"]
NAMES = "formats/html/htmlkeys.h"
BARE = re.compile(r"\b0x5[0-9A-Fa-f]{3}(?:[uU]?[lL]{0,2})\b")


def sources():
    try:
        patterns = [f"{folder}/*{suffix}" for folder in FOLDERS for suffix in (".h", ".cpp")]
        command = ["git", "ls-files", "--cached", "--others", "--exclude-standard", *patterns]
        return subprocess.run(command, cwd=ROOT, check=True, capture_output=True, text=True).stdout.split()
    except (OSError, subprocess.CalledProcessError):
        return [str(p.relative_to(ROOT)) for folder in FOLDERS for p in (ROOT / folder).rglob("*")
                if p.suffix in (".h", ".cpp")]


def main():
    problems = []
    for path in sources():
        if path == NAMES or not (ROOT / path).is_file():
            continue
        for number, line in enumerate((ROOT / path).read_text(errors="replace").splitlines(), 1):
            for match in BARE.finditer(line):
                problems.append(f"{path}:{number}: bare attribute key {match.group(0)} "
                                f"(name it in {NAMES} and use the name)")
    for problem in problems:
        print(f"html keys: {problem}", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
