#!/usr/bin/env python3
"""Sounds and a movie in a show of the real program on a virtual X display.

The deck is samples/welcome.pptx with two additions made here: on slide 1 a
movie shape (a small green movie made for the test, kept in the deck) that
plays by itself when the slide shows, and on slide 2 a transition with a
sound (a WAV file made here, kept in the deck). Sounds go to a WAV file
instead of a sound card (GST_AUDIO_SINK), so the test hears them by reading
that file. The movie must be painted over slide 1 at its shape; paging on
must stop it and play the transition's sound. Escape ends the show and the
program must close cleanly.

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
import xdisplay as xd  # noqa: E402
import show_window_test as sw  # noqa: E402

REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"

# The movie over the right half of the slide, its poster the deck's sunset.
MOVIE_SHAPE = (
    '<p:pic><p:nvPicPr><p:cNvPr id="99" name="Clip"/><p:cNvPicPr/>'
    '<p:nvPr><a:videoFile r:link="rIdClip"/></p:nvPr></p:nvPicPr>'
    '<p:blipFill><a:blip r:embed="rIdPoster"/><a:stretch><a:fillRect/></a:stretch></p:blipFill>'
    '<p:spPr><a:xfrm><a:off x="4572000" y="3429000"/><a:ext cx="4114800" cy="3086100"/></a:xfrm>'
    '<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></p:spPr></p:pic>')

# The movie plays after the slide starts, without a click.
MOVIE_TIMING = (
    '<p:timing><p:tnLst><p:par><p:cTn id="1" dur="indefinite" restart="never" nodeType="tmRoot"><p:childTnLst>'
    '<p:seq concurrent="1" nextAc="seek"><p:cTn id="2" dur="indefinite" nodeType="mainSeq"><p:childTnLst>'
    '<p:par><p:cTn id="3" fill="hold"><p:stCondLst><p:cond delay="indefinite"/>'
    '<p:cond evt="onBegin" delay="0"><p:tn val="2"/></p:cond></p:stCondLst><p:childTnLst>'
    '<p:par><p:cTn id="4" fill="hold"><p:stCondLst><p:cond delay="0"/></p:stCondLst><p:childTnLst>'
    '<p:par><p:cTn id="5" presetID="1" presetClass="mediacall" presetSubtype="0" fill="hold" '
    'nodeType="afterEffect"><p:stCondLst><p:cond delay="0"/></p:stCondLst><p:childTnLst>'
    '<p:cmd type="call" cmd="playFrom(0.0)"><p:cBhvr><p:cTn id="6" dur="8000" fill="hold"/>'
    '<p:tgtEl><p:spTgt spid="99"/></p:tgtEl></p:cBhvr></p:cmd>'
    '</p:childTnLst></p:cTn></p:par></p:childTnLst></p:cTn></p:par></p:childTnLst></p:cTn></p:par>'
    '</p:childTnLst></p:cTn><p:prevCondLst><p:cond evt="onPrev" delay="0"><p:tgtEl><p:sldTgt/></p:tgtEl>'
    '</p:cond></p:prevCondLst><p:nextCondLst><p:cond evt="onNext" delay="0"><p:tgtEl><p:sldTgt/></p:tgtEl>'
    '</p:cond></p:nextCondLst></p:seq></p:childTnLst></p:cTn></p:par></p:tnLst></p:timing>')

SOUND_TRANSITION = ('<p:transition><p:fade/><p:sndAc><p:stSnd>'
                    '<p:snd r:embed="rIdTone" name="tone.wav"/></p:stSnd></p:sndAc></p:transition>')


def add_relationships(text, relationships):
    extra = "".join('<Relationship Id="%s" Type="%s%s" Target="%s"/>' % r for r in relationships)
    return text.replace("</Relationships>", extra + "</Relationships>")


def make_media(tmp):
    tool = os.environ.get("QEL_MAKE_TEST_MEDIA")
    if not tool:
        xd.fail("QEL_MAKE_TEST_MEDIA names no media maker")
    movie = os.path.join(tmp, "clip.avi")
    tone = os.path.join(tmp, "tone.wav")
    subprocess.run([tool, "movie", movie, "60", "green"], check=True, timeout=120)
    subprocess.run([tool, "wav", tone, "1500"], check=True, timeout=60)
    return movie, tone


def make_deck(samples, tmp):
    movie, tone = make_media(tmp)
    source = os.path.join(samples, "welcome.pptx")
    target = os.path.join(tmp, "media.pptx")
    with zipfile.ZipFile(source) as zin, zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as zout:
        for item in zin.infolist():
            data = zin.read(item.filename)
            name = item.filename
            if name == "[Content_Types].xml":
                text = data.decode("utf-8")
                text = text.replace("<Default ", '<Default Extension="avi" ContentType="video/avi"/>'
                                    '<Default Extension="wav" ContentType="audio/wav"/><Default ', 1)
                data = text.encode("utf-8")
            elif name == "ppt/slides/slide1.xml":
                text = data.decode("utf-8").replace("</p:spTree>", MOVIE_SHAPE + "</p:spTree>", 1)
                text = text.replace("</p:clrMapOvr>", "</p:clrMapOvr>" + MOVIE_TIMING, 1)
                data = text.encode("utf-8")
            elif name == "ppt/slides/_rels/slide1.xml.rels":
                data = add_relationships(data.decode("utf-8"), [
                    ("rIdClip", REL, "video", "../media/clip.avi"),
                    ("rIdPoster", REL, "image", "../media/sunset.png")]).encode("utf-8")
            elif name == "ppt/slides/slide2.xml":
                text = data.decode("utf-8").replace("</p:clrMapOvr>", "</p:clrMapOvr>" + SOUND_TRANSITION, 1)
                data = text.encode("utf-8")
            elif name == "ppt/slides/_rels/slide2.xml.rels":
                data = add_relationships(data.decode("utf-8"),
                                         [("rIdTone", REL, "audio", "../media/tone.wav")]).encode("utf-8")
            zout.writestr(item, data)
        zout.write(movie, "ppt/media/clip.avi")
        zout.write(tone, "ppt/media/tone.wav")
    return target


def green_share(shot):
    """The share of sampled pixels of the lower right quarter that are the
    movie's green."""
    width, height, rows = shot
    green = total = 0
    for y in range(height // 2 + 20, height - 20, 7):
        row = rows[y]
        for x in range(width // 2 + 20, width - 20, 7):
            r, g, b = row[x * 3], row[x * 3 + 1], row[x * 3 + 2]
            total += 1
            if g > 200 and r < 60 and b < 60:
                green += 1
    return green / max(total, 1)


def run(args, tmp):
    env = dict(args.env)
    heard = os.path.join(tmp, "heard.wav")
    env["GST_AUDIO_SINK"] = "wavenc ! filesink location=" + heard
    args.deck = make_deck(args.samples, tmp)

    viewer = subprocess.Popen([args.viewer, "/l", "-AutoPlay", args.deck], env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE)
    show = sw.show_window(env)

    # The movie plays by itself over the lower right part of slide 1.
    deadline = time.time() + xd.WAIT
    playing = None
    while time.time() < deadline:
        shot = xd.screenshot(show, env)
        if shot and green_share(shot) > 0.3:
            playing = shot
            break
        time.sleep(0.3)
    if not playing:
        xd.fail("the movie of slide 1 was never painted in the show")
    # (The movie has no sound track: its player may open the sound file but
    # writes nothing into it.)
    if os.path.exists(heard) and os.path.getsize(heard) > 44:
        xd.fail("a sound played before the transition that has one")

    # Slide 2: the movie stops and the transition's sound plays.
    xd.press(show, "Next", env)
    deadline = time.time() + xd.WAIT
    while time.time() < deadline:
        if os.path.exists(heard) and os.path.getsize(heard) > 44 + 1000:
            break
        time.sleep(0.3)
    else:
        xd.fail("the transition into slide 2 played no sound")
    deadline = time.time() + xd.WAIT
    while time.time() < deadline:
        shot = xd.screenshot(show, env)
        if shot and green_share(shot) < 0.05:
            break
        time.sleep(0.3)
    else:
        xd.fail("the movie was still painted after the show left its slide")

    xd.press(show, "Escape", env)
    sw.wait_gone(show, env, "Escape")
    main_window = xd.expect_window("^media.pptx - ", env, viewer, "after Escape the main window was not shown")
    xd.press(main_window, "minus", env)
    xd.finish(viewer, "closing the program after the show")
    print("show media test passed")
    return 0


def main():
    return xd.run_on_display("show-media-", run)


if __name__ == "__main__":
    sys.exit(main())
