#!/usr/bin/env python3
"""Writes seeds of the data-file fuzz target: pieces of the game's own levels, each small enough for
the fuzzer's input limit, and one file per stored class the data tool writes that no level holds.

    tests/fuzz/make_datafile_seeds.py CONTENT KDATA ASSEMBLIES OUT

CONTENT is a folder made by game/content/generate.py, KDATA the data tool, ASSEMBLIES the folder of the
compiled assemblies (behaviours' stored fields are laid out from them), OUT the corpus folder. A piece
is one game object with its components and the assets they name; references that leave the piece
(parents, children, other game objects) become none. Of the pieces with the same classes, the first
that fits is kept.
"""

import json
import os
import subprocess
import sys
import tempfile

MAX_BYTES = 60000

# Classes no level holds: each on a game object of its own with a Transform (and a Rigidbody for those
# that need one), or alone when it is no component.
COMPONENTS = ["Animation", "CapsuleCollider", "MeshCollider", "WheelCollider", "RaycastCollider",
              "CharacterController", "HingeJoint", "FixedJoint", "SpringJoint", "CharacterJoint",
              "ConfigurableJoint", "ConstantForce", "Halo", "LensFlare", "MeshParticleEmitter",
              "WorldParticleCollider", "GUIText", "GUITexture", "GUILayer", "SkinnedMeshRenderer",
              "Rigidbody", "BoxCollider", "SphereCollider", "AudioSource", "AudioListener",
              "LineRenderer", "TrailRenderer", "ParticleAnimator", "ParticleRenderer"]
NEEDS_BODY = {"HingeJoint", "FixedJoint", "SpringJoint", "CharacterJoint", "ConfigurableJoint", "ConstantForce"}
ASSETS = ["PhysicMaterial", "Flare", "Texture3D", "AudioManager", "PhysicsManager", "MonoManager",
          "MonoScript", "Pipeline", "TextureRect"]


def references(value):
    """Every same-file reference dictionary inside a field value."""
    if isinstance(value, dict):
        if set(value) == {"id"}:
            yield value
        for item in value.values():
            yield from references(item)
    elif isinstance(value, list):
        for item in value:
            yield from references(item)


def piece(objects, root):
    """The root game object, its components and what they name, except other game objects' trees."""
    by_id = {o["id"]: o for o in objects}
    kept, todo = set(), [root["id"]]
    while todo:
        oid = todo.pop()
        if oid in kept or oid not in by_id:
            continue
        kept.add(oid)
        o = by_id[oid]
        for ref in references({k: v for k, v in o.items() if k != "id"}):
            target = by_id.get(ref["id"])
            if target is None:
                continue
            # Other game objects and their components stay out (the hierarchy's links become none).
            if target["class"] == "GameObject" and target is not root:
                continue
            if target["class"] == "Transform" and target["fields"].get("m_GameObject", {}).get("id") != root["id"]:
                continue
            if (target.get("fields", {}).get("m_GameObject", {}).get("id") not in (None, root["id"])):
                continue
            todo.append(ref["id"])
    chosen = json.loads(json.dumps([by_id[i] for i in sorted(kept)]))
    for o in chosen:
        for ref in references({k: v for k, v in o.items() if k != "id"}):
            if ref["id"] not in kept:
                ref["id"] = 0
    return chosen


def build(kdata, assemblies, description, folder):
    """The data file's bytes, or None when the tool refuses the description."""
    with tempfile.NamedTemporaryFile("w", suffix=".json", dir=folder, delete=False) as handle:
        json.dump(description, handle)
        path = handle.name
    out = path + ".data"
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")
    try:
        result = subprocess.run([kdata, "build", path, "-o", out, "--assemblies", assemblies],
                                capture_output=True, env=env)
        if result.returncode != 0 or not os.path.exists(out):
            return None
        with open(out, "rb") as data:
            return data.read()
    finally:
        for name in (path, out):
            if os.path.exists(name):
                os.remove(name)


def main():
    content, kdata, assemblies, out = sys.argv[1:5]
    os.makedirs(out, exist_ok=True)
    scenes = os.path.join(content, "scenes")
    written, signatures = 0, set()
    for name in sorted(os.listdir(scenes)):
        if not name.endswith(".json"):
            continue
        with open(os.path.join(scenes, name)) as handle:
            objects = json.load(handle)["objects"]
        for root in objects:
            if root["class"] != "GameObject":
                continue
            chosen = piece(objects, root)
            signature = tuple(sorted({o["class"] for o in chosen}))
            if signature in signatures:
                continue
            data = build(kdata, assemblies, {"objects": chosen}, scenes)
            if data is None or len(data) > MAX_BYTES:
                continue
            signatures.add(signature)
            level = name[:-len(".json")]
            with open(os.path.join(out, "level-%s-%d" % (level, root["id"])), "wb") as seed:
                seed.write(data)
            written += 1
    for cls in COMPONENTS + ASSETS:
        if cls in ASSETS:
            objects = [{"id": 1, "class": cls}]
        else:
            components = [{"first": "Transform", "second": {"id": 2}}]
            objects = [{"id": 2, "class": "Transform", "fields": {"m_GameObject": {"id": 1}}}]
            if cls in NEEDS_BODY:
                components.append({"first": "Rigidbody", "second": {"id": 4}})
                objects.append({"id": 4, "class": "Rigidbody", "fields": {"m_GameObject": {"id": 1}}})
            components.append({"first": cls, "second": {"id": 3}})
            objects.append({"id": 3, "class": cls, "fields": {"m_GameObject": {"id": 1}}})
            objects.insert(0, {"id": 1, "class": "GameObject", "fields": {"m_Name": cls, "m_Component": components}})
        data = build(kdata, assemblies, {"objects": objects}, scenes)
        if data is None:
            print("the data tool writes no %s" % cls, file=sys.stderr)
            continue
        with open(os.path.join(out, "class-" + cls), "wb") as seed:
            seed.write(data)
        written += 1
    print("%d seeds written to %s" % (written, out))


if __name__ == "__main__":
    main()
