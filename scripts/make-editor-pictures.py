#!/usr/bin/env python3
"""Draws the shape editor's pointer shapes and handle pictures:
data/ShapeEditorRes/.

Pointers (cursor-NNN.png, 32 x 32, by the editor's cursor number): white
shapes with a black outline, or black strokes with a white rim, so that
they show on dark and light slides. cursors.txt lists each pointer's
picture with its hot spot ("number file x y"). The editor's pointers that
the window system has a standard shape for (moving, drawing, text, no
drop, links, waiting) have no picture here.

Handles (handle-NNN.png, 9 x 9, by the handle picture number 101 to 112):
the sizing, rotation and crop handles, active and inactive.

Run from the repository root: scripts/make-editor-pictures.py
(--check compares the files with what the script draws).
"""
import math
import os
import sys

from picturekit import disc, line, png, polygon, polyline, render, rounded, write_or_check

OUT = os.path.join("data", "ShapeEditorRes")
SIZE = 32
SAMPLES = 4

WHITE = (1.0, 1.0, 1.0, 1.0)
BLACK = (0.0, 0.0, 0.0, 1.0)


def closed(points, width):
    return polyline(points + points[:1], width)


def outlined(points, width=1.3):
    """A white polygon with a black outline."""
    return [(polygon(points), WHITE), (closed(points, width), BLACK)]


def rimmed(make, width=2.0):
    """Black strokes (make(width) gives the shape) on a white rim."""
    return [(make(width + 2.2), WHITE), (make(width), BLACK)]


def grown_box(x0, y0, x1, y1, r, d):
    return rounded(x0 - d, y0 - d, x1 + d, y1 + d, r + d)


def boxes(parts):
    """White rounded boxes with a black outline, each (x0, y0, x1, y1, r)."""
    outline = None
    fill = None
    for x0, y0, x1, y1, r in parts:
        g = grown_box(x0, y0, x1, y1, r, 1.2)
        f = rounded(x0, y0, x1, y1, r)
        outline = g if outline is None else outline | g
        fill = f if fill is None else fill | f
    return [(outline, BLACK), (fill, WHITE)]


# The ordinary pointer, its tip on (1, 1).
ARROW = [(1.5, 1.5), (1.5, 21), (6.3, 16.6), (9.6, 24.2), (12.6, 23), (9.4, 15.5), (15.6, 15.5)]


def arrow_with(badge):
    return outlined(ARROW) + badge


def four_way(cx, cy, reach, width):
    """Four arrows out of a point."""
    head = min(4.0, reach * 0.35)

    def make(w):
        shape = line(cx - reach, cy, cx + reach, cy, w) | line(cx, cy - reach, cx, cy + reach, w)
        for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
            tx, ty = cx + dx * reach, cy + dy * reach
            px, py = -dy, dx
            shape = shape | polyline([(tx - dx * head + px * head, ty - dy * head + py * head), (tx, ty),
                                      (tx - dx * head - px * head, ty - dy * head - py * head)], w)
        return shape

    return rimmed(make, width)


def plus_badge(cx, cy, half):
    box = [(cx - half, cy - half), (cx + half, cy - half), (cx + half, cy + half), (cx - half, cy + half)]
    return outlined(box, 1.2) + [(line(cx - half + 2.2, cy, cx + half - 2.2, cy, 1.6), BLACK),
                                 (line(cx, cy - half + 2.2, cx, cy + half - 2.2, 1.6), BLACK)]


def rotate_arrow():
    cx, cy, r = 15.5, 15.5, 9.0
    start, end = math.radians(-60), math.radians(220)
    steps = 40
    arc = [(cx + r * math.cos(start + (end - start) * i / steps), cy + r * math.sin(start + (end - start) * i / steps))
           for i in range(steps + 1)]
    tx, ty = arc[-1]
    # The arrowhead at the arc's end, pointing along the turn.
    a = end + math.pi / 2
    ux, uy = math.cos(a), math.sin(a)
    px, py = -uy, ux
    head = [(tx + ux * 4.5, ty + uy * 4.5), (tx + px * 4.5 - ux * 1.5, ty + py * 4.5 - uy * 1.5),
            (tx - px * 4.5 - ux * 1.5, ty - py * 4.5 - uy * 1.5)]
    return rimmed(lambda w: polyline(arc, w)) + [(closed(head, 3.4), WHITE), (polygon(head), BLACK)]


def crop_mark(flip_x, flip_y):
    """The crop corner: two thick bars meeting at (15.5, 15.5)."""
    def f(points):
        return [(31 - x if flip_x else x, 31 - y if flip_y else y) for x, y in points]

    bar = f([(12, 12), (27, 12), (27, 16), (16, 16), (16, 27), (12, 27)])
    return outlined(bar, 1.2)


