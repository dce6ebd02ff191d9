#!/usr/bin/env python3
"""A show of two decks listed together in a text file given on the command
line, in the real program on a virtual X display: the show starts on the first deck's first
slide, and End goes to the last slide of the whole list, the second deck's
last slide (the show plays the decks as one list). Escape ends the show and
the program must close cleanly.

Every wait polls with a time limit. Skipped (status 77) only when Xvfb,
xdotool or import is missing or the X server cannot start.
"""
import os
import subprocess
import sys
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "app"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import show_window_test as sw  # noqa: E402
import xdisplay as xd  # noqa: E402


def slide_count(deck):
    with zipfile.ZipFile(deck) as z:
        return sum(1 for n in z.namelist()
                   if n.startswith("ppt/slides/slide") and n.endswith(".xml") and "/_rels/" not in n)


def run(args, tmp):
    env = args.env
    first = os.path.abspath(os.path.join(args.samples, "welcome.pptx"))
    second = os.path.abspath(os.path.join(args.samples, "themes.pptx"))
    # A text file that lists the decks stands for them all.
    listing = os.path.join(tmp, "decks.txt")
    with open(listing, "w") as f:
        f.write(first + "\n" + second + "\n")
    viewer = subprocess.Popen([args.viewer, "/l", "-AutoPlay", listing], env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE)
    show = sw.show_window(env)
    # Each deck's slides are rendered into a folder of their own.
    args.deck = first
    os.makedirs(os.path.join(tmp, "first"))
    sw.wait_for_show_slide(args, os.path.join(tmp, "first"), show, 1, "the show's start")
    xd.press(show, "End", env)
    args.deck = second
    os.makedirs(os.path.join(tmp, "second"))
    sw.wait_for_show_slide(args, os.path.join(tmp, "second"), show, slide_count(second),
                           "End in the show of two decks")
    xd.press(show, "Escape", env)
    sw.wait_gone(show, env, "Escape")
    main_window = xd.expect_window(r"\.pptx - ", env, viewer, "after Escape the main window was not shown")
    xd.press(main_window, "minus", env)
    xd.finish(viewer, "closing the program after the show")
    print("show decks test passed")
    return 0


def main():
    return xd.run_on_display("show-decks-", run)


if __name__ == "__main__":
    sys.exit(main())
