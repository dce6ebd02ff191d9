#!/usr/bin/env python3
"""Time to first slide: the viewer started on a virtual X display (Xvfb) with
a sample deck, from the moment the process is started to the first slide
painted in one of its windows (the program writes that moment when
QEL_FIRST_SLIDE_STAMP is set). Each deck runs a number of times; the median,
the fastest and the slowest run are printed in milliseconds.

    bench/first_slide.py [--viewer build/release/app/pellimore-viewer]
                         [--runs 7] [deck.pptx ...]

Decks are looked up in samples/ when they are not paths. Every run gets a
fresh settings folder, so that no run finds what an earlier one kept."""
import argparse
import os
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "app"))
import xdisplay  # noqa: E402

DEFAULT_DECKS = ["welcome.pptx", "text.pptx", "themes.pptx", "fidelity.pptx", "deck48.pptx"]
MARK = b"first-slide-painted "


def one_run(viewer, deck, env, limit):
    """Milliseconds from the start of the process to its first painted slide,
    or None when none was painted within `limit` seconds."""
    started = time.monotonic_ns()
    process = subprocess.Popen([viewer, deck], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    output = b""
    painted = None
    deadline = time.monotonic() + limit
    try:
        while painted is None and time.monotonic() < deadline:
            ready, _, _ = select.select([process.stderr], [], [], 1.0)
            if not ready:
                if process.poll() is not None:
                    break
                continue
            chunk = os.read(process.stderr.fileno(), 4096)
            if not chunk:
                break
            output += chunk
            at = output.find(MARK)
            if at >= 0 and output.find(b"\n", at) > at:
                stamp = output[at + len(MARK):output.index(b"\n", at)]
                painted = (int(stamp) - started) / 1e6
    finally:
        process.kill()
        process.wait()
    if painted is None:
        sys.stderr.write(output.decode(errors="replace")[-2000:])
    return painted


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--viewer", default=os.path.join(ROOT, "build", "release", "app", "pellimore-viewer"))
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--limit", type=float, default=60.0, help="seconds one run may take")
    parser.add_argument("decks", nargs="*")
    args = parser.parse_args()
    if not os.access(args.viewer, os.X_OK):
        print("first_slide: no viewer at %s (build the release build's pellimore-viewer)" % args.viewer)
        return 2
    if not shutil.which("Xvfb"):
        print("first_slide: Xvfb is not installed (scripts/install-deps.sh installs it)")
        return 2
    decks = args.decks or DEFAULT_DECKS
    xvfb, display = xdisplay.start_xvfb()
    if not xvfb:
        print("first_slide: Xvfb cannot start")
        return 2
    tmp = tempfile.mkdtemp(prefix="first-slide")
    status = 0
    try:
        print("%-16s %8s %8s %8s  (ms from process start, %d runs)" % ("deck", "median", "min", "max", args.runs))
        for deck in decks:
            path = deck if os.path.exists(deck) else os.path.join(ROOT, "samples", deck)
            times = []
            for run in range(args.runs):
                home = os.path.join(tmp, "run%d" % run)
                env = dict(os.environ)
                env.update({"DISPLAY": display, "QEL_DATA_DIR": os.path.join(ROOT, "data"),
                            "XDG_CONFIG_HOME": os.path.join(home, "config"),
                            "XDG_STATE_HOME": os.path.join(home, "state"), "GDK_BACKEND": "x11",
                            "NO_AT_BRIDGE": "1", "QEL_FIRST_SLIDE_STAMP": "1"})
                env.pop("QEL_HEADLESS", None)
                ms = one_run(args.viewer, path, env, args.limit)
                shutil.rmtree(home, ignore_errors=True)
                if ms is None:
                    print("%s: no slide was painted" % deck)
                    status = 1
                    break
                times.append(ms)
            if times:
                print("%-16s %8.0f %8.0f %8.0f" % (os.path.basename(path), statistics.median(times), min(times),
                                                   max(times)))
    finally:
        xvfb.terminate()
        try:
            xvfb.wait(timeout=10)
        except subprocess.TimeoutExpired:
            xvfb.kill()
        shutil.rmtree(tmp, ignore_errors=True)
    return status


if __name__ == "__main__":
    sys.exit(main())
