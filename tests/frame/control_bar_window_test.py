#!/usr/bin/env python3
"""The text items of a command bar on a virtual X display: the test program
shows a bar with a combo box, an edit box and a combo-spin box; the test
clicks into each, types, presses Enter and reads the command the program
runs with the typed value; text typed and then dropped with Escape is gone
(Enter afterwards commits the earlier value again); Up and the spin arrows
step the size box.

Skipped (status 77) when Xvfb or xdotool is missing or Xvfb cannot start."""
import argparse
import os
import queue
import shutil
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "app"))
import xdisplay as xd  # noqa: E402

COMBO, EDIT, SPIN = 0xDB01, 0xDB02, 0xDB03


class Program:
    def __init__(self, path, env):
        self.process = subprocess.Popen([path], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.lines = queue.Queue()
        self.err = []
        threading.Thread(target=self._read, args=(self.process.stdout, self.lines.put), daemon=True).start()
        # What the program wrote on standard error is all read once this
        # reader ends (at the end of the stream, when the program ends).
        self.err_reader = threading.Thread(target=self._read, args=(self.process.stderr, self.err.append), daemon=True)
        self.err_reader.start()

    @staticmethod
    def _read(stream, put):
        for line in iter(stream.readline, b""):
            put(line.decode(errors="replace").rstrip("\n"))

    def expect(self, prefix, what):
        """The next line that starts with prefix; fails after the wait."""
        deadline = time.time() + xd.WAIT
        seen = []
        while time.time() < deadline:
            try:
                line = self.lines.get(timeout=0.5)
            except queue.Empty:
                if self.process.poll() is not None:
                    break
                continue
            seen.append(line)
            if line.startswith(prefix):
                return line
        self.process.kill()
        xd.fail("%s: no line %r (lines: %r)\n%s" % (what, prefix, seen, "\n".join(self.err[-40:])))


def xdo(env, *args):
    subprocess.run(["xdotool"] + [str(a) for a in args], env=env, check=True, capture_output=True, timeout=60)


def click(env, window, x, y):
    xdo(env, "mousemove", "--window", window, x, y)
    xdo(env, "click", 1)


def type_into(env, window, x, y, text, key):
    """Clicks into the control at (x, y), replaces its text and presses the
    key."""
    click(env, window, x, y)
    xdo(env, "windowfocus", "--sync", window)
    xdo(env, "key", "ctrl+a")
    if text:
        xdo(env, "type", "--delay", 30, text)
    xdo(env, "key", key)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--shot", help="also writes a screenshot of the window here (PPM)")
    args = parser.parse_args()
    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            print("SKIP: %s is not installed (scripts/install-deps.sh installs it)" % tool)
            return xd.SKIP
    xvfb, display = xd.start_xvfb()
    if not xvfb:
        print("SKIP: Xvfb cannot start")
        return xd.SKIP
    try:
        env = dict(os.environ)
        env.update({"DISPLAY": display, "GDK_BACKEND": "x11", "NO_AT_BRIDGE": "1"})
        env.pop("QEL_HEADLESS", None)
        suppressions = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "app", "viewer_window.supp")
        env["LSAN_OPTIONS"] = "suppressions=" + suppressions + (":" + env["LSAN_OPTIONS"]
                                                                 if env.get("LSAN_OPTIONS") else "")
        xd.DISPLAY_ENV.update(env)
        program = Program(args.program, env)
        rects = {}
        for _ in range(3):
            parts = program.expect("item ", "the bar's layout").split()
            rects[int(parts[1])] = [int(v) for v in parts[2:6]]
        window = xd.expect_window("^Frame control bar$", env, program.process, "the window did not appear")

        def inside(item, dx=12):
            left, top, _, bottom = rects[item]
            return left + dx, (top + bottom) // 2

        # A screen reader's hit test over a control answers the control's
        # own accessible object (the edit box a text field).
        # Asked again until the controls are on the screen.
        xdo(env, "windowfocus", "--sync", window)
        deadline = time.time() + xd.WAIT
        while True:
            xdo(env, "key", "a")
            roles = {}
            for _ in range(3):
                parts = program.expect("accessible ", "the hit test over the controls").split(None, 2)
                roles[int(parts[1])] = parts[2]
            if "none" not in roles.values() or time.time() > deadline:
                break
            time.sleep(0.2)
        if roles[EDIT] != "text" or "none" in roles.values():
            xd.fail("the hit test over the controls answered %r" % roles)

        # The edit box: Enter runs the command with the typed text.
        type_into(env, window, *inside(EDIT), "hello", "Return")
        line = program.expect("command %d " % EDIT, "Enter in the edit box")
        if line != "command %d hello" % EDIT:
            xd.fail("the edit box ran %r" % line)
        # Escape drops what was typed: Enter then commits "hello" again.
        type_into(env, window, *inside(EDIT), "dropped", "Escape")
        type_into(env, window, *inside(EDIT), "", "End")
        xdo(env, "key", "Return")
        line = program.expect("command %d " % EDIT, "Enter after Escape in the edit box")
        if line != "command %d hello" % EDIT:
            xd.fail("after Escape the edit box ran %r" % line)

        # The combo box: a typed name, then one dropped with Escape.
        type_into(env, window, *inside(COMBO), "Delta", "Return")
        line = program.expect("command %d " % COMBO, "Enter in the combo box")
        if line != "command %d Delta" % COMBO:
            xd.fail("the combo box ran %r" % line)
        type_into(env, window, *inside(COMBO), "Omega", "Escape")
        type_into(env, window, *inside(COMBO), "", "End")
        xdo(env, "key", "Return")
        line = program.expect("command %d " % COMBO, "Enter after Escape in the combo box")
        if line != "command %d Delta" % COMBO:
            xd.fail("after Escape the combo box ran %r" % line)

        # The size box reads a typed length in points; Up steps it.
        type_into(env, window, *inside(SPIN), "1 in", "Return")
        line = program.expect("command %d " % SPIN, "Enter in the size box")
        if line != "command %d 72" % SPIN:
            xd.fail("the size box ran %r" % line)
        type_into(env, window, *inside(SPIN), "", "End")
        xdo(env, "key", "Up")
        line = program.expect("command %d " % SPIN, "Up in the size box")
        if line != "command %d 73" % SPIN:
            xd.fail("Up in the size box ran %r" % line)
        # Its spin arrows at the right end (the up arrow above the down
        # arrow, then the unit button) step it with the mouse.
        left, top, right, bottom = rects[SPIN]
        arrows = right - 46 + 8
        click(env, window, arrows, top + (bottom - top) // 4)
        line = program.expect("command %d " % SPIN, "the up arrow of the size box")
        if line != "command %d 74" % SPIN:
            xd.fail("the up arrow ran %r" % line)
        click(env, window, arrows, bottom - (bottom - top) // 4)
        line = program.expect("command %d " % SPIN, "the down arrow of the size box")
        if line != "command %d 73" % SPIN:
            xd.fail("the down arrow ran %r" % line)
        if args.shot:
            subprocess.run(["import", "-window", window, args.shot], env=env, timeout=60)

        # Enter gave the focus back to the window: Q there ends the program.
        xdo(env, "key", "Return")
        program.expect("command %d " % SPIN, "Enter in the size box")
        xdo(env, "key", "q")
        try:
            program.process.wait(timeout=xd.WAIT)
        except subprocess.TimeoutExpired:
            program.process.kill()
            xd.fail("the program did not end")
        program.err_reader.join(timeout=xd.WAIT)
        err = "\n".join(program.err)
        if program.process.returncode != 0 or "Sanitizer" in err:
            xd.fail("status %d\n%s" % (program.process.returncode, err))
        print("typed values committed with Enter, dropped with Escape, stepped with Up")
        return 0
    finally:
        xvfb.terminate()
        xvfb.wait()


if __name__ == "__main__":
    sys.exit(main())
