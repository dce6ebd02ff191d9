#!/usr/bin/env python3
"""Sounds a shape keeps in the deck, in a show of the real program on a
virtual X display.

The deck is samples/welcome.pptx with a shape added to each of its first two
slides whose sound (a WAV file made here) is kept in the deck as the shape's
own (a:wavAudioFile), as authoring tools write a shape that plays a sound
when it is clicked. On slide 1 nothing else plays it: a click on the shape
must play the sound. On slide 2 the slide's timing plays the shape's medium
by itself. Sounds go to a WAV file instead of a sound card (GST_AUDIO_SINK),
so the test hears them by reading that file.

Every wait polls with a time limit. Skipped (status 77) only when Xvfb,
xdotool or import is missing or the X server cannot start.
"""
import os
import subprocess
import sys
import time
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "app"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import show_media_test as sm  # noqa: E402
import show_window_test as sw  # noqa: E402
import xdisplay as xd  # noqa: E402

REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"


# A filled box over the middle of the slide (2 to 8 inches across, 1.5 to 6
# down) whose sound is the deck's chime.
def sound_shape(shape_id):
    return ('<p:sp><p:nvSpPr><p:cNvPr id="%d" name="Chime %d"/><p:cNvSpPr/>'
            '<p:nvPr><a:wavAudioFile r:embed="rIdChime" name="chime.wav"/></p:nvPr></p:nvSpPr>'
            '<p:spPr><a:xfrm><a:off x="1828800" y="1371600"/><a:ext cx="5486400" cy="4114800"/></a:xfrm>'
            '<a:prstGeom prst="rect"><a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val="2E8B57"/></a:solidFill>'
            '</p:spPr></p:sp>' % (shape_id, shape_id))


# The slide plays the shape's medium after it starts, without a click.
def medium_timing(shape_id):
    return sm.MOVIE_TIMING.replace('<p:spTgt spid="99"/>', '<p:spTgt spid="%d"/>' % shape_id)


def make_deck(samples, tmp):
    tool = os.environ.get("QEL_MAKE_TEST_MEDIA")
    if not tool:
        xd.fail("QEL_MAKE_TEST_MEDIA names no media maker")
    chime = os.path.join(tmp, "chime.wav")
    subprocess.run([tool, "wav", chime, "3000"], check=True, timeout=60)
    source = os.path.join(samples, "welcome.pptx")
    target = os.path.join(tmp, "kept-sound.pptx")
    with zipfile.ZipFile(source) as zin, zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as zout:
        for item in zin.infolist():
            data = zin.read(item.filename)
            name = item.filename
            if name == "[Content_Types].xml":
                text = data.decode("utf-8")
                text = text.replace("<Default ", '<Default Extension="wav" ContentType="audio/wav"/><Default ', 1)
                data = text.encode("utf-8")
            elif name == "ppt/slides/slide1.xml":
                data = data.decode("utf-8").replace("</p:spTree>", sound_shape(90) + "</p:spTree>", 1).encode("utf-8")
            elif name == "ppt/slides/slide2.xml":
                text = data.decode("utf-8").replace("</p:spTree>", sound_shape(91) + "</p:spTree>", 1)
                text = text.replace("</p:clrMapOvr>", "</p:clrMapOvr>" + medium_timing(91), 1)
                data = text.encode("utf-8")
            elif name in ("ppt/slides/_rels/slide1.xml.rels", "ppt/slides/_rels/slide2.xml.rels"):
                data = sm.add_relationships(data.decode("utf-8"),
                                            [("rIdChime", REL, "audio", "../media/chime.wav")]).encode("utf-8")
            zout.writestr(item, data)
        zout.write(chime, "ppt/media/chime.wav")
    return target


def heard_bytes(path):
    return os.path.getsize(path) if os.path.exists(path) else 0


def wait_heard(path, what):
    deadline = time.time() + xd.WAIT
    while time.time() < deadline:
        if heard_bytes(path) > 44 + 2000:
            return
        time.sleep(0.3)
    xd.fail(what)


def run(args, tmp):
    env = dict(args.env)
    heard = os.path.join(tmp, "heard.wav")
    env["GST_AUDIO_SINK"] = "wavenc ! filesink location=" + heard
    deck = make_deck(args.samples, tmp)

    viewer = subprocess.Popen([args.viewer, "/l", "-AutoPlay", deck], env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE)
    show = sw.show_window(env)
    shot = xd.wait_until(show, env, lambda s: s[0] > 0, "the show window was never drawn")
    width, height = shot[0], shot[1]
    # Slide 1 draws the box; nothing plays until it is clicked.
    xd.wait_until(show, env, lambda s: xd.pixel(s, width // 2, height // 2) == (0x2E, 0x8B, 0x57),
                  "slide 1 never showed the shape with the sound")
    xd.steady_shot(show, env, "slide 1 kept changing")
    if heard_bytes(heard) > 44:
        xd.fail("a sound played on slide 1 before its shape was clicked")
    sw.pointer_to(show, width // 2, height // 2, env, click=True)
    wait_heard(heard, "a click on the shape played none of the sound it keeps")
    # The show stays on slide 1.
    if xd.pixel(xd.screenshot(show, env), width // 2, height // 2) != (0x2E, 0x8B, 0x57):
        xd.fail("the click on the shape with the sound left slide 1")

    # Slide 2 plays the shape's sound by itself (the slide's change stops
    # the first; the next player writes a new file).
    os.unlink(heard)
    xd.press(show, "Next", env)
    wait_heard(heard, "slide 2's timing played none of the sound its shape keeps")

    xd.press(show, "Escape", env)
    sw.wait_gone(show, env, "Escape")
    main_window = xd.expect_window("^kept-sound.pptx - ", env, viewer, "after Escape the main window was not shown")
    xd.press(main_window, "minus", env)
    xd.finish(viewer, "closing the program after the show")
    print("show kept sound test passed")
    return 0


def main():
    return xd.run_on_display("show-kept-sound-", run)


if __name__ == "__main__":
    sys.exit(main())
