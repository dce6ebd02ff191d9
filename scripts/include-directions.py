#!/usr/bin/env python3
"""Keeps the product folders and their subfolders in one include direction.

The top-level folders form layers, lowest first, listed in TOP below: a file
includes headers of its own folder and of lower folders, never of a higher
one. Inside a folder (shape/, text/, ruzu/ ...) the subfolders form layers
too, lowest first, listed in LAYERS below and explained in
docs/architecture.md. A file of a subfolder includes headers of its own
subfolder, of lower ones and of the folder's own top level, never of a
higher one: two subfolders that include each other cannot be understood,
built or moved one without the other.

A subfolder may sit in the layers of another folder: an entry of LAYERS
that names a folder and subfolder ("animation/timeline" among editing's)
places that subfolder there. Its files then include and are included as the
files of that layer: the animation tree keeps its parts together by name
while each part sits at the layer of what it serves (animation/timeline/
with the editing marker).

A top-level folder that has subfolders keeps its top level apart from them:
a file at the folder's top level includes no header of its subfolders, and
a file of a subfolder includes no header at the folder's top level (the
folder's own, by path, as "print/x.h" would be from "print/dialog/"). A folder sorted into
subfolders by job keeps nothing at its top level that its subfolders need
or that needs them; what both would share goes into the lowest subfolder.
The folders of NESTED keep their own rule for their top level (below).

Includes that went upward, and includes between a folder's top level and
its subfolders, when the check began are listed, one per line
(FILE INCLUDED-HEADER), in scripts/include-directions-allowlist.txt (the
second kind after the line "[top level]"). The check fails on such an
include that is not listed, on a subfolder that has no place in LAYERS, and
on a listed include that is gone (remove its line in the same change, so
that the list only shrinks). `--write` rewrites the list from the tree as
it is (review the difference before committing it).

A folder of a folder may have layers of its own, listed in NESTED below
(frame/manager/: add-ins, workspace, docking panes, bars, sets,
customisation; formats/html/: its top level holds the document model every
part shares, then css/, html/, vml/ and export/). Where the folder is in
TOP_LOWEST its top level is the lowest layer and includes none of its
subfolders; elsewhere its top level may include them.

The folders of formats/ooxml/ are checked the same way by scripts/check.sh.

docs/architecture.md lists the same layers for its readers: the chain of
top-level folders and the table of subfolders (with the folders of
formats/ooxml/ that scripts/check.sh holds). The check fails when the two
differ, and when two top-level folders include each other in any way (a
subfolder placed in another folder's layers counts where its files are: a
placement may not make two folders depend on each other).
"""
import re
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
LIST = ROOT / "scripts" / "include-directions-allowlist.txt"
DOCS = ROOT / "docs" / "architecture.md"
CHECK = ROOT / "scripts" / "check.sh"

# The top-level folders, lowest first: a folder may include the ones before it.
TOP = ["platform", "foundation", "frame", "ooxml", "shape", "text", "document", "formats", "editing",
       "commands", "animation", "ruzu", "print", "app"]

# Lowest first: a subfolder may include the ones before it. "folder/sub"
# places a subfolder of another folder at that layer.
LAYERS = {
    "platform": ["base", "crypto", "media", "registry", "win", "gdiplus", "storage", "ui", "print"],
    "foundation": ["string", "regex", "process", "memory", "container", "file", "params", "print",
                   "property", "record", "stream", "text", "type", "ui"],
    "shape": ["core", "render", "effects", "style", "form", "editor", "table"],
    "text": ["fonts", "paint", "model", "layout", "edit"],
    "document": ["model", "shapes", "pages", "render", "operations"],
    "formats": ["catalog", "marker", "engine", "ooxml", "html", "rtf", "xhtml", "officedrawing", "filter"],
    "editing": ["animation/timeline", "services", "undo", "autosave", "comments", "actors", "shapes", "clipboard", "marker"],
    "animation": ["core", "text", "shapes", "transitions", "engine"],
    "ruzu": ["navigation", "render", "media", "animation", "modes", "view"],
    "print": ["core", "dialog", "render", "job"],
    "frame": ["core", "controls", "menus", "pickers", "bars", "toolbox", "panes", "manager"],
    "app": ["startup", "settings", "crash", "files", "window", "commandline", "program"],
}