def crop_edge(vertical):
    points = [(4, 12), (27, 12), (27, 16), (17.5, 16), (17.5, 24), (13.5, 24), (13.5, 16), (4, 16)]
    if vertical:
        points = [(y, x) for x, y in points]
    return outlined(points, 1.2)


def point_square(cx, cy, half=3.0):
    box = [(cx - half, cy - half), (cx + half, cy - half), (cx + half, cy + half), (cx - half, cy + half)]
    return [(closed(box, 3.2), WHITE), (polygon(box), BLACK)]


def small_plus(cx, cy, half):
    return rimmed(lambda w: line(cx - half, cy, cx + half, cy, w) | line(cx, cy - half, cx, cy + half, w), 1.6)


def small_cross(cx, cy, half):
    return rimmed(lambda w: line(cx - half, cy - half, cx + half, cy + half, w)
                  | line(cx + half, cy - half, cx - half, cy + half, w), 1.6)


def pencil():
    # Along the diagonal from the tip (2, 29) up to the right.
    body = [(4.5, 23.5), (22, 6), (26, 10), (8.5, 27.5)]
    tip = [(2, 29.5), (4.5, 23.5), (8.5, 27.5)]
    cap = [(22, 6), (24.5, 3.5), (28.5, 7.5), (26, 10)]
    return outlined(body, 1.2) + outlined(cap, 1.2) + [(polygon(tip), BLACK)]


def eraser():
    block = [(3, 22), (16, 9), (25, 18), (12, 31)]
    band = [(3, 22), (8, 17), (17, 26), (12, 31)]
    return outlined(block, 1.2) + [(polygon(band), BLACK)]


def connect():
    def make(w):
        return (line(15.5, 2, 15.5, 11, w) | line(15.5, 20, 15.5, 29, w) | line(2, 15.5, 11, 15.5, w)
                | line(20, 15.5, 29, 15.5, w))

    box = [(12.5, 12.5), (18.5, 12.5), (18.5, 18.5), (12.5, 18.5)]
    return rimmed(make, 1.6) + [(closed(box, 3.4), WHITE), (closed(box, 1.4), BLACK)]


def vertical_beam():
    def make(w):
        return (line(6, 15.5, 25, 15.5, w) | line(6, 11, 6, 20, w) | line(25, 11, 25, 20, w))

    return rimmed(make, 1.6)


def hand(closed_hand):
    palm = (8, 14, 24, 28, 4)
    if closed_hand:
        fingers = [(9, 10, 12.6, 17, 1.8), (13.2, 9, 16.8, 17, 1.8), (17.4, 9.5, 21, 17, 1.8),
                   (21.6, 11, 24.6, 18, 1.5)]
        thumb = (4.5, 15, 10, 19, 2)
    else:
        fingers = [(9, 5, 12.2, 17, 1.6), (12.8, 3, 16, 17, 1.6), (16.6, 4, 19.8, 17, 1.6),
                   (20.4, 7, 23.4, 18, 1.5)]
        thumb = (3, 14, 9, 18.5, 2)
    return boxes([palm, thumb] + fingers)


def eyedropper():
    def make(w):
        return line(3, 29, 19, 13, w)

    bulb = [(18, 8), (23.5, 2.5), (29.5, 8.5), (24, 14)]
    collar = [(15.5, 12.5), (19.5, 8.5), (23.5, 12.5), (19.5, 16.5)]
    return rimmed(make, 2.4) + outlined(bulb, 1.2) + outlined(collar, 1.2)


def brush_badge():
    bristles = [(18.5, 21), (28.5, 21), (29.5, 30), (17.5, 30)]
    return (rimmed(lambda w: line(23.5, 13, 23.5, 20, w), 2.2) + [(closed(bristles, 3.2), WHITE),
                                                                   (polygon(bristles), BLACK)]
            + [(line(21, 24, 21, 29.5, 0.8), WHITE), (line(26, 24, 26, 29.5, 0.8), WHITE)])


def dotted_box():
    x0, y0, x1, y1 = 15.5, 17.5, 29.5, 29.5
    centres = []
    for x in range(0, 15, 3):
        centres += [(x0 + x, y0), (x0 + x, y1)]
    for y in range(3, 12, 3):
        centres += [(x0, y0 + y), (x1, y0 + y)]
    rim = dots = None
    for cx, cy in centres:
        r, d = disc(cx, cy, 1.9), disc(cx, cy, 0.9)
        rim = r if rim is None else rim | r
        dots = d if dots is None else dots | d
    return [(rim, WHITE), (dots, BLACK)]


