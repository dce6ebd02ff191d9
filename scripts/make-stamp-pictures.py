#!/usr/bin/env python3
"""Draws the show's stamp pictures: data/RuzuTemplate/Stamp/*.png.

Each stamp is a bold mark with a light rim, so that it stands on dark and
light slides: yes (a check mark in a ring), no (a cross in a ring), up and
down (arrows) and good (a star in a ring), each large (96 x 96) and small
(the "_s" pictures, 48 x 48, the large one halved). The good stamps carry
no words, so every interface language gets the same picture under the
names it looks for.

Run from the repository root: scripts/make-stamp-pictures.py
(--check compares the files with what the script draws).
"""
import os
import sys

from picturekit import line, png, polygon, polyline, render, ring, star, write_or_check

SIZE = 96
SAMPLES = 3
OUT = os.path.join("data", "RuzuTemplate", "Stamp")

RIM = (1.0, 1.0, 1.0, 0.85)
GREEN = (0.13, 0.62, 0.25, 1.0)
RED = (0.86, 0.14, 0.14, 1.0)
BLUE = (0.13, 0.42, 0.85, 1.0)
GOLD = (0.98, 0.72, 0.05, 1.0)

C = SIZE / 2


def ringed(mark_rim, mark, colour):
    """A ring around a mark, both with a light rim under them."""
    return [(ring(C, C, 40, 13), RIM), (mark_rim, RIM), (ring(C, C, 40, 8), colour), (mark, colour)]


def check_mark(width):
    return polyline([(28, 50), (42, 64), (68, 32)], width)


def cross(width):
    return line(32, 32, 64, 64, width) | line(64, 32, 32, 64, width)


def arrow(up, grow):
    """An upright block arrow; grow widens it on every side (the rim)."""
    g = grow
    points = [(C, 8 - g), (86 + g, 50 + g * 0.4), (62 + g, 50 + g * 0.4), (62 + g, 88 + g), (34 - g, 88 + g),
              (34 - g, 50 + g * 0.4), (10 - g, 50 + g * 0.4)]
    if not up:
        points = [(x, SIZE - y) for x, y in points]
    return polygon(points)


def layers(kind):
    if kind == "yes":
        return ringed(check_mark(16), check_mark(10), GREEN)
    if kind == "no":
        return ringed(cross(16), cross(10), RED)
    if kind in ("up", "down"):
        return [(arrow(kind == "up", 3), RIM), (arrow(kind == "up", 0), BLUE)]
    return ringed(star(C, C + 2, 31, 14), star(C, C + 2, 26, 11), GOLD)


def halve(rows):
    """A box filter to half the size, on premultiplied colours."""
    out = []
    for y in range(0, len(rows), 2):
        row = []
        for x in range(0, len(rows[0]), 2):
            px = [rows[y][x], rows[y][x + 1], rows[y + 1][x], rows[y + 1][x + 1]]
            a = sum(p[3] for p in px) / 4
            if a <= 0:
                row.append((0.0, 0.0, 0.0, 0.0))
            else:
                row.append(tuple(sum(p[i] * p[3] for p in px) / 4 / a for i in range(3)) + (a,))
        out.append(row)
    return out


# Picture names per stamp: the large ones, then the small ones.
NAMES = {
    "yes": (["yes.png"], ["yes_s.png"]),
    "no": (["no.png"], ["no_s.png"]),
    "up": (["up.png"], ["up_s.png"]),
    "down": (["down.png"], ["down_s.png"]),
    "good": (["good.png", "ganbari.png", "good_enu.png"], ["good_s.png", "yokudeki.png", "good_s_enu.png"]),
}


def main():
    check = "--check" in sys.argv[1:]
    stale = []
    for kind, (large, small) in NAMES.items():
        rows = render(layers(kind), SIZE, SIZE, SAMPLES)
        for names, picture in ((large, png(rows)), (small, png(halve(rows)))):
            for name in names:
                write_or_check(os.path.join(OUT, name), picture, check, stale)
    if stale:
        print("out of date (run scripts/make-stamp-pictures.py): " + ", ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
