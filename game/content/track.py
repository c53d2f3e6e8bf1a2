"""A course's track: its centre line over uneven ground, made from the compact course description (each
section's "track": the turn it takes while the ball flies and in its run-out, the height it gains, a dip
or hump under the flight, the bank of its turn, its width and its rails), sampled every half metre; the
frame at any distance along it; the meshes of the lane, its rails and banks and of the ground around it;
and the figures the content check compares from course to course.

Distances along the track are metres from the first section's start; a side offset is metres to the
right of the centre line; the lane's surface at a side offset is tilted by the bank.
"""

import math

STEP = 0.5
LEAD, TAIL = 8.0, 6.0
# Where, in metres from a section's start, its turns, hills and banks happen: the flight from the
# launcher over the aim turn and the dip, a flat stretch from the gate past the pins, then the run-out.
AIM_ZONE, DIP_ZONE, FLAT_ZONE, RUN_OUT = (6.0, 16.0), (6.5, 14.5), (16.0, 23.0), 23.0
RAIL_HEIGHT, BANK_DROP, BANK_OUT = 0.9, 3.0, 2.5
# Rails where a fall would be unfair: "all" the section, the run-out turn only ("turn"), or "none".
RAILS_ALL, RAILS_TURN, RAILS_NONE = "all", "turn", "none"


def cosine_bump(s, a, b):
    """0 outside [a, b], a smooth bump inside whose integral over [a, b] is 1."""
    if s <= a or s >= b:
        return 0.0
    return (1.0 - math.cos(2.0 * math.pi * (s - a) / (b - a))) / (b - a)


def cosine_ease(s, a, b):
    """0 before a, 1 after b, the integral of cosine_bump in between."""
    if s <= a:
        return 0.0
    if s >= b:
        return 1.0
    u = (s - a) / (b - a)
    return u - math.sin(2.0 * math.pi * u) / (2.0 * math.pi)


def hump(s, a, b):
    """sin squared over [a, b]: 0 at both ends, 1 in the middle."""
    if s <= a or s >= b:
        return 0.0
    return math.sin(math.pi * (s - a) / (b - a)) ** 2


