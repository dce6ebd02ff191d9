#!/usr/bin/env python3
"""A slide show of a sample deck in the real program on a virtual X display.

The program starts with `/l -AutoPlay DECK`: the full-screen show window must
show the first slide as `deck-render --png` draws it at the show's scale,
centred on black. Page Down shows slide 2, typing 3 and Enter slide 3, End
the last slide, Page Down the black end page with its white line, Escape
closes the show and leaves the main window showing the deck; F5 there starts
the show again and the end key "-" ends it; "-" then closes the program,
which must end with status 0 and no sanitizer report.

Every wait polls with a time limit. The test is skipped (status 77) only when
Xvfb, xdotool or import is missing or the X server cannot start.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "app"))
import viewer_window_test as vw  # noqa: E402

SLIDES = 6  # welcome.pptx


def expected_show_slide(args, tmp, slide, width, height):
    """The slide as deck-render draws it at the show's zoom (the page fitted
    into the whole window), with its place in the window."""
    scale = min(width / 960.0, height / 720.0)
    w, h = int(round(960 * scale)), int(round(720 * scale))
    out = os.path.join(tmp, "show-%dx%d" % (width, height))
    if not os.path.isdir(out):
        subprocess.run([args.render, args.deck, "--png", out, "--scale", repr(scale)], env=args.env, check=True,
                       capture_output=True, timeout=600)
    pw, ph, rows = vw.read_png(os.path.join(out, "slide-%03d.png" % slide))
    w, h = min(w, pw), min(h, ph)
    return (width - w) // 2, (height - h) // 2, w, h, [r[:w * 3] for r in rows[:h]]


def black_bands_hold(shot, expected):
    """The window outside the page is black."""
    width, height, rows = shot
    x0, y0, w, h, _ = expected
    probes = [(width // 2, y0 // 2), (width // 2, y0 + h + (height - y0 - h) // 2), (x0 // 2, height // 2)]
    for x, y in probes:
        if 0 <= x < x0 or 0 <= y < y0 or y >= y0 + h or x >= x0 + w:
            if max(rows[y][x * 3:x * 3 + 3]) > 16:
                return False
    return True


def wait_for_show_slide(args, tmp, window, slide, what):
    deadline = time.time() + vw.WAIT
    expected = None
    while time.time() < deadline:
        shot = vw.screenshot(window, args.env)
        if shot:
            width, height, _ = shot
            if expected is None or expected[0:2] != (width, height):
                expected = (width, height, expected_show_slide(args, tmp, slide, width, height))
            if vw.matches(shot, expected[2]) and black_bands_hold(shot, expected[2]):
                return
        time.sleep(0.3)
    vw.fail(what + ": the show never showed slide %d as deck-render draws it" % slide)


def wait_for_end_page(args, window):
    """Black everywhere but for a white line across the middle."""
    deadline = time.time() + vw.WAIT
    while time.time() < deadline:
        shot = vw.screenshot(window, args.env)
        if shot:
            width, height, rows = shot
            dark = all(max(rows[y][x * 3:x * 3 + 3]) < 16 for y in (height // 4, 3 * height // 4)
                       for x in range(0, width, 16))
            middle = range(height // 2 - 20, height // 2 + 20)
            light = sum(1 for y in middle for x in range(0, width, 2) if min(rows[y][x * 3:x * 3 + 3]) > 192)
            if dark and light > 20:
                return
        time.sleep(0.3)
    vw.fail("after the last slide the show never showed its end page")


def wait_gone(window, env, what):
    deadline = time.time() + vw.WAIT
    while time.time() < deadline:
        shown = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "."], env=env, capture_output=True,
                               text=True)
        if window not in shown.stdout.split():
            return
        time.sleep(0.2)
    vw.fail(what + ": the show window did not close")


def show_window(env):
    window = vw.find_window("^Slide Show$", env, time.time() + vw.WAIT)
    if not window:
        vw.fail("the show window did not appear")
    return window


def main():
    import argparse
    parser = argparse.ArgumentParser()
    parser.add_argument("--viewer", required=True)
    parser.add_argument("--render", required=True)
    parser.add_argument("--samples", required=True)
    parser.add_argument("--data", required=True)
    args = parser.parse_args()
    for tool in ("Xvfb", "xdotool", "import"):
        if not shutil.which(tool):
            print("SKIP: %s is not installed (scripts/install-deps.sh installs it)" % tool)
            return vw.SKIP
    xvfb, display = vw.start_xvfb()
    if not xvfb:
        print("SKIP: Xvfb cannot start")
        return vw.SKIP
    tmp = tempfile.mkdtemp(prefix="show-window-")
    try:
        env = dict(os.environ)
        env.update({"DISPLAY": display, "QEL_DATA_DIR": args.data, "XDG_CONFIG_HOME": os.path.join(tmp, "config"),
                    "GDK_BACKEND": "x11", "NO_AT_BRIDGE": "1"})
        env.pop("QEL_HEADLESS", None)
        env["ASAN_OPTIONS"] = "detect_leaks=1:abort_on_error=1" + (":" + env["ASAN_OPTIONS"]
                                                                    if env.get("ASAN_OPTIONS") else "")
        suppressions = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "app", "viewer_window.supp")
        env["LSAN_OPTIONS"] = "suppressions=" + suppressions + (":" + env["LSAN_OPTIONS"]
                                                                 if env.get("LSAN_OPTIONS") else "")
        args.env = env
        vw.DISPLAY_ENV.update(env)
        args.deck = os.path.abspath(os.path.join(args.samples, "welcome.pptx"))

        viewer = subprocess.Popen([args.viewer, "/l", "-AutoPlay", args.deck], env=env, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.PIPE)
        show = show_window(env)
        wait_for_show_slide(args, tmp, show, 1, "the show's start")
        vw.press(show, "Next", env)
        wait_for_show_slide(args, tmp, show, 2, "after Page Down")
        vw.press(show, "3", env)
        vw.press(show, "Return", env)
        wait_for_show_slide(args, tmp, show, 3, "after typing 3 and Enter")
        vw.press(show, "Prior", env)
        wait_for_show_slide(args, tmp, show, 2, "after Page Up")
        vw.press(show, "End", env)
        wait_for_show_slide(args, tmp, show, SLIDES, "after End")
        vw.press(show, "Next", env)
        wait_for_end_page(args, show)
        vw.press(show, "Escape", env)
        wait_gone(show, env, "Escape")
        main_window = vw.find_window("^welcome.pptx - ", env, time.time() + vw.WAIT)
        if not main_window:
            viewer.kill()
            vw.fail("after Escape the main window was not shown")
        vw.wait_for_slide(args, tmp, main_window, 1, "back in the main window")

        # The show again from the main window, ended with its end key.
        vw.press(main_window, "F5", env)
        show = show_window(env)
        wait_for_show_slide(args, tmp, show, 1, "F5 in the main window")
        vw.press(show, "minus", env)
        wait_gone(show, env, "the end key")
        vw.press(main_window, "minus", env)
        vw.finish(viewer, "closing the program after the shows")
        print("show window test passed")
        return 0
    finally:
        xvfb.terminate()
        try:
            xvfb.wait(timeout=10)
        except subprocess.TimeoutExpired:
            xvfb.kill()
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
