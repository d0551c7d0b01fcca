#!/usr/bin/env bash
# Which way of following the keyboard in the background sees every key under
# wine64 (docs/architecture.md, "Following the keyboard and the controllers";
# docs/benchmarks.md): input_probe (bench/win32/InputProbe.cpp) listens with
# DirectInput 3's buffered data and with raw input (RIDEV_INPUTSINK) at once
# while a second input_probe, with a window of its own in front, taps F1
# through SendInput 20 times each for 20, 40, 80 and 5 ms, 150 ms apart.
# Prints how many key-downs each way saw and how soon after the SendInput call.
#   scripts/bench-input-probe.sh [win64-build-dir]
set -euo pipefail

if [[ "${1:-}" == "--inside" ]]; then
    exe=$2
    listen=$(mktemp) sent=$(mktemp)
    /usr/lib/wine/wine64 "$exe" listen 40 >"$listen" 2>&1 &
    pid=$!
    for _ in $(seq 200); do grep -q READY "$listen" && break; sleep 0.1; done
    for tap in 20 40 80 5; do
        /usr/lib/wine/wine64 "$exe" send 20 "$tap" 150 >>"$sent" 2>&1
    done
    wait "$pid"
    frequency=$(sed -n 's/^frequency //p' "$listen")
    echo "taps sent: $(grep -c '^sent ' "$sent")"
    for way in di raw; do
        # The n-th key-down seen against the n-th sent, in milliseconds, sorted.
        paste <(grep '^sent ' "$sent" | cut -d' ' -f2) <(grep "^$way " "$listen" | cut -d' ' -f2) |
            LC_ALL=C awk -v f="$frequency" 'NF == 2 { printf "%.2f\n", ($2 - $1) * 1000 / f }' | LC_ALL=C sort -n >"$listen.$way"
        n=$(wc -l <"$listen.$way")
        at() { sed -n "$(( ($1 * n + 99) / 100 ))p" "$listen.$way"; }
        echo "$way: $n key-downs seen; SendInput to seen: median $(at 50) ms, p95 $(at 95) ms, max $(tail -1 "$listen.$way") ms"
        rm -f "$listen.$way"
    done
    echo "buffer overflows: $(grep -c '^di-overflow' "$listen" || true)"
    rm -f "$listen" "$sent"
    exit 0
fi

root=$(cd "$(dirname "$0")/.." && pwd)
win64=${1:-$root/build/win64}
cmake --build "$win64" --target input_probe -j2 >/dev/null
"$root/scripts/with-wine.sh" "$root/scripts/bench-input-probe.sh" --inside "$win64/tests/input_probe.exe"