class Track:
    """The sampled centre line of a course of equal sections; see the module's description."""

    def __init__(self, course):
        self.length = float(course["sectionLength"])
        self.sections = [s.get("track", {}) for s in course["sections"]]
        self.base_width = course.get("width", 2.4)
        self.default_rails = course.get("rails", RAILS_TURN)
        self.total = self.length * len(self.sections)
        self.start, self.end = -LEAD, self.total + TAIL
        count = int(round((self.end - self.start) / STEP)) + 1
        self.s = [self.start + i * STEP for i in range(count)]
        # Heading (degrees, 0 along +z, positive to the right) integrated from each section's turns.
        self.heading, self.x, self.z = [0.0], [0.0], [self.start]
        for i in range(1, count):
            mid = self.s[i] - STEP / 2
            psi = self.heading[-1] + self.curvature(mid) * STEP
            r = math.radians((self.heading[-1] + psi) / 2)
            self.heading.append(psi)
            self.x.append(self.x[-1] + math.sin(r) * STEP)
            self.z.append(self.z[-1] + math.cos(r) * STEP)
        self.y = [self.height(s) for s in self.s]

    # ------------------------------------------------------------------------------------ description

    def section_of(self, s):
        return max(0, min(len(self.sections) - 1, int(math.floor(s / self.length))))

    def params(self, k):
        return self.sections[k]

    def curvature(self, s):
        """Degrees of heading per metre at s."""
        k = self.section_of(s)
        t, s0 = self.params(k), k * self.length
        return (t.get("aim", 0.0) * cosine_bump(s - s0, *AIM_ZONE) +
                t.get("turn", 0.0) * cosine_bump(s - s0, RUN_OUT, self.length - 1.0))

    def height(self, s):
        y = 0.0
        for k, t in enumerate(self.sections):
            s0 = k * self.length
            y += t.get("rise", 0.0) * cosine_ease(s - s0, RUN_OUT, self.length - 0.5)
            y += t.get("dip", 0.0) * hump(s - s0, *DIP_ZONE)
        return y

    def bank(self, s):
        """The lane's cross slope at s (rise per metre to the right): down toward the turn's inside."""
        k = self.section_of(s)
        t, s0 = self.params(k), k * self.length
        turn = t.get("turn", 0.0)
        if not turn:
            return 0.0
        degrees = t.get("bank", 0.0) * hump(s - s0, RUN_OUT, self.length - 1.0)
        return -math.copysign(math.tan(math.radians(degrees)), turn)

    def width(self, s):
        """Lane width at s, eased from the last section's over the metres around a section's start."""
        k = self.section_of(s)
        here = self.params(k).get("width", self.base_width)
        before = self.params(k - 1).get("width", self.base_width) if k > 0 else here
        return before + (here - before) * cosine_ease(s - k * self.length, -1.0, 2.0)

    def rails(self, s):
        """Whether rails line the lane at s."""
        k = self.section_of(s)
        mode = self.params(k).get("rails", self.default_rails)
        if mode == RAILS_ALL:
            return True
        if mode == RAILS_TURN:
            s0 = k * self.length
            return s - s0 >= RUN_OUT - 1.0 or s - s0 < 0.5
        return False

    # ------------------------------------------------------------------------------------------ frames

    def _at(self, values, s):
        f = (max(self.start, min(self.end, s)) - self.start) / STEP
        i = min(int(f), len(values) - 2)
        t = f - i
        return values[i] + (values[i + 1] - values[i]) * t

    def yaw(self, s):
        return self._at(self.heading, s)

    def right(self, s):
        r = math.radians(self.yaw(s))
        return (math.cos(r), 0.0, -math.sin(r))

    def forward(self, s):
        r = math.radians(self.yaw(s))
        return (math.sin(r), 0.0, math.cos(r))

    def point(self, s, side=0.0, up=0.0):
        """The world point side metres right of the centre line at s, up metres above the lane surface."""
        r = self.right(s)
        return (self._at(self.x, s) + r[0] * side, self._at(self.y, s) + side * self.bank(s) + up,
                self._at(self.z, s) + r[2] * side)

    def ground(self, s, side=0.0):
        return self.point(s, side)[1]

    def rotation(self, s):
        half = math.radians(self.yaw(s)) / 2
        return [0.0, math.sin(half), 0.0, math.cos(half)]

    def local(self, s, world):
        """A world point in the frame of an object placed at point(s) with rotation(s)."""
        o, r, f = self.point(s), self.right(s), self.forward(s)
        d = (world[0] - o[0], world[1] - o[1], world[2] - o[2])
        return (d[0] * r[0] + d[2] * r[2], d[1], d[0] * f[0] + d[2] * f[2])

    # ------------------------------------------------------------------------------------------ meshes

    def rows(self, a, b):
        """The sample distances from a to b inclusive."""
        return [s for s in self.s if a - 1e-6 <= s <= b + 1e-6]

    def lane_mesh(self, a, b, columns=4, collider=False):
        """The lane's surface from a to b: columns strips across, normals from the surface, u across the
        lane (one texture per 2.4 m) and v along it (one per 4 m); collider keeps only the rows where the
        lane bends, turns or changes width, so that a body on a flat straight stretch meets the triangles
        of one long row. Each row is straight across: one column leaves the surface only where a banked
        turn twists a row's quad (by under 2 cm on the courses)."""
        vertices, normals, uv, triangles = [], [], [], []
        rows = self.rows(a, b)
        if collider:
            edges = [[self.point(s, sign * self.width(s) / 2) for s in rows] for sign in (-1, 1)]
            rows = [rows[i] for i in bending_rows(edges)]
        for s in rows:
            w = self.width(s)
            n = self.surface_normal(s)
            for c in range(columns + 1):
                side = -w / 2 + w * c / columns
                vertices.append(list(self.point(s, side)))
                normals.append(n)
                uv.append([side / 2.4 + 0.5, s / 4.0])
        grid(triangles, len(rows), columns + 1)
        return {"vertices": vertices, "normals": normals, "uv": uv, "subMeshes": [triangles]}

    def surface_normal(self, s):
        along = [p - q for p, q in zip(self.point(s + STEP / 2), self.point(s - STEP / 2))]
        across = [p - q for p, q in zip(self.point(s, 0.5), self.point(s, -0.5))]
        # across x along points up for a lane that runs forward with its right side to the right.
        n = cross(along, across)
        length = math.sqrt(sum(c * c for c in n)) or 1.0
        n = [c / length for c in n]
        return n if n[1] > 0 else [-c for c in n]

    def banks_mesh(self, a, b):
        """The slopes down from each lane edge (outside any rail) to the ground below: scenery."""
        vertices, normals, uv, triangles = [], [], [], []
        rows = self.rows(a, b)
        for sign in (-1, 1):
            base = len(vertices)
            for s in rows:
                w = self.width(s) / 2
                edge = self.point(s, sign * w)
                foot = self.point(s, sign * (w + BANK_OUT))
                foot = (foot[0], edge[1] - BANK_DROP, foot[2])
                out = [c * sign for c in self.right(s)]
                n = normalised((out[0] * BANK_DROP, BANK_OUT, out[2] * BANK_DROP))
                # Left to right across the strip: the left bank runs from its foot to the edge.
                for p in ((foot, edge) if sign < 0 else (edge, foot)):
                    vertices.append(list(p))
                    normals.append(n)
                    uv.append([0.0 if p is edge else 1.0, s / 4.0])
            grid(triangles, len(rows), 2, base)
        return {"vertices": vertices, "normals": normals, "uv": uv, "subMeshes": [triangles]}

    def rail_runs(self, a, b):
        """The stretches from a to b where rails stand, as lists of sample distances."""
        runs, run = [], []
        for s in self.rows(a, b):
            if self.rails(s):
                run.append(s)
            elif run:
                runs.append(run)
                run = []
        if len(run) > 1:
            runs.append(run)
        return [r for r in runs if len(r) > 1]

    def rails_mesh(self, a, b, double=False, collider=False):
        """Both rails from a to b: a wall RAIL_HEIGHT high standing on each lane edge; double adds the
        wall's back (it is seen from both sides): every triangle wound the other way on copies of its
        vertices whose normals face outward, so the back is lit as the side it is; collider keeps only
        the rows where a rail bends (a straight stretch of wall is two triangles)."""
        vertices, normals, uv, triangles = [], [], [], []
        for whole in self.rail_runs(a, b):
            for sign in (-1, 1):
                base = len(vertices)
                run = whole
                if collider:
                    feet = [self.point(s, sign * self.width(s) / 2) for s in whole]
                    run = [whole[i] for i in bending_rows([feet, [(p[0], p[1] + RAIL_HEIGHT, p[2]) for p in feet]])]
                for s in run:
                    foot = self.point(s, sign * self.width(s) / 2)
                    inward = [-c * sign for c in self.right(s)]
                    for p in (foot, (foot[0], foot[1] + RAIL_HEIGHT, foot[2])):
                        vertices.append(list(p))
                        normals.append(inward)
                        uv.append([(p[1] - foot[1]) / RAIL_HEIGHT, s / 2.0])
                start = len(triangles)
                grid(triangles, len(run), 2, base)
                if sign < 0:
                    # The left rail faces the lane, to its right.
                    flip(triangles, start)
        if double:
            back = len(vertices)
            tris = [back + i for i in triangles]
            flip(tris, 0)
            triangles += tris
            normals += [[-c for c in n] for n in normals]
            vertices += [list(v) for v in vertices]
            uv += [list(t) for t in uv]
        return {"vertices": vertices, "normals": normals, "uv": uv, "subMeshes": [triangles]}

    def terrain_mesh(self, margin=30.0, cell=6.0, shape=None, colour=None):
        """The uneven ground around the track, below its lane and banks: rolling hills that flatten under
        the track, BANK_DROP and more below it. shape(x, z, d, side, base, hills, blend), when given,
        makes the height from the height beside the track (base), the hills and how far they apply (blend,
        0 near the track), d metres from it on side -1 (left) or 1; colour(above, x, z), when given,
        colours each vertex by its height above base."""
        xs = [x for x in self.x]
        zs = [z for z in self.z]
        x0, x1, z0, z1 = min(xs) - margin, max(xs) + margin, min(zs) - margin, max(zs) + margin
        nx, nz = int((x1 - x0) / cell) + 2, int((z1 - z0) / cell) + 2
        vertices, uv, triangles, colours = [], [], [], []
        for j in range(nz):
            for i in range(nx):
                x, z = x0 + i * cell, z0 + j * cell
                y, base = self.terrain_at(x, z, shape)
                vertices.append([x, y, z])
                uv.append([x / 8.0, z / 8.0])
                if colour is not None:
                    colours.append(list(colour(y - base, x, z)))
        # Rows along +z, columns along +x: the grid's winding faces up.
        grid(triangles, nz, nx)
        normals = vertex_normals(vertices, triangles)
        mesh = {"vertices": vertices, "normals": normals, "uv": uv, "subMeshes": [triangles]}
        if colours:
            mesh["colors"] = colours
        return mesh

    def terrain_at(self, x, z, shape=None):
        """The ground's height at x, z (see terrain_mesh) and the height beside the track there."""
        if not hasattr(self, "_coarse"):
            self._coarse = list(range(0, len(self.s), 6))
        near = min(self._coarse, key=lambda k: (self.x[k] - x) ** 2 + (self.z[k] - z) ** 2)
        d = math.hypot(self.x[near] - x, self.z[near] - z)
        hills = 2.0 * math.sin(x * 0.07 + 1.3) * math.cos(z * 0.05) + 1.2 * math.sin(z * 0.13 + x * 0.04)
        blend = max(0.0, min(1.0, (d - 6.0) / 18.0))
        base = self.y[near] - BANK_DROP - 0.6 - 0.05 * d
        if shape is None:
            return base + (hills - 1.5) * blend, base
        r = self.right(self.s[near])
        side = 1.0 if (x - self.x[near]) * r[0] + (z - self.z[near]) * r[2] >= 0 else -1.0
        return shape(x, z, d, side, base, hills, blend), base

    def lowest(self, a, b):
        """The lowest point of the lane's surface (either edge) from a to b."""
        return min(min(self.ground(s, -self.width(s) / 2), self.ground(s, self.width(s) / 2)) for s in self.rows(a, b))

    # -------------------------------------------------------------------------------------- the figures

    def figures(self):
        """Length, total turn (degrees, both ways), height range and narrowest width of the track's
        sections, for the content check."""
        played = [s for s in self.s if 0.0 <= s <= self.total]
        turn = sum(abs(self.yaw(s + STEP) - self.yaw(s)) for s in played[:-1])
        heights = [self.ground(s) for s in played]
        return {"length": round(self.total, 2), "turn": round(turn, 1),
                "heightRange": round(max(heights) - min(heights), 2),
                "narrowest": round(min(self.width(s) for s in played), 2),
                "railed": round(sum(STEP for s in played if self.rails(s)) / self.total, 2),
                "steepest": round(max(abs(self.ground(s + STEP) - self.ground(s)) / STEP for s in played[:-1]), 3)}


