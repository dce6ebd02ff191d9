"""What the tests of the program on a virtual X display (Xvfb) share:
starting the display, screenshots (ImageMagick's `import`), keys and the
pointer (xdotool), comparing pictures with deck-render's and waiting for the
program's windows and its end."""
import argparse
import os
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib
from itertools import accumulate

SKIP = 77
# Seconds any one wait may take: generous, for sanitizer builds on a busy
# machine with two cores (QEL_WINDOW_TEST_WAIT changes it). Waits end as soon
# as the state they wait for is there, so a long limit costs nothing when
# the test passes.
WAIT = float(os.environ.get("QEL_WINDOW_TEST_WAIT", "300"))


DISPLAY_ENV = {}


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    if DISPLAY_ENV:
        # What the display showed, to tell a missing window from a wrong one.
        shown = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", ".", "getwindowname", "%@"],
                               env=DISPLAY_ENV, capture_output=True, text=True, timeout=30)
        print("windows on the display: %r" % shown.stdout.splitlines(), file=sys.stderr)
    sys.exit(1)


def _unfilter_sub(line, bpp):
    """Undoes the PNG "Sub" filter: each byte adds the one a pixel before it,
    a running sum modulo 256 per channel (summed in C, not byte by byte)."""
    for k in range(bpp):
        line[k::bpp] = bytes(map((255).__and__, accumulate(line[k::bpp])))


