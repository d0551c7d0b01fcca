#!/usr/bin/env bash
# Builds trainer-pack (Release), packs examples/demo-trainer.json into a bare
# trainer archive and into a packaged trainer, and inspects both.
#   scripts/demo-pack.sh                      # the win64 runtime if built, else a stand-in
#   RUNTIME=path/to/trainer.exe scripts/demo-pack.sh
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset bench >/dev/null
cmake --build --preset bench --target trainer-pack

tool=build/bench/tools/trainer-pack
out=build/demo-pack
mkdir -p "$out"

# The runtime of the win64 preset if it has been built; otherwise any file can
# stand in for it, since the package goes after its bytes.
runtime=${RUNTIME:-}
if [[ -z "$runtime" && -f build/win64/src/trainer.exe ]]; then
    runtime=build/win64/src/trainer.exe
fi
if [[ -z "$runtime" ]]; then
    cp "$tool" "$out/runtime-stand-in"
    runtime="$out/runtime-stand-in"
fi

step() { printf '\n=== %s\n' "$*"; }

step "build the bare archive"
"$tool" build examples/demo-trainer.json -o "$out/demo-trainer.trn"
step "build the packaged trainer (runtime: $runtime)"
"$tool" build examples/demo-trainer.json --runtime "$runtime" -o "$out/demo-trainer.exe"

step "inspect the bare archive"
"$tool" inspect "$out/demo-trainer.trn"
step "inspect the packaged trainer"
"$tool" inspect "$out/demo-trainer.exe"

step "extract entry 0 again: the same bytes as the bare archive"
"$tool" extract "$out/demo-trainer.exe" -o "$out/extracted.trn"
cmp "$out/demo-trainer.trn" "$out/extracted.trn" && echo "identical"
