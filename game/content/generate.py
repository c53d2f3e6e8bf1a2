#!/usr/bin/env python3
"""The game's content, made here: generated meshes (lanes and walls along each course's path, pins, the
ball, ramps and props), textures (PNG), sounds (PCM WAV), and the kdata scene descriptions of the
splash, the main menu, the course template and every course, expanded from the compact course files in
courses/. Writes OUT/bundle.json for `kdata bundle`.

    generate.py OUT
"""

import json
import math
import os
import re
import struct
import sys
import wave
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
GROUND_LAYER = 10
GAME_ASSEMBLY = "KreloGame.dll"
# Behaviours that the game's scripts add by class at run time: every scene carries their script assets,
# so that the scene works as the first one too (the script manager lists the first scene's).
ADDED_AT_RUN_TIME = ["GameManager", "LevelResults", "SplineInterpolator", "ChildMeshCombiner"]


def game_texts():
    """The game's texts by role, from the one source the scripts are built from."""
    with open(os.path.join(HERE, "..", "flow", "GameTexts.cs"), encoding="utf-8") as source:
        return dict(re.findall(r'const string (\w+) = "([^"]*)";', source.read()))


# ---------------------------------------------------------------------------------------------- paths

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


# ---------------------------------------------------------------------------------------------- meshes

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


def lathe(profile, segments=16):
    """A solid of revolution about y from (radius, height) pairs, bottom to top."""
    vertices, uv, triangles = [], [], []
    for s in range(segments + 1):
        angle = 2 * math.pi * s / segments
        for j, (radius, height) in enumerate(profile):
            vertices.append([radius * math.cos(angle), height, radius * math.sin(angle)])
            uv.append([s / segments, j / (len(profile) - 1)])
    rows = len(profile)
    for s in range(segments):
        for j in range(rows - 1):
            a, b = s * rows + j, (s + 1) * rows + j
            triangles += [a, a + 1, b, b, a + 1, b + 1]
    return {"vertices": vertices, "uv": uv, "subMeshes": [triangles]}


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
    }


# ---------------------------------------------------------------------------------------------- textures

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
    }


# ---------------------------------------------------------------------------------------------- sounds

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
    return {"pin_hit": hit, "launch": sweep, "roll_loop": roll, "pickup": tone([880, 1320], 0.35, 8),
            "click": tone([1500], 0.05, 60), "strike": tone([523, 659, 784], 0.9, 3)}


# ---------------------------------------------------------------------------------------------- scenes

def quaternion_y(degrees):
    half = math.radians(degrees) / 2
    return [0.0, math.sin(half), 0.0, math.cos(half)]


class Scene:
    """A kdata scene description under construction: entries with fresh file IDs."""

    def __init__(self, texts):
        self.texts = texts
        self.objects = []
        self.next_id = 1
        self.scripts = {}
        self.transforms = {}
        for class_name in ADDED_AT_RUN_TIME:
            self.script(class_name)

    def add(self, entry):
        entry["id"] = self.next_id
        self.next_id += 1
        self.objects.append(entry)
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
        return next(o for o in self.objects if o["id"] == entry_id)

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

    def texture(self, name):
        return self.add({"class": "Texture2D", "textureFile": "../textures/%s.png" % name, "fields": {"m_Name": name}})

    def material(self, name, texture=None, color=(1, 1, 1, 1), scale=(1, 1)):
        textures = {"_MainTex": {"scale": list(scale), "offset": [0, 0]}}
        if texture is not None:
            textures["_MainTex"]["texture"] = self.ref(self.texture(texture))
        return self.add({"class": "Material", "fields": {"m_Name": name},
                         "material": {"shader": self.shader(),
                                      "colors": {"_Color": list(color)}, "textures": textures}})

    def shader(self):
        if not hasattr(self, "_shader"):
            self._shader = self.add({"class": "Shader", "shaderFile": os.path.join(HERE, "builtin", "Normal-Diffuse.shader"),
                                     "fields": {"m_Name": "Diffuse"}})
        return self.ref(self._shader)

    def mesh(self, name):
        return self.ref(self.add({"class": "Mesh", "meshFile": "../meshes/%s.json" % name}))

    def camera(self, position, rotation, color):
        cam = self.game_object("Main Camera", position, rotation, tag=5)
        self.component(cam, {"class": "Camera", "fields": {"m_ClearFlags": 2, "m_BackGroundColor": list(color),
                                                            "near clip plane": 0.3, "far clip plane": 300,
                                                            "field of view": 60}})
        return cam

    def sun(self):
        sun = self.game_object("Sun", rotation=(0.3535534, 0.3535534, -0.1464466, 0.8535534))
        self.component(sun, {"class": "Light", "fields": {"m_Type": 1, "m_Color": [1, 0.96, 0.88, 1], "m_Intensity": 1}})

    def write(self, path):
        with open(path, "w", encoding="utf-8") as out:
            json.dump({"objects": self.objects}, out, indent=1)


