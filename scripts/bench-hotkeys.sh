#!/usr/bin/env bash
# Hotkey figures of the whole trainer under wine64 (docs/benchmarks.md,
# "Hotkeys of the whole program (Wine)"): key-down to the game's memory
# changed with 100 active entries, how many taps of 20, 40 and 80 ms fire, and
# the CPU the trainer takes while nobody presses a key (100 bound rows, no
# game: the trainer's Linux process and the prefix's wineserver, from /proc).
# Then hotkey_idle_cost (bench/win32/HotkeyIdleCost.cpp): the hotkey thread's
# own CPU time in process. Not part of the test command: about five minutes.
#   scripts/bench-hotkeys.sh [win64-build-dir] [presses] [taps] [idle-seconds]
set -euo pipefail

if [[ "${1:-}" == "--inside" ]]; then
    tests=$2 presses=$3 taps=$4 seconds=$5
    driver="$tests/trainer_hotkey_bench.exe"
    ticks=$(getconf CLK_TCK)
    source "$(dirname "$0")/lib/wine-procfs.sh"
    # The Linux process of the bench trainer started in this prefix.
    trainer_process() {
        local dir
        for dir in /proc/[0-9]*; do
            tr '\0' ' ' 2>/dev/null <"$dir/cmdline" | grep -q 'bench-trainer\.exe' || continue
            tr '\0' '\n' 2>/dev/null <"$dir/environ" | grep -qx "WINEPREFIX=$WINEPREFIX" || continue
            basename "$dir"
            return 0
        done
        return 1
    }
    wineserver -p # one server for every run; with-wine.sh ends it
    echo "== latency, $presses presses"
    /usr/lib/wine/wine64 "$driver" latency "$presses"
    echo "== taps, $taps of each length"
    /usr/lib/wine/wine64 "$driver" taps "$taps"

    echo "== idle, $seconds s"
    server=$(our_wineserver)
    out=$(mktemp)
    /usr/lib/wine/wine64 "$driver" idle "$seconds" >"$out" 2>&1 &
    pid=$!
    for _ in $(seq 600); do grep -q '^READY' "$out" && break; sleep 0.1; done
    grep -q '^READY' "$out" || { echo "bench-hotkeys.sh: no READY" >&2; cat "$out" >&2; exit 1; }
    trainer=$(trainer_process) || { echo "bench-hotkeys.sh: trainer not found" >&2; exit 1; }
    threads_start=$(ls "/proc/$trainer/task" | wc -l)
    trainer_before=$(cpu_ticks "$trainer") server_before=$(cpu_ticks "$server") start=$(date +%s.%N)
    until grep -q '^DONE' "$out"; do
        trainer_after=$(cpu_ticks "$trainer") server_after=$(cpu_ticks "$server") sampled_at=$(date +%s.%N)
        sleep 0.5
    done
    elapsed=$(echo "$sampled_at - $start" | bc -l)
    share() { echo "100 * $1 / $ticks / $elapsed" | bc -l; }
    LC_ALL=C printf 'idle over %.1f s, %% of one core: trainer %.3f, wineserver %.3f (%d Linux threads in the trainer)\n' \
        "$elapsed" "$(share $((trainer_after - trainer_before)))" "$(share $((server_after - server_before)))" \
        "$threads_start"
    wait "$pid"
    grep -v '^READY\|^DONE' "$out" || true
    rm -f "$out"

    echo "== hotkey_idle_cost, 20 s"
    /usr/lib/wine/wine64 "$tests/hotkey_idle_cost.exe" 20
    echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
    exit 0
fi

root=$(cd "$(dirname "$0")/.." && pwd)
win64=${1:-$root/build/win64}
cmake --build "$win64" --target trainer_hotkey_bench hotkey_idle_cost trainer demogame -j2 >/dev/null
"$root/scripts/with-wine.sh" "$root/scripts/bench-hotkeys.sh" --inside "$win64/tests" "${2:-40}" "${3:-20}" "${4:-60}"
