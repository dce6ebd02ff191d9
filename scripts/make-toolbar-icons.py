#!/usr/bin/env python3
"""Draws the picture strips of the show's on-screen toolbar:
data/Icons/en/Common/RuzuToolbar_close.bmp (the collapsed strip) and
data/Icons/en/Common/RuzuToolbar_open.bmp (the expanded strip).

A strip is one row of 34 x 34 cells. Picture index i owns two cells side by
side, the highlighted picture first (x = 2 * i * 34) and the normal one
second. Every button is a rounded square, dark and see-through so that it
stands on any slide, lit blue while the pointer is over it, with a light
symbol. The files are 32-bit BMPs with an alpha channel.

Picture indexes (the toolbar's own numbering):
  0 back, 1 pen menu, 2 slide menu, 3 more menu, 4 forward,
  5 expand (collapsed strip) or separator (expanded strip),
  6, 7, 8 the thin pen, the thick pen, the highlighter,
  10 the pointer, 11-19 the picture cursors (finger, bulb, arrow, circle,
  cross, cat, mouse, star, stick), 23 the spotlight, 24 collapse;
  the other indexes are empty.

Run from the repository root: scripts/make-toolbar-icons.py
(--check compares the files with what the script draws).
"""
import os
import sys

from picturekit import bmp32, coverage, disc, line, over, polygon, polyline, ring, rounded, star, write_or_check

CELL = 34
SAMPLES = 4  # samples per pixel and axis
OUT = os.path.join("data", "Icons", "en", "Common")

# Colours as (red, green, blue, alpha), 0..1.
BACK_NORMAL = (0.08, 0.08, 0.09, 0.62)
BACK_LIT = (0.15, 0.43, 0.82, 0.95)
EDGE = (1.0, 1.0, 1.0, 0.28)
SYMBOL_NORMAL = (0.94, 0.94, 0.94, 0.95)
SYMBOL_LIT = (1.0, 1.0, 1.0, 1.0)
PEN_RED = (1.0, 0.12, 0.12, 1.0)
MARKER_YELLOW = (1.0, 0.92, 0.0, 0.75)


# ---- symbols ----

def caret(cx, cy):
    """The small down-pointing mark of a button that opens a menu."""
    return polygon([(cx - 3, cy - 1.5), (cx + 3, cy - 1.5), (cx, cy + 2)])


# ---- symbols: lists of (shape, colour or None for the symbol colour) ----

def pen(stroke_colour, stroke_width):
    body = line(24.5, 7.5, 14.5, 17.5, 5.0)
    tip = polygon([(12.2, 15.8), (16.2, 19.8), (10.0, 22.0)])
    stroke = polyline([(7.5, 26.5), (11.5, 24.5), (15.5, 26.5), (19.5, 24.5), (23.5, 26.5), (26.5, 25.0)],
                      stroke_width)
    return [(stroke, stroke_colour), (body | tip, None)]


def highlighter():
    band = line(8.5, 25.5, 25.5, 25.5, 5.5)
    body = polygon([(19.5, 6.0), (26.0, 12.5), (17.5, 21.0), (11.0, 14.5)])
    nib = polygon([(11.0, 14.5), (17.5, 21.0), (12.0, 22.5), (9.5, 20.0)])
    return [(band, MARKER_YELLOW), (body | nib, None)]


