#!/usr/bin/env python3
"""Draws the icons of the placeholders' content menu: data/Icons/en/Placeholder/.

An empty content placeholder on a slide shows in its middle what it can take:
a table (ph_tbl), a picture (ph_pic), clip art (ph_clipart), a movie or sound
(ph_media), each 40 x 40; the object placeholder shows the four together
(ph_ctrl_obj, 96 x 80). Each comes plain, hovered ("_h") and pressed ("_s"):
the hovered one on a light blue tile, the pressed one on a darker tile.

Run from the repository root: scripts/make-placeholder-icons.py
(--check compares the files with what the script draws).
"""
import os
import sys

from picturekit import disc, line, png, polygon, render, rounded, write_or_check

OUT = os.path.join("data", "Icons", "en", "Placeholder")
SINGLE = 40
OBJECT = (96, 80)
SAMPLES = 4


def rgb(value, alpha=1.0):
    return (((value >> 16) & 255) / 255, ((value >> 8) & 255) / 255, (value & 255) / 255, alpha)


EDGE = rgb(0x5A6B80)
WHITE = rgb(0xFFFFFF)
TILES = {
    "": None,
    "_h": (rgb(0x7DA2CE), rgb(0xDBE8F7)),
    "_s": (rgb(0x3C6FB0), rgb(0xB9D0EE)),
}


def moved(layers, dx, dy):
    """The layers with every shape drawn dx, dy further."""
    out = []
    for shape, colour in layers:
        out.append((Shifted(shape, dx, dy), colour))
    return out


class Shifted:
    def __init__(self, shape, dx, dy):
        self.shape, self.dx, self.dy = shape, dx, dy
        x0, y0, x1, y1 = shape.box
        self.box = (x0 + dx, y0 + dy, x1 + dx, y1 + dy)

    def inside(self, x, y):
        return self.shape.inside(x - self.dx, y - self.dy)


def tile(width, height, suffix):
    frame = TILES[suffix]
    if not frame:
        return []
    edge, fill = frame
    return [(rounded(0, 0, width, height, 4), edge), (rounded(1, 1, width - 1, height - 1, 3.5), fill)]


def table():
    layers = [(rounded(7, 9, 33, 31, 1), EDGE), (rounded(8, 10, 32, 30, 0.5), WHITE),
              (rounded(8, 10, 32, 15, 0.5), rgb(0x4F81BD))]
    for x in (16, 24):
        layers.append((rounded(x, 10, x + 1, 30, 0), EDGE))
    for y in (20, 25):
        layers.append((rounded(8, y, 32, y + 1, 0), EDGE))
    return layers


def picture():
    return [(rounded(7, 9, 33, 31, 1), EDGE), (rounded(8, 10, 32, 30, 0.5), rgb(0xCFE4F7)),
            (polygon([(8, 30), (17, 18), (24, 26), (27, 22), (32, 28), (32, 30)]), rgb(0x5E9E3A)),
            (disc(26, 15, 2.6), rgb(0xF2B632))]


def clipart():
    return [(disc(20, 20, 11), rgb(0xC0504D)), (disc(20, 20, 9.5), rgb(0xF7C6A0)),
            (disc(16, 17, 1.6), EDGE), (disc(24, 17, 1.6), EDGE),
            (line(15, 24, 20, 26.5, 1.6), EDGE), (line(20, 26.5, 25, 24, 1.6), EDGE)]


def media():
    return [(rounded(7, 11, 33, 29, 2), EDGE), (rounded(8, 12, 32, 28, 1.5), rgb(0x3D4A5C)),
            (polygon([(17, 15), (17, 25), (25, 20)]), WHITE)]


ICONS = {"ph_tbl": table, "ph_pic": picture, "ph_clipart": clipart, "ph_media": media}


def objects():
    """The four icons in two rows, as the object placeholder shows them."""
    layers = []
    places = {"ph_tbl": (6, 0), "ph_pic": (50, 0), "ph_clipart": (6, 40), "ph_media": (50, 40)}
    for name, (dx, dy) in places.items():
        layers += moved(ICONS[name](), dx, dy)
    return layers


def main():
    check = "--check" in sys.argv[1:]
    stale = []
    for suffix in TILES:
        for name, draw in ICONS.items():
            picture_ = png(render(tile(SINGLE, SINGLE, suffix) + draw(), SINGLE, SINGLE, SAMPLES))
            write_or_check(os.path.join(OUT, "%s%s.png" % (name, suffix)), picture_, check, stale)
        width, height = OBJECT
        picture_ = png(render(tile(width, height, suffix) + objects(), width, height, SAMPLES))
        write_or_check(os.path.join(OUT, "ph_ctrl_obj%s.png" % suffix), picture_, check, stale)
    if stale:
        print("out of date (run scripts/make-placeholder-icons.py): " + ", ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