def read_png(path):
    """Width, height and rows of (r, g, b) of an 8-bit RGB or RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail(path + " is not a PNG")
    pos, idat, width, height, kind = 8, [], 0, 0, 0
    while pos < len(data):
        length, tag = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if tag == b"IHDR":
            width, height, depth, kind, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or kind not in (2, 6) or interlace:
                fail("unexpected PNG format in " + path)
        elif tag == b"IDAT":
            idat.append(body)
    raw = zlib.decompress(b"".join(idat))
    bpp = 4 if kind == 6 else 3
    stride = width * bpp
    if len(raw) < height * (1 + stride):
        fail(path + " holds fewer rows than its header says")
    # The "Up" filter adds the row above byte by byte: done on whole rows as
    # big integers, the carry out of each byte masked off.
    low = int.from_bytes(b"\x7f" * stride, "big")
    high = int.from_bytes(b"\x80" * stride, "big")
    rows, prev, i = [], bytearray(stride), 0
    for _ in range(height):
        f, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        if f == 1:
            _unfilter_sub(line, bpp)
        elif f == 2:
            x, y = int.from_bytes(line, "big"), int.from_bytes(prev, "big")
            line = bytearray((((x & low) + (y & low)) ^ ((x ^ y) & high)).to_bytes(stride, "big"))
        elif f == 3:
            for x in range(bpp):
                line[x] = (line[x] + (prev[x] >> 1)) & 255
            for x in range(bpp, stride):
                line[x] = (line[x] + ((line[x - bpp] + prev[x]) >> 1)) & 255
        elif f == 4:
            for x in range(bpp):
                line[x] = (line[x] + prev[x]) & 255
            for x in range(bpp, stride):
                a, b, c = line[x - bpp], prev[x], prev[x - bpp]
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        elif f != 0:
            fail("unknown PNG filter %d in %s" % (f, path))
        if bpp == 4:
            rgb = bytearray(width * 3)
            rgb[0::3], rgb[1::3], rgb[2::3] = line[0::4], line[1::4], line[2::4]
            rows.append(bytes(rgb))
        else:
            rows.append(bytes(line))
        prev = line
    return width, height, rows


def screenshot(window, env, give_up_after=None):
    """Width, height and rows of the window's pixels, or None. With
    give_up_after (seconds), a screenshot that has not come by then is None
    too (the caller tries again); without it, one that takes a minute fails."""
    # ImageMagick writes 16-bit samples unless told otherwise.
    try:
        shot = subprocess.run(["import", "-window", window, "-depth", "8", "ppm:-"], env=env, capture_output=True,
                              timeout=give_up_after or 60)
    except subprocess.TimeoutExpired:
        if give_up_after is None:
            raise
        return None
    if shot.returncode != 0 or not shot.stdout.startswith(b"P6"):
        return None
    fields, pos, data = [], 2, shot.stdout
    while len(fields) < 3:
        while data[pos:pos + 1].isspace():
            pos += 1
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(int(data[pos:end]))
        pos = end
    width, height, maxval = fields
    if maxval != 255:
        fail("the screenshot has %d levels per sample, not 256" % (maxval + 1))
    pixels = data[pos + 1:]
    return width, height, [pixels[y * width * 3:(y + 1) * width * 3] for y in range(height)]


def count_differing(shot, expected):
    """How many of the slide area's sampled pixels differ from the expected
    picture by more than 40 in a channel, and how many were sampled."""
    _, _, rows = shot
    x0, y0, w, h, want = expected
    bad, total = 0, 0
    samples = len(range(0, w * 3, 6))
    for y in range(0, h, 2):
        got = rows[y0 + y][x0 * 3:(x0 + w) * 3]
        exp = want[y]
        total += samples
        # A row that is the same byte for byte has no sample that differs.
        if got == exp:
            continue
        for i in range(0, w * 3, 6):
            if max(abs(got[i] - exp[i]), abs(got[i + 1] - exp[i + 1]), abs(got[i + 2] - exp[i + 2])) > 40:
                bad += 1
    return bad, total


def matches(shot, expected):
    """Whether the slide area of the screenshot is the expected picture: at
    most 1% of the pixels differ by more than 40 in a channel."""
    bad, total = count_differing(shot, expected)
    return bad <= total // 100


def xdotool_out(env, *args):
    """What xdotool prints, or "" when it fails or hangs (a window may go
    while it is asked about)."""
    try:
        done = subprocess.run(["xdotool"] + list(args), env=env, capture_output=True, text=True, timeout=60)
    except subprocess.TimeoutExpired:
        return ""
    return done.stdout if done.returncode == 0 else ""


def xdotool(env, *args):
    """What xdotool prints; a failure or a hang ends the test with an error."""
    return subprocess.run(["xdotool", *args], env=env, check=True, capture_output=True, text=True,
                          timeout=60).stdout


def pixel(shot, x, y):
    """The (red, green, blue) of one pixel of a screenshot."""
    width, height, rows = shot
    return tuple(rows[y][x * 3:x * 3 + 3])


def count_near(shot, colour, tolerance):
    """How many pixels of a screenshot are within `tolerance` of `colour` in
    each channel. Each row's channels are looked up in a table of the values
    near the colour's (1 near, 0 not), and a pixel counts where all three
    are 1: the work stays in bytes and integers, not a Python step a pixel."""
    _, _, rows = shot
    tables = [bytes(1 if abs(value - colour[i]) <= tolerance else 0 for value in range(256)) for i in range(3)]
    count = 0
    for row in rows:
        near = -1
        for i in range(3):
            near &= int.from_bytes(row[i::3].translate(tables[i]), "big")
            if not near:
                break
        count += bin(near).count("1") if near > 0 else 0
    return count


def poll(test, what):
    """The first true value of test(), asked every 0.3 s; the test fails with
    `what` when none comes within WAIT."""
    deadline = time.time() + WAIT
    while time.time() < deadline:
        value = test()
        if value:
            return value
        time.sleep(0.3)
    fail(what)


def keep_screen(folder, env, name):
    """The whole screen saved as folder/name.png for a look, when a folder is
    given."""
    if folder:
        os.makedirs(folder, exist_ok=True)
        subprocess.run(["import", "-window", "root", os.path.join(folder, name + ".png")], env=env,
                       capture_output=True, timeout=60)


def wait_until(window, env, test, what):
    """The first screenshot of the window for which test(shot) is true; the
    test fails with `what` when none comes within WAIT."""
    return poll(lambda: (lambda shot: shot if shot and test(shot) else None)(screenshot(window, env)), what)


def shot_of(window, env):
    """A screenshot of the window, taken once the window can be read."""
    return wait_until(window, env, lambda shot: True, "no screenshot of the window")


def steady_shot(window, env, what="the window kept changing"):
    """A screenshot of the window once it has stopped changing: two shots
    in a row the same. A test that checks that something did not happen
    (a key that must do nothing, a page that must stay) looks at this shot,
    taken after the program drew everything it had to draw."""
    last = [None]

    def same():
        shot = screenshot(window, env)
        steady = shot is not None and shot == last[0]
        last[0] = shot
        return shot if steady else None

    return poll(same, what)


def hover(window, env, x, y, test, what):
    """Rests the pointer at (x, y) of the window (of the screen when window
    is None) until test() gives a true value, which it returns. While
    nothing shows, the pointer moves by a pixel and back every few tries, so
    that the program sees it come onto the place however busy it was when
    it came; between those moves it rests long enough for a delayed effect
    (a tooltip) to show."""
    where = ["--window", window] if window else []
    turn = [0]

    def moved_and_tested():
        if turn[0] % 8 == 0:
            xdotool(env, "mousemove", *where, str(x + (turn[0] // 8) % 2), str(y))
        turn[0] += 1
        return test()

    return poll(moved_and_tested, what)


def status_number(shot, status_bar=24):
    """The pixels of the status bar's left end (the slide number)."""
    width, height, rows = shot
    return [bytes(rows[y][0:140 * 3]) for y in range(height - status_bar + 2, height - 2)]


