#!/usr/bin/env python3
"""The clipboard between this program and others on the desktop: on a
virtual X display, the program's clipboard test copies a slide's shapes and
reads the "HTML Format" and text/html targets back with xclip, finding the
shapes' text and their pictures' files, and the picture targets (image/bmp,
image/png, image/gif, image/jpeg, image/tiff); or (--test) another of its
clipboard tests runs, such as pasting HTML that xclip offers.

Skipped (status 77) when Xvfb or xclip is missing or the X server cannot
start."""
import argparse
import os
import shutil
import subprocess
import sys

import xdisplay as xd


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tests", required=True)
    parser.add_argument("--test", default="ProgramClipboard.OtherProgramsReadCopiedShapesAsHtmlAndPictures",
                        help="the program's clipboard test to run on the display")
    parser.add_argument("--says", default="copied shapes read back as HTML Format, text/html and pictures")
    args = parser.parse_args()
    for tool in ("Xvfb", "xclip"):
        if not shutil.which(tool):
            print("SKIP: %s is not installed (scripts/install-deps.sh installs it)" % tool)
            return xd.SKIP
    xvfb, display = xd.start_xvfb()
    if not xvfb:
        print("SKIP: Xvfb cannot start")
        return xd.SKIP
    try:
        env = dict(os.environ)
        env.update({"DISPLAY": display, "GDK_BACKEND": "x11", "NO_AT_BRIDGE": "1", "GTEST_SHUFFLE": "0"})
        env.pop("QEL_HEADLESS", None)
        suppressions = os.path.join(os.path.dirname(os.path.abspath(__file__)), "viewer_window.supp")
        env["LSAN_OPTIONS"] = "suppressions=" + suppressions + (":" + env["LSAN_OPTIONS"]
                                                                 if env.get("LSAN_OPTIONS") else "")
        run = subprocess.run([args.tests, "--gtest_filter=" + args.test],
                             env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=xd.WAIT * 3)
        out = run.stdout.decode(errors="replace")
        if run.returncode != 0 or "[  PASSED  ] 1 test" not in out:
            print(out)
            print("FAIL: " + args.test)
            return 1
        print(args.says)
        return 0
    finally:
        xvfb.terminate()
        xvfb.wait()


if __name__ == "__main__":
    sys.exit(main())
