#!/usr/bin/env python3
"""Animations and a slide transition in a show of the real program on a
virtual X display.

The deck is samples/animations.pptx with a slow fade added as the transition
into slide 2. Slide 1 opens with its two animated shapes hidden (the show
differs from slide 1 as deck-render draws it, which shows every shape); a
click plays the entrance effects and the show then matches the rendered
slide. The next click starts the fade: a frame taken while it runs differs
from slide 1 and from slide 2 as the show first shows it; a click during
the transition ends it at once on slide 2. Escape ends the show and the
program must close cleanly. Then, in a deck without animations, a next-step
key during a slow fade ends the fade and goes on to the next slide.

Every wait polls with a time limit. Skipped (status 77) only when Xvfb,
xdotool or import is missing or the X server cannot start.
"""
import os
import subprocess
import sys
import time
import re
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "app"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xdisplay as xd  # noqa: E402
import show_window_test as sw  # noqa: E402

FADE = ('<p:transition xmlns:zp="urn:pellimore-viewer:ooxml:2010:main" zp:dur="60000">'
        '<p:fade/></p:transition>')


BACKGROUND = '<p:bg><p:bgPr><a:solidFill><a:srgbClr val="203060"/></a:solidFill><a:effectLst/></p:bgPr></p:bg>'


def make_deck(samples, tmp):
    """animations.pptx with a one-minute fade into slide 2, which gets a dark
    background."""
    source = os.path.join(samples, "animations.pptx")
    target = os.path.join(tmp, "transition.pptx")
    with zipfile.ZipFile(source) as zin, zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as zout:
        for item in zin.infolist():
            data = zin.read(item.filename)
            if item.filename == "ppt/slides/slide2.xml":
                text = data.decode("utf-8")
                if "<p:timing" not in text:
                    xd.fail("the sample's slide 2 has no timing to put the transition before")
                text = text.replace("<p:timing", FADE + "<p:timing", 1)
                # A dark background, so that the fade's frames are far from both pages.
                text = re.sub(r"(<p:cSld[^>]*>)", r"\1" + BACKGROUND, text, count=1)
                data = text.encode("utf-8")
            zout.writestr(item, data)
    return target


def difference(a, b, region):
    """The share of sampled pixels of the region that differ by more than 40
    in a channel."""
    x0, y0, w, h = region
    bad = total = 0
    for y in range(y0, y0 + h, 3):
        ra, rb = a[2][y], b[2][y]
        for x in range(x0, x0 + w, 3):
            i = x * 3
            total += 1
            if max(abs(ra[i] - rb[i]), abs(ra[i + 1] - rb[i + 1]), abs(ra[i + 2] - rb[i + 2])) > 40:
                bad += 1
    return bad / max(total, 1)


def share_differing(shot, expected):
    """The share of the slide area's sampled pixels that differ from the
    expected picture by more than 40 in a channel."""
    bad, total = xd.count_differing(shot, expected)
    return bad / max(total, 1)


