"""Printing from the command line with a display there (Xvfb) never waits
for a person: a file that is not a presentation (text named .pptx, an empty
file), a missing one, and a PDF file that cannot be written each end the
program by itself with status 1 and the reason on standard error, and no
window or message box appears; a presentation still prints."""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xdisplay as xd  # noqa: E402


def visible_windows(env):
    shown = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "."], env=env, capture_output=True,
                           text=True, timeout=30)
    return shown.stdout.split()


def print_ends_alone(args, tmp, arguments, status, said, what):
    viewer = subprocess.Popen([args.viewer] + arguments, env=args.env, cwd=tmp, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE)
    deadline = time.time() + xd.WAIT
    while viewer.poll() is None:
        if visible_windows(args.env):
            viewer.kill()
            viewer.wait()
            xd.fail(what + ": a window appeared and waits for a person")
        if time.time() > deadline:
            viewer.kill()
            viewer.wait()
            xd.fail(what + ": the program did not end")
        time.sleep(0.2)
    err = viewer.stderr.read().decode(errors="replace")
    if viewer.returncode != status or "Sanitizer" in err:
        xd.fail("%s: status %d, not %d\n%s" % (what, viewer.returncode, status, err))
    if said not in err:
        xd.fail("%s: standard error does not say %r:\n%s" % (what, said, err))


def run(args, tmp):
    text = os.path.join(tmp, "notes.pptx")
    with open(text, "w") as f:
        f.write("These are not slides.\n")
    empty = os.path.join(tmp, "empty.pptx")
    open(empty, "w").close()
    missing = os.path.join(tmp, "missing.pptx")
    welcome = os.path.join(args.samples, "welcome.pptx")
    out = os.path.join(tmp, "out.pdf")
    print_ends_alone(args, tmp, ["/pdf", text, out], 1, text, "/pdf of a text file named .pptx")
    print_ends_alone(args, tmp, ["/pdf", empty, out], 1, empty, "/pdf of an empty file")
    print_ends_alone(args, tmp, ["/pdf", missing, out], 1, missing + " cannot be printed", "/pdf of a missing file")
    unwritable = os.path.join(tmp, "none", "out.pdf")
    print_ends_alone(args, tmp, ["/pdf", welcome, unwritable], 1, unwritable + " cannot be written",
                     "/pdf into a missing folder")
    if os.path.exists(out):
        xd.fail("a failed print wrote " + out)
    print_ends_alone(args, tmp, ["/pdf", welcome, out], 0, "", "/pdf of the welcome sample")
    if not os.path.exists(out):
        xd.fail("/pdf of the welcome sample wrote no PDF file")
    print("print display test passed")
    return 0


def main():
    return xd.run_on_display("print-display-", run)


if __name__ == "__main__":
    sys.exit(main())
