#!/usr/bin/env python3
"""A colour picker and a table picker dropped down from a bar in a real
window on a virtual X display.

The test program shows one bar with a colour button and a table button and
prints every command it receives with the value it reads back ("pick colour
RRGGBB", "pick table CxR"). The test opens the colour grid with a click,
checks that its cells are drawn in their colours, clicks the red cell and
sees "pick colour FF0000" and the pop-up close; opens it again, walks one
cell right with the arrow keys and picks with Return ("FFC000"). Then it
opens the table grid on the button's arrow, checks the grid's cells, moves
over the third column of the second row (the hover arrives without the
pop-up closing), clicks and sees "pick table 3x2"; opened again, Right,
Right, Right, Down, Down and Return give "pick table 3x3". Then it opens the third
button's drop-down, presses its size grip at the pop-up's far corner and
drags it right and down: the content is given the larger size ("content
WxH") and the pop-up window grows with it. Last it opens the Find drop-down,
whose edit box a screen reader's hit test answers with the box's own object
and whose button with the entry's. Q ends the program, which must
end with status 0 and no sanitizer report.

With PICKER_SHOTS set to a folder, the screen is saved there as PNG at each
step for a person to look at.

Every wait polls with a time limit. The test is skipped (status 77) only when
Xvfb, xdotool or import is missing or the X server cannot start.
"""
import argparse
import os
import queue
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "app"))
from xdisplay import (SKIP, WAIT, fail, find_window, geometry, pixel, popups, shot_of, start_xvfb,  # noqa: E402
                      wait_popups)

# The table grid's layout inside its pop-up (the control's own constants).
TABLE_CELL, TABLE_GAP, TABLE_CAPTION, TABLE_MARGIN = 18, 2, 24, 4