def stable_shot(window, env, what):
    """A screenshot equal to the one taken just before it, and not black."""
    deadline = time.time() + xd.WAIT
    last = None
    while time.time() < deadline:
        shot = xd.screenshot(window, env)
        if shot and last and shot[:2] == last[:2] and shot[2] == last[2]:
            middle = shot[2][shot[1] // 2]
            if max(middle) > 16:
                return shot
        last = shot
        time.sleep(0.5)
    xd.fail(what + ": the show never came to rest")


def click(window, env):
    subprocess.run(["xdotool", "windowfocus", "--sync", window], env=env, capture_output=True, timeout=30)
    subprocess.run(["xdotool", "mousemove", "--window", window, "5", "5", "click", "1"], env=env, check=True,
                   capture_output=True, timeout=30)


def run(args, tmp):
    env = args.env
    args.deck = make_deck(args.samples, tmp)

    viewer = subprocess.Popen([args.viewer, "/l", "-AutoPlay", args.deck], env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE)
    show = sw.show_window(env)

    # Slide 1 waits for its click with the animated shapes hidden.
    first = stable_shot(show, env, "the show's start")
    width, height, _ = first
    slide1 = sw.expected_show_slide(args, tmp, 1, width, height)
    # The hidden title and text are a small part of the slide (about 1 %
    # of its pixels): the shares are measured against what is drawn with
    # every shape and against that part.
    hidden = share_differing(first, slide1)
    if hidden < 0.004:
        xd.fail("slide 1 showed its animated shapes before the click (%.4f differs)" % hidden)
    click(show, env)
    # The effects are at rest when two frames in a row are the same: a click
    # while they still play finishes them instead of starting the transition.
    deadline = time.time() + xd.WAIT
    before = last = None
    while time.time() < deadline:
        shot = xd.screenshot(show, env)
        if (shot and last and shot[:2] == first[:2] and shot[2] == last[2]
                and share_differing(shot, slide1) < hidden / 2):
            before = shot
            break
        last = shot
        time.sleep(0.3)
    if not before:
        xd.fail("after the click slide 1 never showed its animated shapes")

    # The fade into slide 2: a frame in the middle of it is neither page.
    click(show, env)
    region = slide1[0:4]
    deadline = time.time() + xd.WAIT
    middle = None
    while time.time() < deadline:
        shot = xd.screenshot(show, env)
        if shot and shot[:2] == before[:2] and difference(shot, before, region) > 0.05:
            middle = shot
            break
        time.sleep(0.3)
    if not middle:
        xd.fail("the click on slide 1 never started the transition")
    click(show, env)
    after = stable_shot(show, env, "after the click that ends the transition")
    if difference(after, before, region) < 0.05:
        xd.fail("the transition did not end on slide 2")
    if difference(middle, before, region) < 0.05:
        xd.fail("the transition's frame equals slide 1")
    if difference(middle, after, region) < 0.05:
        xd.fail("the transition's frame equals slide 2 (the transition did not play)")

    xd.press(show, "Escape", env)
    sw.wait_gone(show, env, "Escape")
    main_window = xd.expect_window("^transition.pptx - ", env, viewer, "after Escape the main window was not shown")
    xd.press(main_window, "minus", env)
    xd.finish(viewer, "closing the program after the show")
    step_during_transition(args, tmp)
    print("show animation test passed")
    return 0


def make_plain_deck(samples, tmp):
    """welcome.pptx (no animations) with a one-minute fade into slide 2,
    which gets a dark background."""
    source = os.path.join(samples, "welcome.pptx")
    target = os.path.join(tmp, "fade.pptx")
    with zipfile.ZipFile(source) as zin, zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as zout:
        for item in zin.infolist():
            data = zin.read(item.filename)
            if item.filename == "ppt/slides/slide2.xml":
                text = data.decode("utf-8").replace("</p:clrMapOvr>", "</p:clrMapOvr>" + FADE, 1)
                data = re.sub(r"(<p:cSld[^>]*>)", r"\1" + BACKGROUND, text, count=1).encode("utf-8")
            zout.writestr(item, data)
    return target


def step_during_transition(args, tmp):
    """A next-step key during a transition ends the transition and takes the
    step on the page it led to: with nothing to play there, the next slide."""
    env = args.env
    # A folder of its own: the rendered slides are kept per folder.
    tmp = os.path.join(tmp, "plain")
    os.makedirs(tmp)
    args.deck = make_plain_deck(args.samples, tmp)
    viewer = subprocess.Popen([args.viewer, "/l", "-AutoPlay", args.deck], env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE)
    show = sw.show_window(env)
    first = sw.wait_for_show_slide(args, tmp, show, 1, "the plain deck's show start")
    before = xd.screenshot(show, env)
    xd.press(show, "Next", env)
    region = first[0:4]
    xd.poll(lambda: (lambda shot: shot and shot[:2] == before[:2] and difference(shot, before, region) > 0.05)(
        xd.screenshot(show, env)), "Page Down on slide 1 never started the fade into slide 2")
    xd.press(show, "Next", env)
    sw.wait_for_show_slide(args, tmp, show, 3, "Page Down during the fade into slide 2")
    xd.press(show, "Escape", env)
    sw.wait_gone(show, env, "Escape in the plain deck's show")
    main_window = xd.expect_window("^fade.pptx - ", env, viewer, "after Escape the plain deck's window was not shown")
    xd.press(main_window, "minus", env)
    xd.finish(viewer, "closing the program after the plain deck's show")


def main():
    return xd.run_on_display("show-animation-", run)


if __name__ == "__main__":
    sys.exit(main())
