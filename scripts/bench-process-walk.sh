#!/usr/bin/env bash
# Cost of the process walk under wine64 (docs/benchmarks.md, "Process walk (Wine)").
# Builds bench/win32/ProcessWalkTiming.cpp in a win64 build and runs it in a
# fresh Wine prefix (scripts/with-wine.sh), with Wine's usual processes running. The CPU share of searching counts the wineserver too,
# which does most of the work of each walk: its CPU time and the program's are
# taken from /proc for a run that walks every 500 ms and for one that only sleeps.
#   scripts/bench-process-walk.sh [win64-build-dir] [seconds]
set -euo pipefail

if [[ "${1:-}" == "--inside" ]]; then
    exe=$2
    seconds=$3
    ticks=$(getconf CLK_TCK)
    source "$(dirname "$0")/lib/wine-procfs.sh"
    run=(/usr/lib/wine/wine64 "$exe")
    # One server for every run, kept up between them (with-wine.sh ends it).
    wineserver -p
    /usr/lib/wine/wine64 cmd /c exit 0 # brings up the prefix's usual processes again
    "${run[@]}" walks 200
    server=$(our_wineserver) || { echo "bench-process-walk.sh: the prefix's wineserver was not found" >&2; exit 1; }
    for mode in idle search; do
        "${run[@]}" "$mode" "$seconds" &
        pid=$!
        sleep 1 # past the program's start, which costs the server too
        before=$(cpu_ticks "$server")
        wait "$pid"
        after=$(cpu_ticks "$server")
        echo "$mode: wineserver CPU from 1 s after the start to the end: $(( (after - before) * 1000 / ticks )) ms"
    done
    exit 0
fi

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/win64}
seconds=${2:-30}
cmake --build "$build" --target process_walk_timing -j2 >/dev/null
exe="$build/tests/process_walk_timing.exe"
"$root/scripts/with-wine.sh" "$root/scripts/bench-process-walk.sh" --inside "$exe" "$seconds"