def splash_scene(texts):
    scene = Scene(texts)
    scene.camera((0, 0, -3), (0, 0, 0, 1), (0.05, 0.07, 0.15, 1))
    card = scene.game_object("Splash Card", rotation=(-0.7071068, 0, 0, 0.7071068), scale=(0.3, 1, 0.3))
    scene.renderer(card, "builtin:Plane", scene.material("Splash", "splash"))
    scene.sun()
    return scene


def menu_scene(texts, course_count):
    scene = Scene(texts)
    scene.camera((0, 4, -12), (0.1305262, 0, 0, 0.9914449), (0.35, 0.55, 0.85, 1))
    scene.sun()
    ground = scene.game_object("Ground", scale=(3, 1, 3), layer=GROUND_LAYER)
    scene.renderer(ground, "builtin:Plane", scene.material("Lane", "lane", scale=(6, 6)))
    # The carousel's course pedestals in a ring.
    pedestal = scene.material("Pedestal", "wall")
    ring = scene.game_object("Course Ring")
    for n in range(1, course_count + 1):
        angle = 2 * math.pi * (n - 1) / course_count
        stand = scene.game_object("%s%d" % (texts["SceneCoursePrefix"], n),
                                  (6 * math.sin(angle), 0.5, 6 * math.cos(angle)), scale=(1.5, 1, 1.5), parent=ring)
        scene.renderer(stand, "builtin:Cylinder", pedestal)
    return scene


def template_content(scene):
    """What every course holds: camera, light, and the inactive templates the course objects clone."""
    scene.sun()
    materials = {"lane": scene.material("Lane", "lane", scale=(1, 1)), "wall": scene.material("Wall", "wall"),
                 "pin": scene.material("Pin", "pin"), "ball": scene.material("Ball", "ball"),
                 "prop": scene.material("Prop", "prop"), "gate": scene.material("Gate", color=(0.2, 0.6, 1.0, 1))}
    meshes = {name: scene.mesh(name) for name in ("pin", "ball", "ramp", "tree", "bumper")}
    templates = scene.game_object("Templates", active=False)
    pin = scene.game_object("Pin Template", parent=templates, active=False)
    scene.renderer(pin, meshes["pin"], materials["pin"])
    scene.behaviour(pin, "MarkerB")
    coin = scene.game_object("Coin Template", parent=templates, scale=(0.6, 0.6, 0.6), active=False)
    scene.renderer(coin, meshes["bumper"], materials["gate"])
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
        level("%s%d" % (texts["SceneCoursePrefix"], course["number"]), course_scene(texts, course, out))

    bundle = {"globals": {"PlayerSettings": {"companyName": "Krelo", "productName": "Krelo Ball"},
                          "TimeManager": {"Fixed Timestep": 0.02}},
              "scripts": {"assemblies": [GAME_ASSEMBLY]},
              "builtinResources": os.path.join(HERE, "builtin", "resources.json"),
              "levels": levels}
    with open(os.path.join(out, "bundle.json"), "w", encoding="utf-8") as f:
        json.dump(bundle, f, indent=1)


if __name__ == "__main__":
    main()
