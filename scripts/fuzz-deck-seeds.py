#!/usr/bin/env python3
"""Writes seeds of the package fuzz targets from presentation files.

    scripts/fuzz-deck-seeds.py OUT_FOLDER FILE.pptx...
        part lists (deck_open): each part on a line "@@ NAME" followed by
        its bytes, one seed per file.
    scripts/fuzz-deck-seeds.py --parts OUT_FOLDER SAMPLE.pptx PART...
        one seed per part of a presentation in samples/ (deck_part,
        deck_print): a line "SAMPLE PART", then the part's bytes.
    scripts/fuzz-deck-seeds.py --theme OUT_FOLDER FILE.pptx
        a theme package as a part list (theme_package): the presentation's
        masters, layouts and themes under a theme manager main part, no
        slides.
"""
import os
import re
import sys
import zipfile

THEME_MANAGER = "theme/theme/themeManager.xml"
OFFICE_DOCUMENT = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument"


def part_list(parts):
    return b"".join(b"@@ " + name.encode() + b"\n" + body + b"\n" for name, body in parts)


def write(out, name, data):
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)


def seed_name(sample, part):
    stem = os.path.splitext(sample)[0]
    return stem + "-" + re.sub(r"[^A-Za-z0-9.]+", "-", part).strip("-")


def theme_package(path):
    with zipfile.ZipFile(path) as package:
        parts = [(n, package.read(n)) for n in package.namelist()]
    keep = []
    for name, body in parts:
        if re.match(r"ppt/(slides|notesSlides|notesMasters|handoutMasters|comments|media)/", name):
            continue
        if name == "ppt/presentation.xml":
            body = re.sub(rb"<p:sldIdLst>.*?</p:sldIdLst>", b"", body, flags=re.S)
            body = re.sub(rb"<p:(notesMasterIdLst|handoutMasterIdLst)>.*?</p:\1>", b"", body, flags=re.S)
        if name == "ppt/_rels/presentation.xml.rels":
            body = re.sub(rb"<Relationship [^>]*Target=\"(slides|notesMasters|handoutMasters)/[^>]*/>", b"", body)
        if name == "_rels/.rels":
            body = re.sub(rb"<Relationship [^>]*Target=\"/?ppt/presentation.xml\"[^>]*/>",
                          ('<Relationship Id="rIdTm" Type="%s" Target="%s"/>' % (OFFICE_DOCUMENT, THEME_MANAGER)).encode(),
                          body)
        if name == "[Content_Types].xml":
            body = re.sub(rb"<Override PartName=\"/ppt/(slides|notesSlides|notesMasters|handoutMasters|comments)/[^>]*/>",
                          b"", body)
            body = body.replace(b"</Types>", (
                '<Override PartName="/%s" ContentType="application/vnd.openxmlformats-officedocument.'
                'themeManager+xml"/></Types>' % THEME_MANAGER).encode())
        keep.append((name, body))
    keep.append((THEME_MANAGER, b'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                 b'<a:themeManager xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"/>'))
    keep.append(("theme/theme/_rels/themeManager.xml.rels",
                 ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                  '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                  '<Relationship Id="rId1" Type="%s" Target="../../ppt/presentation.xml"/>'
                  '</Relationships>' % OFFICE_DOCUMENT).encode()))
    return keep


def main():
    args = sys.argv[1:]
    if len(args) >= 3 and args[0] == "--parts":
        out, sample, parts = args[1], args[2], args[3:]
        with zipfile.ZipFile(sample) as package:
            for part in parts:
                name = os.path.basename(sample)
                write(out, seed_name(name, part), (name + " " + part + "\n").encode() + package.read(part))
    elif len(args) == 3 and args[0] == "--theme":
        out, path = args[1], args[2]
        write(out, os.path.splitext(os.path.basename(path))[0] + ".parts", part_list(theme_package(path)))
    elif len(args) >= 2 and not args[0].startswith("--"):
        for path in args[1:]:
            with zipfile.ZipFile(path) as package:
                data = part_list((n, package.read(n)) for n in package.namelist())
            write(args[0], os.path.splitext(os.path.basename(path))[0] + ".parts", data)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