# Folders of a folder with layers of their own, lowest first: a file below
# one of them includes headers of its own subfolder, of lower ones and of the
# folder's top level, never of a higher one.
NESTED = {
    "frame/manager": ["addins", "workspace", "docking", "bars", "sets", "customize"],
    "formats/html": ["css", "html", "vml", "export"],
}
# Folders of NESTED whose top level sits below all their subfolders.
TOP_LOWEST = {"formats/html"}

HEADER = """\
# Includes that go up the layers of a folder's subfolders (a lower subfolder
# including a higher one), checked by scripts/include-directions.py (run by
# scripts/check.sh), which holds the layers; docs/architecture.md explains
# them. One line per include:
#   FILE INCLUDED-HEADER
# After the line [top level]: the includes between a top-level folder's own
# files and its subfolders (either way), in the same form.
# New code adds no line. When a change removes such an include (a
# declaration moved down, an interface in the lower layer, a file moved into
# the subfolder of its job), it removes the line with it
# (scripts/include-directions.py --write rewrites the list).
"""
TOP_LEVEL_SECTION = "[top level]"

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


# Where a subfolder placed in another folder's layers sits:
# "animation/timeline" -> ("editing", "animation/timeline").
PLACED = {entry: (folder, entry) for folder, subs in LAYERS.items() for entry in subs if "/" in entry}


def place(path):
    """The layer of a file or header: (top folder, subfolder or None for the
    folder's top level), the subfolder placed where LAYERS puts it; None
    outside the product folders. A subfolder without a place is reported."""
    parts = path.split("/")
    if parts[0] not in TOP:
        return None
    if len(parts) < 3:
        return (parts[0], None)
    placed = PLACED.get(f"{parts[0]}/{parts[1]}")
    if placed:
        return placed
    if parts[0] in LAYERS and parts[1] not in LAYERS[parts[0]]:
        raise LookupError(f"{parts[0]}/{parts[1]}")
    return (parts[0], parts[1] if parts[0] in LAYERS else None)


def is_upward(own, target):
    """Whether a file at layer own including a header at layer target goes up."""
    if own[0] != target[0]:
        return TOP.index(target[0]) > TOP.index(own[0])
    if own[1] is None or target[1] is None or own[1] == target[1]:
        return False
    layers = LAYERS[own[0]]
    return layers.index(target[1]) > layers.index(own[1])


def nested_place(path):
    """Where a file sits in NESTED: (folder, index), the folder's top level
    at -1; None outside those folders. A subfolder without a place raises."""
    for folder, subs in NESTED.items():
        if not path.startswith(folder + "/"):
            continue
        rest = path[len(folder) + 1:].split("/")
        if len(rest) == 1:
            return (folder, -1)
        if rest[0] not in subs:
            raise LookupError(f"{folder}/{rest[0]}")
        return (folder, subs.index(rest[0]))
    return None


def nested_upward(path, header):
    """Whether path includes a higher layer of the same NESTED folder."""
    own, target = nested_place(path), nested_place(header)
    if own is None or target is None or own[0] != target[0]:
        return False
    if own[1] < 0 and own[0] not in TOP_LOWEST:
        return False
    return target[1] > own[1]


def crosses_top_level(path, header):
    """Whether path and header sit in the same top-level folder, one at its
    top level and the other in one of its subfolders (by where the files
    are, not where LAYERS places them)."""
    own, target = path.split("/"), header.split("/")
    if own[0] != target[0] or own[0] not in TOP:
        return False
    return (len(own) == 2) != (len(target) == 2)


