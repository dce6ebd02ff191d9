#!/usr/bin/env python3
"""The pointer buttons of the show's toolbar in the real program on a virtual
X display.

The show starts with `/l -AutoPlay DECK`; the toolbar's expand button widens
it. Each picture pointer button (finger, bulb, large arrow, circle, cross,
cat, mouse, star, stick) turns the pointer over the slide into its picture
at the show's zoom: the X server's pointer image (read through XFIXES) has
the picture's size and hot spot scaled by the zoom, draws something, and
differs from the other buttons' pointers; the pens show a pointer of their
own and the pointer button gives the ordinary arrow again. Resting the
pointer on a button shows its tooltip, a window of its own, with another
text on the next button.

Every wait polls with a time limit. The test is skipped (status 77) only when
Xvfb, xdotool or import is missing, the X server cannot start or its pointer
image cannot be read.
"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "app"))
import show_window_test as sw  # noqa: E402
import xdisplay as xd  # noqa: E402

SHOTS = os.environ.get("QEL_SHOW_POINTER_SHOTS")
# The expanded strip's buttons by index: the pointer at 10, the pictures
# from 11 on, each with its picture's size and hot spot before zooming.
ARROW_BUTTON = 10
PENS = [(6, "pen"), (7, "thick pen"), (8, "highlighter")]
PICTURES = [
    (11, "finger", 40, 52, 20, 10),
    (12, "bulb", 248, 248, 124, 124),
    (13, "large arrow", 48, 48, 4, 4),
    (14, "circle", 106, 106, 53, 53),
    (15, "cross", 106, 106, 53, 53),
    (16, "cat", 40, 40, 20, 20),
    (17, "mouse", 32, 44, 10, 5),
    (18, "star", 42, 40, 21, 15),
    (19, "stick", 64, 64, 10, 7),
]


def keep(name, env):
    if SHOTS:
        xd.keep_screen(SHOTS, env, name)


def round_half_away(value):
    return int(value + 0.5) if value >= 0 else -int(-value + 0.5)


def pointer_after_click(args, show, button, rest, test, what):
    """Clicks the button, moves the pointer onto the slide and returns the
    first pointer image the X server shows there that passes the test; the
    test fails with what and the last image's size when none does."""
    env = args.env
    sw.pointer_to(show, *button, env, click=True)
    sw.pointer_to(show, *rest, env)
    last = [None]

    def shown():
        sw.keep_pointer_awake(env)
        image = xd.cursor_image(env)
        last[0] = image
        return image if image and test(image) else None
    deadline = time.time() + xd.WAIT
    while time.time() < deadline:
        image = shown()
        if image:
            return image
        time.sleep(0.3)
    image = last[0]
    xd.fail("%s: the pointer over the slide is %s" % (what, "%dx%d with its hot spot at %d,%d" % image[:4]
                                                      if image else "unreadable"))


def tooltip_window(env, show):
    """A small window other than the show's, or None."""
    for other in xd.xdotool_out(env, "search", "--onlyvisible", "--name", ".").split():
        if other == show:
            continue
        try:
            _, _, width, height = xd.geometry(other, env)
        except (KeyError, ValueError):
            continue
        if 0 < height < 80 and width < 500:
            return other
    return None


def run(args, tmp):
    env = args.env
    args.deck = os.path.abspath(os.path.join(args.samples, "welcome.pptx"))
    if xd.cursor_image(env) is None:
        print("SKIP: the X server's pointer image cannot be read")
        return xd.SKIP
    viewer = subprocess.Popen([args.viewer, "/l", "-AutoPlay", args.deck], env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE)
    show = sw.show_window(env)
    first = sw.wait_for_show_slide(args, tmp, show, 1, "the show's start")
    width, height = xd.geometry(show, env)[2:4]
    zoom = min(width / 960.0, height / 720.0)
    tx, ty = sw.toolbar_origin(first)

    def centre(index):
        return tx + index * sw.BUTTON + 17, ty + 17

    rest = (first[0] + first[2] // 2, first[1] + first[3] // 3)
    sw.pointer_to(show, *centre(5), env, click=True)
    sw.wait_for_button(args, show, first, sw.EXPANDED - 1, False, "a click on the toolbar's expand button")

    seen = {}
    for index, name, w, h, hx, hy in PICTURES:
        want = (int(w * zoom), int(h * zoom), round_half_away(hx * zoom), round_half_away(hy * zoom))
        # Two pictures of one size (the circle and the cross): the pointer
        # counts as changed once it is not the one before, which the X server
        # may still show just after the click.
        image = pointer_after_click(args, show, centre(index), rest,
                                    lambda i: all(abs(a - b) <= 1 for a, b in zip(i[:4], want)) and
                                    i[4] not in seen.values(),
                                    "the %s button (wanted %dx%d at %d,%d, unlike the pointers before)"
                                    % ((name,) + want))
        iw, ih, ix, iy, pixels = image
        if sum(1 for p in pixels if p >> 24 >= 0x80) < iw * ih // 40:
            xd.fail("the %s button's pointer draws next to nothing" % name)
        if pixels in seen.values():
            xd.fail("the %s button's pointer is the same as another button's" % name)
        seen[name] = pixels
        keep("pointer-" + name.replace(" ", "-"), env)
    # The pens draw under a pointer of their own.
    for index, name in PENS:
        pointer_after_click(args, show, centre(index), rest,
                            lambda i: i[0] * i[1] > 1 and i[4] not in seen.values(),
                            "the %s button (wanted the pens' pointer)" % name)
    pointer_after_click(args, show, centre(ARROW_BUTTON), rest,
                        lambda i: 1 < i[0] <= 48 and 1 < i[1] <= 48 and i[4] not in seen.values(),
                        "the pointer button (wanted the ordinary pointer)")

    # Resting on a button shows its tooltip; the next button's has another
    # text; on the slide no tooltip stands.
    tips = []
    for index in (11, 12):
        sw.pointer_to(show, *centre(index), env)
        nudged = [time.time()]

        def shown_tip():
            # The pointer at rest hides with the toolbar after 5 s; a nudge
            # now and then keeps both, seldom enough for the tooltip's delay.
            if time.time() - nudged[0] > 2:
                sw.keep_pointer_awake(env)
                nudged[0] = time.time()
            return tooltip_window(env, show)
        tip = xd.poll(shown_tip, "no tooltip over toolbar button %d" % index)
        shot = xd.steady_shot(tip, env, "the tooltip kept changing")
        keep("tooltip-%d" % index, env)
        if tips and shot == tips[-1]:
            xd.fail("toolbar buttons 11 and 12 show the same tooltip")
        tips.append(shot)
        sw.pointer_to(show, *rest, env)
        xd.poll(lambda: not tooltip_window(env, show), "the tooltip stayed when the pointer left the toolbar")

    xd.press(show, "Escape", env)
    sw.wait_gone(show, env, "Escape")
    main_window = xd.expect_window("^welcome.pptx - ", env, viewer, "after Escape the main window was not shown")
    xd.press(main_window, "minus", env)
    xd.finish(viewer, "closing the program after the show")
    print("show pointer window test passed")
    return 0


def main():
    return xd.run_on_display("show-pointer-", run)


if __name__ == "__main__":
    sys.exit(main())