def close_window(viewer, window, env, what):
    """Closes the viewer's window with its key ("-") and checks the program
    ends well."""
    press(window, "minus", env)
    finish(viewer, what)


def is_shown(window, env):
    """Whether the window is mapped and viewable. The window itself is asked:
    a search through every window fails as a whole when another window (a
    tooltip, a menu) goes while the search runs."""
    try:
        done = subprocess.run(["xwininfo", "-id", str(window)], env=env, capture_output=True, text=True, timeout=60)
    except subprocess.TimeoutExpired:
        return False
    return done.returncode == 0 and "Map State: IsViewable" in done.stdout


def find_window(pattern, env, deadline, viewer=None):
    """The first shown window whose name matches, or None at the deadline or
    when the program (when given) ended."""
    while time.time() < deadline:
        ids = xdotool_out(env, "search", "--onlyvisible", "--name", pattern).split()
        if ids:
            return ids[0]
        if viewer is not None and viewer.poll() is not None:
            return None
        time.sleep(0.2)
    return None


def ended_early(viewer, message):
    """Fails with the message, the program's status and what it wrote, when
    the program ended on its own."""
    if viewer.poll() is None:
        return
    err = viewer.stderr.read().decode(errors="replace") if viewer.stderr else ""
    fail("%s: the program ended with status %d\n%s" % (message, viewer.returncode, err[-4000:]))


def expect_window(pattern, env, viewer, message):
    """The first shown window whose name matches; when none appears in time,
    the program is killed and the test fails with the message (and with the
    program's status when it ended before)."""
    window = find_window(pattern, env, time.time() + WAIT, viewer)
    if not window:
        ended_early(viewer, message)
        viewer.kill()
        # What the program wrote tells a hang from a wrong turn.
        try:
            _, err = viewer.communicate(timeout=60)
        except subprocess.TimeoutExpired:
            err = b""
        fail("%s\nthe program wrote:\n%s" % (message, (err or b"").decode(errors="replace")[-4000:]))
    return window


def show_of_start(viewer, env, what):
    """The full-screen show a presentation named on the command line plays
    at once; the test fails with the message when none appears."""
    show = find_window("^Slide Show$", env, time.time() + WAIT, viewer)
    if not show:
        ended_early(viewer, what)
        viewer.kill()
        fail(what + ": the show of the presentations named did not start")
    return show


def expect_deck_window(pattern, env, viewer, message):
    """The window of a presentation named on the command line: the show the
    program plays at once is ended with Escape, and the window, which stays
    behind the show, is found by its name."""
    answer(show_of_start(viewer, env, message), "Escape", env, message + ": the show of the start")
    return expect_window(pattern, env, viewer, message)


