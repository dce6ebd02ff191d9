#!/usr/bin/env python3
"""The toolbar's pictures on a display of scale 2 (GDK_SCALE=2), on a virtual
X display.

On such a display every logical pixel is two by two device pixels. The
toolbar's small buttons then draw the 32-pixel strip's pictures pixel for
pixel into their 16-pixel places: the screenshot holds the strip's cells
exactly, where a 16-pixel picture blown up to twice its size would be
blurred. The test looks for each picture of the strip in the window's
screenshot (its opaque pixels, each within a small tolerance) and wants
several found. The program must end with status 0.

Every wait polls with a time limit. The test is skipped (status 77) only when
Xvfb, xdotool or import is missing or the X server cannot start.
"""
import os
import struct
import subprocess
import sys

from xdisplay import close_window, expect_deck_window, expect_window, fail, poll, run_on_display, screenshot, steady_shot, xdotool

# Where the shot is written for a look, when the variable names a folder.
SHOTS = os.environ.get("QEL_SCALE_SHOTS")
CELL = 32
TOLERANCE = 6


def read_strip(path):
    """The strip's pixels as rows of (blue, green, red, alpha), top row
    first, from a 32-bit BMP."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:2] != b"BM":
        fail("%s is no BMP" % path)
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height = struct.unpack_from("<ii", data, 18)
    bpp = struct.unpack_from("<H", data, 28)[0]
    if bpp != 32:
        fail("%s has %d bits per pixel" % (path, bpp))
    rows = []
    for r in range(abs(height)):
        start = offset + r * width * 4
        rows.append([tuple(data[start + x * 4:start + x * 4 + 4]) for x in range(width)])
    if height > 0:
        rows.reverse()
    return width, abs(height), rows


def cell_pixels(strip, index):
    """The opaque pixels of a cell: (x, y, (red, green, blue))."""
    _, height, rows = strip
    found = []
    for y in range(min(height, CELL)):
        for x in range(CELL):
            b, g, r, a = rows[y][index * CELL + x]
            if a == 255:
                found.append((x, y, (r, g, b)))
    return found


def find_cell(shot, pixels, top, bottom):
    """Where in the screenshot's rows top..bottom the cell's opaque pixels all
    are (each channel within TOLERANCE), or None."""
    width, height, rows = shot
    ax, ay, anchor = pixels[0]

    def near(row, x, colour):
        return all(abs(row[x * 3 + i] - colour[i]) <= TOLERANCE for i in range(3))

    for y in range(max(top, ay), min(bottom, height - CELL + ay)):
        row = rows[y]
        for x in range(ax, width - CELL + ax):
            if not near(row, x, anchor):
                continue
            ox, oy = x - ax, y - ay
            if all(near(rows[oy + py], ox + px, colour) for px, py, colour in pixels):
                return ox, oy
    return None


def run(args, tmp):
    env = dict(args.env, GDK_SCALE="2")
    strip = read_strip(os.path.join(args.data, "Buttons", "Default", "Default_TB_Large.bmp"))
    cells = [cell_pixels(strip, i) for i in range(strip[0] // CELL)]
    deck = os.path.abspath(os.path.join(args.samples, "welcome.pptx"))
    viewer = subprocess.Popen([args.viewer, deck], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    window = expect_deck_window("^welcome.pptx - ", env, viewer, "the viewer's window did not appear")
    # Device pixels: 600 x 450 logical pixels, the whole window on the screen.
    xdotool(env, "windowmove", window, "0", "0")
    xdotool(env, "windowsize", window, "1200", "900")
    poll(lambda: (screenshot(window, env) or [0])[0] == 1200, "the window did not take its size")
    shot = steady_shot(window, env)
    if SHOTS:
        os.makedirs(SHOTS, exist_ok=True)
        subprocess.run(["import", "-window", window, os.path.join(SHOTS, "scale2.png")], env=env, timeout=60)
    # The bars stand in the window's top 120 device pixels.
    found = {}
    for index, pixels in enumerate(cells):
        if len(pixels) < CELL * CELL // 8:
            continue  # the blank cell and nearly empty ones prove nothing
        place = find_cell(shot, pixels, 0, 160)
        if place:
            found[index] = place
    if len(found) < 3:
        fail("only %d of the strip's 32-pixel pictures show pixel for pixel at scale 2: %r" % (len(found), found))
    for index, (x, y) in found.items():
        if x % 2 or y % 2:
            fail("picture %d lies at device pixel %d,%d, off the logical grid" % (index, x, y))
    close_window(viewer, window, env, "closing the window at scale 2")
    print("toolbar scale window test passed: pictures %r" % found)
    return 0


def main():
    return run_on_display("toolbar-scale-window-", run)


if __name__ == "__main__":
    sys.exit(main())
