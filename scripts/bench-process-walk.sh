#!/usr/bin/env bash
# Cost of the process walk under wine64 (docs/benchmarks.md, "Process walk (Wine)").
# Builds bench/win32/ProcessWalkTiming.cpp against a win64 build's libraries and
# runs it in a fresh Wine prefix (scripts/with-wine.sh), with Wine's usual
# processes running. The CPU share of searching counts the wineserver too,
# which does most of the work of each walk: its CPU time and the program's are
# taken from /proc for a run that walks every 500 ms and for one that only sleeps.
#   scripts/bench-process-walk.sh [win64-build-dir] [seconds]
set -euo pipefail

if [[ "${1:-}" == "--inside" ]]; then
    exe=$2
    seconds=$3
    ticks=$(getconf CLK_TCK)
    # CPU ticks (user + system) of a process, from /proc/PID/stat.
    cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
    # The prefix's wineserver works in /tmp/wine-*/server-<device>-<inode of the prefix>.
    our_wineserver() {
        local name
        name=$(printf 'server-%x-%x' "$(stat -c %d "$WINEPREFIX")" "$(stat -c %i "$WINEPREFIX")")
        for dir in /proc/[0-9]*; do
            [[ "$(cat "$dir/comm" 2>/dev/null)" == wineserver* ]] || continue
            if [[ "$(readlink "$dir/cwd" 2>/dev/null)" == */"$name" ]]; then
                basename "$dir"
                return 0
            fi
        done
        return 1
    }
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
cmake --build "$build" --target trainer_win32 -j2 >/dev/null
exe="$build/process-walk-timing.exe"
x86_64-w64-mingw32-g++-posix -std=c++20 -O2 -DUNICODE -D_UNICODE -DWIN32_LEAN_AND_MEAN -DNOMINMAX \
    -I"$root/src" "$root/bench/win32/ProcessWalkTiming.cpp" \
    -L"$build/src" -ltrainer_win32 -ltrainer_platform -ltrainer_core -static -o "$exe"
"$root/scripts/with-wine.sh" "$root/scripts/bench-process-walk.sh" --inside "$exe" "$seconds"
