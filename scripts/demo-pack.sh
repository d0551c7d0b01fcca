#!/usr/bin/env bash
# Builds trainer-pack (Release), packs examples/demo-trainer.json without a
# runtime (a bare trainer archive, or when entries have address expressions a
# package of the archive and the trainer extension) and into a packaged
# trainer, and inspects both.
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

step "build without a runtime"
"$tool" build examples/demo-trainer.json -o "$out/demo-trainer.trn"
step "build the packaged trainer (runtime: $runtime)"
"$tool" build examples/demo-trainer.json --runtime "$runtime" -o "$out/demo-trainer.exe"

step "inspect what was built without a runtime"
"$tool" inspect "$out/demo-trainer.trn"
step "inspect the packaged trainer"
"$tool" inspect "$out/demo-trainer.exe"

step "extract entry 0 again: the same archive as without a runtime"
"$tool" extract "$out/demo-trainer.exe" -o "$out/extracted.trn"
archive="$out/demo-trainer.trn"
# With address expressions the build without a runtime is a package too.
if "$tool" extract "$out/demo-trainer.trn" -o "$out/archive-alone.trn" 2>/dev/null; then
    archive="$out/archive-alone.trn"
fi
cmp "$archive" "$out/extracted.trn" && echo "identical"

