#!/usr/bin/env python3
"""Draws the texture fills of the shape pickers: data/ShapeUIRes/Texture/*.png.

Every texture is a 128 x 128 opaque tile that repeats without seams (all its
patterns are periodic over the tile). A texture's file is named after its
number, 101 upward, and the pickers list the textures in that order; their
names are the string table's texts 24955 upward, one per texture in the same
order (data/strings.txt).

Run from the repository root: scripts/make-texture-pictures.py
(--check compares the files with what the script draws).
"""
import math
import os
import random
import sys

from picturekit import png, write_or_check

SIZE = 128
FIRST_ID = 101
OUT = os.path.join("data", "ShapeUIRes", "Texture")
TAU = 2 * math.pi


def lattice(cells, seed):
    """A periodic grid of random values in 0..1, cells x cells."""
    rng = random.Random(seed)
    return [[rng.random() for _ in range(cells)] for _ in range(cells)]


def noise(grid, x, y):
    """Smooth value noise over a periodic grid; x, y in tile units 0..1."""
    cells = len(grid)
    fx, fy = x * cells, y * cells
    ix, iy = int(math.floor(fx)), int(math.floor(fy))
    tx, ty = fx - ix, fy - iy
    tx, ty = tx * tx * (3 - 2 * tx), ty * ty * (3 - 2 * ty)
    x0, x1 = ix % cells, (ix + 1) % cells
    y0, y1 = iy % cells, (iy + 1) % cells
    top = grid[y0][x0] + (grid[y0][x1] - grid[y0][x0]) * tx
    bottom = grid[y1][x0] + (grid[y1][x1] - grid[y1][x0]) * tx
    return top + (bottom - top) * ty


def fractal(seed, octaves):
    grids = [lattice(4 << i, seed + i) for i in range(octaves)]

    def value(x, y):
        total, weight, amount = 0.0, 0.0, 1.0
        for grid in grids:
            total += noise(grid, x, y) * amount
            weight += amount
            amount *= 0.5
        return total / weight

    return value


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def woven(light, dark, threads, seed):
    grain = fractal(seed, 3)

    def shade(x, y):
        u, v = x * threads, y * threads
        over = (int(u) + int(v)) % 2 == 0
        along = v if over else u
        ridge = 0.5 + 0.5 * math.cos(TAU * along)
        t = 0.35 * ridge + 0.4 * grain(x, y) + (0.15 if over else 0.0)
        return mix(light, dark, t)

    return shade


def speckled(base, spot, seed, amount):
    cloud = fractal(seed, 4)
    rng = random.Random(seed + 99)
    dots = {(rng.randrange(SIZE), rng.randrange(SIZE)) for _ in range(amount)}

    def shade(x, y):
        c = mix(base, spot, 0.6 * cloud(x, y))
        if (round(x * SIZE), round(y * SIZE)) in dots:
            c = mix(c, spot, 0.8)
        return c

    return shade


def marbled(base, vein, seed):
    turb = fractal(seed, 4)

    def shade(x, y):
        wave = math.sin(TAU * (x + 2 * y) + 6.0 * turb(x, y))
        return mix(base, vein, (1 - abs(wave)) ** 6 + 0.2 * turb(y, x))

    return shade


def wood(light, dark, rings, seed):
    turb = fractal(seed, 3)

    def shade(x, y):
        r = rings * (x + 0.15 * math.sin(TAU * y) + 0.35 * turb(x, y))
        t = (r - math.floor(r)) ** 3
        return mix(light, dark, 0.7 * t + 0.3 * turb(x * 2 % 1, y))

    return shade


def granular(light, dark, seed, grain):
    big, small = fractal(seed, 2), fractal(seed + 7, 5)
    grit = lattice(SIZE, seed + 13)

    def shade(x, y):
        g = grit[int(y * SIZE) % SIZE][int(x * SIZE) % SIZE] - 0.5
        return mix(light, dark, 0.5 * big(x, y) + 0.8 * (small(x, y) - 0.5) + 0.25 + grain * g)

    return shade


def rgb(hex_text):
    return tuple(int(hex_text[i:i + 2], 16) / 255 for i in (0, 2, 4))


# The textures in gallery order; names are in data/strings.txt.
TEXTURES = [
    woven(rgb("f1e8d6"), rgb("b9a885"), 16, 1),  # canvas
    woven(rgb("5d7fb3"), rgb("1f3560"), 32, 2),  # denim
    woven(rgb("c9b48a"), rgb("6e5632"), 8, 3),  # burlap
    speckled(rgb("f7f3ea"), rgb("b8ad98"), 4, 160),  # recycled paper
    speckled(rgb("f0dfb4"), rgb("a98b4f"), 5, 40),  # parchment
    granular(rgb("d9d2c5"), rgb("6f665c"), 6, 0.9),  # granite
    marbled(rgb("f4f2ee"), rgb("6d6a73"), 7),  # white marble
    marbled(rgb("2e5a44"), rgb("c9e2cf"), 8),  # green marble
    granular(rgb("ead2a0"), rgb("b8925a"), 9, 0.5),  # sand
    wood(rgb("e0b77c"), rgb("9a6a34"), 6, 10),  # oak
    wood(rgb("7a4b2b"), rgb("3b2111"), 8, 11),  # walnut
    speckled(rgb("c89a63"), rgb("6b4422"), 12, 400),  # cork
]


def draw(shade):
    return [[shade(x / SIZE, y / SIZE) + (1.0,) for x in range(SIZE)] for y in range(SIZE)]


def main():
    check = "--check" in sys.argv[1:]
    stale = []
    wanted = set()
    for n, shade in enumerate(TEXTURES):
        name = "%d.png" % (FIRST_ID + n)
        wanted.add(name)
        write_or_check(os.path.join(OUT, name), png(draw(shade)), check, stale)
    if check:
        extra = sorted(set(os.listdir(OUT)) - wanted) if os.path.isdir(OUT) else []
        stale += [os.path.join(OUT, name) for name in extra]
        if stale:
            print("stale texture pictures (run scripts/make-texture-pictures.py): " + ", ".join(stale),
                  file=sys.stderr)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
