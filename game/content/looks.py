"""Each playable course's own look, from its name: the lane's, banks' and ground's textures and colours,
the sky (the camera's clear colour, the fog and the light), the kinds of scenery beside the track and a
flat sheet of water or lava in the low ground. All of it is drawn only: no colliders, no behaviours, so
a course plays the same whatever it looks like; the scenery shares two materials a section (a texture
atlas for the plants and props, the banks' material for the stones), which its combiner merges.

The atlas is 2 x 2 cells: 0 foliage, 1 wood (trunks, posts), 2 an accent (fruit, snow, glow), 3 stone.
"""

import functools
import math

# ---------------------------------------------------------------------------------------------- noise


def hash01(x, y, seed):
    """A repeatable pseudo-random value in [0, 1) for integer x, y and seed."""
    h = (x * 374761393 + y * 668265263 + seed * 2147483647) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((h ^ (h >> 16)) & 0xFFFF) / 65536.0


# Every course's textures draw on the same noise: it is worked out once.
@functools.lru_cache(maxsize=None)
def value_noise(x, y, period, cells, seed):
    """Smooth noise in [0, 1) of a picture period pixels wide, cells lattice cells across: it tiles."""
    fx, fy = x * cells / period, y * cells / period
    ix, iy = int(math.floor(fx)), int(math.floor(fy))
    tx, ty = fx - ix, fy - iy
    tx, ty = tx * tx * (3 - 2 * tx), ty * ty * (3 - 2 * ty)
    corner = lambda i, j: hash01((ix + i) % cells, (iy + j) % cells, seed)
    top = corner(0, 0) + (corner(1, 0) - corner(0, 0)) * tx
    bottom = corner(0, 1) + (corner(1, 1) - corner(0, 1)) * tx
    return top + (bottom - top) * ty


@functools.lru_cache(maxsize=None)
def scattered(period, count, seed):
    """count points scattered over a picture period pixels wide, and their copies one period away."""
    return [(hash01(n, 1, seed) * period + ox, hash01(n, 2, seed) * period + oy)
            for n in range(count) for ox in (-period, 0, period) for oy in (-period, 0, period)]


@functools.lru_cache(maxsize=None)
def cells_edge(x, y, period, count, seed):
    """The gap between the nearest and second nearest of count scattered points (tiling): small along
    the borders of the cells they make, for cracks and stones."""
    d = sorted((x - px) ** 2 + (y - py) ** 2 for px, py in scattered(period, count, seed))
    return math.sqrt(d[1]) - math.sqrt(d[0])


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(int(round(p + (q - p) * t)) for p, q in zip(a, b))


def shade(c, f):
    return tuple(max(0, min(255, int(v * f))) for v in c[:3])


# ---------------------------------------------------------------------------------------------- patterns
# Each a function of the look's two colours giving a pixel function of a 64 x 64 tiling texture.


