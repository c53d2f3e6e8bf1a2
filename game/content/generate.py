#!/usr/bin/env python3
"""The game's content, made here: generated meshes (lanes and walls along each course's path, pins, the
ball, ramps and props), textures (PNG), sounds (PCM WAV), and the kdata scene descriptions of the
splash, the main menu, the course template and every course, expanded from the compact course files in
courses/ (each course's track laid out by track.py). Writes OUT/bundle.json for `kdata bundle` and
OUT/tracks.json, the figures of every course's track.

    generate.py OUT
"""

# Sections (each marked "[SECTION] name" below):
#   Paths
#   Meshes
#   Textures
#   Object looks
#   Sounds
#   Scenes: rotations, the scene writer, the splash
#   The main menu
#   The course template and the compact courses
#   Playable courses
#   Raccoons
#   The HUD
#   The launcher's controls
#   Set pieces
#   The content written

import json
import math
import os
import re
import struct
import sys
import wave
import zlib

import looks
from looks import lathe
from track import BANK_DROP, Track, grid

HERE = os.path.dirname(os.path.abspath(__file__))
GROUND_LAYER = 10
GAME_ASSEMBLY = "KreloGame.dll"
# Behaviours that the game's scripts add by class at run time: every scene carries their script assets,
# so that the scene works as the first one too (the script manager lists the first scene's).
ADDED_AT_RUN_TIME = ["GameManager", "LevelResults", "SplineInterpolator", "ChildMeshCombiner", "ParentDistBase",
                     "GameAudio", "PersistentMusic", "NetHighScore"]


def game_texts():
    """The game's texts by role, from the one source the scripts are built from."""
    with open(os.path.join(HERE, "..", "flow", "GameTexts.cs"), encoding="utf-8") as source:
        return dict(re.findall(r'const string (\w+) = "([^"]*)";', source.read()))


# [SECTION] Paths

def catmull_rom(points, per_segment):
    """Samples a Catmull-Rom curve through points (ends duplicated), per_segment samples a segment."""
    padded = [points[0]] + points + [points[-1]]
    out = []
    for i in range(1, len(padded) - 2):
        p0, p1, p2, p3 = padded[i - 1], padded[i], padded[i + 1], padded[i + 2]
        for s in range(per_segment):
            t = s / per_segment
            t2, t3 = t * t, t * t * t
            out.append(tuple(0.5 * (2 * p1[k] + (-p0[k] + p2[k]) * t + (2 * p0[k] - 5 * p1[k] + 4 * p2[k] - p3[k]) * t2 +
                                    (-p0[k] + 3 * p1[k] - 3 * p2[k] + p3[k]) * t3) for k in range(3)))
    out.append(tuple(points[-1]))
    return out


class Path:
    """A course's centre line, sampled, with positions and sideways directions by fraction of length."""

    def __init__(self, points):
        self.samples = catmull_rom([tuple(p) for p in points], 12)
        self.lengths = [0.0]
        for a, b in zip(self.samples, self.samples[1:]):
            self.lengths.append(self.lengths[-1] + math.dist(a, b))

    def index_at(self, fraction):
        target = max(0.0, min(1.0, fraction)) * self.lengths[-1]
        for i in range(1, len(self.lengths)):
            if self.lengths[i] >= target:
                return i - 1, (target - self.lengths[i - 1]) / max(self.lengths[i] - self.lengths[i - 1], 1e-9)
        return len(self.samples) - 2, 1.0

    def at(self, fraction, side=0.0):
        i, t = self.index_at(fraction)
        a, b = self.samples[i], self.samples[i + 1]
        centre = tuple(a[k] + (b[k] - a[k]) * t for k in range(3))
        right = self.right(i)
        return (centre[0] + right[0] * side, centre[1], centre[2] + right[2] * side)

    def right(self, i):
        a, b = self.samples[min(i, len(self.samples) - 2)], self.samples[min(i, len(self.samples) - 2) + 1]
        dx, dz = b[0] - a[0], b[2] - a[2]
        n = math.hypot(dx, dz) or 1.0
        return (dz / n, 0.0, -dx / n)

    def heading(self, fraction):
        i, _ = self.index_at(fraction)
        a, b = self.samples[i], self.samples[i + 1]
        return math.degrees(math.atan2(b[0] - a[0], b[2] - a[2]))

    def range(self, start, end):
        first, _ = self.index_at(start)
        last, _ = self.index_at(end)
        return list(range(first, last + 2))


# [SECTION] Meshes

def ribbon(path, indices, left, right, lift_left=0.0, lift_right=0.0, repeat=4.0):
    """A strip between two offsets from the path over the samples indices, facing up or sideways."""
    vertices, uv, triangles = [], [], []
    along = 0.0
    for n, i in enumerate(indices):
        if n:
            along += math.dist(path.samples[indices[n - 1]], path.samples[i])
        c, r = path.samples[i], path.right(i)
        for offset, lift, u in ((left, lift_left, 0.0), (right, lift_right, 1.0)):
            vertices.append([c[0] + r[0] * offset, c[1] + lift, c[2] + r[2] * offset])
            uv.append([u, along / repeat])
        if n:
            a = 2 * (n - 1)
            triangles += [a, a + 2, a + 1, a + 1, a + 2, a + 3]
    return {"vertices": vertices, "uv": uv, "subMeshes": [triangles]}


def double_sided(mesh):
    """The mesh with every triangle also wound the other way (walls seen from both sides)."""
    tris = mesh["subMeshes"][0]
    flipped = [tris[i + k] for i in range(0, len(tris), 3) for k in (0, 2, 1)]
    return {"vertices": mesh["vertices"], "uv": mesh["uv"], "subMeshes": [tris + flipped]}


def sphere(radius=0.5, rings=12, segments=16):
    profile = [(radius * math.sin(math.pi * j / rings), -radius * math.cos(math.pi * j / rings)) for j in range(rings + 1)]
    return lathe(profile, segments)


def ramp(width=3.0, length=4.0, height=1.0):
    """A wedge rising along +z: its sloped top, back and sides."""
    w = width / 2
    v = [[-w, 0, 0], [w, 0, 0], [-w, height, length], [w, height, length], [-w, 0, length], [w, 0, length]]
    uv = [[0, 0], [1, 0], [0, 1], [1, 1], [0, 1], [1, 1]]
    tris = [0, 2, 1, 1, 2, 3, 4, 3, 2, 4, 5, 3, 0, 4, 2, 1, 3, 5]
    return {"vertices": v, "uv": uv, "subMeshes": [tris]}


def shared_meshes():
    return {
        "pin": lathe([(0.0, 0.0), (0.18, 0.02), (0.25, 0.35), (0.16, 0.7), (0.1, 0.85), (0.15, 1.0), (0.0, 1.12)]),
        "ball": sphere(),
        "ramp": ramp(),
        "tree": lathe([(0.0, 0.0), (0.2, 0.0), (0.2, 0.8), (1.2, 0.8), (0.0, 3.2)], 10),
        "bumper": lathe([(0.0, 0.0), (0.6, 0.0), (0.6, 0.5), (0.0, 0.5)], 20),
        "coin": coin(),
    }


def coin(radius=0.5, thickness=0.12, segments=20):
    """An upright coin facing along z, its centre radius above the origin: two faces that map the
    texture's square and a rim on the texture's top middle."""
    vertices, normals, uv, triangles = [], [], [], []
    for side in (1, -1):
        base = len(vertices)
        vertices.append([0, radius, side * thickness / 2])
        uv.append([0.5, 0.5])
        for n in range(segments + 1):
            a = 2 * math.pi * n / segments
            x, y = -side * math.sin(a), math.cos(a)
            vertices.append([radius * x, radius + radius * y, side * thickness / 2])
            uv.append([0.5 + 0.5 * x, 0.5 + 0.5 * y])
        normals += [[0, 0, side]] * (segments + 2)
        triangles += [i for n in range(segments) for i in (base, base + 1 + n, base + 2 + n)]
    base = len(vertices)
    for n in range(segments + 1):
        a = 2 * math.pi * n / segments
        x, y = math.sin(a), math.cos(a)
        for side in (1, -1):
            vertices.append([radius * x, radius + radius * y, side * thickness / 2])
            normals.append([x, y, 0])
            uv.append([0.5, 0.98])
    triangles += [base + 2 * n + k for n in range(segments) for k in (0, 2, 1, 2, 3, 1)]
    return {"vertices": vertices, "normals": normals, "uv": uv, "subMeshes": [triangles]}


# [SECTION] Textures

