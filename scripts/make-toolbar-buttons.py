#!/usr/bin/env python3
"""Draws the picture strips of the frame's toolbar buttons into
data/Buttons/Default/: Default_TB.bmp (16 x 16 cells), Default_TB_Large.bmp
(32 x 32), Default_TB_Small.bmp (10 x 10) and, for each, the _Inactive strip
of the same pictures in grey.

A strip is one row of square cells; cell i is the picture of the command
that the built-in image set maps to index i (the button keys of
frame/core/stores/imageset.cpp, in that order). Cell 0 belongs to the
placeholder key and stays empty, so that a command without a picture shows
none. The files are 32-bit BMPs with an alpha channel.

Cells: 0 empty, 1 open (a folder), 2 print (a printer, its light on), 3 first slide,
4 previous slide, 5 next slide, 6 last slide, 7 run the show (a screen with
a play mark), 8 the home page (a house).

Run from the repository root: scripts/make-toolbar-buttons.py
(--check compares the files with what the script draws).
"""
import os
import sys

from picturekit import bmp32, coverage, line, over, polygon, rounded, write_or_check

OUT = os.path.join("data", "Buttons", "Default")
SAMPLES = 5

# Colours as (red, green, blue, alpha), 0..1: the desktop's usual tango-like
# tones, so that the buttons sit well on light and dark themes.
FOLDER = (0.93, 0.76, 0.30, 1.0)
FOLDER_BACK = (0.80, 0.62, 0.20, 1.0)
FOLDER_EDGE = (0.56, 0.42, 0.09, 1.0)
PAPER = (0.99, 0.99, 0.98, 1.0)
PAPER_EDGE = (0.45, 0.47, 0.50, 1.0)
PRINTER = (0.53, 0.56, 0.60, 1.0)
PRINTER_EDGE = (0.27, 0.29, 0.32, 1.0)
LIGHT = (0.45, 0.82, 0.09, 1.0)
ARROW = (0.45, 0.65, 0.95, 1.0)
ARROW_EDGE = (0.11, 0.24, 0.42, 1.0)
SCREEN = (0.94, 0.95, 0.97, 1.0)
SCREEN_EDGE = (0.27, 0.29, 0.32, 1.0)
PLAY = (0.31, 0.60, 0.02, 1.0)
PLAY_EDGE = (0.18, 0.37, 0.0, 1.0)
ROOF = (0.80, 0.25, 0.16, 1.0)
ROOF_EDGE = (0.47, 0.11, 0.05, 1.0)
WALL = (0.96, 0.92, 0.84, 1.0)
WALL_EDGE = (0.40, 0.33, 0.25, 1.0)
DOOR = (0.55, 0.38, 0.20, 1.0)


def outlined(outer, inner, edge, fill):
    return [(outer, edge), (inner, fill)]


