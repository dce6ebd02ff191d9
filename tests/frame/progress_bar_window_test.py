#!/usr/bin/env python3
"""The status bar's progress bar on a virtual X display while an operation
holds the program's interface thread: the test program reports 0 and 35 of
100 and then waits on its standard input without handling any message; the
bar still moves on (the smoothing thread paints it), never reaching its end.
After the final report the bar goes.

Skipped (status 77) when Xvfb or xdotool is missing or Xvfb cannot start."""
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
import xdisplay as xd  # noqa: E402


def filled(shot, field):
    """The filled part of the field: its coloured columns on the field's
    middle row (the bar's ground and text are grey)."""
    left, top, right, bottom = field
    row = shot[2][(top + bottom) // 2]
    return sum(1 for x in range(left, right) if max(row[x * 3:x * 3 + 3]) - min(row[x * 3:x * 3 + 3]) > 60)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    args = parser.parse_args()
    for tool in ("Xvfb", "xdotool", "import"):
        if not shutil.which(tool):
            print("SKIP: %s is not installed (scripts/install-deps.sh installs it)" % tool)
            return xd.SKIP
    xvfb, display = xd.start_xvfb()
    if not xvfb:
        print("SKIP: Xvfb cannot start")
        return xd.SKIP
    home = tempfile.mkdtemp(prefix="qelprogress")
    try:
        env = dict(os.environ)
        env.update({"DISPLAY": display, "GDK_BACKEND": "x11", "NO_AT_BRIDGE": "1", "HOME": home})
        env.pop("QEL_HEADLESS", None)
        suppressions = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "app", "viewer_window.supp")
        env["LSAN_OPTIONS"] = "suppressions=" + suppressions + (":" + env["LSAN_OPTIONS"]
                                                                 if env.get("LSAN_OPTIONS") else "")
        xd.DISPLAY_ENV.update(env)
        process = subprocess.Popen([args.program], env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE)
        lines, err = queue.Queue(), []
        threading.Thread(target=lambda: [lines.put(l.decode().rstrip("\n")) for l in iter(process.stdout.readline, b"")],
                         daemon=True).start()
        err_reader = threading.Thread(
            target=lambda: [err.append(l.decode(errors="replace")) for l in iter(process.stderr.readline, b"")],
            daemon=True)
        err_reader.start()

        def expect(prefix, what):
            deadline = time.time() + xd.WAIT
            while time.time() < deadline:
                try:
                    line = lines.get(timeout=0.5)
                except queue.Empty:
                    if process.poll() is not None:
                        break
                    continue
                if line.startswith(prefix):
                    return line
            process.kill()
            xd.fail("%s: no line %r\n%s" % (what, prefix, "".join(err[-40:])))

        window = xd.expect_window("^Progress bar$", env, process, "the window did not appear")
        xd.xdotool(env, "windowfocus", "--sync", window)
        xd.xdotool(env, "key", "p")
        field = [int(v) for v in expect("progress ", "the operation's start").split()[1:5]]
        expect("holding", "the operation's start")
        # Held: the bar shows the report (about a third filled) ...
        first = filled(xd.wait_until(window, env, lambda s: filled(s, field) > 0,
                                     "the bar showed nothing of the report"), field)
        # ... and moves on while no message of the program is handled.
        moved = xd.wait_until(window, env, lambda s: filled(s, field) >= first + 10,
                              "the bar stood still while the operation held the interface thread")
        width = field[2] - field[0]
        if filled(moved, field) >= width - 2:
            xd.fail("the bar reached its end before the operation's final report")
        process.stdin.write(b"go\n")
        process.stdin.flush()
        expect("released", "the final report")
        xd.wait_until(window, env, lambda s: filled(s, field) == 0, "the bar stayed after the final report")
        xd.xdotool(env, "key", "q")
        try:
            process.wait(timeout=xd.WAIT)
        except subprocess.TimeoutExpired:
            process.kill()
            xd.fail("the program did not end")
        err_reader.join(timeout=xd.WAIT)
        text = "".join(err)
        if process.returncode != 0 or "Sanitizer" in text:
            xd.fail("status %d\n%s" % (process.returncode, text))
        print("the bar moved from %d to %d pixels while the interface thread was held, and went at the end"
              % (first, filled(moved, field)))
        return 0
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