def grid(triangles, rows, columns, base=0):
    """Two triangles per cell of a row-major grid of vertices, facing up for rows along the lane and
    columns from left to right."""
    for r in range(rows - 1):
        for c in range(columns - 1):
            a = base + r * columns + c
            b = a + columns
            triangles += [a, b, a + 1, a + 1, b, b + 1]


# How far a collider's surface may lie from the sampled one where rows are left out (metres), and the
# most sample steps one of its quads spans (long thin triangles make poor contacts).
BEND_TOLERANCE, LONGEST_QUAD = 1e-4, 16


def bending_rows(edges, tolerance=BEND_TOLERANCE, longest=LONGEST_QUAD):
    """The rows of a strip between two edges (lists of points, one a row) that its surface needs: the first,
    the last and every row past which a quad from the last row kept would leave either edge's line or
    its plane by more than tolerance, or span more than longest rows."""
    count = len(edges[0])
    kept, start = [0], 0
    for end in range(2, count):
        if end - start > longest or not strip_is_flat(edges, start, end, tolerance):
            start = end - 1
            kept.append(start)
    if count > 1:
        kept.append(count - 1)
    return kept


def strip_is_flat(edges, start, end, tolerance):
    """Whether the rows from start to end lie on both edges' straight lines and in one plane."""
    left, right = edges
    normal = normalised(cross([q - p for p, q in zip(left[start], right[start])],
                              [q - p for p, q in zip(left[start], left[end])]))
    for edge in edges:
        a, b = edge[start], edge[end]
        along = normalised([q - p for p, q in zip(a, b)])
        for k in range(start + 1, end):
            d = [q - p for p, q in zip(a, edge[k])]
            t = sum(x * y for x, y in zip(d, along))
            if math.sqrt(max(0.0, sum(x * x for x in d) - t * t)) > tolerance:
                return False
    return abs(sum(x * y for x, y in zip(normal, [q - p for p, q in zip(left[start], right[end])]))) <= tolerance


def flip(triangles, start):
    for i in range(start, len(triangles), 3):
        triangles[i + 1], triangles[i + 2] = triangles[i + 2], triangles[i + 1]


def cross(a, b):
    return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]


def normalised(v):
    length = math.sqrt(sum(c * c for c in v)) or 1.0
    return [c / length for c in v]


def vertex_normals(vertices, triangles):
    sums = [[0.0, 0.0, 0.0] for _ in vertices]
    for i in range(0, len(triangles), 3):
        a, b, c = (vertices[triangles[i + k]] for k in range(3))
        n = cross([b[k] - a[k] for k in range(3)], [c[k] - a[k] for k in range(3)])
        for k in range(3):
            for j in range(3):
                sums[triangles[i + k]][j] += n[j]
    return [normalised(n) if n[1] >= 0 else [-c for c in normalised(n)] for n in sums]