def mown(a, b):
    """Lawn mown in bands along the lane."""
    return lambda x, y: mix(a, b, (y // 16) % 2 * 0.8 + value_noise(x, y, 64, 16, 3) * 0.35) + (255,)


def boards(a, b):
    """Planks across the lane with dark seams and grain."""
    def pixel(x, y):
        plank = y // 8
        seam = y % 8 == 0 or (x + plank * 23) % 64 == 0
        grain = value_noise(x, y * 4, 64, 8, plank) * 0.6
        return (shade(b, 0.55) if seam else mix(a, b, grain + 0.3 * hash01(plank, 0, 5))) + (255,)
    return pixel


def slabs(a, b):
    """Square stone slabs with grout between them."""
    def pixel(x, y):
        if x % 32 < 2 or y % 32 < 2:
            return shade(b, 0.7) + (255,)
        slab = hash01(x // 32, y // 32, 9)
        return mix(a, b, slab * 0.5 + value_noise(x, y, 64, 16, 4) * 0.4) + (255,)
    return pixel


def earth(a, b):
    """Trodden earth with pebbles."""
    def pixel(x, y):
        if hash01(x, y, 21) > 0.96:
            return shade(b, 1.3) + (255,)
        return mix(a, b, value_noise(x, y, 64, 8, 6) * 0.7 + hash01(x, y, 22) * 0.2) + (255,)
    return pixel


def strata(a, b):
    """Rock in wavy layers."""
    def pixel(x, y):
        layer = math.sin((y + 4 * math.sin(x * math.pi / 32)) * math.pi / 8)
        return mix(a, b, 0.5 + 0.4 * layer + value_noise(x, y, 64, 16, 8) * 0.3 - 0.15) + (255,)
    return pixel


def cracked(a, b):
    """A plain surface (ice, basalt) crossed by cracks in the second colour."""
    def pixel(x, y):
        edge = cells_edge(x, y, 64, 7, 11)
        base = mix(a, shade(a, 0.85), value_noise(x, y, 64, 8, 12))
        return mix(b, base, edge / 2.5) + (255,)
    return pixel


def leaves(a, b):
    """Moss and fallen needles."""
    def pixel(x, y):
        needle = (x + 2 * y) % 11 == 0 and hash01(x // 4, y // 4, 31) > 0.6
        return (shade(b, 1.1) if needle else mix(a, b, value_noise(x, y, 64, 16, 13) * 0.8)) + (255,)
    return pixel


def snow(a, b):
    """Packed snow with blue shadows and a few stones."""
    def pixel(x, y):
        if hash01(x // 2, y // 2, 41) > 0.985:
            return (90, 90, 100, 255)
        return mix(a, b, value_noise(x, y, 64, 8, 14) * 0.6 + value_noise(x, y, 64, 32, 15) * 0.3) + (255,)
    return pixel


def blocks(a, b):
    """Stone blocks in courses, for a quay wall."""
    def pixel(x, y):
        row = y // 16
        if y % 16 < 2 or (x + row * 16) % 32 < 2:
            return shade(b, 0.6) + (255,)
        return mix(a, b, hash01((x + row * 16) // 32, row, 17) * 0.6 + value_noise(x, y, 64, 16, 18) * 0.3) + (255,)
    return pixel


def speckled(a, b, dots=None):
    """Grain for the ground: noise between the colours, with scattered dots (flowers, pebbles)."""
    def pixel(x, y):
        if dots is not None and hash01(x, y, 51) > 0.97:
            return dots[int(hash01(x, y, 52) * len(dots))] + (255,)
        return mix(a, b, value_noise(x, y, 64, 16, 19) * 0.7 + hash01(x, y, 53) * 0.3) + (255,)
    return pixel


def water(a, b):
    """Ripples."""
    def pixel(x, y):
        wave = math.sin((y + 5 * math.sin(x * math.pi / 16)) * math.pi / 8) * 0.5 + 0.5
        return mix(a, b, wave * 0.7 + value_noise(x, y, 64, 8, 20) * 0.3) + (255,)
    return pixel


PATTERNS = {"mown": mown, "boards": boards, "slabs": slabs, "earth": earth, "strata": strata, "cracked": cracked,
            "leaves": leaves, "snow": snow, "blocks": blocks, "speckled": speckled, "water": water}


def atlas(look):
    """The scenery's 64 x 64 atlas: foliage, wood, accent and stone cells of 32 x 32."""
    foliage, wood, accent, stone = look["atlas"]

    def pixel(x, y):
        cell = (x // 32) + 2 * (y // 32)
        n = value_noise(x, y, 64, 16, 23)
        if cell == 0:
            return mix(foliage, shade(foliage, 0.6), n) + (255,)
        if cell == 1:
            return mix(wood, shade(wood, 0.7), value_noise(x * 4, y, 256, 16, 24)) + (255,)
        if cell == 2:
            # The accent over foliage: fruit, blossom, snow on branches, glowing cracks.
            return (accent if hash01(x // 3, y // 3, 25) > 0.45 else mix(foliage, shade(foliage, 0.6), n)) + (255,)
        return mix(stone, shade(stone, 0.65), n) + (255,)
    return pixel


# ---------------------------------------------------------------------------------------------- meshes


def lathe(profile, segments=16, uv_rect=(0.0, 0.0, 1.0, 1.0), jitter=0.0, seed=0):
    """A solid of revolution about y from (radius, height) pairs, bottom to top, its texture coordinates
    spread over uv_rect (u, v, width, height); jitter varies the radius around it (rocks)."""
    u0, v0, du, dv = uv_rect
    vertices, uv, triangles = [], [], []
    for s in range(segments + 1):
        angle = 2 * math.pi * s / segments
        wobble = 1.0 + jitter * (hash01(s % segments, 0, seed) - 0.5) * 2
        for j, (radius, height) in enumerate(profile):
            vertices.append([radius * wobble * math.cos(angle), height, radius * wobble * math.sin(angle)])
            uv.append([u0 + du * s / segments, v0 + dv * j / (len(profile) - 1)])
    rows = len(profile)
    for s in range(segments):
        for j in range(rows - 1):
            a, b = s * rows + j, (s + 1) * rows + j
            triangles += [a, a + 1, b, b, a + 1, b + 1]
    return {"vertices": vertices, "uv": uv, "subMeshes": [triangles]}


def lathe_part(profile, cell, segments=10, jitter=0.0, seed=0):
    """A lathe whose texture is one cell of the atlas (the picture's first rows are the texture's top, at
    v near 1)."""
    return lathe(profile, segments, ((cell % 2) * 0.5 + 0.05, 0.5 - (cell // 2) * 0.5 + 0.05, 0.4, 0.4), jitter, seed)


def moved(part, offset=(0, 0, 0), scale=(1, 1, 1)):
    vertices = [[v[0] * scale[0] + offset[0], v[1] * scale[1] + offset[1], v[2] * scale[2] + offset[2]] for v in part["vertices"]]
    return {"vertices": vertices, "uv": part["uv"], "subMeshes": part["subMeshes"]}


def merged(*parts):
    vertices, uv, triangles = [], [], []
    for p in parts:
        base = len(vertices)
        vertices += p["vertices"]
        uv += p["uv"]
        triangles += [base + i for i in p["subMeshes"][0]]
    return {"vertices": vertices, "uv": uv, "subMeshes": [triangles]}


def trunk(height, radius=0.18):
    return lathe_part([(radius, 0.0), (radius * 0.8, height)], 1, 6)


def ball_part(radius, cell, rings=5, segments=8, squash=1.0):
    profile = [(radius * math.sin(math.pi * j / rings), radius * squash * (1 - math.cos(math.pi * j / rings))) for j in range(rings + 1)]
    return lathe_part(profile, cell, segments)


SCENERY_MESHES = {
    # Trees, the main kind of each course (its tunnels' trees too).
    "pine": lambda: merged(trunk(0.8), lathe_part([(1.2, 0.8), (0.0, 2.4)], 0), lathe_part([(0.9, 1.8), (0.0, 3.3)], 0)),
    "tall pine": lambda: merged(trunk(1.4, 0.15), lathe_part([(1.0, 1.2), (0.0, 3.0)], 0), lathe_part([(0.8, 2.3), (0.0, 4.0)], 0),
                                lathe_part([(0.55, 3.3), (0.0, 5.0)], 0)),
    "snowy pine": lambda: merged(trunk(0.7), lathe_part([(1.2, 0.7), (0.0, 2.3)], 0), lathe_part([(0.85, 1.7), (0.0, 3.1)], 2)),
    "broadleaf": lambda: merged(trunk(1.2, 0.2), moved(ball_part(1.3, 0), (0, 0.9, 0))),
    "fruit tree": lambda: merged(trunk(0.9, 0.16), moved(ball_part(1.0, 2, squash=0.85), (0, 0.7, 0))),
    "willow": lambda: merged(trunk(1.3, 0.2), lathe_part([(0.4, 2.6), (1.5, 2.2), (1.6, 0.6), (1.4, 0.4)], 0, 10)),
    "palm": lambda: merged(lathe_part([(0.18, 0.0), (0.12, 3.2)], 1, 6),
                           lathe_part([(0.0, 3.5), (1.6, 3.0), (1.9, 2.6)], 0, 7)),
    "dead tree": lambda: merged(lathe_part([(0.3, 0.0), (0.1, 1.8)], 1, 5),
                                moved(lathe_part([(0.1, 0.0), (0.03, 0.9)], 1, 4), (0.3, 0.9, 0), (1.6, 1, 1)),
                                moved(lathe_part([(0.08, 0.0), (0.03, 0.7)], 1, 4), (-0.25, 1.2, 0.1), (1.6, 1, 1))),
    "cactus": lambda: merged(lathe_part([(0.25, 0.0), (0.25, 2.0), (0.0, 2.2)], 0, 8),
                             moved(lathe_part([(0.15, 0.0), (0.15, 0.7), (0.0, 0.8)], 0, 6), (0.45, 0.9, 0)),
                             moved(lathe_part([(0.15, 0.0), (0.15, 0.5), (0.0, 0.6)], 0, 6), (-0.42, 1.2, 0))),
    "birch": lambda: merged(lathe_part([(0.12, 0.0), (0.08, 2.2)], 1, 6), moved(ball_part(0.8, 0, squash=1.4), (0, 1.6, 0))),
    # Other kinds, scattered among the trees.
    "boulder": lambda: lathe_part([(0.0, 0.0), (0.9, 0.1), (1.0, 0.5), (0.6, 0.9), (0.0, 1.0)], 3, 7, 0.25, 3),
    "block": lambda: lathe_part([(0.0, 0.0), (0.8, 0.0), (0.8, 0.9), (0.0, 0.9)], 3, 4),
    "spire": lambda: lathe_part([(0.0, 0.0), (0.6, 0.1), (0.0, 3.5)], 2, 5, 0.2, 5),
    "crystal": lambda: merged(lathe_part([(0.0, 0.0), (0.45, 0.2), (0.0, 2.4)], 2, 4),
                              moved(lathe_part([(0.0, 0.0), (0.3, 0.15), (0.0, 1.5)], 2, 4), (0.5, 0, 0.2))),
    "glow rock": lambda: lathe_part([(0.0, 0.0), (0.9, 0.1), (0.9, 0.5), (0.4, 1.0), (0.0, 1.1)], 2, 6, 0.3, 7),
    "bush": lambda: ball_part(0.8, 0, squash=0.7),
    "flowers": lambda: merged(*[moved(ball_part(0.25, 2, 3, 5), (0.5 * math.cos(a), 0, 0.5 * math.sin(a))) for a in (0.0, 2.1, 4.2)]),
    "reeds": lambda: merged(*[moved(lathe_part([(0.05, 0.0), (0.0, 1.6 + 0.3 * k)], 0, 3), (0.3 * math.cos(k * 2.4), 0, 0.3 * math.sin(k * 2.4)))
                              for k in range(5)]),
    "bollard": lambda: merged(lathe_part([(0.25, 0.0), (0.25, 0.8), (0.35, 0.85), (0.35, 1.0), (0.0, 1.05)], 3, 8)),
    "crates": lambda: merged(lathe_part([(0.0, 0.0), (0.7, 0.0), (0.7, 0.9), (0.0, 0.9)], 1, 4),
                             moved(lathe_part([(0.0, 0.0), (0.5, 0.0), (0.5, 0.7), (0.0, 0.7)], 1, 4), (0.1, 0.9, 0.1))),
    "mast": lambda: merged(lathe_part([(0.1, 0.0), (0.06, 5.0)], 1, 5), moved(lathe_part([(0.0, 0.0), (1.0, 0.1), (0.0, 3.0)], 2, 3), (0.2, 1.2, 0))),
    "cairn": lambda: merged(lathe_part([(0.0, 0.0), (0.6, 0.0), (0.5, 0.4), (0.0, 0.45)], 3, 6),
                            moved(lathe_part([(0.0, 0.0), (0.4, 0.0), (0.35, 0.3), (0.0, 0.35)], 3, 6), (0, 0.45, 0)),
                            moved(lathe_part([(0.0, 0.0), (0.25, 0.0), (0.2, 0.25), (0.0, 0.3)], 3, 5), (0, 0.8, 0))),
}


# ---------------------------------------------------------------------------------------------- the looks
# Colours 0 to 255. "sky": clear and fog colour; "fog": its density; "sun" and "ambient": the light;
# "lane", "rail", "bank", "ground": a pattern and its two colours; "bands": the ground's colours by height above
# the ground beside the track (metres), blended; "relief": extra height far from the track (hills,
# walls, peaks, terraces, a sea side); "sheet": water or lava lying that far below the ground beside the
# track; "tree": the main kind; "kinds": what else stands beside the track, "extra" more per section.

LOOKS = {
    "Meadow": {
        "sky": (150, 200, 245), "fog": 0.006, "sun": (1.0, 0.97, 0.85), "ambient": (0.32, 0.36, 0.3),
        "lane": ("mown", (120, 200, 80), (95, 175, 60)), "rail": ("boards", (240, 240, 230), (200, 200, 190)), "bank": ("earth", (120, 150, 60), (95, 120, 50)),
        "ground": ("speckled", (140, 140, 140), (112, 112, 112), [(250, 240, 90), (250, 250, 250), (240, 150, 200)]),
        "bands": [(-4, (90, 160, 60)), (2, (120, 190, 70)), (6, (150, 200, 90))],
        "relief": {"hills": 0.8}, "atlas": ((70, 150, 50), (110, 80, 50), (250, 240, 100), (150, 150, 140)),
        "tree": "broadleaf", "kinds": ["flowers", "bush", "flowers", "boulder"], "extra": 6,
    },
    "Riverside": {
        "sky": (170, 205, 230), "fog": 0.008, "sun": (1.0, 0.98, 0.92), "ambient": (0.3, 0.35, 0.38),
        "lane": ("earth", (200, 185, 150), (170, 155, 120)), "rail": ("boards", (150, 115, 80), (105, 80, 55)), "bank": ("earth", (110, 120, 70), (80, 95, 55)),
        "ground": ("speckled", (140, 140, 140), (112, 112, 112)),
        "bands": [(-5, (130, 150, 90)), (-3.5, (80, 140, 60)), (3, (90, 150, 70))],
        "relief": {"hills": 1.3}, "sheet": ("water", 0.7, (60, 130, 190), (100, 170, 220)),
        "atlas": ((80, 140, 60), (100, 80, 55), (150, 180, 90), (130, 130, 125)),
        "tree": "willow", "kinds": ["reeds", "reeds", "bush", "boulder"], "extra": 6,
    },
    "Quarry": {
        "sky": (205, 200, 185), "fog": 0.012, "sun": (1.0, 0.95, 0.85), "ambient": (0.36, 0.34, 0.3),
        "lane": ("slabs", (175, 170, 160), (140, 135, 125)), "rail": ("blocks", (160, 155, 145), (120, 115, 105)), "bank": ("strata", (170, 150, 120), (130, 115, 95)),
        "ground": ("speckled", (140, 140, 140), (112, 112, 112)),
        "bands": [(-5, (150, 140, 120)), (0, (175, 165, 140)), (5, (200, 190, 165))],
        "relief": {"hills": 1.0, "terraces": 2.0, "walls": 9.0, "wallAt": 22.0},
        "atlas": ((120, 130, 70), (120, 100, 70), (200, 190, 150), (165, 160, 150)),
        "tree": "birch", "kinds": ["block", "boulder", "block", "boulder"], "extra": 8,
    },
    "Orchard": {
        "sky": (185, 215, 240), "fog": 0.007, "sun": (1.0, 0.93, 0.78), "ambient": (0.35, 0.33, 0.28),
        "lane": ("earth", (165, 120, 75), (135, 95, 60)), "rail": ("boards", (180, 130, 75), (140, 95, 55)), "bank": ("earth", (150, 160, 70), (120, 130, 55)),
        "ground": ("speckled", (140, 140, 140), (112, 112, 112)),
        "bands": [(-4, (160, 170, 70)), (2, (185, 185, 85)), (6, (200, 190, 100))],
        "relief": {"hills": 0.6}, "atlas": ((70, 130, 45), (100, 70, 45), (230, 60, 40), (150, 140, 120)),
        "tree": "fruit tree", "kinds": ["fruit tree", "fruit tree", "fruit tree", "bush"], "extra": 14, "rows": True,
    },
    "Canyon": {
        "sky": (240, 200, 150), "fog": 0.009, "sun": (1.0, 0.85, 0.65), "ambient": (0.4, 0.3, 0.25),
        "lane": ("strata", (215, 150, 95), (185, 115, 70)), "rail": ("strata", (170, 85, 50), (130, 60, 35)), "bank": ("strata", (190, 100, 60), (150, 75, 45)),
        "ground": ("speckled", (140, 140, 140), (112, 112, 112)),
        "bands": [(-5, (200, 130, 80)), (2, (190, 100, 60)), (5, (220, 150, 90)), (8, (170, 80, 50)), (11, (230, 170, 110))],
        "relief": {"hills": 0.7, "walls": 12.0, "wallAt": 16.0},
        "atlas": ((90, 130, 60), (130, 90, 55), (200, 170, 90), (180, 100, 60)),
        "tree": "cactus", "kinds": ["boulder", "cactus", "boulder", "dead tree"], "extra": 5,
    },
    "Harbour": {
        "sky": (180, 210, 225), "fog": 0.009, "sun": (1.0, 0.98, 0.94), "ambient": (0.32, 0.36, 0.4),
        "lane": ("boards", (175, 130, 85), (130, 95, 60)), "rail": ("blocks", (230, 230, 225), (60, 90, 160)), "bank": ("blocks", (160, 160, 155), (120, 120, 118)),
        "ground": ("speckled", (140, 140, 140), (112, 112, 112)),
        "bands": [(-5, (215, 195, 140)), (-3.3, (230, 210, 160)), (-2.0, (120, 160, 80))],
        "relief": {"hills": 0.5, "sea": 6.0}, "sheet": ("water", 0.4, (30, 90, 150), (70, 140, 190)),
        "atlas": ((70, 140, 60), (110, 80, 50), (240, 240, 235), (120, 120, 120)),
        "tree": "palm", "kinds": ["bollard", "crates", "mast", "bollard"], "extra": 6,
    },
    "Glacier": {
        "sky": (120, 185, 245), "fog": 0.006, "sun": (0.95, 0.98, 1.0), "ambient": (0.4, 0.45, 0.55),
        "lane": ("cracked", (200, 230, 245), (110, 170, 215)), "rail": ("cracked", (170, 215, 245), (80, 140, 200)), "bank": ("cracked", (150, 200, 235), (90, 150, 205)),
        "ground": ("speckled", (140, 140, 140), (112, 112, 112)),
        "bands": [(-5, (170, 210, 240)), (-2, (235, 245, 255)), (5, (250, 252, 255))],
        "relief": {"hills": 1.6, "peaks": 10.0},
        "atlas": ((60, 100, 80), (90, 80, 70), (245, 250, 255), (170, 210, 240)),
        "tree": "snowy pine", "kinds": ["crystal", "spire", "crystal", "boulder"], "extra": 6,
    },
    "Volcano": {
        "sky": (110, 45, 30), "fog": 0.014, "sun": (1.0, 0.55, 0.35), "ambient": (0.45, 0.2, 0.15),
        "lane": ("cracked", (60, 50, 50), (240, 90, 20)), "rail": ("cracked", (40, 35, 35), (220, 70, 15)), "bank": ("cracked", (45, 38, 38), (200, 60, 15)),
        "ground": ("speckled", (140, 140, 140), (112, 112, 112)),
        "bands": [(-5, (120, 50, 30)), (-3.2, (55, 45, 45)), (4, (80, 65, 60))],
        "relief": {"hills": 1.5, "peaks": 12.0}, "sheet": ("lava", 0.2, (255, 110, 20), (255, 200, 60)),
        "atlas": ((40, 35, 35), (30, 25, 25), (255, 120, 30), (60, 50, 50)),
        "tree": "dead tree", "kinds": ["glow rock", "spire", "glow rock", "boulder"], "extra": 6,
    },
    "Forest": {
        "sky": (150, 175, 160), "fog": 0.02, "sun": (0.95, 1.0, 0.85), "ambient": (0.22, 0.3, 0.24),
        "lane": ("leaves", (75, 95, 55), (120, 90, 55)), "rail": ("boards", (95, 70, 45), (65, 45, 30)), "bank": ("leaves", (60, 80, 45), (95, 70, 45)),
        "ground": ("speckled", (140, 140, 140), (112, 112, 112)),
        "bands": [(-5, (45, 80, 40)), (3, (55, 95, 45))],
        "relief": {"hills": 1.0}, "atlas": ((30, 80, 40), (80, 55, 35), (60, 110, 50), (100, 100, 90)),
        "tree": "tall pine", "kinds": ["tall pine", "tall pine", "pine", "bush"], "extra": 28,
    },
    "Summit": {
        "sky": (70, 120, 210), "fog": 0.004, "sun": (1.0, 1.0, 0.97), "ambient": (0.38, 0.4, 0.48),
        "lane": ("snow", (235, 240, 248), (200, 210, 228)), "rail": ("blocks", (130, 125, 120), (90, 88, 85)), "bank": ("strata", (120, 115, 110), (90, 88, 85)),
        "ground": ("speckled", (140, 140, 140), (112, 112, 112)),
        "bands": [(-5, (70, 85, 60)), (0, (90, 86, 80)), (6, (115, 110, 105)), (10, (245, 248, 255))],
        "relief": {"hills": 1.2, "peaks": 22.0},
        "atlas": ((50, 90, 70), (90, 80, 70), (245, 248, 255), (130, 125, 120)),
        "tree": "snowy pine", "kinds": ["cairn", "boulder", "snowy pine", "boulder"], "extra": 4,
    },
}


def look_of(name):
    return LOOKS[name]


def sky_colour(look):
    return [c / 255 for c in look["sky"]] + [1]


def ground_colour(look, above):
    """The ground's colour at above metres over the ground beside the track, blended between bands."""
    bands = look["bands"]
    if above <= bands[0][0]:
        return bands[0][1]
    for (h0, c0), (h1, c1) in zip(bands, bands[1:]):
        if above <= h1:
            return mix(c0, c1, (above - h0) / (h1 - h0))
    return bands[-1][1]


def relief(look, x, z, d, side, blend):
    """Extra height of the ground d metres from the track (side: -1 left, 1 right), on top of its hills."""
    r = look.get("relief", {})
    extra = 0.0
    if "walls" in r:
        # Walls rising steeply past wallAt, a little uneven along their foot.
        at = r["wallAt"] + 4 * math.sin(z * 0.05 + x * 0.02)
        extra += r["walls"] * max(0.0, min(1.0, (d - at) / 6.0))
    if "peaks" in r:
        # Mountains far out, their tops varying along the course.
        far = max(0.0, (d - 20.0) / 20.0)
        extra += r["peaks"] * min(1.0, far) * (0.6 + 0.4 * math.sin(z * 0.045 + side * 1.7) * math.cos(x * 0.03 + z * 0.02))
    if "sea" in r and side < 0:
        # The sea side falls away below the water.
        extra -= r["sea"] * blend
    return extra


def shape_terrain(look, x, z, d, side, base, hills, blend):
    """The ground's height at x, z: base the height beside the track, hills its own rolling hills."""
    r = look.get("relief", {})
    y = base + (hills * r.get("hills", 1.0) - 1.5) * blend + relief(look, x, z, d, side, blend)
    if "terraces" in r and blend > 0:
        step = r["terraces"]
        terraced = base + math.floor((y - base) / step) * step
        y = y + (terraced - y) * blend
    return y


# The ground reaches this far beside the track (metres), so that the walls and peaks far out show.
TERRAIN_MARGIN = 48.0
# Textures of lit materials are about this fraction of the colour they show in full light (the
# shaders double the texture).
LIT = 0.55


def terrain_shape(look):
    return lambda x, z, d, side, base, hills, blend: shape_terrain(look, x, z, d, side, base, hills, blend)


def terrain_colour(look):
    """The ground's vertex colours (0 to 1) by height above the ground beside the track, a little uneven."""
    def colour(above, x, z):
        c = ground_colour(look, above)
        f = 0.9 + 0.2 * hash01(int(math.floor(x)), int(math.floor(z)), 61)
        return [min(1.0, v * f / 255) for v in c] + [1.0]
    return colour


def texture_pixels(look, role):
    """The pixel function of a course's 64 x 64 texture: "lane", "rail", "bank", "ground", "atlas" or "sheet"."""
    if role == "atlas":
        pixel, factor = atlas(look), LIT
    elif role == "sheet":
        kind, _, a, b = look["sheet"]
        pixel, factor = water(a, b), (1.0 if kind == "lava" else LIT)
    else:
        pattern, *colours = look[role]
        pixel, factor = PATTERNS[pattern](*colours), (1.0 if role == "ground" else LIT)
    if factor == 1.0:
        return pixel
    return lambda x, y: shade(pixel(x, y), factor) + (255,)


def placements(look, count, seed):
    """Where a section's extra scenery stands: (fraction along, metres beyond the lane's edge, negative
    to the left, kind). Orchards stand in rows; the rest is scattered, dense woods reaching further out."""
    kinds = look["kinds"] + [look["tree"]]
    spots = []
    if look.get("rows"):
        per_row = max(1, count // 4)
        for r, side in enumerate((-4.0, -8.0, 4.0, 8.0)):
            for n in range(per_row):
                spots.append(((n + 0.5 * (r % 2) + 0.25) / per_row, side, look["tree"]))
        return spots
    reach = 14.0 if count > 12 else 10.0
    for n in range(count):
        along = (n + hash01(n, seed, 71)) / count
        side = 3.5 + hash01(n, seed, 72) * reach
        side = side if hash01(n, seed, 73) < 0.5 else -side
        spots.append((along, side, kinds[int(hash01(n, seed, 74) * len(kinds))]))
    return spots
