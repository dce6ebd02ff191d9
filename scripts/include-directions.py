#!/usr/bin/env python3
"""Keeps the subfolders of each product folder in one include direction.

Inside a top-level folder (shape/, text/, ruzu/ ...) the subfolders form
layers, lowest first, listed in LAYERS below and explained in
docs/architecture.md. A file of a subfolder includes headers of its own
subfolder, of lower ones and of the folder's own top level, never of a
higher one: two subfolders that include each other cannot be understood,
built or moved one without the other.

Includes that went upward when the check began are listed, one per line
(FILE INCLUDED-HEADER), in scripts/include-directions-allowlist.txt. The
check fails on an upward include that is not listed, on a subfolder that has
no place in LAYERS, and on a listed include that is gone (remove its line in
the same change, so that the list only shrinks). `--write` rewrites the list
from the tree as it is (review the difference before committing it).

The folders of formats/ooxml/ are checked the same way by scripts/check.sh.
"""
import re
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
LIST = ROOT / "scripts" / "include-directions-allowlist.txt"

# Lowest first: a subfolder may include the ones before it.
LAYERS = {
    "platform": ["base", "crypto", "media", "registry", "win", "gdiplus", "storage", "ui", "print"],
    "foundation": ["string", "regex", "process", "memory", "container", "file", "params", "print",
                   "property", "record", "stream", "text", "type", "ui"],
    "shape": ["core", "render", "effects", "style", "form", "editor", "table"],
    "text": ["fonts", "paint", "model", "layout", "edit"],
    "document": ["shapes"],
    "formats": ["catalog", "marker", "engine", "ooxml", "html", "rtf", "xhtml", "officedrawing", "filter"],
    "editing": ["animation", "services", "undo", "actors", "shapes", "clipboard"],
    "animation": ["shapes", "transitions"],
    "ruzu": ["navigation", "host", "render", "actions", "media", "text", "view", "modes"],
    "print": ["dialog", "render"],
    "frame": ["core", "controls", "menus", "pickers", "bars", "toolbox", "panes", "manager"],
    "app": ["startup"],
}

HEADER = """\
# Includes that go up the layers of a folder's subfolders (a lower subfolder
# including a higher one), checked by scripts/include-directions.py (run by
# scripts/check.sh), which holds the layers; docs/architecture.md explains
# them. One line per include:
#   FILE INCLUDED-HEADER
# New code adds no line. When a change removes such an include (a
# declaration moved down, an interface in the lower layer), it removes the
# line with it (scripts/include-directions.py --write rewrites the list).
"""

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
EXCLUDED = ("tests/", "bench/", "fuzz/", "tools/")


def tracked_sources():
    try:
        command = ["git", "ls-files", "--cached", "--others", "--exclude-standard", "*.h", "*.cpp"]
        out = subprocess.run(command, cwd=ROOT, check=True, capture_output=True, text=True).stdout
        return [p for p in out.split() if not p.startswith(EXCLUDED)]
    except (OSError, subprocess.CalledProcessError):
        return [str(p.relative_to(ROOT)) for p in ROOT.rglob("*")
                if p.suffix in (".h", ".cpp") and not str(p.relative_to(ROOT)).startswith(EXCLUDED + ("build/",))]


def scan():
    """The upward includes as (file, header) pairs, and the problems that no
    list can allow (a subfolder without a place)."""
    upward = set()
    problems = []
    unplaced = set()
    for path in tracked_sources():
        parts = path.split("/")
        if len(parts) < 3 or parts[0] not in LAYERS:
            continue
        layers = LAYERS[parts[0]]
        if parts[1] not in layers:
            unplaced.add(f"{parts[0]}/{parts[1]}")
            continue
        own = layers.index(parts[1])
        text = (ROOT / path).read_text(errors="replace")
        for header in INCLUDE.findall(text):
            target = header.split("/")
            if len(target) < 3 or target[0] != parts[0] or target[1] == parts[1]:
                continue
            if target[1] not in layers:
                unplaced.add(f"{target[0]}/{target[1]}")
                continue
            if layers.index(target[1]) > own:
                upward.add((path, header))
    for folder in sorted(unplaced):
        problems.append(f"{folder}/ has no place in the LAYERS of scripts/include-directions.py")
    return upward, problems


def read_list():
    allowed = set()
    if LIST.exists():
        for line in LIST.read_text().splitlines():
            line = line.strip()
            if line and not line.startswith("#"):
                path, header = line.split()
                allowed.add((path, header))
    return allowed


def main(argv):
    upward, problems = scan()
    if "--write" in argv:
        LIST.write_text(HEADER + "".join(f"{p} {h}\n" for p, h in sorted(upward)))
        print(f"{LIST.relative_to(ROOT)}: {len(upward)} upward includes")
        return 1 if problems else 0
    allowed = read_list()
    for path, header in sorted(upward - allowed):
        top, below, above = path.split("/")[0], path.split("/")[1], header.split("/")[1]
        problems.append(f"{path} includes {header}: {top}/{below}/ is below {top}/{above}/ "
                        f"(move the declaration down, or let {below}/ name an interface that {above}/ implements)")
    for path, header in sorted(allowed - upward):
        problems.append(f"{path} no longer includes {header}: remove its line from "
                        f"{LIST.relative_to(ROOT)}")
    for problem in problems:
        print(f"include directions: {problem}", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
