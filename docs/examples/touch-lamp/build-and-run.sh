#!/bin/sh
# Builds the touch-lamp example and runs it headless. BUILD is a build folder (build/release after
# `make build`); OUT receives the assemblies, the bundle and the frames.
set -e
HERE=$(dirname "$0")
BUILD=${BUILD:-build/release}
OUT=${OUT:-out/touch-lamp}
KDATA=${KDATA:-$BUILD/tools/kdata/kdata}
PLAYER=${PLAYER:-$BUILD/app-shell/krelo-player}
MANAGED=${MANAGED:-$BUILD/managed}

# 1. The engine's assemblies, and the example's behaviours compiled against KreloEngine.dll beside them
mkdir -p "$OUT/assemblies"
cp "$MANAGED/KreloEngine.dll" "$MANAGED/KreloDomainLoad.exe" "$MANAGED/KreloScript.Lang.dll" "$OUT/assemblies/"
mcs -target:library -debug -r:"$OUT/assemblies/KreloEngine.dll" -out:"$OUT/assemblies/TouchLamp.dll" \
    "$HERE/Scripts/TouchMover.cs" "$HERE/Scripts/LampPanel.cs"

# 2. The bundle: Data/ with mainData, the built-in resources and the assemblies
"$KDATA" bundle "$HERE/bundle.json" -o "$OUT/bundle" --assemblies "$OUT/assemblies"

# 3. A headless run with the scripted touches; frames 0, 5, 10 and the last go to $OUT/frames
"$PLAYER" --headless --frames 20 --input "$HERE/touches.txt" --shots "$OUT/frames" --every 5 "$OUT/bundle"
