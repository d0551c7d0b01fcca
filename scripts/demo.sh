#!/usr/bin/env bash
# The main job: builds the trainer runtime and the demo game for Windows,
# packs the demo trainer (examples/demo-trainer.json) with trainer-pack, and
# runs game and trainer under wine64: on your display when there is one,
# otherwise in a private Xvfb, saving screenshots of the trainer. The demo
# trainer has entries of both eras: fixed 32-bit addresses, and the 64-bit
# hero's module + offset, pointer chains and a byte-pattern patch, and an
# author's hotkey; the demo game's cheat table is made into a trainer too.
#   scripts/demo.sh            # DEMO_SECONDS=20 keeps the Xvfb run longer
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

step() { printf '\n=== %s\n' "$*"; }

step "build the runtime and the demo game (x86_64 Windows), trainer-pack and trainer-run (Linux)"
cmake --preset win64 >/dev/null
cmake --build --preset win64 --target trainer demogame
cmake --preset bench >/dev/null
cmake --build --preset bench --target trainer-pack trainer-run

out=build/demo
mkdir -p "$out"
cp build/win64/examples/demogame/demogame.exe build/win64/examples/demogame/demobank.dll "$out/"

step "pack the demo trainer"
build/bench/tools/trainer-pack build examples/demo-trainer.json --runtime build/win64/src/trainer.exe \
    -o "$out/demo-trainer.exe"
build/bench/tools/trainer-pack inspect "$out/demo-trainer.exe"

step "a trainer from the demo game's cheat table: import, build, inspect"
status=0
build/bench/tools/trainer-pack import examples/demo-table.CT -o "$out/from-table.json" || status=$?
# Exit code 5: the table holds something a trainer cannot carry, named above.
((status == 0 || status == 5)) || exit "$status"
build/bench/tools/trainer-pack build "$out/from-table.json" --runtime build/win64/src/trainer.exe \
    -o "$out/from-table.exe"
build/bench/tools/trainer-pack inspect "$out/from-table.exe"

step "a trainer from a cheat table of scripts: the god-mode cave (over an anonymous label), the byte patch, the cave that copies a relative jump and a bit field"
status=0
build/bench/tools/trainer-pack import examples/demo-cave-table.CT -o "$out/from-cave-table.json" || status=$?
((status == 0 || status == 5)) || exit "$status"
build/bench/tools/trainer-pack build "$out/from-cave-table.json" --runtime build/win64/src/trainer.exe \
    -o "$out/from-cave-table.exe"
build/bench/tools/trainer-pack inspect "$out/from-cave-table.exe"

step "trainer-run: the same trainer beside the game under wine64, from outside Wine"
scripts/with-wine.sh scripts/demo-trainer-run.sh "$out" "$PWD/build/bench/src/trainer-run"

if [[ -n "${DISPLAY:-}" ]] && xdpyinfo >/dev/null 2>&1; then
    step "run the demo game and the trainer on $DISPLAY (close the trainer to end)"
    WITH_WINE_DISPLAY="$DISPLAY" scripts/with-wine.sh scripts/demo-run.sh "$out" interactive
else
    step "no display: run them in Xvfb and take screenshots"
    scripts/with-wine.sh scripts/demo-run.sh "$out" screenshots
fi
