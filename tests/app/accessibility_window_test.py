#!/usr/bin/env python3
"""The viewer's accessible tree as a screen reader reads it: the program
runs on a virtual X display with a session bus of its own, the desktop's
accessibility bus is started on demand, and accessibility_reader.py reads
the tree there (the window's drawing area, the frame, its bars and status
bar, the slide, places, hits, a key binding and a button's action), then the
show's window (its page with the slide's texts in reading order, its toolbar
with named buttons whose action works), then, in the toolbox's set, the tab
bar's caption group button, the toolbox's scroll buttons (hidden while the
sections fit) and its sections' names (labels). The program must end with
status 0 each time.

Skipped (status 77) when Xvfb, xdotool or import is missing or the X server
cannot start, or when there is no session bus program (dbus-daemon), no
accessibility bus launcher (at-spi2-core) or no Python with GObject
introspection (python3-gi).
"""
import os
import shutil
import subprocess
import sys

from toolbox_window_test import write_settings
from xdisplay import SKIP, WAIT, expect_deck_window, expect_window, fail, finish, press, run_on_display, wait_popups

SLIDES = 6  # the slides of samples/welcome.pptx
HERE = os.path.dirname(os.path.abspath(__file__))


def python_with_gio():
    """A Python that can load GDBus through GObject introspection, or None."""
    probe = "import gi; gi.require_version('Gio', '2.0'); from gi.repository import Gio"
    for candidate in (sys.executable, "/usr/bin/python3", shutil.which("python3")):
        if not candidate:
            continue
        try:
            done = subprocess.run([candidate, "-c", probe], capture_output=True, timeout=60)
        except (OSError, subprocess.TimeoutExpired):
            continue
        if done.returncode == 0:
            return candidate
    return None


def start_session_bus(env):
    """A session bus of the test's own: the process and its address."""
    bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"], env=env,
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    address = bus.stdout.readline().decode().strip()
    if not address:
        bus.kill()
        bus.wait()
        return None, None
    return bus, address


def run(args, tmp):
    python = python_with_gio()
    if not python:
        print("SKIP: no Python with GObject introspection (python3-gi)")
        return SKIP
    if not shutil.which("dbus-daemon"):
        print("SKIP: dbus-daemon is not installed")
        return SKIP
    if not os.path.exists("/usr/libexec/at-spi-bus-launcher"):
        print("SKIP: the accessibility bus launcher (at-spi2-core) is not installed")
        return SKIP
    env = dict(args.env)
    # The accessibility bus puts its socket in the runtime folder: the
    # test's own.
    runtime = os.path.join(tmp, "runtime")
    os.makedirs(runtime, mode=0o700)
    env["XDG_RUNTIME_DIR"] = runtime
    # The program joins the accessibility bus (the other window tests keep
    # it off).
    env.pop("NO_AT_BRIDGE", None)
    bus, address = start_session_bus(env)
    if not bus:
        print("SKIP: the session bus cannot start")
        return SKIP
    env["DBUS_SESSION_BUS_ADDRESS"] = address
    try:
        deck = os.path.abspath(os.path.join(args.samples, "welcome.pptx"))
        viewer = subprocess.Popen([args.viewer, deck], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        window = expect_deck_window("^welcome.pptx - ", env, viewer, "the viewer's window did not appear")

        def read(part, env=env):
            try:
                done = subprocess.run([python, os.path.join(HERE, "accessibility_reader.py"), "--wait", str(WAIT),
                                       "--slides", str(SLIDES), "--part", part], env=env, capture_output=True,
                                      text=True, timeout=WAIT * 3)
            except subprocess.TimeoutExpired:
                viewer.kill()
                fail("reading the accessible tree (%s) did not end" % part)
            if done.returncode != 0:
                viewer.kill()
                fail("the accessible tree (%s):\n" % part + done.stdout + done.stderr[-4000:])

        read("window")
        # The reader leaves the File menu open.
        press(window, "Escape", env)
        wait_popups(env, 0, "Escape in the File menu")
        # The show: its page and its toolbar.
        press(window, "F5", env)
        show = expect_window("^Slide Show$", env, viewer, "F5 showed no show")
        read("show")
        press(show, "Escape", env)
        press(window, "minus", env)
        finish(viewer, "closing the window")

        # The toolbox's set, in a window wide enough for its sections.
        toolbox_env = dict(env, XDG_CONFIG_HOME=os.path.join(tmp, "config-toolbox"))
        write_settings(toolbox_env["XDG_CONFIG_HOME"])
        viewer = subprocess.Popen([args.viewer, deck], env=toolbox_env, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.PIPE)
        window = expect_deck_window("^welcome.pptx - ", toolbox_env, viewer, "the toolbox's window did not appear")
        read("toolbox", toolbox_env)
        press(window, "minus", toolbox_env)
        finish(viewer, "closing the toolbox's window")
    finally:
        bus.terminate()
        try:
            bus.wait(timeout=30)
        except subprocess.TimeoutExpired:
            bus.kill()
    print("accessibility window test passed")
    return 0


def main():
    return run_on_display("accessibility-window-", run)


if __name__ == "__main__":
    sys.exit(main())