def symbols(index, expanded):
    if index == 0:
        return [(polygon([(21.5, 9.0), (21.5, 25.0), (10.5, 17.0)]), None)]
    if index == 4:
        return [(polygon([(12.5, 9.0), (12.5, 25.0), (23.5, 17.0)]), None)]
    if index == 1:
        return [(line(22.5, 7.5, 13.0, 17.0, 4.0) | polygon([(11.0, 15.5), (14.5, 19.0), (9.0, 21.0)]), None),
                (caret(22.5, 23.5), None)]
    if index == 2:
        frame = rounded(8.5, 9.0, 25.5, 21.0, 1.5) - rounded(10.5, 11.0, 23.5, 19.0, 0.5)
        return [(frame | line(12.0, 15.0, 22.0, 15.0, 1.5), None), (caret(17.0, 25.0), None)]
    if index == 3:
        return [(disc(11.0, 15.5, 2.2) | disc(17.0, 15.5, 2.2) | disc(23.0, 15.5, 2.2), None),
                (caret(17.0, 23.5), None)]
    if index == 5 and not expanded:
        return [(polyline([(10.0, 10.5), (16.5, 17.0), (10.0, 23.5)], 2.6)
                 | polyline([(17.5, 10.5), (24.0, 17.0), (17.5, 23.5)], 2.6), None)]
    if index == 24:
        return [(polyline([(24.0, 10.5), (17.5, 17.0), (24.0, 23.5)], 2.6)
                 | polyline([(16.5, 10.5), (10.0, 17.0), (16.5, 23.5)], 2.6), None)]
    if index == 6:
        return pen(PEN_RED, 1.6)
    if index == 7:
        return pen(PEN_RED, 3.2)
    if index == 8:
        return highlighter()
    if index == 10:
        return [(polygon([(11.0, 6.5), (11.0, 25.5), (15.5, 21.3), (18.8, 28.0), (22.0, 26.5), (18.8, 20.0),
                          (24.5, 19.8)]), None)]
    if index == 11:  # finger
        return [(line(15.0, 8.5, 15.0, 17.0, 4.2) | rounded(11.0, 15.0, 24.0, 27.0, 3.5)
                 | line(20.0, 15.5, 20.0, 17.0, 3.8), None)]
    if index == 12:  # bulb
        glass = disc(17.0, 14.0, 6.8) | polygon([(13.0, 18.0), (21.0, 18.0), (20.0, 22.0), (14.0, 22.0)])
        base = rounded(14.0, 23.0, 20.0, 25.0, 0.8) | rounded(15.0, 25.8, 19.0, 27.6, 0.8)
        return [(glass | base, None)]
    if index == 13:  # arrow
        return [(line(24.5, 24.5, 14.0, 14.0, 4.0) | polygon([(8.5, 8.5), (21.0, 10.0), (10.0, 21.0)]), None)]
    if index == 14:  # circle
        return [(ring(17.0, 17.0, 8.0, 2.8), None)]
    if index == 15:  # cross
        return [(line(10.5, 10.5, 23.5, 23.5, 3.4) | line(23.5, 10.5, 10.5, 23.5, 3.4), None)]
    if index == 16:  # cat
        head = disc(17.0, 19.0, 7.5) | polygon([(10.0, 17.0), (10.5, 7.5), (16.0, 13.0)]) \
            | polygon([(24.0, 17.0), (23.5, 7.5), (18.0, 13.0)])
        eyes = disc(14.0, 18.5, 1.3) | disc(20.0, 18.5, 1.3)
        return [(head - eyes, None)]
    if index == 17:  # mouse
        body = rounded(11.5, 8.0, 22.5, 27.0, 5.5) - rounded(13.3, 9.8, 20.7, 25.2, 3.7)
        return [(body | line(17.0, 9.0, 17.0, 14.5, 1.6) | line(17.0, 8.5, 17.0, 5.5, 1.4), None)]
    if index == 18:
        return [(star(17.0, 17.5, 10.0, 4.2), None)]
    if index == 19:  # pointing stick
        return [(line(12.0, 22.0, 24.0, 10.0, 2.2) | disc(24.5, 9.5, 2.6) | line(8.0, 26.0, 13.0, 21.0, 4.6),
                 None)]
    if index == 23:  # spotlight: a soft disc of light
        return [(disc(17.0, 17.0, 9.5), (1.0, 1.0, 0.85, 0.30)), (disc(17.0, 17.0, 7.5), (1.0, 1.0, 0.85, 0.55)),
                (disc(17.0, 17.0, 5.5), None)]
    return None


# ---- drawing ----

def draw_cell(index, lit, expanded):
    """The rows of one cell: lists of (r, g, b, a) floats."""
    pixels = [[(0.0, 0.0, 0.0, 0.0)] * CELL for _ in range(CELL)]
    if expanded and index == 5:
        # A separator: a thin upright groove, dark beside light so that it
        # shows on light and dark slides; the same lit or not.
        layers = [(line(16.2, 9.0, 16.2, 25.0, 1.4), (0.0, 0.0, 0.0, 0.45)),
                  (line(17.6, 9.0, 17.6, 25.0, 1.4), (1.0, 1.0, 1.0, 0.7))]
    else:
        drawn = symbols(index, expanded)
        if drawn is None:
            return pixels
        plate = rounded(2.0, 2.0, 32.0, 32.0, 6.0)
        edge = plate - rounded(3.0, 3.0, 31.0, 31.0, 5.0)
        symbol = SYMBOL_LIT if lit else SYMBOL_NORMAL
        layers = [(plate, BACK_LIT if lit else BACK_NORMAL), (edge, EDGE)]
        layers += [(shape, colour or symbol) for shape, colour in drawn]
    for y in range(CELL):
        row = pixels[y]
        for x in range(CELL):
            for shape, colour in layers:
                c = coverage(shape, x, y, SAMPLES)
                if c > 0:
                    row[x] = over(row[x], colour, c)
    return pixels


def strip(count, expanded):
    rows = [[] for _ in range(CELL)]
    for index in range(count):
        for lit in (True, False):
            cell = draw_cell(index, lit, expanded)
            for y in range(CELL):
                rows[y].extend(cell[y])
    return rows


FILES = {
    "RuzuToolbar_close.bmp": (6, False),
    "RuzuToolbar_open.bmp": (25, True),
}


def main():
    check = "--check" in sys.argv[1:]
    stale = []
    for name, (count, expanded) in FILES.items():
        write_or_check(os.path.join(OUT, name), bmp32(strip(count, expanded)), check, stale)
    if stale:
        print("out of date (run scripts/make-toolbar-icons.py): " + ", ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