# The editor's cursors drawn here: number -> (layers, hot spot).
CURSORS = {
    201: (arrow_with(four_way(23, 23, 7.5, 1.4)), (1, 1)),  # over an object that moves
    202: (rotate_arrow(), (15, 15)),  # rotating
    204: (arrow_with(plus_badge(24, 24, 6)), (1, 1)),  # copying while dragging
    205: (crop_mark(False, False), (13, 13)),  # cropping at the top-left or bottom-right corner
    206: (crop_mark(True, False), (18, 13)),  # cropping at the top-right or bottom-left corner
    207: (crop_edge(False), (15, 13)),  # cropping at the top or bottom edge
    208: (crop_edge(True), (13, 15)),  # cropping at the left or right edge
    209: (outlined([(1.5, 1.5), (1.5, 15), (5, 11.8), (11.5, 11.8)]) + point_square(18, 18, 3.2), (1, 1)),  # adjusting
    210: (four_way(15.5, 15.5, 12, 1.4) + point_square(15.5, 15.5), (15, 15)),  # moving a point
    211: (point_square(12, 12) + small_plus(23, 23, 5), (12, 12)),  # adding a point
    212: (point_square(12, 12) + small_cross(23, 23, 4.5), (12, 12)),  # deleting a point
    213: (pencil(), (2, 29)),  # drawing freehand
    214: (eraser(), (4, 24)),  # erasing
    215: (connect(), (15, 15)),  # connecting
    217: (vertical_beam(), (15, 15)),  # text in vertical lines
    219: (hand(False), (15, 15)),  # ready to grab
    220: (hand(True), (15, 15)),  # grabbing
    221: (eyedropper(), (3, 28)),  # picking a colour
    222: (arrow_with(brush_badge()), (1, 1)),  # copying a format
    224: (arrow_with(dotted_box()), (1, 1)),  # selecting within
}


def handle(kind):
    """The handle pictures, 101 to 112 (kinds 0 to 11)."""
    c = 4.5
    blue = (0.16, 0.33, 0.62, 1.0)
    grey = (0.45, 0.45, 0.45, 1.0)
    light = (0.85, 0.85, 0.85, 1.0)
    green = (0.2, 0.7, 0.3, 1.0)
    yellow = (1.0, 0.85, 0.1, 1.0)
    square = [(1, 1), (8, 1), (8, 8), (1, 8)]
    diamond = [(c, 0.5), (8.5, c), (c, 8.5), (0.5, c)]
    if kind == 0:
        return [(disc(c, c, 4.2), blue), (disc(c, c, 3.0), WHITE)]
    if kind == 1:
        return [(disc(c, c, 4.2), blue), (disc(c, c, 3.0), green)]
    if kind == 2:
        return [(polygon(square), blue), (polygon([(2.2, 2.2), (6.8, 2.2), (6.8, 6.8), (2.2, 6.8)]), WHITE)]
    if kind == 3:
        return [(polygon(diamond), (0.3, 0.3, 0.3, 1.0)), (polygon([(c, 1.9), (7.1, c), (c, 7.1), (1.9, c)]), yellow)]
    if kind == 4:
        return [(disc(c, c, 4.2), grey), (disc(c, c, 3.0), light)]
    if kind == 5:
        return [(disc(c, c, 4.2), grey), (disc(c, c, 3.0), (0.6, 0.8, 0.62, 1.0))]
    if kind == 6:
        return [(polygon(square), grey), (polygon([(2.2, 2.2), (6.8, 2.2), (6.8, 6.8), (2.2, 6.8)]), light)]
    if kind == 7:
        return [(polygon(diamond), blue), (polygon([(c, 1.9), (7.1, c), (c, 7.1), (1.9, c)]), WHITE)]
    if kind == 8:
        return [(disc(c, c, 4.2), WHITE), (disc(c, c, 3.0), blue)]
    if kind == 9:
        return [(polygon(square), WHITE), (polygon([(2.2, 2.2), (6.8, 2.2), (6.8, 6.8), (2.2, 6.8)]), blue)]
    if kind == 10:
        return [(polygon([(1.5, 1.5), (7.5, 1.5), (7.5, 7.5), (1.5, 7.5)]), WHITE),
                (polygon([(2.5, 2.5), (6.5, 2.5), (6.5, 6.5), (2.5, 6.5)]), BLACK)]
    return [(polygon([(0, 0), (9, 0), (9, 9), (0, 9)]), WHITE), (polygon(square), BLACK)]


def main():
    check = "--check" in sys.argv[1:]
    stale = []
    listing = ["# The editor's pointer pictures: number, file, hot spot x and y (pixels from the top left)."]
    for number, (layers, (hx, hy)) in sorted(CURSORS.items()):
        name = "cursor-%d.png" % number
        write_or_check(os.path.join(OUT, name), png(render(layers, SIZE, SIZE, SAMPLES)), check, stale)
        listing.append("%d %s %d %d" % (number, name, hx, hy))
    write_or_check(os.path.join(OUT, "cursors.txt"), ("\n".join(listing) + "\n").encode(), check, stale)
    for kind in range(12):
        name = "handle-%d.png" % (101 + kind)
        write_or_check(os.path.join(OUT, name), png(render(handle(kind), 9, 9, SAMPLES)), check, stale)
    if stale:
        print("out of date (run scripts/make-editor-pictures.py): " + ", ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