def focus(window, env, limit=None):
    """Gives the window the keyboard focus and waits until the X server
    reports it there (xdotool's own --sync gives up after a few seconds,
    which a busy machine can exceed); False when the window is gone or does
    not take it within the limit (seconds, WAIT when not given)."""
    deadline = time.time() + (WAIT if limit is None else limit)
    while time.time() < deadline:
        if not is_shown(window, env):
            return False
        xdotool_out(env, "windowfocus", window)
        until = time.time() + 5
        while time.time() < until:
            if xdotool_out(env, "getwindowfocus").strip() == window:
                return True
            time.sleep(0.1)
    return False


def press(window, key, env):
    """The key, sent once the window has the keyboard focus."""
    if not focus(window, env):
        fail("the window %s did not take the keyboard focus for the key %s" % (window, key))
    subprocess.run(["xdotool", "key", key], env=env, check=True, capture_output=True, timeout=60)


def answer(window, key, env, what):
    """Presses the key in a dialog until the dialog goes (a dialog that has
    just appeared may not take keys yet). The key is sent when the dialog
    has the focus, and only while it is shown, so that a repeated key does
    not reach the window that comes after it; each try waits longer for the
    dialog to go."""
    deadline = time.time() + WAIT
    patience = 3
    while time.time() < deadline:
        if not is_shown(window, env):
            return
        # The key goes once the dialog has the focus; a dialog whose focus
        # the X server does not report (a pop-up of its own holds the
        # keyboard) gets it after a while all the same.
        focus(window, env, 20)
        if is_shown(window, env):
            subprocess.run(["xdotool", "key", key], env=env, check=True, capture_output=True, timeout=60)
        until = time.time() + patience
        while time.time() < until:
            if not is_shown(window, env):
                return
            time.sleep(0.2)
        patience = min(patience * 2, 30)
    fail(what + ": the dialog did not take the key " + key)


def finish(viewer, what):
    try:
        _, err = viewer.communicate(timeout=WAIT)
    except subprocess.TimeoutExpired:
        viewer.kill()
        fail(what + ": the program did not end after its window was closed")
    err = err.decode(errors="replace")
    if viewer.returncode != 0 or "Sanitizer" in err:
        fail("%s: status %d\n%s" % (what, viewer.returncode, err))


def start_xvfb():
    read_end, write_end = os.pipe()
    try:
        # -noreset: by default the server resets when its last client
        # leaves, and a program started again at that moment (a test that
        # restarts the viewer) cannot open the display.
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                                 "-nolisten", "tcp", "-noreset"], pass_fds=[write_end], stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
    finally:
        os.close(write_end)
    display = b""
    deadline = time.time() + 30
    while time.time() < deadline and not display.endswith(b"\n"):
        ready, _, _ = select.select([read_end], [], [], 1.0)
        if ready:
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            display += chunk
    os.close(read_end)
    if not display.strip():
        xvfb.kill()
        return None, None
    return xvfb, ":" + display.decode().strip()


def start_window_manager(env):
    """Starts a window manager (openbox) on the display and waits until it
    manages the screen; the process, or None when none is installed. The
    caller ends it (its process ends with the display in any case)."""
    if not shutil.which("openbox"):
        return None
    wm = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL)

    def managing():
        out = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env, capture_output=True,
                             text=True, timeout=30).stdout
        return "window id #" in out or wm.poll() is not None

    poll(managing, "the window manager did not start")
    if wm.poll() is not None:
        fail("the window manager ended at its start")
    return wm


