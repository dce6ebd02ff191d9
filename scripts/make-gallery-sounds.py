#!/usr/bin/env python3
"""Makes the sound gallery: data/RuzuTemplate/Media/Sound/*.wav and its list.

The sounds are short synthesised tones of our own (16-bit mono PCM at
22,050 Hz, a few kilobytes each): a chime, a click, a pop and a bell. The
list file "soundlist80" names them, one "name = file" line per sound, in a
section per interface language ("[Enu]", "[Kor]", "[Jpn]"); the names are
the same plain ASCII in every section, and each file is named after its
sound (a gallery sound is found again by its name through its file name).
The first sound is the one an action
button for sounds plays, so new sounds are only ever appended.

Run from the repository root: scripts/make-gallery-sounds.py
(--check compares the files with what the script makes).
"""
import io
import math
import os
import struct
import sys
import wave

from picturekit import write_or_check

RATE = 22050
OUT = os.path.join("data", "RuzuTemplate", "Media", "Sound")
LANGUAGES = ["Enu", "Kor", "Jpn"]


def tone(partials, seconds, decay, attack=0.004):
    """Sine partials (frequency, amplitude) with a short attack and an
    exponential decay (per second)."""
    count = int(RATE * seconds)
    samples = []
    for n in range(count):
        t = n / RATE
        envelope = min(1.0, t / attack) * math.exp(-decay * t)
        value = sum(a * math.sin(2 * math.pi * f * t) for f, a in partials)
        samples.append(envelope * value)
    return samples


def join(*parts):
    out = []
    for part in parts:
        out.extend(part)
    return out


def silence(seconds):
    return [0.0] * int(RATE * seconds)


def click():
    # A very short high tone: a tap rather than a noise burst, so the file
    # is the same on every run.
    return tone([(2400, 0.6), (3600, 0.3)], 0.04, 120, attack=0.0005)


SOUNDS = [
    ("Chime", "Chime.wav", lambda: join(tone([(880, 0.5), (1760, 0.15)], 0.25, 9),
                                       tone([(1318.5, 0.5), (2637, 0.12)], 0.45, 7))),
    ("Click", "Click.wav", click),
    ("Pop", "Pop.wav", lambda: tone([(520, 0.7), (260, 0.2)], 0.12, 35, attack=0.002)),
    ("Bell", "Bell.wav", lambda: tone([(660, 0.45), (1650, 0.2), (2772, 0.1)], 0.9, 4.5)),
]


def wav_bytes(samples):
    peak = max(1e-9, max(abs(s) for s in samples))
    scale = 0.8 * 32767 / peak
    frames = b"".join(struct.pack("<h", int(round(s * scale))) for s in samples)
    buffer = io.BytesIO()
    with wave.open(buffer, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)
    return buffer.getvalue()


def list_bytes():
    lines = []
    for language in LANGUAGES:
        lines.append("[%s]" % language)
        lines.extend("%s = %s" % (name, file) for name, file, _ in SOUNDS)
    return ("\r\n".join(lines) + "\r\n").encode("ascii")


def main():
    check = "--check" in sys.argv[1:]
    stale = []
    for _, file, make in SOUNDS:
        write_or_check(os.path.join(OUT, file), wav_bytes(make()), check, stale)
    write_or_check(os.path.join(OUT, "soundlist80"), list_bytes(), check, stale)
    if stale:
        sys.exit("make-gallery-sounds: out of date, run scripts/make-gallery-sounds.py: " + ", ".join(stale))


if __name__ == "__main__":
    main()