def scan():
    """The upward includes and the includes between a folder's top level and
    its subfolders, as sets of (file, header) pairs, and the problems that no
    list can allow (a subfolder without a place)."""
    upward = set()
    across = set()
    problems = []
    unplaced = set()
    between = {}  # (folder, folder) -> an include from the first to the second
    for path in tracked_sources():
        try:
            own = place(path)
            nested_place(path)
        except LookupError as error:
            unplaced.add(str(error))
            continue
        if own is None:
            continue
        text = (ROOT / path).read_text(errors="replace")
        for header in INCLUDE.findall(text):
            top = header.split("/")[0]
            if top != path.split("/")[0] and top in TOP and "/" in header:
                between.setdefault((path.split("/")[0], top), (path, header))
            if crosses_top_level(path, header):
                across.add((path, header))
            try:
                target = place(header)
            except LookupError as error:
                unplaced.add(str(error))
                continue
            if target is not None and is_upward(own, target):
                upward.add((path, header))
                continue
            try:
                if nested_upward(path, header):
                    upward.add((path, header))
            except LookupError as error:
                unplaced.add(str(error))
    for folder in sorted(unplaced):
        problems.append(f"{folder}/ has no place in the LAYERS or NESTED of scripts/include-directions.py")
    for (low, high), (path, header) in sorted(between.items()):
        if low < high and (high, low) in between:
            back_path, back_header = between[(high, low)]
            problems.append(f"{low}/ and {high}/ include each other ({path} includes {header}, "
                            f"{back_path} includes {back_header}): one direction must go")
    return upward, across, problems


def layer_weights():
    """For each folder of LAYERS: how many includes go from each of its
    subfolders to each other one, {folder: {(from, to): count}} (a placed
    subfolder counts where LAYERS places it)."""
    weights = {folder: {} for folder in LAYERS}
    for path in tracked_sources():
        try:
            own = place(path)
        except LookupError:
            continue
        if own is None or own[1] is None or own[0] not in LAYERS:
            continue
        for header in INCLUDE.findall((ROOT / path).read_text(errors="replace")):
            try:
                target = place(header)
            except LookupError:
                continue
            if target is None or target[0] != own[0] or target[1] is None or target[1] == own[1]:
                continue
            key = (own[1], target[1])
            weights[own[0]][key] = weights[own[0]].get(key, 0) + 1
    return weights


def order_costs():
    """For each folder of LAYERS: (the lines its declared order of subfolders
    needs, the fewest lines any order needs, one such order). The fewest
    come from the cheapest order of every set of subfolders, built up from
    the lowest layer (each subfolder added on top of a set costs the
    includes of that set's files that reach it)."""
    costs = {}
    for folder, weights in layer_weights().items():
        subs = LAYERS[folder]
        declared = sum(count for (low, high), count in weights.items() if subs.index(high) > subs.index(low))
        best = {0: (0, [])}
        for mask in range(1 << len(subs)):
            if mask not in best:
                continue
            cost, order = best[mask]
            below = [subs[i] for i in range(len(subs)) if mask >> i & 1]
            for i, sub in enumerate(subs):
                if mask >> i & 1:
                    continue
                step = cost + sum(weights.get((low, sub), 0) for low in below)
                bigger = mask | 1 << i
                if bigger not in best or step < best[bigger][0]:
                    best[bigger] = (step, order + [sub])
        fewest, order = best[(1 << len(subs)) - 1]
        costs[folder] = (declared, fewest, order)
    return costs


def order_report():
    """One line per folder whose declared order needs more lines than the
    best order of its subfolders."""
    lines = []
    for folder, (declared, fewest, order) in order_costs().items():
        if declared > fewest:
            lines.append(f"{folder}/: its order of subfolders needs {declared} lines, the best order "
                         f"{fewest} ({', '.join(order)})")
    return lines


def backticked(text):
    return re.findall(r"`([^`]+)`", text)