def run_on_display(prefix, body, programs=()):
    """Parses the tests' common arguments (and a --NAME argument naming a
    program for each of programs), starts Xvfb and calls body(args, tmp)
    with args.env set for programs on that display; returns body's status,
    or SKIP when a tool is missing or Xvfb cannot start."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--viewer", required=True)
    parser.add_argument("--render", required=True)
    parser.add_argument("--samples", required=True)
    parser.add_argument("--data", required=True)
    for name in programs:
        parser.add_argument("--" + name, required=True)
    # A test's own helper program, where it has one.
    if "encrypt" not in programs:
        parser.add_argument("--encrypt")
    args = parser.parse_args()
    for tool in ("Xvfb", "xdotool", "import"):
        if not shutil.which(tool):
            print("SKIP: %s is not installed (scripts/install-deps.sh installs it)" % tool)
            return SKIP
    xvfb, display = start_xvfb()
    if not xvfb:
        print("SKIP: Xvfb cannot start")
        return SKIP
    tmp = tempfile.mkdtemp(prefix=prefix)
    try:
        env = dict(os.environ)
        # The user's folders stay out of the test: a machine's own recent
        # files or caches change what the program's dialogs show.
        env.update({"DISPLAY": display, "QEL_DATA_DIR": args.data, "XDG_CONFIG_HOME": os.path.join(tmp, "config"),
                    "XDG_STATE_HOME": os.path.join(tmp, "state"), "XDG_DATA_HOME": os.path.join(tmp, "data"),
                    "XDG_CACHE_HOME": os.path.join(tmp, "cache"),
                    "GDK_BACKEND": "x11", "NO_AT_BRIDGE": "1"})
        env.pop("QEL_HEADLESS", None)
        env["ASAN_OPTIONS"] = "detect_leaks=1:abort_on_error=1" + (":" + env["ASAN_OPTIONS"]
                                                                    if env.get("ASAN_OPTIONS") else "")
        suppressions = os.path.join(os.path.dirname(os.path.abspath(__file__)), "viewer_window.supp")
        env["LSAN_OPTIONS"] = "suppressions=" + suppressions + (":" + env["LSAN_OPTIONS"]
                                                                 if env.get("LSAN_OPTIONS") else "")
        args.env = env
        DISPLAY_ENV.update(env)
        return body(args, tmp)
    finally:
        xvfb.terminate()
        try:
            xvfb.wait(timeout=10)
        except subprocess.TimeoutExpired:
            xvfb.kill()
        shutil.rmtree(tmp, ignore_errors=True)


def top_bars_height(shot):
    """The height of the bars docked along the top of the window (the menu
    bar and the toolbar), read from the window's picture: the rows of the
    bars' face at its left edge and the line that ends them."""
    width, height, rows = shot
    face = tuple(rows[0][9:12])
    y = 0
    while y < height // 2 and tuple(rows[y][9:12]) == face:
        y += 1
    return y + 1


def slide_area_top(shot, background=(0x40, 0x40, 0x40)):
    """The rows at the top of the window above the slide area (the bars
    there), read down the window's left edge to the slide area's background;
    0 when the slide area starts at the top."""
    width, height, rows = shot
    for y in range(height // 2):
        if pixel(shot, 3, y) == background:
            return y
    return 0


def text_bands(shot, top, bottom):
    """The bands of rows between top and bottom where the bars draw
    something on their face (their captions), as (first, end) pairs from
    the top: the menu bar's titles first, the toolbar's buttons last."""
    width, height, rows = shot
    face = tuple(rows[top][(width - 3) * 3:(width - 3) * 3 + 3])
    bands, start = [], None
    for y in range(top, bottom):
        row = rows[y]
        drawn = any(tuple(row[x * 3:x * 3 + 3]) != face for x in range(0, width - 6))
        if drawn and start is None:
            start = y
        elif not drawn and start is not None:
            bands.append((start, y))
            start = None
    if start is not None:
        bands.append((start, bottom))
    return bands


def caption_spans(shot, first, end):
    """The horizontal spans of a bar where something is drawn on its face in
    the rows [first, end) (the bar's captions), as (start, end) pairs;
    letters of one caption (gaps of up to 6 columns) are one span."""
    width, height, rows = shot
    face = tuple(rows[first][(width - 3) * 3:(width - 3) * 3 + 3])
    spans, start = [], None
    for x in range(width):
        drawn = any(tuple(rows[y][x * 3:x * 3 + 3]) != face for y in range(first, end))
        if drawn and start is None:
            start = x
        elif not drawn and start is not None:
            spans.append((start, x))
            start = None
    if start is not None:
        spans.append((start, width))
    joined = []
    for span in spans:
        if joined and span[0] - joined[-1][1] <= 6:
            joined[-1] = (joined[-1][0], span[1])
        else:
            joined.append(span)
    return joined



def shown_named(pattern, env):
    """The shown windows whose name matches the pattern."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", pattern], env=env, capture_output=True,
                           text=True, timeout=30)
    return found.stdout.split()


def combo_lists(env):
    """The shown drop-down lists of combo boxes (by their window type)."""
    return [w for w in shown_named("", env) if "_NET_WM_WINDOW_TYPE_COMBO" in subprocess.run(
        ["xprop", "-id", w, "_NET_WM_WINDOW_TYPE"], env=env, capture_output=True, text=True, timeout=30).stdout]

def popups(env):
    """The shown pop-up windows of the program's menus, in the order the X
    server lists them. A menu is known by its window type (the pop-up menu
    type), not by its name, which is the menu's own ("File", "Menu")."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", ""], env=env,
                           capture_output=True, text=True)
    menus = []
    for window in found.stdout.split():
        kind = subprocess.run(["xprop", "-id", window, "_NET_WM_WINDOW_TYPE"], env=env, capture_output=True,
                              text=True, timeout=30).stdout
        if "_NET_WM_WINDOW_TYPE_POPUP_MENU" in kind:
            menus.append(window)
    return menus