def write_png(path, width, height, pixel):
    rows = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))
    chunk = lambda kind, data: struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
                  chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def textures():
    def checker(a, b, cells):
        return lambda x, y: a if ((x * cells // 64) + (y * cells // 64)) % 2 == 0 else b

    def stripes(x, y):
        return (200, 30, 30, 255) if 20 <= y < 28 else (245, 245, 240, 255)

    def wood(x, y):
        grain = int(18 * math.sin(y * 0.7 + math.sin(x * 0.15) * 3))
        return (140 + grain, 95 + grain, 55 + grain // 2, 255)

    def button(x, y):
        edge = min(x, y, 31 - x, 31 - y)
        shade = 70 + 6 * min(edge, 6)
        return (shade // 2, shade, shade + 40, 230 if edge > 0 else 255)

    def splash(x, y):
        d = math.hypot(x - 64, y - 64) / 64
        glow = max(0.0, 1.0 - d)
        return (int(40 + 200 * glow), int(60 + 150 * glow * glow), int(120 + 100 * glow), 255)

    return {
        "lane": (64, 64, checker((90, 160, 90, 255), (70, 135, 70, 255), 4)),
        "wall": (64, 64, wood),
        "pin": (16, 32, stripes),
        "ball": (64, 32, checker((230, 60, 40, 255), (250, 220, 60, 255), 8)),
        "prop": (32, 32, checker((60, 110, 50, 255), (50, 90, 40, 255), 2)),
        "button": (32, 32, button),
        "splash": (128, 128, splash),
        **hud_textures(),
        **launcher_textures(),
        **object_textures(),
    }


# [SECTION] Object looks

def soft_disc(size, power):
    """White, its alpha falling from the centre to nothing at the edge: a spark, a puff, a shadow."""
    def pixel(x, y):
        d = math.hypot(x + 0.5 - size / 2, y + 0.5 - size / 2) / (size / 2)
        return (255, 255, 255, int(255 * max(0.0, 1.0 - d) ** power))
    return size, size, pixel


def object_textures():
    """The pictures of the course's objects: the soft spark and trail of the ball's effects, the coin, the
    bumper, the power-ups and handicaps, the raccoon's flag, the hover pad, the sky backdrop's far hills
    and the start sign."""
    def trail(x, y):
        # Across the ribbon (rows), bright in the middle and gone at both edges.
        return (255, 255, 255, int(255 * math.sin(math.pi * (y + 0.5) / 32) ** 2))

    def coin(x, y):
        # A gold face (the coin mesh's faces map the square, its rim the top row's middle): a raised rim
        # and a five-pointed star in the middle.
        dx, dy = (x + 0.5 - 32) / 32, (y + 0.5 - 32) / 32
        d, a = math.hypot(dx, dy), math.atan2(dx, -dy)
        point = abs((a / (2 * math.pi / 5)) % 1 - 0.5) * 2
        star = 0.28 + 0.36 * point ** 2
        shade = 1.0 if d > 0.84 or d < star else 0.78 if d < 0.78 else 0.62
        return (int(255 * shade), int(200 * shade), int(40 * shade), 255)

    def puck(top, side, bottom):
        # The lathed puck's rows: the top disc (rim to centre upwards), the side, the bottom disc; each
        # a function of (x, the row's fraction from the top of its band).
        def pixel(x, y):
            band, within = divmod(y, 16)
            return (top, side, bottom)[min(band, 2)](x, within / 16)
        return 64, 48, pixel

    red, white, black = (210, 35, 35, 255), (245, 245, 240, 255), (30, 30, 30, 255)
    green, yellow = (40, 175, 70, 255), (255, 215, 40, 255)
    purple = (120, 40, 150, 255)
    bumper = puck(lambda x, f: red if int(f * 4) % 2 else white, lambda x, f: white if 0.35 < f < 0.65 else red,
                  lambda x, f: red)
    # Power-ups: green with yellow chevrons pointing up round the side and a yellow top; handicaps: purple
    # with black and yellow warning stripes.
    power_up = puck(lambda x, f: yellow if f < 0.5 else green,
                    lambda x, f: yellow if 0 <= f - 0.2 - abs(x % 16 - 7.5) / 16 < 0.25 else green, lambda x, f: green)
    handicap = puck(lambda x, f: purple if f < 0.6 else black,
                    lambda x, f: yellow if (x + int(f * 16)) % 16 < 8 else black, lambda x, f: purple)

    def flag(x, y):
        # The raccoon's flag: its tail's dark and grey rings on an orange field.
        if min(x, y, 31 - x, 31 - y) < 4:
            return (240, 120, 30, 255)
        return (50, 50, 55, 255) if (x // 5) % 2 else (170, 170, 175, 255)

    def hover_pad(x, y):
        # A pad of light: a bright rim, rings of cyan inside.
        d = max(abs(x + 0.5 - 32), abs(y + 0.5 - 32)) / 32
        if d > 0.86:
            return (230, 255, 255, 255)
        glow = 0.6 + 0.4 * math.cos(d * 5 * math.pi) ** 2
        return (int(60 * glow), int(220 * glow), int(255 * glow), 255)

    def backdrop(x, y):
        # Far hills under the sky, multiplied by the sky's colour: the sky as it is above them (white),
        # the hills a darker shade of it.
        ridge = 40 + 8 * math.sin(x * 0.11) + 5 * math.sin(x * 0.29 + 1.0) + 3 * math.sin(x * 0.71)
        return (255, 255, 255, 255) if y < ridge else (150, 165, 170, 255) if y < ridge + 6 else (120, 140, 140, 255)

    return {"spark": soft_disc(32, 2), "trail": (8, 32, trail), "coin": (64, 64, coin), "bumper": bumper,
            "power_up": power_up, "handicap": handicap, "flag": (32, 32, flag), "hover_pad": (64, 64, hover_pad),
            "backdrop": (128, 64, backdrop),
            "start_sign": picture(128, 64, (30, 130, 60, 255), (250, 250, 250, 255), "START", scale=5, corners=False)}


def object_materials(scene):
    """The materials of the course's objects, each for its role (see object_textures): the ball's trail
    and sparks blended and unlit, coins of gold, red and white bumpers, green power-ups, purple handicaps,
    the raccoon's flag, its glow, the hover pad and the aim's marker lit by themselves, and the start sign."""
    return {"trail": scene.material("Trail", "trail", color=None, shader="Particle-Blended"),
            "spark": scene.material("Spark", "spark", color=None, shader="Particle-Additive"),
            "dust": scene.material("Dust", "spark", color=None, shader="Particle-Blended"),
            "shadow": scene.material("Ball Shadow", "spark", color=(0, 0, 0, 0.45), shader="Shadow"),
            "coin": scene.material("Coin", "coin"), "bumper": scene.material("Bumper", "bumper"),
            "power up": scene.material("Power-Up", "power_up"), "handicap": scene.material("Handicap", "handicap"),
            "flag": scene.material("Raccoon Flag", "flag"),
            "glow": scene.material("Raccoon Glow", color=(1, 0.96, 0.78, 1), shader="Glow"),
            "hover pad": scene.material("Hover Pad", "hover_pad", shader="Glow"),
            "marker": scene.material("Aim Marker", color=(1, 0.8, 0.2, 1), shader="Glow"),
            "start sign": scene.material("Start Sign", "start_sign", shader="Glow")}


# [SECTION] Sounds

RATE = 22050


def write_wav(path, samples):
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", max(-32767, min(32767, int(s * 32767)))) for s in samples))


def sounds():
    seed = [12345]

    def noise():
        seed[0] = (seed[0] * 1103515245 + 12345) & 0x7FFFFFFF
        return seed[0] / 0x3FFFFFFF - 1.0

    def tone(freqs, seconds, decay):
        n = int(RATE * seconds)
        return [sum(math.sin(2 * math.pi * f * i / RATE) for f in freqs) / len(freqs) * math.exp(-decay * i / RATE) * 0.8
                for i in range(n)]

    n = int(RATE * 0.25)
    hit = [noise() * math.exp(-18 * i / RATE) * 0.9 for i in range(n)]
    sweep = [math.sin(2 * math.pi * (200 + 900 * i / (RATE * 0.4)) * i / RATE) * (1 - i / (RATE * 0.4)) * 0.7
             for i in range(int(RATE * 0.4))]
    roll = [(math.sin(2 * math.pi * 55 * i / RATE) * 0.4 + noise() * 0.1) for i in range(RATE)]
    air = [noise() * 0.15 * (0.6 + 0.4 * math.sin(2 * math.pi * 3 * i / RATE)) for i in range(RATE)]
    notes = [262, 330, 392, 330]
    music = [math.sin(2 * math.pi * notes[i * 4 // (RATE * 2)] * i / RATE) * 0.3 for i in range(RATE * 2)]
    return {"pin_hit": hit, "launch": sweep, "roll_loop": roll, "air_loop": air, "pickup": tone([880, 1320], 0.35, 8),
            "click": tone([1500], 0.05, 60), "strike": tone([523, 659, 784], 0.9, 3), "music": music}


# [SECTION] Scenes: rotations, the scene writer, the splash

def quaternion_y(degrees):
    half = math.radians(degrees) / 2
    return [0.0, math.sin(half), 0.0, math.cos(half)]


def quaternion_x(degrees):
    half = math.radians(degrees) / 2
    return [math.sin(half), 0.0, 0.0, math.cos(half)]


def quaternion_multiply(a, b):
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return [aw * bx + ax * bw + ay * bz - az * by, aw * by - ax * bz + ay * bw + az * bx,
            aw * bz + ax * by - ay * bx + az * bw, aw * bw - ax * bx - ay * by - az * bz]


def quaternion_inverse(q):
    return [-q[0], -q[1], -q[2], q[3]]


def quaternion_rotate(q, v):
    """v turned by the unit quaternion q."""
    p = quaternion_multiply(quaternion_multiply(q, [v[0], v[1], v[2], 0.0]), quaternion_inverse(q))
    return p[:3]


def lane_boxes(scene, lane, path, indices, width):
    """Box colliders under a lane's ribbon, one per path segment, their tops on the ribbon."""
    for a, b in zip(indices, indices[1:]):
        p, q = path.samples[a], path.samples[b]
        dx, dy, dz = q[0] - p[0], q[1] - p[1], q[2] - p[2]
        flat = math.hypot(dx, dz)
        rotation = quaternion_multiply(quaternion_y(math.degrees(math.atan2(dx, dz))), quaternion_x(-math.degrees(math.atan2(dy, flat))))
        piece = scene.game_object("Lane Piece", ((p[0] + q[0]) / 2, (p[1] + q[1]) / 2, (p[2] + q[2]) / 2), rotation,
                                  parent=lane, layer=GROUND_LAYER)
        scene.box_collider(piece, (width, 0.2, math.hypot(flat, dy) + 0.05), (0, -0.1, 0))


class Scene:
    """A kdata scene description under construction: entries with fresh file IDs."""

    # The file ID kept for the scene's render settings: a scene file holds its level managers among its
    # first objects (kdata writes objects in file ID order), or the loader takes them for plain objects
    # that outlive the level.
    RENDER_SETTINGS_ID = 1

    def __init__(self, texts):
        self.texts = texts
        self.objects = []
        self.next_id = Scene.RENDER_SETTINGS_ID + 1
        self.scripts = {}
        self.transforms = {}
        self.clips = {}
        for class_name in ADDED_AT_RUN_TIME:
            self.script(class_name)

    def add(self, entry):
        entry["id"] = self.next_id
        self.next_id += 1
        self.objects.append(entry)
        if hasattr(self, "_by_id"):
            self._by_id[entry["id"]] = entry
        return entry["id"]

    def render_settings(self, **fields):
        """The scene's render settings (one a scene), at the head of its file."""
        entry = {"class": "RenderSettings", "id": Scene.RENDER_SETTINGS_ID, "fields": fields}
        assert not any(o["id"] == entry["id"] for o in self.objects), "one render settings a scene"
        self.objects.insert(0, entry)
        if hasattr(self, "_by_id"):
            self._by_id[entry["id"]] = entry
        return entry["id"]

    def ref(self, entry_id):
        return {"id": entry_id}

    def script(self, class_name):
        if class_name not in self.scripts:
            self.scripts[class_name] = self.add({"class": "MonoScript", "fields": {
                "m_Name": class_name, "m_ClassName": class_name, "m_AssemblyIdentifier": GAME_ASSEMBLY}})
        return self.scripts[class_name]

    def game_object(self, name, position=(0, 0, 0), rotation=(0, 0, 0, 1), scale=(1, 1, 1), parent=None, layer=0,
                    active=True, tag=None):
        go = self.add({"class": "GameObject", "fields": {"m_Name": name, "m_Component": [], "m_Layer": layer,
                                                           "m_IsActive": active}})
        if tag is not None:
            self.entry(go)["fields"]["m_Tag"] = tag
        transform = {"class": "Transform", "fields": {"m_GameObject": self.ref(go), "m_LocalPosition": list(position),
                                                      "m_LocalRotation": list(rotation), "m_LocalScale": list(scale)}}
        t = self.component(go, transform)
        self.transforms[go] = t
        if parent is not None:
            self.entry(t)["fields"]["m_Father"] = self.ref(self.transforms[parent])
            self.entry(self.transforms[parent])["fields"].setdefault("m_Children", []).append(self.ref(t))
        return go

    def entry(self, entry_id):
        if not hasattr(self, "_by_id") or entry_id not in self._by_id:
            self._by_id = {o["id"]: o for o in self.objects}
        return self._by_id[entry_id]

    def adopt(self, parent, go, position, rotation):
        """Makes the top-level object go a child of parent, which stands at position with rotation (a
        turn only, scale 1), keeping go where it is in the world."""
        t = self.entry(self.transforms[go])["fields"]
        assert "m_Father" not in t, "only a top-level object is adopted"
        inverse = quaternion_inverse(rotation)
        offset = [a - b for a, b in zip(t["m_LocalPosition"], position)]
        t["m_LocalPosition"] = quaternion_rotate(inverse, offset)
        t["m_LocalRotation"] = quaternion_multiply(inverse, t["m_LocalRotation"])
        t["m_Father"] = self.ref(self.transforms[parent])
        self.entry(self.transforms[parent])["fields"].setdefault("m_Children", []).append(self.ref(self.transforms[go]))

    def set_active_below(self, go, active):
        """Stores go and every object below it switched on or off."""
        self.entry(go)["fields"]["m_IsActive"] = active
        for child in self.entry(self.transforms[go])["fields"].get("m_Children", []):
            self.set_active_below(self.entry(child["id"])["fields"]["m_GameObject"]["id"], active)

    def component(self, go, entry):
        entry["fields"]["m_GameObject"] = self.ref(go)
        cid = self.add(entry)
        self.entry(go)["fields"]["m_Component"].append({"first": entry["class"], "second": self.ref(cid)})
        return cid

    def renderer(self, go, mesh, material):
        self.component(go, {"class": "MeshFilter", "fields": {"m_Mesh": mesh}})
        self.component(go, {"class": "MeshRenderer", "fields": {"m_Materials": [self.ref(material)]}})

    def behaviour(self, go, class_name, **fields):
        values = {"m_Enabled": True, "m_Script": self.ref(self.script(class_name))}
        values.update(fields)
        return self.component(go, {"class": "MonoBehaviour", "script": {"class": class_name, "assembly": GAME_ASSEMBLY},
                                   "fields": values})

    def box_collider(self, go, size, center=(0, 0, 0), trigger=False):
        return self.component(go, {"class": "BoxCollider", "fields": {
            "m_Size": {"x": size[0], "y": size[1], "z": size[2]}, "m_Center": {"x": center[0], "y": center[1], "z": center[2]},
            "m_IsTrigger": trigger}})

    def rigidbody(self, go, mass=1.0, kinematic=False):
        return self.component(go, {"class": "Rigidbody", "fields": {"m_Mass": mass, "m_Drag": 0, "m_AngularDrag": 0.05,
                                                                     "m_UseGravity": True, "m_IsKinematic": kinematic}})

    def clip(self, name):
        if name not in self.clips:
            self.clips[name] = self.add({"class": "AudioClip", "audioFile": "../sounds/%s.wav" % name})
        return self.clips[name]

    def audio(self, go, clip, loop=False, volume=1.0, play_on_awake=False):
        return self.component(go, {"class": "AudioSource", "fields": {"m_audioClip": self.ref(self.clip(clip)), "m_Volume": volume,
                                                                       "Loop": loop, "m_PlayOnAwake": play_on_awake}})

    def texture(self, name):
        return self.add({"class": "Texture2D", "textureFile": "../textures/%s.png" % name, "fields": {"m_Name": name}})

    def material(self, name, texture=None, color=(1, 1, 1, 1), scale=(1, 1), shader="Diffuse"):
        """A material of shader (shaders/SHADER.shader) with texture; a colour of None for a shader without one."""
        textures = {"_MainTex": {"scale": list(scale), "offset": [0, 0]}}
        if texture is not None:
            textures["_MainTex"]["texture"] = self.ref(self.texture(texture))
        return self.add({"class": "Material", "fields": {"m_Name": name},
                         "material": {"shader": self.shader(shader),
                                      "colors": {"_Color": list(color)} if color is not None else {}, "textures": textures}})

    def shader(self, name="Diffuse"):
        """The shader of shaders/NAME.shader: Diffuse, Decal (Diffuse drawn just in front of the surface it
        lies on, for meshes draped onto the ground), Glow (unlit), Particle-Additive and Particle-Blended
        (effects in their vertex colours, blended) or Shadow (a blended shape in one colour)."""
        if not hasattr(self, "_shaders"):
            self._shaders = {}
        if name not in self._shaders:
            self._shaders[name] = self.add({"class": "Shader", "shaderFile": os.path.join(HERE, "shaders", name + ".shader"),
                                            "fields": {"m_Name": name}})
        return self.ref(self._shaders[name])

    def mesh(self, name):
        return self.ref(self.add({"class": "Mesh", "meshFile": "../meshes/%s.json" % name}))

    def camera(self, position, rotation, color):
        cam = self.game_object("Main Camera", position, rotation, tag=5)
        self.component(cam, {"class": "Camera", "fields": {"m_ClearFlags": 2, "m_BackGroundColor": list(color),
                                                            "near clip plane": 0.3, "far clip plane": 300,
                                                            "field of view": 60}})
        return cam

    def sun(self, color=(1, 0.96, 0.88, 1)):
        sun = self.game_object("Sun", rotation=(0.3535534, 0.3535534, -0.1464466, 0.8535534))
        self.component(sun, {"class": "Light", "fields": {"m_Type": 1, "m_Color": list(color), "m_Intensity": 1}})

    def write(self, path):
        with open(path, "w", encoding="utf-8") as out:
            json.dump({"objects": self.objects}, out, indent=1)


def splash_scene(texts):
    """The first scene: a card the camera looks at and the behaviour that leads on to the main menu (with
    the high-score service's settings for the results still pending)."""
    scene = Scene(texts)
    scene.camera((0, 0, -3), (0, 0, 0, 1), (0.05, 0.07, 0.15, 1))
    card = scene.game_object("Splash Card", rotation=(-0.7071068, 0, 0, 0.7071068), scale=(0.3, 1, 0.3))
    scene.renderer(card, "builtin:Plane", scene.material("Splash", "splash"))
    scene.sun()
    splash = scene.game_object("Splash")
    scene.script("NetHighScore")
    high_scores = scene.behaviour(splash, "NetHighScore")
    scene.behaviour(splash, "Splash", delay=1.0, highScores=scene.ref(high_scores))
    return scene


# [SECTION] The main menu

# Capital letters and digits of the menu's pictures, 5 x 7 pixels, rows top to bottom.
PIXEL_FONT = {
    "A": "01110 10001 10001 11111 10001 10001 10001", "B": "11110 10001 10001 11110 10001 10001 11110",
    "C": "01111 10000 10000 10000 10000 10000 01111", "D": "11110 10001 10001 10001 10001 10001 11110",
    "E": "11111 10000 10000 11110 10000 10000 11111", "G": "01111 10000 10000 10011 10001 10001 01111",
    "I": "11111 00100 00100 00100 00100 00100 11111", "K": "10001 10010 10100 11000 10100 10010 10001",
    "L": "10000 10000 10000 10000 10000 10000 11111", "M": "10001 11011 10101 10101 10001 10001 10001",
    "N": "10001 11001 10101 10011 10001 10001 10001", "O": "01110 10001 10001 10001 10001 10001 01110",
    "P": "11110 10001 10001 11110 10000 10000 10000", "R": "11110 10001 10001 11110 10100 10010 10001",
    "S": "01111 10000 10000 01110 00001 00001 11110", "T": "11111 00100 00100 00100 00100 00100 00100",
    "U": "10001 10001 10001 10001 10001 10001 01110", "Y": "10001 10001 01010 00100 00100 00100 00100",
    "F": "11111 10000 10000 11110 10000 10000 10000", "H": "10001 10001 10001 11111 10001 10001 10001",
    "W": "10001 10001 10001 10101 10101 11011 10001", " ": "00000 00000 00000 00000 00000 00000 00000",
    "0": "01110 10011 10101 10101 11001 10001 01110", "1": "00100 01100 00100 00100 00100 00100 01110",
}


def picture(width, height, fill, edge, text="", ink=(255, 255, 255, 255), scale=4, shape=None, corners=True):
    """A menu picture: a rounded panel in fill with an edge (square without corners, for an opaque
    surface), an optional shape (a function of x and y giving an ink colour or None) and a centred text in
    the pixel font, as large as it fits up to scale."""
    rows = [[PIXEL_FONT[c].split() for c in text]]
    while scale > 1 and (len(text) * 6 * scale - scale > width - 8 or 7 * scale > height - 6):
        scale -= 1
    text_w = len(text) * 6 * scale - scale if text else 0
    x0, y0 = (width - text_w) // 2, (height - 7 * scale) // 2

    def pixel(x, y):
        corner = min(x, width - 1 - x) + min(y, height - 1 - y)
        if corners and corner < 3:
            return (0, 0, 0, 0)
        if shape is not None:
            colour = shape(x, y)
            if colour is not None:
                return colour
        if text and x0 <= x < x0 + text_w and y0 <= y < y0 + 7 * scale:
            column, within = divmod((x - x0) // scale, 6)
            if within < 5 and rows[0][column][(y - y0) // scale][within] == "1":
                return ink
        if min(x, y, width - 1 - x, height - 1 - y) < 2:
            return edge
        return fill
    return width, height, pixel


def menu_textures():
    """The main menu's pictures by name: buttons, titles, table choices, the loading, intro and lock
    pictures, the box background and the own-best marker."""
    green, blue, wood = (40, 150, 70, 235), (40, 90, 170, 235), (150, 100, 55, 240)
    light = (230, 240, 255, 255)

    def triangle(pointing_right, colour):
        def shape(x, y):
            u = x - 8 if pointing_right else 23 - x
            return colour if 0 <= u and abs(y - 15.5) <= 15.5 - u * 15.5 / 16 and u < 16 else None
        return shape

    return {
        "menu_play": picture(128, 64, green, light, "PLAY"),
        "menu_previous": picture(32, 32, blue, light, shape=triangle(False, light)),
        "menu_next": picture(32, 32, blue, light, shape=triangle(True, light)),
        "menu_info": picture(64, 32, blue, light, "INFO"),
        "menu_settings": picture(64, 32, blue, light, "SETTINGS"),
        "menu_scroll": picture(64, 32, blue, light, "CREDITS"),
        "menu_back": picture(64, 32, wood, light, "BACK"),
        "menu_score_mode": picture(128, 32, green, light, "SCORE"),
        "menu_time_mode": picture(128, 32, green, light, "TIME"),
        "menu_local": picture(64, 32, blue, light, "LOCAL"),
        "menu_online": picture(64, 32, blue, light, "ONLINE"),
        "menu_score_title": picture(128, 32, (0, 0, 0, 0), (0, 0, 0, 0), "SCORE", ink=(255, 220, 90, 255)),
        "menu_time_title": picture(128, 32, (0, 0, 0, 0), (0, 0, 0, 0), "TIME", ink=(255, 220, 90, 255)),
        "menu_info_title": picture(128, 32, (0, 0, 0, 0), (0, 0, 0, 0), "INFO", ink=(255, 220, 90, 255)),
        "menu_scroll_title": picture(128, 32, (0, 0, 0, 0), (0, 0, 0, 0), "CREDITS", ink=(255, 220, 90, 255)),
        "menu_settings_title": picture(128, 32, (0, 0, 0, 0), (0, 0, 0, 0), "SETTINGS", ink=(255, 220, 90, 255)),
        "menu_loading": picture(128, 64, (20, 20, 30, 240), light, "LOADING"),
        "menu_intro": picture(256, 256, (200, 90, 30, 255), (255, 230, 150, 255), "KRELO BALL"),
        "menu_locked": picture(64, 64, (90, 30, 30, 255), light, "LOCK"),
        "menu_unlocked": picture(64, 64, (30, 110, 40, 255), light, "OPEN"),
        "menu_box": picture(16, 16, (20, 30, 60, 215), (120, 150, 210, 240)),
        "menu_marker": picture(16, 16, (250, 210, 60, 255), (250, 210, 60, 255)),
        "menu_choice_on": picture(16, 16, (250, 210, 60, 255), (255, 255, 255, 255)),
    }


def write_menu_textures(out):
    for name, (w, h, pixel) in menu_textures().items():
        write_png(os.path.join(out, "textures", name + ".png"), w, h, pixel)


def gui_texture(scene, name):
    """A picture of the menu as the GUI draws it: RGBA, no mip chain."""
    if name not in scene.gui_textures:
        scene.gui_textures[name] = scene.add({"class": "Texture2D", "image": {"file": "../textures/%s.png" % name,
                                                                              "format": "RGBA32", "mipMaps": False},
                                              "fields": {"m_Name": name}})
    return scene.ref(scene.gui_textures[name])


def gui_style(name, background=None, on_background=None, color=(1, 1, 1, 1), alignment=0, word_wrap=False,
              clipping=1, padding=(0, 0, 0, 0), border=(0, 0, 0, 0), content_offset=(0, 0)):
    """A GUI style as scene data: every state with the text colour, the normal (and on) background."""
    colour = {"r": color[0], "g": color[1], "b": color[2], "a": color[3]}
    offset = lambda o: {"m_Left": o[0], "m_Right": o[1], "m_Top": o[2], "m_Bottom": o[3]}
    states = {}
    for state in ("m_Normal", "m_Hover", "m_Active", "m_Focused", "m_OnNormal", "m_OnHover", "m_OnActive", "m_OnFocused"):
        texture = background if not state.startswith("m_On") else on_background
        states[state] = {"m_Background": texture if texture is not None else {"id": 0}, "m_TextColor": colour}
    fields = {"m_Name": name, "m_Border": offset(border), "m_Padding": offset(padding), "m_Margin": offset((0, 0, 0, 0)),
              "m_Overflow": offset((0, 0, 0, 0)), "m_ImagePosition": 0, "m_Alignment": alignment, "m_WordWrap": word_wrap,
              "m_TextClipping": clipping, "m_ContentOffset": {"x": content_offset[0], "y": content_offset[1]},
              "m_FixedWidth": 0, "m_FixedHeight": 0,
              "m_StretchWidth": True, "m_StretchHeight": False}
    fields.update(states)
    return fields


UPPER_LEFT, UPPER_CENTER, MIDDLE_CENTER = 0, 1, 4
COURSE_NAMES = ["Meadow", "Riverside", "Quarry", "Orchard", "Canyon", "Harbour", "Glacier", "Volcano", "Forest", "Summit"]


def menu_scene(texts, course_count):
    """The main menu: its camera and music, the course carousel with an item per course around its axis
    (item n - 1 faces the camera when the carousel has turned 36 (n - 1) degrees), the unlock display,
    the two high-score views, and the menu behaviour with its pictures and styles."""
    scene = Scene(texts)
    scene.gui_textures = {}
    scene.camera((0, 4.5, -10), quaternion_x(16), (0.35, 0.55, 0.85, 1))
    scene.sun()
    ground = scene.game_object("Ground", scale=(3, 1, 3), layer=GROUND_LAYER)
    scene.renderer(ground, "builtin:Plane", scene.material("Lane", "lane", scale=(6, 6)))
    # The menu music, kept across level loads until a newer one replaces it. It does not start by itself:
    # the menu's presses start it, and only while the sound is on.
    music = scene.game_object("Menu Music")
    scene.audio(music, "music", loop=True, volume=0.5)
    scene.behaviour(music, "PersistentMusic")

    # The carousel: ten items on a ring of radius 4 (home 1 m up, ring height 0.2, raised 2).
    carousel = scene.game_object("Carousel", (0, 0, 0))
    ring = scene.game_object("Ring Level", (0, 0.2, 0))
    raised = scene.game_object("Raised Level", (0, 2.0, 0))
    items = []
    count = 10
    for k in range(count):
        angle = math.radians(36 * k)
        item = scene.game_object("%s%d" % (texts["SceneCoursePrefix"], k + 1), (4 * math.sin(angle), 1.0, -4 * math.cos(angle)),
                                 scale=(1.2, 0.5, 1.2), parent=carousel)
        hue = k / count
        colour = (0.5 + 0.5 * math.cos(2 * math.pi * hue), 0.5 + 0.5 * math.cos(2 * math.pi * (hue - 1 / 3)),
                  0.5 + 0.5 * math.cos(2 * math.pi * (hue - 2 / 3)), 1)
        scene.renderer(item, "builtin:Cylinder", scene.material("Course %d" % (k + 1), "wall", color=colour))
        items.append(scene.ref(item))
    carousel_script = scene.behaviour(carousel, "Carousel", items=items, ringLevel=scene.ref(scene.transforms[ring]),
                                      raisedLevel=scene.ref(scene.transforms[raised]))
    # Course 10's lock, a card beside the carousel.
    display = scene.game_object("Unlock Display", (5.5, 2.5, -3), (-0.7071068, 0, 0, 0.7071068), (0.12, 1, 0.12))
    scene.renderer(display, "builtin:Plane", scene.material("Unlock", "splash"))

    # The two tables of the course panel, each a view with its client and its local table.
    # Rows wrap: the waiting and failure texts take more than a line.
    row = gui_style("row", color=(1, 1, 1, 1), clipping=0, word_wrap=True)
    caption = gui_style("caption", color=(1, 0.86, 0.35, 1), clipping=0)
    views = {}
    for role, time_mode in (("scoreTable", False), ("timeTable", True)):
        holder = scene.game_object("Score Table" if not time_mode else "Time Table")
        scene.behaviour(holder, "LevelResults")
        scene.behaviour(holder, "NetHighScore")
        views[role] = scene.ref(scene.behaviour(holder, "HighScoreView", timeMode=time_mode, rowStyle=row, captionStyle=caption,
                                                ownMarker=gui_texture(scene, "menu_marker")))
    tex = lambda name: gui_texture(scene, "menu_" + name)
    menu = scene.game_object("Main Menu")
    # No skin of its own: the menu takes the built-in one, the game's skin.
    scene.behaviour(menu, "MainMenu", scoreTitle=tex("score_title"), timeTitle=tex("time_title"),
                    textStyle=gui_style("text", word_wrap=True, color=(1, 1, 1, 1)),
                    scrollStyle=gui_style("scroll", word_wrap=True, color=(0.9, 0.95, 1, 1)),
                    # The name lies centred on the middle of the arrows' row (32 points high) below the play button.
                    courseNameStyle=gui_style("course name", alignment=MIDDLE_CENTER, clipping=0, color=(1, 1, 0.8, 1),
                                              content_offset=(0, 16)),
                    courseScenes=["%s%d" % (texts["SceneCoursePrefix"], n) for n in range(1, count + 1)],
                    courseNames=COURSE_NAMES[:count],
                    previousStyle=gui_style("previous", background=tex("previous")), nextStyle=gui_style("next", background=tex("next")),
                    lockedPicture=tex("locked"), unlockedPicture=tex("unlocked"), unlockDisplay=scene.ref(display),
                    boxBackground=tex("box"), loadingPicture=tex("loading"), infoTitle=tex("info_title"),
                    scrollTitle=tex("scroll_title"), settingsTitle=tex("settings_title"), carousel=scene.ref(carousel_script),
                    playButton=tex("play"), settingsButton=tex("settings"), scrollButton=tex("scroll"), infoButton=tex("info"),
                    backButton=tex("back"), scoreModeButton=tex("score_mode"), timeModeButton=tex("time_mode"),
                    localTablePicture=tex("local"), onlineTablePicture=tex("online"),
                    tableChoiceStyle=gui_style("table choice", on_background=tex("choice_on"), padding=(4, 4, 4, 4),
                                               border=(3, 3, 3, 3)),
                    introPicture=tex("intro"), **views)
    return scene


# [SECTION] The course template and the compact courses

def template_content(scene, skin=None):
    """What every course holds: camera, light, and the inactive templates the course objects clone; a
    course's skin (see course_skin) names its light, lane and scenery textures and its tree."""
    skin = skin or {}
    scene.sun(skin.get("sun", (1, 0.96, 0.88, 1)))
    materials = {"lane": scene.material("Lane", skin.get("lane", "lane"), scale=(1, 1)), "wall": scene.material("Wall", "wall"),
                 "pin": scene.material("Pin", "pin"), "ball": scene.material("Ball", "ball"),
                 "prop": scene.material("Prop", skin.get("prop", "prop")), **object_materials(scene)}
    meshes = {name: scene.mesh(skin.get(name, name)) for name in ("pin", "ball", "ramp", "tree", "bumper", "coin")}
    templates = scene.game_object("Templates", active=False)
    pin = scene.game_object("Pin Template", parent=templates, active=False)
    scene.renderer(pin, meshes["pin"], materials["pin"])
    scene.behaviour(pin, "MarkerB")
    coin = scene.game_object("Coin Template", parent=templates, scale=(0.6, 0.6, 0.6), active=False)
    scene.renderer(coin, meshes["coin"], materials["coin"])
    coin_base = scene.behaviour(coin, "ObjectBase")
    group = scene.game_object("Coin Group Template", parent=templates, active=False)
    group_base = scene.behaviour(group, "PickupC")
    ball = scene.game_object("Ball Template", parent=templates, active=False)
    scene.renderer(ball, meshes["ball"], materials["ball"])
    return materials, meshes, {"pin": pin, "coin": coin_base, "group": group_base}


def template_scene(texts):
    scene = Scene(texts)
    scene.camera((0, 6, -10), (0.2588190, 0, 0, 0.9659258), (0.4, 0.6, 0.9, 1))
    template_content(scene)
    start = scene.game_object("Start", (0, 0.5, 0))
    scene.behaviour(start, "MarkerA")
    return scene


def course_scene(texts, course, out):
    """A course's scene from its compact form: lanes and walls along the path, the sections' gates and
    pins, lines of pickups laid by spline placers, and the set pieces."""
    scene = Scene(texts)
    path = Path(course["path"])
    width = course.get("width", 6.0)
    begin = path.at(0.0)
    scene.camera((begin[0], begin[1] + 5, begin[2] - 9), (0.2588190, 0, 0, 0.9659258), (0.4, 0.6, 0.9, 1))
    materials, meshes, templates = template_content(scene)
    # A plain course's gates: blue slabs across its lane.
    materials["gate"] = scene.material("Gate", color=(0.2, 0.6, 1.0, 1))
    name = "course%02d" % course["number"]

    def write_mesh(mesh_name, mesh):
        with open(os.path.join(out, "meshes", mesh_name + ".json"), "w", encoding="utf-8") as f:
            json.dump(mesh, f)
        return scene.mesh(mesh_name)

    for s, section in enumerate(course["sections"]):
        indices = path.range(section["from"], section["to"])
        root = scene.game_object("Section %d" % (s + 1))
        lane = scene.game_object("Lane", parent=root, layer=GROUND_LAYER)
        scene.renderer(lane, write_mesh("%s_lane%d" % (name, s), ribbon(path, indices, -width / 2, width / 2)),
                       materials["lane"])
        lane_boxes(scene, lane, path, indices, width)
        if section.get("walls", True):
            for side, sign in (("Left", -1), ("Right", 1)):
                wall = scene.game_object(side + " Wall", parent=root)
                mesh = double_sided(ribbon(path, indices, sign * width / 2, sign * width / 2, 0.0, 0.0))
                for k, v in enumerate(mesh["vertices"]):
                    if k % 2:
                        v[1] += 0.6
                scene.renderer(wall, write_mesh("%s_wall%d%s" % (name, s, side), mesh), materials["wall"])
        gate_at = section.get("gate", section["to"])
        gate = scene.game_object("Gate", path.at(gate_at), quaternion_y(path.heading(gate_at)), (width, 2, 0.2), parent=root)
        scene.renderer(gate, "builtin:Cube", materials["gate"])
        scene.behaviour(gate, "MarkerA")
        rows = section.get("pins", 0)
        pins_at = section.get("pinsAt", section["to"] - 0.02)
        for row in range(rows):
            for k in range(row + 1):
                along = pins_at + row * 0.01
                side = (k - row / 2.0) * 0.5
                pin = scene.game_object("Pin", path.at(along, side), parent=root)
                scene.renderer(pin, meshes["pin"], materials["pin"])
                scene.behaviour(pin, "MarkerB")

    for p, line in enumerate(course.get("pickups", [])):
        # A path of the line's points with a placer that spreads coins along it, then removes it.
        nodes = scene.game_object("Pickup Path %d" % (p + 1))
        for k, fraction in enumerate(line["along"]):
            scene.game_object("Node%d" % k, path.at(fraction, line.get("side", 0.0)), parent=nodes)
        holder = scene.game_object("Pickup Line %d" % (p + 1))
        scene.behaviour(holder, "SplineController", nodeRoot=scene.ref(nodes), closedPath=False,
                        travelTime=float(line.get("count", 5)))
        scene.behaviour(holder, "SplinePlacer", prefab=scene.ref(templates["coin"]),
                        groupPrefab=scene.ref(templates["group"]), count=line.get("count", 5), snapToGround=True)

    for piece in course.get("setPieces", []):
        kind = piece["kind"]
        position = path.at(piece["at"], piece.get("side", 0.0))
        prop = scene.game_object(kind.capitalize(), position, quaternion_y(path.heading(piece["at"])))
        mesh = "builtin:Cube" if kind == "crate" else meshes[kind]
        scene.renderer(prop, mesh, materials["wall" if kind in ("crate", "ramp") else "prop"])
        scene.behaviour(prop, "MarkerC")
    return scene


# [SECTION] Playable courses

# Where things stand in a section of a straight course, in metres from the section's start.
BALL_AT, LAUNCHER_AT, PICKUPS_AT, GATE_AT, PINS_AT, SHOT_END_AT, BACKSTOP_AT = 1.0, 4.0, 15.5, 18.0, 19.0, 32.0, 32.9
HANDICAPS_AT = 25.5
PIN_SPACING, PIN_LIFT = 0.6, 0.05
LAUNCH_PITCH = -15.0
BALL_MASS, PIN_MASS, PIN_HEIGHT, PIN_FOOT, PIN_FRICTION = 5.0, 1.5, 0.8, 0.24, 0.6
# The kill zones' top below the lowest lane point of their section, their reach beside the lane and depth.
KILL_ZONE_BELOW, KILL_ZONE_BESIDE, KILL_ZONE_DEPTH = 1.5, 12.0, 30.0
RAIL_WIDTH = 0.1
# The height of decals and pools above the ground they are draped on.
DECAL_LIFT = 0.03
# The hover pad's width, thickness and height above the ground; the built-in plane's width.
HOVER_PAD, HOVER_PAD_THICKNESS, HOVER_HEIGHT, BUILTIN_PLANE = 0.7, 0.1, 0.3, 10.0
# The ball spot's radius; the foul line's height (half of it above the ground).
BALL_SPOT, FOUL_LINE = 0.6, 0.04
# The pickups that hinder the ball, drawn as handicaps; the others are power-ups.
HANDICAPS = ("PickupBadInvertControls", "PickupBadWavy", "PickupSlowdown")


def byte_colour(r, g, b, a):
    """A colour of 32 bits as a trail's keys take it, red in the low byte."""
    return {"rgba": int(r * 255) | int(g * 255) << 8 | int(b * 255) << 16 | int(a * 255) << 24}


def colour_keys(field, keys):
    return {field % k: key for k, key in enumerate(keys)}


# The ball's trail from the ball to its tail; its sparks and the dust under it from birth to death; the
# largest particle the renderer draws, as a fraction of the view's width at its depth.
TRAIL_COLOURS = colour_keys("m_Color[%d]", [byte_colour(*c) for c in ((1, 0.9, 0.45, 0.85), (1, 0.75, 0.3, 0.65),
                                                                    (1, 0.6, 0.2, 0.4), (1, 0.5, 0.15, 0.2), (1, 0.4, 0.1, 0))])
SPARK_COLOURS = colour_keys("colorAnimation[%d]", [[1, 1, 0.85, 1], [1, 0.9, 0.45, 0.85], [1, 0.65, 0.2, 0.6],
                                                   [1, 0.4, 0.1, 0.3], [0.8, 0.2, 0.05, 0]])
DUST_COLOURS = colour_keys("colorAnimation[%d]", [[0.85, 0.8, 0.65, 0.5], [0.8, 0.75, 0.6, 0.4], [0.8, 0.75, 0.6, 0.3],
                                                  [0.8, 0.75, 0.6, 0.15], [0.8, 0.75, 0.6, 0]])
SPARK_MAX_SIZE = 0.04


def play_templates(scene, materials, meshes):
    """The templates a playable course clones: the launcher set, sound and effect objects."""
    templates = scene.game_object("Play Templates", active=False)

    def sound(name, clip):
        go = scene.game_object(name, parent=templates, active=False)
        scene.audio(go, clip)
        return go

    t = {"load": sound("Load Sound", "click"), "fire": sound("Fire Sound", "launch"),
         "boost": sound("Boost Sound", "launch"), "finish": sound("Finish Sound", "strike"),
         "fail": sound("Fail Sound", "click")}
    music = scene.game_object("Course Music", parent=templates, active=False)
    scene.audio(music, "music", loop=True, volume=0.5)
    t["music"] = music
    # A kept music of the course's own, silent (its source has no clip): it replaces the menu's music as
    # the course loads, so the course's music is the only music in the course.
    kept = scene.game_object("Kept Music")
    scene.component(kept, {"class": "AudioSource", "fields": {"m_audioClip": {"id": 0}, "m_Volume": 0.0, "Loop": False,
                                                             "m_PlayOnAwake": False}})
    scene.behaviour(kept, "PersistentMusic")
    explosion = scene.game_object("Explosion", parent=templates, active=False)
    scene.audio(explosion, "strike")
    t["explosion"] = explosion
    # The hover power-up's pad: a small plate under the ball that rises from the ground to HOVER_HEIGHT and
    # carries the ball there while it lasts. It is narrower than the ball, so that it meets no pin the ball
    # does not, and off the ground layer, so that it follows the ground under the ball.
    pad = HOVER_PAD / BUILTIN_PLANE
    plane = scene.game_object("Hover Plane", parent=templates, scale=(pad, 1, pad), active=False)
    scene.renderer(plane, "builtin:Plane", materials["hover pad"])
    scene.box_collider(plane, (BUILTIN_PLANE, HOVER_PAD_THICKNESS, BUILTIN_PLANE), (0, -HOVER_PAD_THICKNESS / 2, 0))
    scene.behaviour(plane, "HoverPlane", offset=[0, HOVER_HEIGHT, 0], riseIn=True)
    hover = scene.game_object("Hover", parent=templates, active=False)
    scene.audio(hover, "pickup")
    scene.behaviour(hover, "BallHoverParticle", planePrefab=scene.ref(plane))
    t["hover"] = hover

    # The launcher set: a base that turns, a barrel on it with the trajectory preview, the rest pose,
    # the camera arm with its camera point, and the trigger that catches the ball.
    launcher = scene.game_object("Launcher Set", parent=templates, active=False)
    base = scene.game_object("Base", (0, 0, 0), parent=launcher)
    barrel = scene.game_object("Barrel", (0, 0.5, 0), quaternion_x(LAUNCH_PITCH), parent=base)
    tube = scene.game_object("Tube", (0, 0, 0.3), quaternion_x(90), (0.35, 0.4, 0.35), parent=barrel)
    scene.renderer(tube, "builtin:Cylinder", materials["wall"])
    rest = scene.game_object("Rest Pose", (0, 0.5, 0), quaternion_x(LAUNCH_PITCH), parent=launcher)
    arm = scene.game_object("Camera Arm", parent=launcher)
    point = scene.game_object("Camera Point", (0, 2.5, -6), parent=arm)
    marker = scene.game_object("Marker", scale=(0.4, 0.4, 0.4), parent=launcher)
    scene.renderer(marker, meshes["ball"], materials["marker"])
    preview = scene.game_object("Preview", (0, 0, 0.5), parent=barrel)
    # The path is a narrow line in the colours the preview fades (vertex colours, blended): not a lit slab.
    path = scene.add({"class": "Material", "fields": {"m_Name": "Preview Path"},
                      "material": {"shader": scene.shader("Trail"), "colors": {}, "textures": {}}})
    line = scene.component(preview, {"class": "LineRenderer", "fields": {
        "m_Materials": [scene.ref(path)], "m_UseWorldSpace": True,
        "m_Parameters": {"startWidth": 0.2, "endWidth": 0.08}}})
    scene.box_collider(launcher, (2.0, 2.0, 1.5), (0, 0.5, 0), trigger=True)
    scene.audio(launcher, "roll_loop", loop=True, volume=0.3)
    scene.behaviour(launcher, "TouchReader")
    cannon = scene.behaviour(launcher, "Cannon", barrel=scene.ref(scene.transforms[barrel]), restPose=scene.ref(scene.transforms[rest]),
                             turnBase=scene.ref(scene.transforms[base]), cameraPoint=scene.ref(scene.transforms[point]),
                             cameraArm=scene.ref(scene.transforms[arm]), loadSoundPrefab=scene.ref(t["load"]),
                             fireSoundPrefab=scene.ref(t["fire"]))
    trajectory = scene.behaviour(preview, "TrajectoryLine", line=scene.ref(line), launcher=scene.ref(cannon),
                                 marker=scene.ref(scene.transforms[marker]), startColor=[1, 1, 1, 0.9], endColor=[1, 0.8, 0.2, 0.2])
    scene.entry(cannon)["fields"]["trajectory"] = scene.ref(trajectory)
    launcher_controls(scene, cannon)
    t["launcher"] = launcher
    return t


def clone_set(scene, template, position, parent=None, rotation=None):
    """A copy of a template's objects (entries and their references renumbered), active, at position
    (and rotation, when given)."""
    ids = set()

    def collect(go):
        ids.add(go)
        for c in scene.entry(go)["fields"]["m_Component"]:
            ids.add(c["second"]["id"])
        for child in scene.entry(scene.transforms[go])["fields"].get("m_Children", []):
            collect(scene.entry(child["id"])["fields"]["m_GameObject"]["id"])

    collect(template)
    mapping = {old: scene.next_id + n for n, old in enumerate(sorted(ids))}
    scene.next_id += len(mapping)

    def remap(value):
        if isinstance(value, dict):
            if set(value) == {"id"} and value["id"] in mapping:
                return {"id": mapping[value["id"]]}
            return {k: remap(v) for k, v in value.items()}
        if isinstance(value, list):
            return [remap(v) for v in value]
        return value

    for old in sorted(ids):
        entry = remap(json.loads(json.dumps(scene.entry(old))))
        entry["id"] = mapping[old]
        if entry["class"] == "GameObject":
            entry["fields"]["m_IsActive"] = True
            scene.transforms[entry["id"]] = mapping[scene.transforms[old]]
        scene.objects.append(entry)
    top = mapping[scene.transforms[template]]
    fields = scene.entry(top)["fields"]
    fields.pop("m_Father", None)
    fields["m_LocalPosition"] = list(position)
    if rotation is not None:
        fields["m_LocalRotation"] = list(rotation)
    if parent is not None:
        fields["m_Father"] = scene.ref(scene.transforms[parent])
        scene.entry(scene.transforms[parent])["fields"].setdefault("m_Children", []).append(scene.ref(top))
    return mapping[template]


# [SECTION] Raccoons

RACCOON_CATCHER_AT = 28.5
# Course balls are of size 1: the catcher takes them up to that size.
RACCOON_CATCHER_BALL = 1.01


def raccoon_clips(texts):
    """The raccoon's clips by role, each a list of (path, kind, keys): rotations [x, y, z, w], positions."""
    def roll(degrees, axis=2):
        half = math.radians(degrees) / 2
        q = [0.0, 0.0, 0.0, math.cos(half)]
        q[axis] = math.sin(half)
        return q

    body, head, tail = "Body", "Body/Head", "Body/Tail"
    arm_l, arm_r = "Body/Arm L", "Body/Arm R"

    def sway(path, degrees, length, axis=2):
        return (path, "rotation", [[0, roll(-degrees, axis)], [length / 2, roll(degrees, axis)], [length, roll(-degrees, axis)]])

    def turn(degrees, length):
        return [(body, "rotation", [[0, roll(0)], [length, roll(degrees)]]),
                (arm_l, "rotation", [[0, roll(0, 0)], [length, roll(-degrees, 0)]]),
                (arm_r, "rotation", [[0, roll(0, 0)], [length, roll(degrees, 0)]])]

    def hold(degrees, length):
        return [(body, "rotation", [[0, roll(degrees)], [length / 2, roll(degrees * 1.2)], [length, roll(degrees)]]),
                sway(tail, 25, length, 1)]

    up = [0, 0.55, 0]
    return {
        texts["ClipRaccoonSpare"]: [(head, "rotation", [[0, roll(0, 0)], [0.25, roll(20, 0)], [0.5, roll(0, 0)]])],
        texts["ClipRaccoonSteerNegStart"]: turn(30, 0.25),
        texts["ClipRaccoonSteerPosStart"]: turn(-30, 0.25),
        texts["ClipRaccoonSteerNegHold"]: hold(30, 0.6),
        texts["ClipRaccoonSteerPosHold"]: hold(-30, 0.6),
        texts["ClipRaccoonWait"]: [sway(tail, 20, 1.2, 1), sway(head, 8, 1.2)],
        texts["ClipRaccoonLaunch"]: [(body, "position", [[0, [0, 0.7, 0]], [0.2, [0, 1.2, 0]], [0.4, [0, 0.7, 0]]]),
                                     (arm_l, "rotation", [[0, roll(0, 0)], [0.4, roll(-150, 0)]]),
                                     (arm_r, "rotation", [[0, roll(0, 0)], [0.4, roll(-150, 0)]])],
        texts["ClipRaccoonGlide"]: [sway(tail, 15, 1.0, 1), sway(arm_l, 10, 1.0), sway(arm_r, 10, 1.0)],
        texts["ClipRaccoonIntro"]: [(body, "position", [[0, [0, 0.2, 0]], [0.5, [0, 0.7, 0]]]),
                                    (head, "position", [[0, [0, 0.3, 0]], [0.5, up]])],
        texts["ClipRaccoonRelease"]: [(arm_l, "rotation", [[0, roll(-150, 0)], [0.2, roll(-60, 0)]]),
                                      (arm_r, "rotation", [[0, roll(-150, 0)], [0.2, roll(-60, 0)]])],
    }


def raccoon_model(scene, parent, position, play=None):
    """The raccoon: a rigid model of body, head with mask and ears, arms and a ringed tail, whose parts
    its clips move, on an Animation that plays the clip play by itself (none: it waits to be told).
    Returns its game object."""
    if not hasattr(scene, "raccoon_materials"):
        scene.raccoon_materials = (scene.material("Raccoon Fur", color=(0.55, 0.55, 0.58, 1)),
                                   scene.material("Raccoon Mask", color=(0.12, 0.12, 0.14, 1)),
                                   scene.material("Raccoon Belly", color=(0.9, 0.88, 0.85, 1)), scene.mesh("ball"))
    fur, mask, belly, sphere_mesh = scene.raccoon_materials
    raccoon = scene.game_object("Raccoon", position, parent=parent)
    body = scene.game_object("Body", (0, 0.7, 0), scale=(0.7, 0.8, 0.6), parent=raccoon)
    scene.renderer(body, sphere_mesh, fur)
    front = scene.game_object("Belly", (0, -0.05, -0.3), scale=(0.6, 0.6, 0.2), parent=body)
    scene.renderer(front, sphere_mesh, belly)
    head = scene.game_object("Head", (0, 0.55, 0), scale=(0.8, 0.7, 0.9), parent=body)
    scene.renderer(head, sphere_mesh, fur)
    band = scene.game_object("Mask", (0, 0.05, -0.38), scale=(0.7, 0.18, 0.1), parent=head)
    scene.renderer(band, "builtin:Cube", mask)
    for side, name in ((-1, "L"), (1, "R")):
        ear = scene.game_object("Ear " + name, (side * 0.28, 0.42, 0), scale=(0.15, 0.2, 0.08), parent=head)
        scene.renderer(ear, "builtin:Cube", mask)
        arm = scene.game_object("Arm " + name, (side * 0.45, 0.1, 0), parent=body)
        limb = scene.game_object("Limb", (0, -0.25, 0), scale=(0.15, 0.25, 0.15), parent=arm)
        scene.renderer(limb, "builtin:Cylinder", fur)
    tail = scene.game_object("Tail", (0, -0.2, 0.35), quaternion_x(60), parent=body)
    for ring in range(4):
        piece = scene.game_object("Ring", (0, 0.15 + ring * 0.18, 0), scale=(0.2, 0.09, 0.2), parent=tail)
        scene.renderer(piece, "builtin:Cylinder", mask if ring % 2 else fur)
    clips = []
    for name, curves in raccoon_clips(scene.texts).items():
        fields = {"m_Name": name, "m_RotationCurves": [], "m_PositionCurves": []}
        for path, kind, keys in curves:
            fields["m_RotationCurves" if kind == "rotation" else "m_PositionCurves"].append({"path": path, "curve": {"keys": keys}})
        clips.append(scene.add({"class": "AnimationClip", "fields": fields}))
    animation = {"m_Animations": [scene.ref(c) for c in clips], "m_PlayAutomatically": play is not None}
    if play is not None:
        animation.update(m_Animation=scene.ref(clips[list(raccoon_clips(scene.texts)).index(play)]), m_WrapMode=2)
    scene.component(raccoon, {"class": "Animation", "fields": animation})
    return raccoon


def raccoon_launcher(scene, launcher, materials):
    """Gives the launcher set its raccoon: on a perch switched by the camera's distance, with the pose the
    barrel takes while the raccoon is loaded and the flag shown while the raccoon is out."""
    perch = scene.game_object("Raccoon Perch", (0.9, 0.2, 0.2), parent=launcher)
    switch = scene.behaviour(perch, "ParentDistBase", activeDistance=40.0, checkInterval=0.5)
    raccoon = raccoon_model(scene, perch, (0, 0, 0))
    flag = scene.game_object("Raccoon Flag", (-0.9, 1.4, 0), scale=(0.3, 0.3, 0.05), parent=launcher)
    scene.component(flag, {"class": "MeshFilter", "fields": {"m_Mesh": "builtin:Cube"}})
    renderer = scene.component(flag, {"class": "MeshRenderer", "fields": {"m_Materials": [scene.ref(materials["flag"])],
                                                                          "m_Enabled": False}})
    follower = scene.game_object("Raccoon Glow", scale=(0.15, 0.15, 0.15), parent=launcher)
    scene.renderer(follower, "builtin:Sphere", materials["glow"])
    fly = scene.behaviour(raccoon, "RaccoonFly", cannonRenderer=scene.ref(renderer), follower=scene.ref(scene.transforms[follower]),
                          distanceSwitch=scene.ref(switch))
    aim = scene.game_object("Raccoon Pose", (0, 0.5, 0), quaternion_x(LAUNCH_PITCH - 7), parent=launcher)
    scene.behaviour(launcher, "RaccoonCannon", raccoon=scene.ref(fly), aimPose=scene.ref(scene.transforms[aim]))


def raccoon_catcher(scene, track, s, materials):
    """A raccoon catcher across the lane at s along the track: a trigger, a hold point tilted forward, the
    raccoon's arm that swings up, and the point the camera watches the throw from."""
    width = track.width(s)
    root = scene.game_object("Raccoon Catcher", track.point(s), track.rotation(s))
    scene.box_collider(root, (width, 3.0, 0.8), (0, 1.5, 0), trigger=True)
    scene.audio(root, "pickup")
    hold = scene.game_object("Hold Point", (0, 0.9, 0), quaternion_x(60), parent=root)
    start = scene.game_object("Swing Start", (width / 2 + 0.6, 0.3, 0), parent=root)
    end = scene.game_object("Swing End", (width / 2 + 0.6, 1.6, 0.3), parent=root)
    # The raccoon that throws, switched off while the camera is far.
    perch = scene.game_object("Catcher Perch", (width / 2 + 0.9, 0, 0.3), parent=root)
    scene.behaviour(perch, "ParentDistBase", activeDistance=40.0, checkInterval=0.5)
    keeper = raccoon_model(scene, perch, (0, 0, 0), play=scene.texts["ClipRaccoonWait"])
    arm = scene.game_object("Catcher Arm", (width / 2 + 0.6, 0.3, 0), scale=(0.3, 0.3, 0.3), parent=root)
    # The raccoon's paw, dark as its mask.
    scene.renderer(arm, "builtin:Sphere", scene.raccoon_materials[1])
    view = scene.game_object("Catcher View", (-width, 2.5, -3), parent=root)
    scene.behaviour(root, "RaccoonTrigger", holdPoint=scene.ref(scene.transforms[hold]), mover=scene.ref(scene.transforms[arm]),
                    moverStart=scene.ref(scene.transforms[start]), moverEnd=scene.ref(scene.transforms[end]),
                    cameraTarget=scene.ref(scene.transforms[view]), maxBallScale=RACCOON_CATCHER_BALL)
    return keeper


def raccoon_pieces(scene, course, track, templates, materials):
    """The raccoon set pieces of a playable course: its launcher set carries a raccoon when the course
    says so ("raccoonLauncher"), and sections marked "raccoonCatcher" get a catcher past their pins."""
    if course.get("raccoonLauncher"):
        raccoon_launcher(scene, templates["launcher"], materials)
    for k, section in enumerate(course["sections"]):
        if section.get("raccoonCatcher"):
            raccoon_catcher(scene, track, k * course["sectionLength"] + RACCOON_CATCHER_AT, materials)


def track_ground(scene, track, number, materials, out, look=None):
    """The track's ground: per section its lane (a mesh collider on the ground layer), the banks down to
    the ground and the rails where the description puts them (colliders off the ground layer), and the
    uneven ground around the whole track (scenery only)."""
    def write_mesh(mesh_name, mesh):
        with open(os.path.join(out, "meshes", mesh_name + ".json"), "w", encoding="utf-8") as f:
            json.dump(mesh, f)
        return scene.mesh(mesh_name)

    name = "course%02d" % number
    length, count = track.length, len(track.sections)
    for k in range(count):
        a = track.start if k == 0 else k * length
        b = track.end if k == count - 1 else (k + 1) * length
        lane = scene.game_object("Lane %d" % (k + 1), layer=GROUND_LAYER)
        scene.renderer(lane, write_mesh("%s_lane%d" % (name, k), track.lane_mesh(a, b)), materials["lane"])
        scene.component(lane, {"class": "MeshCollider", "fields": {
            "m_Mesh": write_mesh("%s_lanecollider%d" % (name, k), track.lane_mesh(a, b, columns=1, collider=True)), "m_SmoothSphereCollisions": True}})
        banks = scene.game_object("Banks %d" % (k + 1))
        scene.renderer(banks, write_mesh("%s_banks%d" % (name, k), track.banks_mesh(a, b)), materials["bank"])
        if track.rail_runs(a, b):
            rails = scene.game_object("Rails %d" % (k + 1))
            scene.renderer(rails, write_mesh("%s_rails%d" % (name, k), track.rails_mesh(a, b, double=True)), materials["wall"])
            scene.component(rails, {"class": "MeshCollider", "fields": {
                "m_Mesh": write_mesh("%s_railcollider%d" % (name, k), track.rails_mesh(a, b, collider=True))}})
    terrain = scene.game_object("Terrain")
    if look is None:
        mesh = track.terrain_mesh()
    else:
        mesh = track.terrain_mesh(looks.TERRAIN_MARGIN, shape=looks.terrain_shape(look), colour=looks.terrain_colour(look))
    scene.renderer(terrain, write_mesh("%s_terrain" % name, mesh), materials["terrain"])


def kill_zones(scene, track, templates):
    """A kill zone under each section, reaching well beside the lane and a little before and after the
    section: its top lies below the lowest point of the section's lane, so a ball that leaves the track
    falls into it and ends its shot. Returns them by section."""
    length, count = track.length, len(track.sections)
    zones = []
    for k in range(count):
        a = track.start if k == 0 else k * length - 1.0
        b = track.end if k == count - 1 else (k + 1) * length + 1.0
        middle = (a + b) / 2
        top = track.lowest(a, b) - KILL_ZONE_BELOW
        centre = track.point(middle)
        go = scene.game_object("Kill Zone", (centre[0], top, centre[2]), track.rotation(middle))
        scene.box_collider(go, (track.width(middle) + 2 * KILL_ZONE_BESIDE, KILL_ZONE_DEPTH, b - a), (0, -KILL_ZONE_DEPTH / 2, 0),
                           trigger=True)
        scene.behaviour(go, "WaterLavaDeath", splashPrefab=scene.ref(templates["explosion"]))
        zones.append(go)
    return zones


# Pin i's row and place in its row, from the right as the approaching ball sees it (the HUD's pin table:
# the head pin nearest, then rows of 2, 3 and 4).
PIN_TABLE = [(0, 0), (1, 0), (1, 1), (2, 0), (2, 1), (2, 2), (3, 0), (3, 1), (3, 2), (3, 3)]


def pin_spacing(width):
    return min(PIN_SPACING, (width - 2 * PIN_FOOT) / 3)


def pin_place(track, s_head, number):
    """Where pin number stands: distance along the track and side offset."""
    row, place = PIN_TABLE[number]
    d = pin_spacing(track.width(s_head))
    return s_head + row * d * 0.866, (row / 2.0 - place) * d


def section_pins(scene, track, gate, place, s_head, count, materials, meshes):
    """A section's pins in the pin table's triangle, children of its gate (standing at place, a position
    and a turn), each a little above the ground under it: it stands itself on the ground when it starts."""
    position, rotation = place
    for n in range(count):
        along, side = pin_place(track, s_head, n)
        world = track.point(along, side, PIN_LIFT)
        local = quaternion_rotate(quaternion_inverse(rotation), [a - b for a, b in zip(world, position)])
        # Squat enough that the ball meets a pin above its centre of mass and tips it over.
        pin = scene.game_object("Pin", local, scale=(1, PIN_HEIGHT, 1), parent=gate)
        scene.renderer(pin, meshes["pin"], materials["pin"])
        scene.component(pin, {"class": "BoxCollider", "fields": {
            "m_Size": {"x": PIN_FOOT, "y": 1.1, "z": PIN_FOOT}, "m_Center": {"x": 0, "y": 0.55, "z": 0}, "m_IsTrigger": False,
            "m_Material": materials["pin physics"]}})
        scene.rigidbody(pin, PIN_MASS)
        scene.audio(pin, "pin_hit")
        scene.behaviour(pin, "PlimboPin", number=n)


def track_materials(scene, materials, skin):
    """The materials of the track's ground (its course's skin's textures) and the pins' surface."""
    materials.update(bank=scene.material("Bank", skin["bank"], scale=(1, 2)),
                     terrain=scene.material("Terrain", skin["ground"]))
    materials["pin physics"] = scene.ref(scene.add({"class": "PhysicMaterial", "fields": {
        "m_Name": "Pin", "dynamicFriction": PIN_FRICTION, "staticFriction": PIN_FRICTION, "bouncyness": 0.1,
        "frictionCombine": 0, "bounceCombine": 0}}))


# The distance activator keeps one section object on: the one nearest the camera, or the next when that is
# less than the square root of 2 times as far. A section object is its gate, standing on the line of the
# gate's heading a little before it (its trigger shifted forward to the gate), so that the camera, which
# follows the ball CAMERA_BEHIND metres behind and CAMERA_UP above the track, switches the next section on
# as it passes SWITCH_BEFORE_END metres before its section's end: the ball is then past the pins in the
# run-out, and the next shot's view, from the next section's start, already shows the next pins.
SWITCH_BEFORE_END, CAMERA_BEHIND, CAMERA_UP = 8.0, 5.0, 3.0
# Around each switch the camera may be this far off it (its height, its lag behind the ball).
SWITCH_MARGIN = 1.5
ACTIVATOR_FAR = 1215752192.0


def activator_choice(camera, places):
    """The section the distance activator keeps on for a camera at camera, section objects at places."""
    best = [(ACTIVATOR_FAR, 0), (ACTIVATOR_FAR, 0)]
    for i, p in enumerate(places):
        d = sum((a - b) ** 2 for a, b in zip(camera, p))
        if d < best[0][0]:
            best = [(d, i), best[0]]
        elif d < best[1][0]:
            best[1] = (d, i)
    if best[1][1] > best[0][1] and best[1][0] * 0.5 < best[0][0]:
        return best[1][1]
    return best[0][1]


def section_places(track):
    """Each section object's position, turn and distance before its gate. On a straight track the switch
    from a section to the next falls SWITCH_BEFORE_END before the section's end for a distance of
    GATE_AT - (0.586 L - SWITCH_BEFORE_END) (L the section length, 0.586 = 2 - the square root of 2); the
    check along the camera's way, beside and above the track, makes sure the curves keep it there."""
    length, count = track.length, len(track.sections)
    back = GATE_AT - ((2.0 - math.sqrt(2.0)) * length - SWITCH_BEFORE_END)
    places = []
    for k in range(count):
        s = k * length + GATE_AT
        g, f = track.point(s), track.forward(s)
        places.append((g[0] - f[0] * back, g[1], g[2] - f[2] * back))
    c = -CAMERA_BEHIND
    while c < track.total - CAMERA_BEHIND:
        expected = max(0, min(count - 1, int(math.floor((c + SWITCH_BEFORE_END) / length))))
        off = abs((c + SWITCH_BEFORE_END) - round((c + SWITCH_BEFORE_END) / length) * length)
        if off > SWITCH_MARGIN:
            for side in (-1.0, 0.0, 1.0):
                for up in (CAMERA_UP - 1.0, CAMERA_UP + 1.0):
                    got = activator_choice(track.point(c, side, up), places)
                    if got != expected:
                        raise ValueError("a camera %.1f m along the track keeps section %d on, not %d" % (c, got + 1, expected + 1))
        c += STEP_CHECK
    return [(p, track.rotation(k * length + GATE_AT), back) for k, p in enumerate(places)]


STEP_CHECK = 0.5


def claim(scene, mark, exempt=()):
    """The top-level game objects made since the entry number mark, less those named in exempt."""
    return [o["id"] for o in scene.objects[:] if o["id"] >= mark and o["class"] == "GameObject" and
            "m_Father" not in scene.entry(scene.transforms[o["id"]])["fields"] and o["fields"]["m_Name"] not in exempt]


def collectable_template(scene, parent, meshes, materials, points, active):
    """A collectable the placers copy: a pickup trigger large enough every way that a ball passing along
    the lane takes it, standing unturned."""
    member = scene.game_object("Collectable Template", (0, -50, 0) if active else (0, 0, 0), scale=(0.5, 0.5, 0.5),
                               parent=parent, active=active)
    scene.renderer(member, meshes["coin"], materials["coin"])
    scene.box_collider(member, (6.0, 6.0, 6.0), (0, 2.0, 0), trigger=True)
    scene.audio(member, "pickup")
    return scene.behaviour(member, "PickupB", points=points)


def collectable_placer(scene, track, k, s, count, points, meshes, materials, group=None):
    """Collectables spread by a spline placer along a path of nodes down the track from s, 0.8 m apart,
    each 0.5 above the ground. Loose ones are copies of an active collectable kept far below the placer,
    which goes with it once placing is done. A group's members are copies of an inactive collectable under
    a copy of an active group (its bonus, no members yet), and the group switches its members on as the
    camera comes near."""
    # One node a collectable and one more: the placer puts collectable i at node i (the path's time i of
    # count). The nodes come first: a section switched on switches them on before the placer's object, whose
    # controller collects the nodes that are on as it wakes.
    nodes = scene.game_object("Group Path %d" % (k + 1) if group else "Collectable Path %d" % (k + 1))
    for m in range(count + 1):
        scene.game_object("Node%d" % m, track.point(s + 0.8 * m, 0, 0.5), parent=nodes)
    holder = scene.game_object("Group Placer %d" % (k + 1) if group else "Collectable Placer %d" % (k + 1))
    if group:
        member = collectable_template(scene, None, meshes, materials, points, False)
        template = scene.game_object("Collectable Group Template", (0, -50, 0))
        extra = {"groupPrefab": scene.ref(scene.behaviour(template, "PickupC", bonus=group["bonus"], activeDistance=200.0))}
    else:
        member = collectable_template(scene, holder, meshes, materials, points, True)
        extra = {}
    scene.behaviour(holder, "SplineController", nodeRoot=scene.ref(nodes), closedPath=False, travelTime=float(count))
    scene.behaviour(holder, "SplinePlacer", prefab=scene.ref(member), count=count, snapToGround=True, groundOffset=0.5, **extra)


def section_scenery(scene, track, k, meshes, materials):
    """A section's scenery: trees and rocks on the ground beside the track, combined into one mesh per
    material when its section is first switched on."""
    s0 = k * track.length
    origin = track.point(s0)
    root = scene.game_object("Scenery %d" % (k + 1), origin)
    for n, (along, side, kind) in enumerate(SCENERY):
        s = s0 + along * track.length
        spot = track.point(s, math.copysign(track.width(s) / 2 + abs(side), side))
        at = (spot[0] - origin[0], spot[1] - origin[1] - BANK_DROP - 0.3, spot[2] - origin[2])
        if kind == "tree":
            piece = scene.game_object("Tree", at, quaternion_y(37 * n), scale=(1, 0.8 + 0.1 * (n % 4), 1), parent=root)
            scene.renderer(piece, meshes["tree"], materials["prop"])
        else:
            piece = scene.game_object("Rock", at, quaternion_y(53 * n), scale=(1.2, 0.7, 0.9), parent=root)
            scene.renderer(piece, "builtin:Cube", materials["bank"])
    scene.behaviour(root, "ChildMeshCombiner", useStrips=False)
    return root


def course_skin(out, number, look):
    """Writes a course's own textures and scenery meshes from its look; returns their names by role, and
    its light."""
    name = "course%02d" % number
    skin = {"sun": list(look["sun"]) + [1], "course": name}
    roles = ["lane", "rail", "bank", "ground", "atlas"] + (["sheet"] if "sheet" in look else [])
    for role in roles:
        write_png(os.path.join(out, "textures", "%s_%s.png" % (name, role)), 64, 64, looks.texture_pixels(look, role))
        skin[role] = "%s_%s" % (name, role)
    skin["prop"] = skin.pop("atlas")
    for kind in set(look["kinds"] + [look["tree"]]):
        file = "%s_%s" % (name, kind.replace(" ", "_"))
        with open(os.path.join(out, "meshes", file + ".json"), "w", encoding="utf-8") as f:
            json.dump(looks.SCENERY_MESHES[kind](), f)
        skin["kind " + kind] = file
    skin["tree"] = skin["kind " + look["tree"]]
    return skin


def dress_course(scene, track, look, skin, materials, out):
    """The rest of a course's look, added after everything else in its scene so that no object of play
    moves in it: the ground's shader, the rails' material, the stone of each section's scenery turned
    into the course's first kind, more scenery under each section's scenery (in its two materials, merged
    with it), the sheet of water or lava, and the fog and ambient light."""
    kind_meshes = {}

    def component(go, kind):
        return next(scene.entry(c["second"]["id"]) for c in scene.entry(go)["fields"]["m_Component"] if c["first"] == kind)

    def renderer(go):
        return component(go, "MeshRenderer")

    def kind_mesh(kind):
        if kind not in kind_meshes:
            kind_meshes[kind] = scene.mesh(skin["kind " + kind])
        return kind_meshes[kind]

    terrain = next(o for o in scene.objects if o["class"] == "Material" and o["fields"]["m_Name"] == "Terrain")
    terrain["material"]["shader"] = scene.shader("Terrain")
    rail = scene.material("Rail", skin["rail"])
    for k in range(len(track.sections)):
        for rails in named(scene, "Rails %d" % (k + 1)):
            renderer(rails)["fields"]["m_Materials"] = [scene.ref(rail)]
    shape = looks.terrain_shape(look)
    for k in range(len(track.sections)):
        root = named(scene, "Scenery %d" % (k + 1))[0]
        rocks = [scene.entry(c["id"])["fields"]["m_GameObject"]["id"] for c in scene.entry(scene.transforms[root])["fields"]["m_Children"]]
        rocks = [go for go in rocks if scene.entry(go)["fields"]["m_Name"] == "Rock"]
        component(rocks[0], "MeshFilter")["fields"]["m_Mesh"] = kind_mesh(look["kinds"][0])
        scene.entry(rocks[0])["fields"]["m_Name"] = "Scenery Piece"
        scene.entry(scene.transforms[rocks[0]])["fields"]["m_LocalScale"] = [1, 1, 1]
        renderer(rocks[0])["fields"]["m_Materials"] = [scene.ref(materials["prop"])]
        s0 = k * track.length
        origin = track.point(s0)
        active = scene.entry(root)["fields"]["m_IsActive"]
        for n, (along, side, kind) in enumerate(looks.placements(look, look["extra"], k)):
            s = s0 + along * track.length
            spot = track.point(s, math.copysign(track.width(s) / 2 + abs(side), side))
            ground, _ = track.terrain_at(spot[0], spot[2], shape)
            at = (spot[0] - origin[0], ground - 0.3 - origin[1], spot[2] - origin[2])
            size = 0.8 + 0.4 * looks.hash01(n, k, 81)
            piece = scene.game_object("Scenery Piece", at, quaternion_y(360 * looks.hash01(n, k, 82)), scale=(size, size, size),
                                      parent=root, active=active)
            scene.renderer(piece, kind_mesh(kind), materials["prop"])
    if "sheet" in look:
        kind, depth, _, _ = look["sheet"]
        level = min(track.y) - BANK_DROP - 0.6 - depth
        xs, zs, margin = track.x, track.z, looks.TERRAIN_MARGIN
        width, length = max(xs) - min(xs) + 2 * margin, max(zs) - min(zs) + 2 * margin
        centre = ((max(xs) + min(xs)) / 2, level, (max(zs) + min(zs)) / 2)
        sheet = scene.game_object("Water" if kind == "water" else "Lava", centre)
        mesh = pool_mesh(scene, out, "%s_sheet" % skin["course"], width, length, 8, 24)
        material = scene.material("Sheet", skin["sheet"], scale=(width / 8, 1 / 4),
                                  shader="Glow" if kind == "lava" else "Diffuse")
        scene.renderer(sheet, mesh, material)
    fog = [c / 255 for c in look["sky"]] + [1]
    scene.render_settings(m_Fog=True, m_FogDensity=look["fog"], m_FogColor=fog, m_AmbientLight=list(look["ambient"]) + [1])


# A section's scenery pieces: along the section (a fraction of its length), beyond the lane's edge (metres,
# negative to the left) and kind.
SCENERY = [(0.15, -3.5, "tree"), (0.3, 4.0, "tree"), (0.45, -5.0, "rock"), (0.55, 3.0, "tree"), (0.7, -3.0, "tree"),
           (0.8, 5.0, "rock"), (0.9, -6.0, "tree"), (0.95, 6.5, "tree")]


def ball_trail(scene, ball, materials):
    """The ball's trail: a soft ribbon, warm yellow at the ball fading through orange to nothing at its tail."""
    scene.component(ball, {"class": "TrailRenderer", "fields": {"m_Materials": [scene.ref(materials["trail"])], "m_Time": 0.6,
                                                                "m_StartWidth": 0.4, "m_EndWidth": 0, "m_Colors": dict(TRAIL_COLOURS)}})


def ball_sparks(scene, ball, name, materials, emit=False):
    """An effect of the ball (the handicaps' sparks), its emitter: soft glowing specks that cool and fade as
    they age, never drawn larger than a few hundredths of the view, however near the camera they drift."""
    effect = scene.game_object(name, parent=ball)
    emitter = scene.component(effect, {"class": "EllipsoidParticleEmitter", "fields": {
        "m_Emit": emit, "minSize": 0.1, "maxSize": 0.2, "minEnergy": 0.5, "maxEnergy": 1, "minEmission": 20,
        "maxEmission": 30, "m_Ellipsoid": {"x": 0.3, "y": 0.3, "z": 0.3}}})
    scene.component(effect, {"class": "ParticleAnimator", "fields": dict(SPARK_COLOURS)})
    scene.component(effect, {"class": "ParticleRenderer", "fields": {"m_Materials": [scene.ref(materials["spark"])],
                                                                     "m_MaxParticleSize": SPARK_MAX_SIZE}})
    return emitter


def play_course_scene(texts, course, out):
    """A playable course along its track: per section a ball point, a launcher, the section's pickups, its
    gate with its pins in their triangle past it, the trigger that ends the shot and a backstop; the
    track's ground and kill zones; the ball, the camera follower, the run state and the screen flow."""
    scene = Scene(texts)
    track = Track(course)
    length = course["sectionLength"]
    sections = course["sections"]
    look = looks.look_of(COURSE_NAMES[course["number"] - 1])
    skin = course_skin(out, course["number"], look)
    camera = scene.camera(track.point(-5.0, 0, 3), quaternion_x(14), looks.sky_colour(look))
    scene.component(camera, {"class": "AudioListener", "fields": {}})
    materials, meshes, _ = template_content(scene, skin)
    track_materials(scene, materials, skin)
    t = play_templates(scene, materials, meshes)
    raccoon_pieces(scene, course, track, t, materials)
    track_ground(scene, track, course["number"], materials, out, look)
    zones = kill_zones(scene, track, t)

    # The ball and its sound objects.
    ball = scene.game_object("Ball", track.point(BALL_AT, 0, 0.5))
    scene.renderer(ball, meshes["ball"], materials["ball"])
    scene.component(ball, {"class": "SphereCollider", "fields": {"m_Radius": 0.5}})
    scene.rigidbody(ball, BALL_MASS)
    ball_trail(scene, ball, materials)
    emitters = [ball_sparks(scene, ball, "Ball Effect %d" % n, materials) for n in (1, 2)]
    sounds = {}
    for role, clip, loop in (("soundA", "click", False), ("rollSound", "roll_loop", True), ("soundB", "pickup", False),
                             ("airSound", "air_loop", True), ("soundC", "strike", False)):
        holder = scene.game_object("Ball " + role, parent=ball)
        scene.audio(holder, clip, loop=loop)
        sounds[role] = scene.ref(scene.behaviour(holder, "GameAudio"))
    ball_script = scene.behaviour(ball, "PlimboBall", effectEmitter1=scene.ref(emitters[0]), effectEmitter2=scene.ref(emitters[1]),
                                  explosionPrefab=scene.ref(t["explosion"]), hoverPrefab=scene.ref(t["hover"]),
                                  boostSoundPrefab=scene.ref(t["boost"]), boostBackSoundPrefab=scene.ref(t["boost"]), **sounds)
    scene.behaviour(camera, "SmoothFollow", target=scene.ref(scene.transforms[ball]), distance=5.0, height=2.5)
    # Dust under the ball while it rolls, and its shadow on the ground.
    dust = scene.game_object("Ball Dust")
    scene.component(dust, {"class": "EllipsoidParticleEmitter", "fields": {"m_Emit": False, "minSize": 0.1, "maxSize": 0.2,
                                                                           "minEnergy": 0.3, "maxEnergy": 0.6, "minEmission": 10,
                                                                           "maxEmission": 20}})
    scene.component(dust, {"class": "ParticleAnimator", "fields": dict(DUST_COLOURS)})
    scene.component(dust, {"class": "ParticleRenderer", "fields": {"m_Materials": [scene.ref(materials["dust"])],
                                                                   "m_MaxParticleSize": SPARK_MAX_SIZE}})
    scene.behaviour(dust, "GroundMover", target=scene.ref(scene.transforms[ball]), offset=[0, 0.05, 0])
    scene.behaviour(dust, "EmitterToggle", ball=scene.ref(ball_script))
    shadow = scene.game_object("Ball Shadow", scale=(0.08, 1, 0.08))
    scene.renderer(shadow, "builtin:Plane", materials["shadow"])
    scene.behaviour(shadow, "GroundMover", target=scene.ref(scene.transforms[ball]), offset=[0, 0.02, 0])
    # The start sign on its post beside the lane. The billboard turns the sign's forward (+z) to the
    # camera; the built-in plane faces up (+y), so its face is turned up onto +z (and half round it, its
    # picture upright and unmirrored), facing the camera.
    post = scene.game_object("Start Sign Post", track.point(6.0, track.width(6.0) + 0.2, 0.75), scale=(0.08, 0.75, 0.08))
    scene.renderer(post, "builtin:Cylinder", materials["wall"])
    sign = scene.game_object("Start Sign", track.point(6.0, track.width(6.0) + 0.2, 2.0))
    scene.behaviour(sign, "LookAtCamera")
    face = scene.game_object("Start Sign Face", rotation=quaternion_multiply([0, 0, 1, 0], quaternion_x(90)),
                             scale=(0.2, 1, 0.1), parent=sign)
    scene.renderer(face, "builtin:Plane", materials["start sign"])

    launchers, gates = [], []
    # Each section's objects, which its gate (the section object) takes under it: all but the track's
    # ground, the launchers, the next shot's points, the shot's end and the backstop, which stay on.
    places = section_places(track)
    parts = [[zone] for zone in zones]
    stay = ("Next Ball Point", "Next Camera Point", "Ball Point", "Shot End", "Backstop", "Far Tree",
            "Collectable Group Template", "Collectable Template", "Gate")
    materials.update({"spot mesh": disc_mesh(scene, out, "ball_spot", BALL_SPOT),
                      "spot": scene.material("Ball Spot", color=(0.95, 0.9, 0.5, 1), shader="Decal"),
                      "foul line": scene.material("Foul Line", color=(0.95, 0.95, 0.9, 1))})
    pickups = {"PickupA": {}, "PickupD": {}, "PickupE": {}, "PickupF": {}, "PickupG": {},
               "PickupBadInvertControls": {}, "PickupBadWavy": {}, "PickupSlowdown": {}}

    def pickup(kind, z, parent=None, **fields):
        go = scene.game_object(kind, track.point(z, 0, 0.5), track.rotation(z), scale=(0.5, 0.5, 0.5), parent=parent)
        scene.renderer(go, meshes["bumper"], materials["handicap" if kind in HANDICAPS else "power up"])
        # Lane-wide and tall, so that a ball on its way through cannot miss it.
        scene.box_collider(go, ((track.width(z) + 0.5) / 0.5, 6.0, 1.0), (0, 2.0, 0), trigger=True)
        scene.audio(go, "pickup")
        return scene.behaviour(go, kind, **fields)

    for k, section in enumerate(sections):
        s0 = k * length
        # Its launcher, a copy of the template the run state clones for every shot, facing down the track.
        at = s0 + LAUNCHER_AT
        launchers.append(clone_set(scene, t["launcher"], track.point(at, 0, 0.5), rotation=track.rotation(at)))
        mark = scene.next_id
        # Its pickups before the gate.
        z = s0 + PICKUPS_AT
        if section.get("collectables", 0):
            collectable_placer(scene, track, k, z, section["collectables"], course.get("collectablePoints", 10), meshes, materials)
            z += 0.8 * section["collectables"]
        if "group" in section:
            collectable_placer(scene, track, k, z, section["group"]["members"], course.get("collectablePoints", 10), meshes,
                               materials, section["group"])
        if "powerUp" in section:
            pickup(section["powerUp"], z, **pickups[section["powerUp"]])
        # The gate: the ball entering makes the section current, leaving it starts the tally.
        s_gate = s0 + GATE_AT
        position, rotation, back = places[k]
        gate = scene.game_object("Gate", position, rotation)
        gates.append(gate)
        scene.box_collider(gate, (track.width(s_gate), 3.0, 0.6), (0, 1.5, back), trigger=True)
        relay_fields = {"section": k}
        next_ball_point = None
        if k + 1 < len(sections):
            nxt = (k + 1) * length
            ball_point = scene.game_object("Next Ball Point", track.point(nxt + BALL_AT, 0, 0.5))
            camera_point = scene.game_object("Next Camera Point", track.point(nxt - 5, 0, 3))
            next_ball_point = ball_point
            relay_fields.update(nextBallPoint=scene.ref(scene.transforms[ball_point]),
                                nextCameraPoint=scene.ref(scene.transforms[camera_point]))
        scene.behaviour(gate, "TriggerRelay", **relay_fields)
        section_pins(scene, track, gate, (position, rotation), s0 + PINS_AT, section.get("pins", 10), materials, meshes)
        # The foul line across the lane at the gate, kept on the ground by its snap.
        line = scene.game_object("Foul Line", track.point(s_gate), track.rotation(s_gate), scale=(track.width(s_gate), FOUL_LINE, 0.08))
        scene.renderer(line, "builtin:Cube", materials["foul line"])
        scene.behaviour(line, "GroundSnap")
        # The spot the ball waits on: a disc placed at the shot's ball point and draped onto the ground.
        if k == 0:
            ball_point = first_ball_point = scene.game_object("Ball Point", track.point(s0 + BALL_AT, 0, 0.5))
        spot = scene.game_object("Ball Spot", track.point(s0 + BALL_AT), track.rotation(s0 + BALL_AT))
        scene.renderer(spot, materials["spot mesh"], materials["spot"])
        scene.behaviour(spot, "MeshDeformer", target=scene.ref(scene.transforms[ball_point]))
        # The handicaps past the pins, where they change nothing of the section's score.
        for h, kind in enumerate(section.get("handicaps", [])):
            pickup(kind, s0 + HANDICAPS_AT + h * 0.6,
                   **{"pickupEffect": scene.ref(t["explosion"])} if kind != "PickupBadInvertControls" else {})
        # The shot's end and the backstop at the section's end (a longer section leaves room for set
        # pieces after the pins).
        stretch = length - BASE_SECTION_LENGTH
        s_end, s_stop = s0 + SHOT_END_AT + stretch, s0 + BACKSTOP_AT + stretch
        end = scene.game_object("Shot End", track.point(s_end), track.rotation(s_end))
        # Deep enough that the ball resting at the backstop stays inside: it enters once a shot.
        scene.box_collider(end, (track.width(s_end) + 2 * RAIL_WIDTH, 3.0, 1.2), (0, 1.5, 0), trigger=True)
        scene.behaviour(end, "MessageTrigger")
        stop = scene.game_object("Backstop", track.point(s_stop, 0, 0.6), track.rotation(s_stop),
                                 scale=(track.width(s_stop) + 2 * RAIL_WIDTH, 1.2, 0.4))
        scene.renderer(stop, "builtin:Cube", materials["wall"])
        scene.box_collider(stop, (1, 1, 1))
        section_scenery(scene, track, k, meshes, materials)
        spot = track.point(s0 + 20, -(track.width(s0 + 20) + 6))
        far = scene.game_object("Far Tree", (spot[0], spot[1] - BANK_DROP - 1.0, spot[2]))
        scene.renderer(far, meshes["tree"], materials["prop"])
        scene.behaviour(far, "AttachObject", activeDistance=60.0)
        parts[k] += claim(scene, mark, stay)
        ball_point = next_ball_point

    run = scene.game_object("Run State")
    scene.behaviour(run, "LevelResults")
    scene.behaviour(run, "PlayerData", launcherPrefab=scene.ref(t["launcher"]), launchers=[scene.ref(l) for l in launchers])
    scene.behaviour(run, "GameMenu", musicPrefab=scene.ref(t["music"]), finishSoundPrefab=scene.ref(t["finish"]),
                    failSoundPrefab=scene.ref(t["fail"]), endDelay=course.get("endDelay", 4))
    scene.behaviour(run, "DistanceActivator", targets=[scene.ref(g) for g in gates])
    add_set_pieces(scene, course, track, materials, meshes, t, out, parts)
    # The sections' objects under their gates; all but the first section stored switched off, so that each
    # starts when the distance activator first switches it on.
    for k, gate in enumerate(gates):
        position, rotation, _ = places[k]
        for go in parts[k]:
            scene.adopt(gate, go, position, rotation)
        if k:
            scene.set_active_below(gate, False)
    hud_objects(scene, run, camera)
    # The first shot's points, registered at the course's start: a first shot lost before the first gate
    # is played again from there.
    start_view = scene.game_object("Start Camera Point", track.point(-5.0, 0, 3))
    scene.behaviour(first_ball_point, "PositionRegistrar", cameraPoint=scene.ref(scene.transforms[start_view]))
    course_bounds(scene, track)
    dress_course(scene, track, look, skin, materials, out)
    return scene


# Around the course, the ball's bounds: the bottom this far under every kill zone, the reach this far across
# beyond them, measured from points this far apart along the centre line.
BOUNDS_BELOW, BOUNDS_BESIDE, BOUNDS_STEP = 5.0, 5.0, 2.0


def course_bounds(scene, track):
    """The course's bounds, out of every section: a ball below them, or beyond them across from the track
    or past its ends, has left the course, and its shot ends."""
    bottom = track.lowest(track.start, track.end) - KILL_ZONE_BELOW - KILL_ZONE_DEPTH - BOUNDS_BELOW
    widest = max(track.width(s) for s in track.s)
    path, s = [], track.start
    while s < track.end:
        path.append(list(track.point(s)))
        s += BOUNDS_STEP
    path.append(list(track.point(track.end)))
    bounds = scene.game_object("Course Bounds")
    scene.behaviour(bounds, "CourseBounds", bottom=bottom, path=path, reach=widest / 2 + KILL_ZONE_BESIDE + BOUNDS_BESIDE)


# [SECTION] The HUD

# Sizes of the HUD's pictures: the score bar's cell, pin and cleared mark; the pause panel's background
# colour, plain so that a frame shows the panel where it is drawn.
HUD_CELL, HUD_PIN, HUD_CLEARED = (32, 34), (5, 8), (30, 20)
HUD_PANEL_COLOUR = (40, 70, 150, 255)
# Power-up pickups by class and the kind of their picture (the run's pickup mode less one).
HUD_POWER_UPS = {"PickupA": 0, "PickupD": 1, "PickupE": 2, "PickupG": 3, "PickupF": 4}


def hud_textures():
    """The HUD's pictures: panels and their titles, buttons, the score bar's parts, icons, the strike and
    pickup pictures and the shot curtain."""
    def panel(x, y):
        edge = min(x, y, 31 - x, 31 - y)
        return HUD_PANEL_COLOUR if edge >= 6 else (200, 210, 240, 255) if edge < 2 else (90, 120, 200, 255)

    def title(colour, text):
        """A panel's title: its words in the menu's pixel font on a band of the panel's colour."""
        return picture(192, 32, colour + (255,), (240, 240, 240, 255), text, scale=3)

    def button(colour, glyph):
        def pixel(x, y):
            if min(x, y, 95 - x, 27 - y) < 2:
                return (240, 240, 240, 255)
            return (250, 250, 250, 255) if glyph(x - 48, y - 14) else colour + (255,)
        return pixel

    def burst(colour, w, h):
        def pixel(x, y):
            d = math.hypot((x - w / 2) / (w / 2), (y - h / 2) / (h / 2))
            spikes = 0.75 + 0.25 * math.cos(12 * math.atan2(y - h / 2, x - w / 2))
            return colour + (255,) if d < spikes else (0, 0, 0, 0)
        return pixel

    def icon(colour, shape):
        return lambda x, y: colour + (255,) if shape(x - 10, y - 10) else (0, 0, 0, 0)

    ring = lambda dx, dy: 5 <= math.hypot(dx, dy) <= 9
    play = lambda dx, dy: -6 <= dx <= 6 and abs(dy) <= (6 - dx) / 2
    cross = lambda dx, dy: abs(abs(dx) - abs(dy)) <= 1 and abs(dx) <= 7
    bars = lambda dx, dy: abs(dy) <= 8 and 2 <= abs(dx) <= 5
    pin = lambda x, y: (245, 245, 240, 255) if (x - 2) ** 2 + (y - 4) ** 2 / 4 <= 5 else (0, 0, 0, 0)
    current_pin = lambda x, y: (255, 220, 60, 255) if (x - 2) ** 2 + (y - 4) ** 2 / 4 <= 5 else (0, 0, 0, 0)
    cell = lambda x, y: (20, 30, 50, 170) if min(x, y, 31 - x, 33 - y) > 0 else (120, 140, 180, 255)
    current_cell = lambda x, y: (60, 90, 160, 200) if min(x, y, 31 - x, 33 - y) > 0 else (255, 220, 60, 255)
    cleared = lambda x, y: (80, 220, 90, 255) if abs(y - 10 - (x - 15) * 0.0) <= 3 or abs(x - 15) <= 3 else (0, 0, 0, 0)
    curtain = lambda x, y: (0, 0, 0, int(40 + 120 * (abs(x - 31.5) / 32) ** 2))
    textures = {
        "hud_panel": (32, 32, panel),
        "hud_title_pause": title((60, 110, 200), "PAUSED"), "hud_title_start": title((50, 160, 80), "READY"),
        "hud_title_finish": title((200, 150, 40), "FINISHED"), "hud_title_fail": title((190, 60, 50), "COURSE FAILED"),
        "hud_button_menu": picture(64, 32, (70, 90, 140, 230), (250, 250, 250, 255), "MENU"),
        "hud_button_resume": (96, 28, button((50, 150, 70), play)),
        "hud_button_restart": (96, 28, button((200, 140, 40), ring)),
        "hud_button_quit": (96, 28, button((180, 60, 50), cross)),
        "hud_loading": picture(128, 64, (20, 20, 30, 240), (230, 240, 255, 255), "LOADING"),
        "hud_cell": HUD_CELL + (cell,), "hud_cell_current": HUD_CELL + (current_cell,),
        "hud_pin": HUD_PIN + (pin,), "hud_pin_current": HUD_PIN + (current_pin,), "hud_cleared": HUD_CLEARED + (cleared,),
        "hud_icon_clock": (20, 20, icon((240, 240, 240), ring)), "hud_icon_credit": (20, 20, icon((120, 230, 120), play)),
        "hud_icon_score": (20, 20, icon((255, 220, 60), bars)),
        "hud_strike": (128, 64, burst((255, 210, 40), 128, 64)), "hud_streak": (128, 64, burst((255, 90, 200), 128, 64)),
        "hud_curtain": (64, 64, curtain),
    }
    colours = [(230, 80, 40), (80, 160, 240), (120, 220, 120), (240, 200, 60), (200, 100, 230), (240, 240, 240)]
    for kind, colour in enumerate(colours):
        textures["hud_pickup%d" % kind] = (40, 40, burst(colour, 40, 40))
    return textures


def hud_text_style(alignment, clipping=0):
    """A GUI style for the HUD's texts: white, unclipped, no background."""
    state = {"m_Background": {"id": 0}, "m_TextColor": {"r": 1, "g": 1, "b": 1, "a": 1}}
    offsets = {"m_Left": 0, "m_Right": 0, "m_Top": 0, "m_Bottom": 0}
    return {"m_Name": "hud text", **{k: dict(state) for k in ("m_Normal", "m_Hover", "m_Active", "m_Focused", "m_OnNormal",
                                                            "m_OnHover", "m_OnActive", "m_OnFocused")},
            "m_Border": dict(offsets), "m_Padding": dict(offsets), "m_Margin": dict(offsets), "m_Overflow": dict(offsets),
            "m_ImagePosition": 0, "m_Alignment": alignment, "m_WordWrap": False, "m_TextClipping": clipping,
            "m_ContentOffset": {"x": 0, "y": 0}, "m_FixedWidth": 0, "m_FixedHeight": 0, "m_StretchWidth": True,
            "m_StretchHeight": False}


def hud_objects(scene, run, camera):
    """The course's HUD: the screen flow's panels and buttons on the run state's GameMenu, the score
    display, the strike and streak pictures the run state clones, a picture for each power-up pickup, and
    the curtain the camera fades in when a shot ends."""
    pictures = {}

    def texture(name):
        if name not in pictures:
            pictures[name] = scene.ref(scene.texture(name))
        return pictures[name]

    menu = next(o for o in scene.objects if o["class"] == "MonoBehaviour" and o.get("script", {}).get("class") == "GameMenu")
    # The GUI's built-in skin is the game's: GameMenu and the pickup pictures take it when they name none.
    menu["fields"].update(textStyle=hud_text_style(1, 1), panelBackground=texture("hud_panel"),
                          pauseTitle=texture("hud_title_pause"), startTitle=texture("hud_title_start"),
                          finishTitle=texture("hud_title_finish"), failTitle=texture("hud_title_fail"),
                          menuButton=texture("hud_button_menu"), resumeButton=texture("hud_button_resume"),
                          restartButton=texture("hud_button_restart"), quitButton=texture("hud_button_quit"),
                          loadingPicture=texture("hud_loading"))
    display = scene.game_object("Score Display")
    scene.behaviour(display, "ScreenTextureEffect", cellTexture=texture("hud_cell"), currentCellTexture=texture("hud_cell_current"),
                    pinTexture=texture("hud_pin"), currentPinTexture=texture("hud_pin_current"), clearedTexture=texture("hud_cleared"),
                    textStyle=hud_text_style(2), creditIcon=texture("hud_icon_credit"), clockIcon=texture("hud_icon_clock"),
                    scoreIcon=texture("hud_icon_score"))
    # The templates the run state and the pickups clone; their copies are activated.
    templates = scene.game_object("HUD Templates", active=False)
    run_state = next(o for o in scene.objects if o["class"] == "MonoBehaviour" and o.get("script", {}).get("class") == "PlayerData")
    for field, name, picture in (("strikePicturePrefab", "Strike Picture", "hud_strike"),
                                 ("streakPicturePrefab", "Streak Picture", "hud_streak")):
        go = scene.game_object(name, parent=templates, active=False)
        scene.audio(go, "strike")
        scene.behaviour(go, "StrikeEffect2", picture=texture(picture))
        run_state["fields"][field] = scene.ref(go)
    kinds = {}
    for o in list(scene.objects):
        kind = HUD_POWER_UPS.get(o.get("script", {}).get("class")) if o["class"] == "MonoBehaviour" else None
        if kind is None:
            continue
        if kind not in kinds:
            go = scene.game_object("Pickup Picture %d" % kind, parent=templates, active=False)
            scene.behaviour(go, "PickupImage", picture=texture("hud_pickup%d" % kind), kind=kind)
            kinds[kind] = scene.ref(go)
        o["fields"]["effectPrefab"] = kinds[kind]
    scene.behaviour(camera, "AnimatedGuiImage", image=texture("hud_curtain"))



# [SECTION] The launcher's controls

def launcher_textures():
    """The launcher's on-screen pictures: its fire button (top left) and the aim picture at the right
    edge, arrows up, down, left and right for the drag that aims."""
    light = (230, 240, 255, 255)

    def arrows(x, y):
        dx, dy = x - 23.5, y - 47.5
        vertical = abs(dx) <= 3 and abs(dy) <= 30 or abs(dy) >= 22 and abs(dy) <= 34 and abs(dx) <= 34 - abs(dy)
        horizontal = abs(dy) <= 3 and abs(dx) <= 18 or 12 <= abs(dx) <= 20 and abs(dy) <= 20 - abs(dx)
        return light if vertical or horizontal else None
    return {"launcher_fire": picture(80, 50, (200, 50, 40, 240), light, "FIRE"),
            "launcher_aim": picture(48, 96, (20, 30, 60, 190), (120, 150, 210, 240), shape=arrows)}


def launcher_controls(scene, cannon):
    """The launcher's fire button and aim picture; naming no button skin, the button draws in the built-in
    skin, the game's."""
    scene.entry(cannon)["fields"].update(fireButton=scene.ref(scene.texture("launcher_fire")),
                                         aimPicture=scene.ref(scene.texture("launcher_aim")))


# [SECTION] Set pieces

# The length of a section whose shot end and backstop stand where play_course_scene puts them; a longer
# section moves them to its end, leaving room for set pieces after the pins.
BASE_SECTION_LENGTH = 34.0
TAG_PLAYER, TAG_FINISH = 6, 2


def named(scene, name):
    """The game objects called name, in the order they were made."""
    return [o["id"] for o in scene.objects if o["class"] == "GameObject" and o["fields"]["m_Name"] == name]


def set_piece_content(scene, out):
    """The materials and meshes of the set pieces: water and lava, a flat arrow, a crate."""
    def water(x, y):
        wave = int(30 * math.sin((y + 4 * math.sin(x * 0.2)) * 0.4))
        return (40 + wave // 2, 110 + wave, 200 + wave // 2, 255)

    write_png(os.path.join(out, "textures", "water.png"), 32, 32, water)
    materials = {"water": scene.material("Water", "water"), "lava": scene.material("Lava", "water", color=(1, 0.35, 0.1, 1)),
                 "arrow": scene.material("Arrow", "button", color=(1, 0.9, 0.2, 1)),
                 "lamp off": scene.material("Lamp Red", color=(0.9, 0.1, 0.1, 1)),
                 "lamp on": scene.material("Lamp Green", color=(0.1, 0.9, 0.2, 1))}
    return materials


def disc_mesh(scene, out, name, radius, segments=12):
    """A flat disc of radius about its centre, facing up."""
    vertices, uv, triangles = [[0, 0, 0]], [[0.5, 0.5]], []
    for n in range(segments):
        a = 2 * math.pi * n / segments
        vertices.append([radius * math.sin(a), 0, radius * math.cos(a)])
        uv.append([0.5 + 0.5 * math.sin(a), 0.5 + 0.5 * math.cos(a)])
        # Clockwise seen from above, as the grids' upward faces.
        triangles += [0, 1 + n, 1 + (n + 1) % segments]
    mesh = {"vertices": vertices, "normals": [[0, 1, 0]] * len(vertices), "uv": uv, "subMeshes": [triangles]}
    with open(os.path.join(out, "meshes", name + ".json"), "w", encoding="utf-8") as f:
        json.dump(mesh, f)
    return scene.mesh(name)


def pool_mesh(scene, out, name, width, depth, across=4, along=4):
    """A flat grid, width across and depth along the lane, its texture repeated along: draped onto the
    ground when the course starts."""
    vertices, uv, triangles = [], [], []
    for r in range(along + 1):
        for c in range(across + 1):
            vertices.append([-width / 2 + width * c / across, 0, -depth / 2 + depth * r / along])
            uv.append([c / across, depth / 2 * r / along])
    grid(triangles, along + 1, across + 1)
    mesh = {"vertices": vertices, "normals": [[0, 1, 0]] * len(vertices), "uv": uv, "subMeshes": [triangles]}
    with open(os.path.join(out, "meshes", name + ".json"), "w", encoding="utf-8") as f:
        json.dump(mesh, f)
    return scene.mesh(name)


def add_set_pieces(scene, course, track, materials, meshes, templates, out, parts=None):
    """The set pieces of a playable course: each section's pieces (its "pieces" list, each a "kind" "at"
    metres from the section's start) and the course-wide "helpers" (lanterns kept near the camera, a sky
    backdrop); the ball carries the tag the pieces test. Kinds: "pusher" (force),
    "ballPusher" (push), "bumper" (points, side, mass), "scatter" (points, crates), "river" (depth,
    scroll) and "lava" (depth) that end the shot, "tunnel" (length, seconds of the ride), "bell" (a
    sound), "ribbon" (removes itself), "signal" (a red lamp swapped for a green one). Before the pins
    (6 to 14 m) a piece meets the ball in flight; after them (27 m to the section's end less 2) it meets
    the rolling ball before the shot's end. Every piece stands on the track, turned with it; flat pieces
    are draped onto the ground when the course starts."""
    sections = course["sections"]
    length = course["sectionLength"]
    if not any("pieces" in s for s in sections) and "helpers" not in course:
        return
    number = course["number"]
    own = set_piece_content(scene, out)
    for ball in named(scene, "Ball"):
        scene.entry(ball)["fields"]["m_Tag"] = TAG_PLAYER

    def trigger(name, z, depth=1.0, height=3.0, rotation=(0, 0, 0, 1)):
        go = scene.game_object(name, track.point(z), quaternion_multiply(track.rotation(z), rotation))
        scene.box_collider(go, (track.width(z), height, depth), (0, height / 2, 0), trigger=True)
        return go

    def arrow(parent, z, z_scale=0.08):
        plate = scene.game_object("Arrow", (0, 0.02, 0), scale=(track.width(z) / 10, 1, z_scale), parent=parent)
        scene.renderer(plate, "builtin:Plane", own["arrow"])
        scene.behaviour(plate, "MeshDeformer2", offset=[0, DECAL_LIFT, 0])

    for k, section in enumerate(sections):
        s0 = k * length
        mark = scene.next_id
        for n, piece in enumerate(section.get("pieces", [])):
            kind, z = piece["kind"], s0 + piece["at"]
            if kind == "pusher":
                go = trigger("Pusher", z)
                arrow(go, z)
                scene.audio(go, "launch")
                scene.behaviour(go, "Pusher", force=piece.get("force", 15.0), direction=[0, 0, 1])
            elif kind == "ballPusher":
                # Turned half round: it pushes along its own -z, forwards down the lane.
                go = trigger("Ball Pusher", z, rotation=quaternion_y(180))
                arrow(go, z)
                scene.behaviour(go, "BallPusher", push=piece.get("push", 3.0))
            elif kind == "bumper":
                go = scene.game_object("Bumper", track.point(z, piece.get("side", 0.0)), track.rotation(z), scale=(0.8, 1, 0.8))
                scene.renderer(go, meshes["bumper"], materials["bumper"])
                scene.box_collider(go, (1.2, 0.5, 1.2), (0, 0.25, 0))
                scene.rigidbody(go, piece.get("mass", 0.5))
                scene.audio(go, "pin_hit")
                scene.behaviour(go, "Bumper", points=piece["points"])
            elif kind == "scatter":
                # The trigger stands just before the crates, so that they wait for the ball.
                width = track.width(z)
                go = scene.game_object("Crate Group", track.point(z), track.rotation(z))
                scene.box_collider(go, (width, 3.0, 0.6), (0, 1.5, -0.6), trigger=True)
                scene.audio(go, "strike")
                for c in range(piece.get("crates", 4)):
                    across = (c - (piece.get("crates", 4) - 1) / 2) * (width / piece.get("crates", 4))
                    crate = scene.game_object("Crate", (across, 0.2, (c % 2) * 0.4), scale=(0.4, 0.4, 0.4), parent=go)
                    scene.renderer(crate, "builtin:Cube", materials["wall"])
                    scene.box_collider(crate, (1, 1, 1))
                    scene.rigidbody(crate, 0.1)
                scene.behaviour(go, "RandomPusher", points=piece["points"], activeDistance=200.0)
            elif kind in ("river", "lava"):
                depth = piece.get("depth", 2.0)
                width = track.width(z)
                go = scene.game_object("River" if kind == "river" else "Lava Pool", track.point(z), track.rotation(z))
                scene.renderer(go, pool_mesh(scene, out, "course%02d_%s%d_%d" % (number, kind, k, n), width, depth),
                               own["water" if kind == "river" else "lava"])
                scene.behaviour(go, "MeshDeformer2", offset=[0, DECAL_LIFT, 0])
                scene.box_collider(go, (width, 1.0, depth), (0, 0.5, 0), trigger=True)
                scene.audio(go, "click")
                if kind == "river":
                    scene.behaviour(go, "River", splashPrefab=scene.ref(templates["explosion"]), scrollV=piece.get("scroll", 0.5))
                else:
                    scene.behaviour(go, "WaterLavaDeath", splashPrefab=scene.ref(templates["explosion"]))
            elif kind == "tunnel":
                ride, seconds = piece.get("length", 6.0), piece.get("seconds", 1.5)
                go = trigger("Tree Tunnel", z)
                scene.audio(go, "roll_loop", loop=True, volume=0.5)
                for along in range(0, int(ride) + 1, 2):
                    for side in (-1, 1):
                        spot = track.local(z, track.point(z + along, side * (track.width(z + along) / 2 + 0.6)))
                        tree = scene.game_object("Tunnel Tree", spot, track.rotation(z + along), scale=(0.7, 1.2, 0.7))
                        scene.renderer(tree, meshes["tree"], materials["prop"])
                carrier = scene.game_object("Tunnel Carrier", track.point(z, 0, 0.5))
                keys = [[0, list(track.point(z, 0, 0.5))], [seconds / 2, list(track.point(z + ride / 2, 0, 1.6))],
                        [seconds, list(track.point(z + ride, 0, 0.5))]]
                clip = scene.add({"class": "AnimationClip", "fields": {"m_Name": "ride", "m_PositionCurves": [
                    {"path": "", "curve": {"keys": keys}}]}})
                scene.component(carrier, {"class": "Animation", "fields": {"m_Animation": scene.ref(clip), "m_Animations": [scene.ref(clip)],
                                                                           "m_WrapMode": 1, "m_PlayAutomatically": False}})
                # High above the entry, looking down the lane: the view stays along the lane, and so does
                # the steering, which the camera orients.
                target = scene.game_object("Tunnel View", track.point(z - 3, 0, 6))
                scene.behaviour(go, "TreeTunnelEnter", carrier=scene.ref(scene.transforms[carrier]),
                                cameraTarget=scene.ref(scene.transforms[target]))
            elif kind == "bell":
                go = trigger("Bell", z)
                scene.audio(go, "pickup")
                scene.behaviour(go, "ImpactSound")
            elif kind == "ribbon":
                go = trigger("Start Ribbon", z)
                arrow(go, z, 0.02)
                scene.behaviour(go, "SelfDestruct")
            elif kind == "signal":
                go = trigger("Signal", z)
                lamp = (track.width(z) / 2 + 0.5, 1.5, 0)
                red = scene.game_object("Signal Red", lamp, scale=(0.4, 0.4, 0.4), parent=go)
                scene.renderer(red, meshes["ball"], own["lamp off"])
                green = scene.game_object("Signal Green", lamp, scale=(0.4, 0.4, 0.4), parent=go, active=False)
                scene.renderer(green, meshes["ball"], own["lamp on"])
                scene.behaviour(go, "TagActivator", hideObject=scene.ref(red), showObject=scene.ref(green))
            else:
                raise ValueError("course %d: unknown set piece %r" % (number, kind))
        if parts is not None:
            # The tunnel's carrier plays its ride in world positions, and the signal keeps its green lamp off
            # until the ball passes: both stay out of the section's switching.
            parts[k] += claim(scene, mark, ("Tunnel Carrier", "Tunnel View", "Signal"))

    helpers = course.get("helpers", {})
    if helpers.get("lanterns"):
        # A lantern by every section's gate, only the two nearest the camera lit.
        lanterns = []
        for k in range(len(sections)):
            s = k * length + GATE_AT
            lantern = scene.game_object("Lantern", track.point(s, -(track.width(s) / 2 + 0.8)))
            scene.renderer(lantern, "builtin:Cylinder", materials["wall"])
            light = scene.game_object("Lantern Light", (0, 1.2, 0), scale=(0.5, 0.5, 0.5), parent=lantern)
            scene.renderer(light, meshes["ball"], own["lamp on"])
            lanterns.append(lantern)
        holder = scene.game_object("Lanterns")
        scene.behaviour(holder, "ChildDistanceActivator", objects=[scene.ref(l) for l in lanterns])
    if helpers.get("backdrop"):
        # Far hills in the course's sky, drawn by themselves (the sky's colour where the sky shows).
        colour = looks.sky_colour(looks.look_of(COURSE_NAMES[number - 1]))
        sky = scene.game_object("Sky Backdrop", (0, 25, 150), quaternion_x(-90), scale=(30, 1, 10))
        scene.renderer(sky, "builtin:Plane", scene.material("Sky Backdrop", "backdrop", color=colour, shader="Glow"))
        scene.behaviour(sky, "OffsetFollower")


# [SECTION] The content written

def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = os.path.abspath(sys.argv[1])
    for folder in ("meshes", "textures", "sounds", "scenes"):
        os.makedirs(os.path.join(out, folder), exist_ok=True)
    texts = game_texts()

    for name, mesh in shared_meshes().items():
        with open(os.path.join(out, "meshes", name + ".json"), "w", encoding="utf-8") as f:
            json.dump(mesh, f)
    for name, (w, h, pixel) in textures().items():
        write_png(os.path.join(out, "textures", name + ".png"), w, h, pixel)
    for name, samples in sounds().items():
        write_wav(os.path.join(out, "sounds", name + ".wav"), samples)
    write_menu_textures(out)

    course_files = sorted(f for f in os.listdir(os.path.join(HERE, "courses")) if f.endswith(".json"))
    courses = []
    for f in course_files:
        with open(os.path.join(HERE, "courses", f), encoding="utf-8") as source:
            courses.append(json.load(source))

    levels = []

    def level(scene_name, scene):
        file = "scenes/%s.json" % scene_name
        scene.write(os.path.join(out, file))
        levels.append({"name": "Assets/Scenes/%s.scene" % scene_name, "file": file})

    level(texts["SceneSplash"], splash_scene(texts))
    level(texts["SceneMainMenu"], menu_scene(texts, max(len(courses), 1)))
    level(texts["SceneCourseTemplate"], template_scene(texts))
    for course in courses:
        build = play_course_scene if "sectionLength" in course else course_scene
        level("%s%d" % (texts["SceneCoursePrefix"], course["number"]), build(texts, course, out))

    # The figures of every course's track, for the content check.
    with open(os.path.join(out, "tracks.json"), "w", encoding="utf-8") as f:
        json.dump({str(c["number"]): Track(c).figures() for c in courses if "sectionLength" in c}, f, indent=1)

    bundle = {"globals": {"PlayerSettings": {"companyName": "Krelo", "productName": "Krelo Ball"},
                          "TimeManager": {"Fixed Timestep": 0.02}},
              "scripts": {"assemblies": [GAME_ASSEMBLY]},
              "levels": levels}
    with open(os.path.join(out, "bundle.json"), "w", encoding="utf-8") as f:
        json.dump(bundle, f, indent=1)
    # A bundle description per playable course with that course as its first scene, for playing it
    # straight away (`make play-course`).
    for course in courses:
        if "sectionLength" in course:
            name = "%s%d" % (texts["SceneCoursePrefix"], course["number"])
            single = dict(bundle, levels=[l for l in levels if l["name"] == "Assets/Scenes/%s.scene" % name])
            with open(os.path.join(out, "play-course%02d.json" % course["number"]), "w", encoding="utf-8") as f:
                json.dump(single, f, indent=1)


if __name__ == "__main__":
    main()
