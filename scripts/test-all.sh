#!/usr/bin/env bash
# Builds every preset and runs every test: native (AddressSanitizer + UBSan),
# the threaded tests under ThreadSanitizer, the fuzz targets for a bounded
# time, and the Windows tests under wine64; of the 32-bit build only the
# runtime is built, and checked for imports and size.
set -euo pipefail
cd "$(dirname "$0")/.."

# Each step says when it starts, in seconds since the script's start, so that
# a log shows where the time goes.
SECONDS=0
step() { printf '\n=== %s [%d s]\n' "$*" "$SECONDS"; }

step "dependencies"
scripts/install-deps.sh

jobs=$(nproc)

for preset in native native-tsan fuzz win64 win32; do
    step "configure and build: $preset"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
done

step "self-contained, small i686 runtime (the x86_64 one is a win64 test)"
scripts/check-imports.sh build/win32/src/trainer.exe
scripts/check-runtime-size.sh build/win32/src/trainer.exe

step "native tests (AddressSanitizer + UBSan)"
ctest --preset native -j "$jobs"

step "threaded tests (ThreadSanitizer)"
ctest --preset native-tsan

step "fuzz targets"
ctest --preset fuzz -j "$jobs"

step "Windows tests under wine64"
scripts/with-wine.sh ctest --preset win64

step "all tests passed"