class Program:
    """The test program with its output lines read on a thread."""

    def __init__(self, path, env):
        self.proc = subprocess.Popen([path], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        # Every line expect read, in order.
        self.seen = []
        self.lines = queue.Queue()
        self.err = []
        threading.Thread(target=self._read, args=(self.proc.stdout, self.lines.put), daemon=True).start()
        # What the program wrote on standard error is all read once this
        # reader ends (at the end of the stream, when the program ends).
        self.err_reader = threading.Thread(target=self._read, args=(self.proc.stderr, self.err.append), daemon=True)
        self.err_reader.start()

    @staticmethod
    def _read(stream, put):
        for line in iter(stream.readline, b""):
            put(line.decode(errors="replace").rstrip("\n"))

    def expect(self, prefix, what):
        """The next line that starts with prefix; other lines are skipped."""
        deadline = time.time() + WAIT
        while time.time() < deadline:
            try:
                line = self.lines.get(timeout=0.5)
            except queue.Empty:
                if self.proc.poll() is not None:
                    fail("%s: the program ended (status %s)\n%s" % (what, self.proc.returncode,
                                                                   "\n".join(self.err[-40:])))
                continue
            self.seen.append(line)
            if line.startswith(prefix):
                return line
        self.proc.kill()
        fail(what + ": no line starting with %r" % prefix)

    def drain(self):
        lines = []
        while True:
            try:
                lines.append(self.lines.get_nowait())
            except queue.Empty:
                return lines


def xdo(env, *args):
    subprocess.run(["xdotool"] + [str(a) for a in args], env=env, check=True, capture_output=True, timeout=30)


def find_block(shot, colour, size=8):
    """The centre of the first size x size block of exactly the colour."""
    width, height, _ = shot
    for y in range(0, height - size):
        for x in range(0, width - size):
            if pixel(shot, x, y) != colour:
                continue
            if all(pixel(shot, x + dx, y + dy) == colour for dx in range(size) for dy in range(size)):
                return x + size // 2, y + size // 2
    return None


def save(env, shots, name):
    if shots:
        subprocess.run(["import", "-window", "root", os.path.join(shots, name + ".png")], env=env,
                       capture_output=True, timeout=60)


def test(args, env, shots):
    program = Program(args.program, env)
    items = {}
    margins = None
    while len(items) < 5 or margins is None:
        line = program.expect("", "start-up")
        parts = line.split()
        if parts[0] == "item":
            items[int(parts[1])] = tuple(int(v) for v in parts[2:6])
        elif parts[0] == "margins":
            margins = (int(parts[1]), int(parts[2]))
    program.expect("ready", "start-up")
    window = find_window("^Picker Bar Test$", env, time.time() + WAIT)
    if not window:
        program.proc.kill()
        fail("the test window did not appear")
    colour_item, table_item = items[31201], items[31202]
    save(env, shots, "0-bar")

    # The colour grid with the mouse.
    cx, cy = (colour_item[0] + colour_item[2]) // 2, (colour_item[1] + colour_item[3]) // 2
    xdo(env, "mousemove", "--window", window, cx, cy, "click", 1)
    popup = wait_popups(env, 1, "a click on the colour button")[0]
    shot = shot_of(popup, env)
    save(env, shots, "1-colour-grid")
    red = find_block(shot, (255, 0, 0))
    if not red:
        fail("the colour grid shows no red cell")
    # The grid is a grid: the white cell left of black left of dark red, the
    # yellow cell two cells right of the red one, all on one row.
    step = 19
    for dx, colour in ((-3 * step, (255, 255, 255)), (-2 * step, (0, 0, 0)), (-step, (192, 0, 0)),
                       (2 * step, (255, 255, 0))):
        got = pixel(shot, red[0] + dx, red[1])
        if got != colour:
            fail("the cell %d pixels from the red one is %r, not %r" % (dx, got, colour))
    px, py, _, _ = geometry(popup, env)
    xdo(env, "mousemove", px + red[0], py + red[1], "sleep", 0.2, "click", 1)
    line = program.expect("pick colour", "a click on the red cell")
    if line != "pick colour FF0000":
        fail("the red cell picked %r" % line)
    wait_popups(env, 0, "the colour pick")

    # The colour grid with the keys: the walk starts at the current colour.
    xdo(env, "mousemove", "--window", window, cx, cy, "click", 1)
    wait_popups(env, 1, "the colour button again")
    xdo(env, "mousemove", "--window", window, 400, 150)
    xdo(env, "key", "Right")
    xdo(env, "key", "Right")
    save(env, shots, "2-colour-keys")
    before_keys = len(program.seen)
    xdo(env, "key", "Return")
    line = program.expect("pick colour", "Return in the colour grid")
    if line != "pick colour FFC000":
        fail("the keys picked %r" % line)
    wait_popups(env, 0, "the colour pick with the keys")
    # The button's face and the window show the colour picked.
    shot = shot_of(window, env)
    if not find_block(shot, (255, 192, 0), 20):
        fail("the window does not show the colour picked")

    # The table grid with the mouse, opened on the button's arrow.
    tx, ty = table_item[2] - 4, (table_item[1] + table_item[3]) // 2
    xdo(env, "mousemove", "--window", window, tx, ty, "click", 1)
    popup = wait_popups(env, 1, "a click on the table button's arrow")[0]
    px, py, pw, ph = geometry(popup, env)
    shot = shot_of(popup, env)
    save(env, shots, "3-table-grid")

    def cell_centre(col, row):
        return (margins[0] + TABLE_MARGIN + col * (TABLE_CELL + TABLE_GAP) + TABLE_CELL // 2,
                margins[1] + TABLE_CAPTION + row * (TABLE_CELL + TABLE_GAP) + TABLE_CELL // 2)

    # Every cell of the 6 x 5 grid is one plain colour with a frame, the gaps
    # between cells another.
    inside = pixel(shot, *cell_centre(0, 0))
    for col in range(6):
        for row in range(5):
            x, y = cell_centre(col, row)
            if pixel(shot, x, y) != inside:
                fail("table cell %d,%d is %r, not %r" % (col, row, pixel(shot, x, y), inside))
    edge = pixel(shot, cell_centre(0, 0)[0] - TABLE_CELL // 2, cell_centre(0, 0)[1])
    if edge == inside:
        fail("the table grid's cells have no frame")
    # The grid is 6 cells wide: nothing is drawn right of the sixth.
    beyond = pixel(shot, cell_centre(6, 0)[0] - TABLE_CELL // 2, cell_centre(6, 0)[1])
    if beyond == edge:
        fail("the table grid shows more than 6 columns")
    # The pointer comes in two moves: the first move into a pop-up that just
    # opened is only noted (the pointer may have rested where it came up).
    x, y = cell_centre(2, 1)
    xdo(env, "mousemove", px + x - 2, py + y)
    xdo(env, "mousemove", px + x, py + y)
    hover = program.expect("hover table", "the pointer over the table grid")
    if popups(env) != [popup]:
        fail("hovering the table grid closed it")
    save(env, shots, "4-table-hover")
    swept = shot_of(popup, env)
    if pixel(swept, *cell_centre(2, 1)) == inside or pixel(swept, *cell_centre(3, 1)) != inside:
        fail("the swept cells are not highlighted (%s)" % hover)
    xdo(env, "click", 1)
    line = program.expect("pick table", "a click in the table grid")
    if line != "pick table 3x2":
        fail("the click picked %r" % line)
    wait_popups(env, 0, "the table pick")

    # The table grid with the keys.
    xdo(env, "mousemove", "--window", window, tx, ty, "click", 1)
    wait_popups(env, 1, "the table button again")
    xdo(env, "mousemove", "--window", window, 400, 150)
    for key in ("Right", "Right", "Right", "Down", "Down"):
        xdo(env, "key", key)
    save(env, shots, "5-table-keys")
    xdo(env, "key", "Return")
    line = program.expect("pick table", "Return in the table grid")
    # The colour drop-down closed by the keys told the frame once.
    closed = program.seen[before_keys:].count("closed colour")
    if closed != 1:
        fail("the colour drop-down closed by Return told the frame %d times" % closed)
    if line != "pick table 3x3":
        fail("the keys picked %r" % line)
    wait_popups(env, 0, "the table pick with the keys")

    # The image button's grid shows the pictures of its bitmap, green then
    # blue; a click on the blue one picks it and the button shows it.
    image_item = items[31204]
    xdo(env, "mousemove", "--window", window, (image_item[0] + image_item[2]) // 2,
        (image_item[1] + image_item[3]) // 2, "click", 1)
    popup = wait_popups(env, 1, "a click on the image button")[0]
    shot = shot_of(popup, env)
    save(env, shots, "6-image-grid")
    green = find_block(shot, (0, 200, 0))
    blue = find_block(shot, (0, 0, 200))
    if not green or not blue:
        fail("the image grid does not show its pictures (green %r, blue %r)" % (green, blue))
    if not (blue[0] > green[0] and abs(blue[1] - green[1]) <= 1):
        fail("the blue picture is not right of the green one (%r, %r)" % (green, blue))
    px, py, _, _ = geometry(popup, env)
    xdo(env, "mousemove", px + blue[0], py + blue[1], "sleep", 0.2, "click", 1)
    line = program.expect("pick image", "a click on the blue picture")
    if line != "pick image 1":
        fail("the blue picture picked %r" % line)
    wait_popups(env, 0, "the image pick")
    deadline = time.time() + WAIT
    while time.time() < deadline:
        face = shot_of(window, env)
        spot = find_block(face, (0, 0, 200))
        if spot and image_item[0] <= spot[0] < image_item[2] and image_item[1] <= spot[1] < image_item[3]:
            break
        time.sleep(0.2)
    else:
        fail("the image button does not show the picture picked")

    # The drop-down's size grip dragged right and down grows its content and
    # its pop-up.
    grip_item = items[31203]
    xdo(env, "mousemove", "--window", window, (grip_item[0] + grip_item[2]) // 2,
        (grip_item[1] + grip_item[3]) // 2, "click", 1)
    popup = wait_popups(env, 1, "a click on the sized drop-down")[0]
    px, py, pw, ph = geometry(popup, env)
    save(env, shots, "7-grip-before")
    xdo(env, "mousemove", px + pw - 4, py + ph - 4, "sleep", 0.2, "mousedown", 1)
    for step in range(1, 5):
        xdo(env, "mousemove", px + pw - 4 + 15 * step, py + ph - 4 + 10 * step, "sleep", 0.1)
    xdo(env, "mouseup", 1)
    size = None
    deadline = time.time() + WAIT
    while time.time() < deadline and size != (180, 100):
        line = program.expect("content", "dragging the size grip")
        size = tuple(int(v) for v in line.split()[1].split("x"))
    if size != (180, 100):
        fail("the content was given %r, not 180x100" % (size,))
    deadline = time.time() + WAIT
    while time.time() < deadline:
        _, _, grown_w, grown_h = geometry(popup, env)
        if grown_w >= pw + 60 and grown_h >= ph + 40:
            break
        time.sleep(0.2)
    else:
        fail("the pop-up stayed %dx%d (was %dx%d)" % (grown_w, grown_h, pw, ph))
    save(env, shots, "8-grip-after")
    xdo(env, "key", "Escape")
    wait_popups(env, 0, "Escape after the grip drag")
    save(env, shots, "9-done")

    # The Find drop-down shows an edit box over its pop-up: a screen
    # reader's hit test of the open pop-up answers the box's own object over
    # the box and the entry's own object over the button below it.
    find_item = items[31205]
    xdo(env, "mousemove", "--window", window, (find_item[0] + find_item[2]) // 2,
        (find_item[1] + find_item[3]) // 2, "click", 1)
    wait_popups(env, 1, "a click on the Find drop-down")
    save(env, shots, "10-find")
    hits = {}
    while len(hits) < 2:
        parts = program.expect("hit ", "the hit test of the open Find drop-down").split(None, 2)
        hits[parts[1]] = parts[2]
    if hits != {"edit": "text", "entry": "menu item"}:
        fail("the hit test of the open Find drop-down answered %r" % hits)
    xdo(env, "key", "Escape")
    wait_popups(env, 0, "Escape in the Find drop-down")

    subprocess.run(["xdotool", "windowfocus", "--sync", window], env=env, capture_output=True, timeout=30)
    xdo(env, "key", "q")
    try:
        program.proc.wait(timeout=WAIT)
    except subprocess.TimeoutExpired:
        program.proc.kill()
        fail("the program did not end on Q")
    program.err_reader.join(timeout=WAIT)
    err = "\n".join(program.err)
    if program.proc.returncode != 0 or "Sanitizer" in err:
        fail("status %d\n%s" % (program.proc.returncode, err))
    print("picker window test passed")
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    args = parser.parse_args()
    for tool in ("Xvfb", "xdotool", "import"):
        if not shutil.which(tool):
            print("SKIP: %s is not installed (scripts/install-deps.sh installs it)" % tool)
            return SKIP
    xvfb, display = start_xvfb()
    if not xvfb:
        print("SKIP: Xvfb cannot start")
        return SKIP
    tmp = tempfile.mkdtemp(prefix="pickers")
    try:
        env = dict(os.environ)
        env.update({"DISPLAY": display, "XDG_CONFIG_HOME": os.path.join(tmp, "config"),
                    "XDG_STATE_HOME": os.path.join(tmp, "state"), "GDK_BACKEND": "x11", "NO_AT_BRIDGE": "1"})
        env.pop("QEL_HEADLESS", None)
        env["ASAN_OPTIONS"] = "detect_leaks=1:abort_on_error=1" + (":" + env["ASAN_OPTIONS"]
                                                                    if env.get("ASAN_OPTIONS") else "")
        suppressions = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "app", "viewer_window.supp")
        env["LSAN_OPTIONS"] = "suppressions=" + os.path.abspath(suppressions) + (
            ":" + env["LSAN_OPTIONS"] if env.get("LSAN_OPTIONS") else "")
        shots = os.environ.get("PICKER_SHOTS")
        if shots:
            os.makedirs(shots, exist_ok=True)
        return test(args, env, shots)
    finally:
        xvfb.terminate()
        try:
            xvfb.wait(timeout=10)
        except subprocess.TimeoutExpired:
            xvfb.kill()
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
