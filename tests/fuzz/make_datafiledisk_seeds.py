#!/usr/bin/env python3
"""Writes the disk data-file target's seed of a level whose GUI texture lies in its shared assets, as
the game's menu keeps its pictures: a 128 x 128 RGBA32 texture without mip maps, whose 64 KiB of pixels
are read in one piece across several of the file cache's 16 KiB blocks.

    tests/fuzz/make_datafiledisk_seeds.py KDATA OUT

KDATA is the data tool, OUT the corpus folder. Pixel (x, y) of the picture, y counted from its top row, is
(x, y, (7x + 13y) mod 256, 255); the texture stores the rows bottom up. The suite checks the loaded
texture against the same rule.
"""

import json
import os
import struct
import subprocess
import sys
import tempfile
import zlib

# Between two files of an input (kNextDataFile of tests/Serialize/DataFileDiskFuzzEntry.h).
NEXT_DATA_FILE = b"\0\0KreloNextFile\0"
SIZE = 128


def pixel(x, y):
    return bytes((x, y, (7 * x + 13 * y) % 256, 255))


def write_png(path):
    rows = b"".join(b"\0" + b"".join(pixel(x, y) for x in range(SIZE)) for y in range(SIZE))
    chunk = lambda kind, data: struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)) +
                  chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def build(kdata, folder, name, objects):
    """The data file built from a scene of the given entries."""
    scene = os.path.join(folder, name + ".json")
    out = os.path.join(folder, name)
    with open(scene, "w") as handle:
        json.dump({"objects": objects}, handle)
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")
    subprocess.run([kdata, "build", scene, "-o", out], check=True, env=env)
    with open(out, "rb") as data:
        return data.read()


def main():
    kdata, out = sys.argv[1:3]
    os.makedirs(out, exist_ok=True)
    with tempfile.TemporaryDirectory() as folder:
        write_png(os.path.join(folder, "pattern.png"))
        assets = build(kdata, folder, "sharedassets0.assets", [
            {"id": 1, "class": "Texture2D", "image": {"file": "pattern.png", "format": "RGBA32", "mipMaps": False},
             "fields": {"m_Name": "pattern"}}])
        level = build(kdata, folder, "level0", [
            {"id": 1, "class": "GameObject", "fields": {"m_Name": "Picture", "m_Component": [
                {"first": "Transform", "second": {"id": 2}}, {"first": "GUITexture", "second": {"id": 3}}]}},
            {"id": 2, "class": "Transform", "fields": {"m_GameObject": {"id": 1}}},
            {"id": 3, "class": "GUITexture", "fields": {"m_GameObject": {"id": 1},
                                                        "m_Texture": {"file": "sharedassets0.assets", "id": 1}}}])
    with open(os.path.join(out, "texture-over-cache-blocks"), "wb") as seed:
        seed.write(level + NEXT_DATA_FILE + assets)
    print("seed written to %s" % os.path.join(out, "texture-over-cache-blocks"))


if __name__ == "__main__":
    main()
