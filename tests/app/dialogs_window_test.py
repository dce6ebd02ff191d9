#!/usr/bin/env python3
"""The viewer's dialogs belong to the window that opens them, on a virtual X
display.

A full-screen show of a sample deck: F1 shows the show's keys in a dialog
transient for the show window, above it and holding the keyboard (Escape
closes it and the show goes on). B blacks the screen, and Page Down then only
brings the slide back: the show stays on the slide it was on. Ended with
Escape, the main window's Alt+P opens the print dialog transient for the
main window with a printer chosen: Enter alone prints into the file
printer's PDF. The program must end with status 0.

Every wait polls with a time limit. The test is skipped (status 77) only when
Xvfb, xdotool or import is missing or the X server cannot start.
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "ruzu"))
import show_window_test as sw  # noqa: E402
import viewer_window_test as vw  # noqa: E402
import xdisplay as xd  # noqa: E402


def dialog_of(owner, name, env, viewer, what):
    """The shown window of the name, checked to be transient for the owner,
    stacked above it and holding the keyboard."""
    dialog = xd.expect_window(name, env, viewer, what + ": no dialog appeared")
    if xd.transient_for(dialog, env) != owner:
        xd.fail("%s: the dialog is transient for %r, not for the window that opened it (%s)"
                % (what, xd.transient_for(dialog, env), owner))
    xd.poll(lambda: owner in xd.stacking(env) and dialog in xd.stacking(env) and
            xd.stacking(env).index(dialog) > xd.stacking(env).index(owner),
            what + ": the dialog is not above the window that opened it")
    xd.poll(lambda: xd.xdotool_out(env, "getwindowfocus").strip() == dialog,
            what + ": the dialog does not hold the keyboard")
    return dialog


def run(args, tmp):
    env = args.env
    args.deck = os.path.abspath(os.path.join(args.samples, "welcome.pptx"))
    viewer = subprocess.Popen([args.viewer, args.deck], env=env, cwd=tmp, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE)
    window = xd.expect_deck_window("^welcome.pptx - ", env, viewer, "the viewer's window did not appear")
    vw.wait_for_slide(args, tmp, window, 1, "the first slide")

    # The show: F1's keys above the full-screen window, with the keyboard.
    xd.press(window, "F5", env)
    show = sw.show_window(env)
    sw.wait_for_show_slide(args, tmp, show, 1, "the show's start")
    xd.press(show, "Next", env)
    second = sw.wait_for_show_slide(args, tmp, show, 2, "Page Down in the show")
    xd.press(show, "F1", env)
    keys = dialog_of(show, "^Slide Show Help$", env, viewer, "F1 in the show")
    xd.answer(keys, "Escape", env, "the show's keys")
    # B blacks the screen; Page Down brings slide 2 back, not slide 3.
    xd.press(show, "b", env)
    sw.wait_for_black(show, env, "B")
    xd.press(show, "Next", env)
    sw.wait_for_show_slide(args, tmp, show, 2, "Page Down on the black screen")
    shown = xd.steady_shot(show, env, "the show kept changing after the black screen")
    if not xd.matches(shown, sw.without_toolbar(shown, second)):
        xd.fail("the key that ended the black screen also moved the show on")
    xd.press(show, "Escape", env)
    sw.wait_gone(show, env, "Escape")

    # The print dialog: the main window's, with a printer chosen, so that
    # Enter prints.
    output = os.path.join(tmp, "output.pdf")
    xd.press(window, "alt+p", env)
    printing = dialog_of(window, "^Print$", env, viewer, "Alt+P")
    xd.answer(printing, "Return", env, "the print dialog with its first printer")
    xd.poll(lambda: os.path.exists(output) and os.path.getsize(output) > 0,
            "Enter in the print dialog printed nothing: no printer was chosen")
    xd.press(window, "minus", env)
    xd.finish(viewer, "closing the window")
    print("dialogs window test passed")
    return 0


def main():
    return xd.run_on_display("dialogs-window-", run)


if __name__ == "__main__":
    sys.exit(main())
