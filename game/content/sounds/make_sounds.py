#!/usr/bin/env python3
"""Writes the demo's sounds: hum.wav (a looping motor hum for the moving crate: 16-bit mono PCM, a whole
number of periods so the loop has no click) and music.mp3 (a short looping tune, encoded with lame).
Run from this folder: python3 make_sounds.py"""
import math
import struct
import subprocess

RATE = 22050


def wav(path, samples, rate):
    data = b"".join(struct.pack("<h", s) for s in samples)
    header = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE"
    header += b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, rate, rate * 2, 2, 16)
    header += b"data" + struct.pack("<I", len(data))
    with open(path, "wb") as out:
        out.write(header + data)


def hum():
    # 110 Hz with two overtones; 0.5 s holds exactly 55 periods.
    n = RATE // 2
    return [int(9000 * (math.sin(2 * math.pi * 110 * i / RATE) + 0.4 * math.sin(2 * math.pi * 220 * i / RATE)
                        + 0.2 * math.sin(2 * math.pi * 330 * i / RATE)) / 1.6) for i in range(n)]


def tune():
    # A four-bar arpeggio, each note with a soft attack and decay.
    notes = [60, 64, 67, 72, 67, 64, 62, 65, 69, 74, 69, 65, 59, 62, 67, 71]
    beat = int(RATE * 0.25)
    samples = []
    for note in notes:
        f = 440.0 * 2 ** ((note - 69) / 12)
        for i in range(beat):
            envelope = min(1.0, i / 200.0) * math.exp(-3.0 * i / beat)
            samples.append(int(12000 * envelope * math.sin(2 * math.pi * f * i / RATE)))
    return samples


if __name__ == "__main__":
    wav("hum.wav", hum(), RATE)
    wav("music.wav", tune(), RATE)
    subprocess.run(["lame", "--silent", "-m", "m", "-b", "48", "music.wav", "music.mp3"], check=True)
    subprocess.run(["rm", "music.wav"], check=True)