def documented_layers(text):
    """The layers docs/architecture.md lists: the chain of top-level folders,
    the subfolders of each folder and the folders of formats/ooxml/ (None
    for a part it does not hold)."""
    chain = re.search(r"The top-level folders form layers \(([^)]*)\)", text)
    top = [name for name in backticked(chain.group(1))] if chain else None
    layers = {}
    ooxml = None
    for line in text.splitlines():
        row = re.match(r"\|\s*`([a-z]+)/`\s*\|(.*)\|\s*$", line)
        if not row:
            continue
        cell = row.group(2)
        inside = re.search(r"\(inside `ooxml/`:(.*)\)", cell)
        if inside:
            ooxml = backticked(inside.group(1).split("checked")[0])
            cell = cell[:inside.start()]
        layers[row.group(1)] = backticked(cell)
    return top, layers, ooxml


def checked_ooxml_layers():
    """The ooxml_layers of scripts/check.sh, or None without the line."""
    found = re.search(r"^ooxml_layers=\(([^)]*)\)", CHECK.read_text(), re.M) if CHECK.exists() else None
    return found.group(1).split() if found else None


def compare_docs():
    """Where docs/architecture.md and the lists here (and check.sh's ooxml
    list) differ, one problem each."""
    if not DOCS.exists():
        return [f"{DOCS.relative_to(ROOT)} is missing: it lists the layers for its readers"]
    top, layers, ooxml = documented_layers(DOCS.read_text())
    name = DOCS.relative_to(ROOT)
    problems = []
    if top != TOP:
        problems.append(f"{name} gives the top-level folders as {top}, the script as {TOP}")
    for folder in sorted(set(layers) | set(LAYERS)):
        if layers.get(folder) != LAYERS.get(folder):
            problems.append(f"{name} gives the subfolders of {folder}/ as {layers.get(folder)}, "
                            f"the script as {LAYERS.get(folder)}")
    if ooxml != checked_ooxml_layers():
        problems.append(f"{name} gives the folders of formats/ooxml/ as {ooxml}, "
                        f"scripts/check.sh as {checked_ooxml_layers()}")
    return problems


def read_list():
    """The listed upward includes and the listed includes between a folder's
    top level and its subfolders."""
    allowed, across = set(), set()
    kind = allowed
    if LIST.exists():
        for line in LIST.read_text().splitlines():
            line = line.strip()
            if line == TOP_LEVEL_SECTION:
                kind = across
            elif line and not line.startswith("#"):
                path, header = line.split()
                kind.add((path, header))
    return allowed, across


def layer_name(layer, path=None):
    nested = nested_place(path) if path else None
    if nested is not None:
        folder, index = nested
        return f"{folder}/" if index < 0 else f"{folder}/{NESTED[folder][index]}/"
    folder, sub = layer
    if sub is None:
        return f"{folder}/"
    return f"{sub}/" if "/" in sub else f"{folder}/{sub}/"


def main(argv):
    upward, across, problems = scan()
    problems += compare_docs()
    if "--write" in argv:
        LIST.write_text(HEADER + "".join(f"{p} {h}\n" for p, h in sorted(upward)) + f"{TOP_LEVEL_SECTION}\n" +
                        "".join(f"{p} {h}\n" for p, h in sorted(across)))
        print(f"{LIST.relative_to(ROOT)}: {len(upward)} upward includes, "
              f"{len(across)} between a folder's top level and its subfolders")
        for line in order_report():
            print(f"  {line}")
        return 1 if problems else 0
    allowed, allowed_across = read_list()
    for path, header in sorted(upward - allowed):
        below, above = layer_name(place(path), path), layer_name(place(header), header)
        problems.append(f"{path} includes {header}: {below} is below {above} "
                        f"(move the declaration down, or let {below} name an interface that {above} implements)")
    for path, header in sorted(across - allowed_across):
        folder = path.split("/")[0]
        problems.append(f"{path} includes {header}: the top level of {folder}/ and its subfolders include "
                        f"nothing of each other (move the file into the subfolder of its job, or what "
                        f"both need into the lowest subfolder)")
    for path, header in sorted((allowed - upward) | (allowed_across - across)):
        problems.append(f"{path} no longer includes {header}: remove its line from "
                        f"{LIST.relative_to(ROOT)}")
    for problem in problems:
        print(f"include directions: {problem}", file=sys.stderr)
    if not problems:
        for line in order_report():
            print(f"include directions (note): {line}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
