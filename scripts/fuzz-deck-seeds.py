#!/usr/bin/env python3
"""Turns presentation files into the part lists the deck_open fuzz target
reads: each part on a line "@@ NAME" followed by its bytes.

    scripts/fuzz-deck-seeds.py OUT_FOLDER FILE.pptx...
"""
import os
import sys
import zipfile


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for path in sys.argv[2:]:
        with zipfile.ZipFile(path) as package:
            data = b"".join(b"@@ " + name.encode() + b"\n" + package.read(name) + b"\n"
                            for name in package.namelist())
        name = os.path.splitext(os.path.basename(path))[0] + ".parts"
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