def symbol(index, s):
    """The layers of picture index on a grid of 16 units scaled by s."""
    def p(points):
        return polygon([(x * s, y * s) for x, y in points])

    def box(x0, y0, x1, y1, r=0.0):
        return rounded(x0 * s, y0 * s, x1 * s, y1 * s, r * s)

    w = max(1.0, s)  # an edge of one pixel at the default size
    u = w / s        # that edge in grid units
    if index == 1:  # open: a folder, its lid lifted
        back = p([(1, 3), (6, 3), (7.5, 4.5), (14, 4.5), (14, 13.5), (1, 13.5)])
        back_in = p([(1 + u, 3 + u), (6 - u / 2, 3 + u), (7.5 - u / 2, 4.5 + u), (14 - u, 4.5 + u),
                     (14 - u, 13.5 - u), (1 + u, 13.5 - u)])
        lid = p([(3.5, 7), (15.5, 7), (13.5, 13.5), (1, 13.5)])
        lid_in = p([(3.5 + u, 7 + u), (15.5 - 1.4 * u, 7 + u), (13.5 - u, 13.5 - u), (1 + 1.4 * u, 13.5 - u)])
        return outlined(back, back_in, FOLDER_EDGE, FOLDER_BACK) + outlined(lid, lid_in, FOLDER_EDGE, FOLDER)
    if index == 2:  # print: a printer with a sheet in and one out
        layers = outlined(box(4, 1, 12, 7), box(4 + u, 1 + u, 12 - u, 7), PAPER_EDGE, PAPER)
        layers += outlined(box(1, 6, 15, 12.5, 1.5), box(1 + u, 6 + u, 15 - u, 12.5 - u, 1.5 - u),
                           PRINTER_EDGE, PRINTER)
        layers += outlined(box(4, 10, 12, 15), box(4 + u, 10 + u, 12 - u, 15 - u), PAPER_EDGE, PAPER)
        layers += [(line(5.5 * s, 12 * s, 10.5 * s, 12 * s, 0.8 * w), PAPER_EDGE)]
        layers += [(rounded(12 * s, 7.5 * s, 13.5 * s, 9 * s, 0.4 * s), LIGHT)]
        return layers
    if index in (3, 4, 5, 6):  # the slide steps: triangles and a stop bar
        left = index in (3, 4)
        shift = 1.5 if index in (3, 6) else 0.0
        if left:
            tri = [(12.5 + shift / 2, 2.5), (12.5 + shift / 2, 13.5), (3.5 + shift, 8)]
        else:
            tri = [(3.5 - shift / 2, 2.5), (3.5 - shift / 2, 13.5), (12.5 - shift, 8)]
        shape = p(tri)
        if index == 3:
            shape = shape | box(2, 2.5, 4.5, 13.5)
        if index == 6:
            shape = shape | box(11.5, 2.5, 14, 13.5)
        return [(shape, ARROW_EDGE), (shrink(shape, tri, index, s, u), ARROW)]
    if index == 7:  # run the show: a screen on a stand with a play mark
        layers = [(line(8 * s, 12 * s, 8 * s, 15 * s, 1.4 * w), SCREEN_EDGE),
                  (line(4.5 * s, 15 * s, 11.5 * s, 15 * s, 1.4 * w), SCREEN_EDGE)]
        layers += outlined(box(0.5, 1.5, 15.5, 12.5, 1), box(0.5 + u, 1.5 + u, 15.5 - u, 12.5 - u, 1 - u / 2),
                           SCREEN_EDGE, SCREEN)
        play = [(6, 3.5), (6, 10.5), (11.5, 7)]
        layers += [(p(play), PLAY_EDGE),
                   (p([(6 + u, 3.5 + 1.6 * u), (6 + u, 10.5 - 1.6 * u), (11.5 - 1.8 * u, 7)]), PLAY)]
        return layers
    if index == 8:  # the home page: a house, its roof over its walls and door
        layers = outlined(box(3, 7.5, 13, 15), box(3 + u, 7.5, 13 - u, 15 - u), WALL_EDGE, WALL)
        layers += [(box(6.5, 10, 9.5, 15 - u), DOOR)]
        roof = [(0.5, 8.5), (8, 1.5), (15.5, 8.5)]
        layers += [(p(roof), ROOF_EDGE),
                   (p([(0.5 + 2.4 * u, 8.5 - u), (8, 1.5 + 1.5 * u), (15.5 - 2.4 * u, 8.5 - u)]), ROOF)]
        return layers
    return []


def shrink(shape, tri, index, s, u):
    """The inside of a step symbol, one edge width in from its outline."""
    cx = sum(x for x, _ in tri) / 3
    cy = sum(y for _, y in tri) / 3
    inner = []
    for x, y in tri:
        dx, dy = x - cx, y - cy
        length = (dx * dx + dy * dy) ** 0.5 or 1.0
        inner.append(((x - 1.8 * u * dx / length) * s, (y - 1.8 * u * dy / length) * s))
    body = polygon(inner)
    if index == 3:
        body = body | rounded((2 + u) * s, (2.5 + u) * s, (4.5 - u) * s, (13.5 - u) * s, 0)
    if index == 6:
        body = body | rounded((11.5 + u) * s, (2.5 + u) * s, (14 - u) * s, (13.5 - u) * s, 0)
    return body


def grey(colour):
    r, g, b, a = colour
    v = 0.30 * r + 0.59 * g + 0.11 * b
    v = 0.45 + 0.45 * v  # lighter and flatter, as a disabled picture looks
    return (v, v, v, a * 0.85)


COUNT = 9


def strip(size, inactive):
    s = size / 16.0
    rows = [[(0.0, 0.0, 0.0, 0.0)] * (size * COUNT) for _ in range(size)]
    for index in range(COUNT):
        layers = symbol(index, s)
        if inactive:
            layers = [(shape, grey(colour)) for shape, colour in layers]
        for y in range(size):
            row = rows[y]
            for x in range(size):
                pixel = row[index * size + x]
                for shape, colour in layers:
                    c = coverage(shape, x, y, SAMPLES)
                    if c > 0:
                        pixel = over(pixel, colour, c)
                row[index * size + x] = pixel
    return rows


FILES = {
    "Default_TB.bmp": (16, False),
    "Default_TB_Inactive.bmp": (16, True),
    "Default_TB_Large.bmp": (32, False),
    "Default_TB_Large_Inactive.bmp": (32, True),
    "Default_TB_Small.bmp": (10, False),
    "Default_TB_Small_Inactive.bmp": (10, True),
}


def main():
    check = "--check" in sys.argv[1:]
    stale = []
    for name, (size, inactive) in FILES.items():
        write_or_check(os.path.join(OUT, name), bmp32(strip(size, inactive)), check, stale)
    if stale:
        print("out of date (run scripts/make-toolbar-buttons.py): " + ", ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