def window_name(window, env):
    """The window's name (its title)."""
    return subprocess.run(["xdotool", "getwindowname", window], env=env, capture_output=True, text=True,
                          timeout=30).stdout.rstrip("\n")


def wait_popups(env, count, what):
    deadline = time.time() + WAIT
    while time.time() < deadline:
        shown = popups(env)
        if len(shown) == count:
            return shown
        time.sleep(0.2)
    fail("%s: %d menu windows are shown, not %d" % (what, len(popups(env)), count))


def geometry(window, env):
    """The window's position and size on the screen."""
    out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], env=env, capture_output=True,
                         text=True, timeout=30).stdout
    values = dict(line.split("=", 1) for line in out.split() if "=" in line)
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def cursor_image(env):
    """The pointer's picture as the X server shows it (its size, hot spot and
    ARGB pixels, through the XFIXES extension), or None when it cannot be
    read. Screenshots of a window leave the pointer out."""
    import ctypes
    import ctypes.util

    class CursorImage(ctypes.Structure):
        _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                    ("height", ctypes.c_ushort), ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                    ("cursor_serial", ctypes.c_ulong), ("pixels", ctypes.POINTER(ctypes.c_ulong)),
                    ("atom", ctypes.c_ulong), ("name", ctypes.c_char_p)]

    x11_name, xfixes_name = ctypes.util.find_library("X11"), ctypes.util.find_library("Xfixes")
    if not x11_name or not xfixes_name:
        return None
    x11, xfixes = ctypes.CDLL(x11_name), ctypes.CDLL(xfixes_name)
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x11.XFree.argtypes = [ctypes.c_void_p]
    xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(CursorImage)
    xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(env["DISPLAY"].encode())
    if not display:
        return None
    try:
        image = xfixes.XFixesGetCursorImage(display)
        if not image:
            return None
        try:
            c = image.contents
            count = int(c.width) * int(c.height)
            pixels = tuple(int(c.pixels[i]) & 0xFFFFFFFF for i in range(count))
            return int(c.width), int(c.height), int(c.xhot), int(c.yhot), pixels
        finally:
            x11.XFree(image)
    finally:
        x11.XCloseDisplay(display)


def transient_for(window, env):
    """The window the given one is transient for (its WM_TRANSIENT_FOR, as
    xdotool names windows), or None."""
    out = subprocess.run(["xprop", "-id", window, "WM_TRANSIENT_FOR"], env=env, capture_output=True, text=True,
                         timeout=30).stdout
    if "window id #" not in out:
        return None
    return str(int(out.split("window id #")[1].split()[0], 16))


def stacking(env):
    """The top-level windows of the display from the bottom of the stack to
    its top (without a window manager the program's windows are children
    of the root)."""
    out = subprocess.run(["xwininfo", "-root", "-children"], env=env, capture_output=True, text=True,
                         timeout=30).stdout
    # xwininfo lists the children from the top of the stack down.
    ids = [line.split()[0] for line in out.splitlines() if line.strip().startswith("0x")]
    return [str(int(i, 16)) for i in reversed(ids)]
