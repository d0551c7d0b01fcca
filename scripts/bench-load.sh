#!/usr/bin/env bash
# Load under wine64 (docs/reliability.md, "Load: 10,000 rows for 10 minutes"):
# a trainer of ROWS rows, every other one an active Toggle, packed by
# trainer-pack from a generated description and held against the demo game
# for SECONDS. bench/win32/LoadAgainstGame.cpp measures the enforcement
# interval on the game's memory and times the window's answers; this script
# reads the CPU time and resident memory of the trainer, the game, the
# measuring program and the prefix's wineserver (which carries every
# cross-process read and write) from /proc.
# Not part of the test command.
#   scripts/bench-load.sh [SECONDS] [ROWS]        # defaults: 600 s, 10000 rows
set -euo pipefail

if [[ "${1:-}" == "--inside" ]]; then
    prober=$2 trainer_exe=$3 game_exe=$4 seconds=$5 first=$6 first_value=$7 last=$8 last_value=$9
    ticks=$(getconf CLK_TCK)
    source "$(dirname "$0")/lib/wine-procfs.sh"
    # The Linux process of a program (by its file name) started in this prefix:
    # Wine's processes carry the program's path as their first argument (the
    # measuring program has the others' paths among its arguments).
    our_process() {
        local dir
        for dir in /proc/[0-9]*; do
            tr '\0' '\n' <"$dir/cmdline" 2>/dev/null | head -n 1 | grep -q "$1\$" || continue
            tr '\0' '\n' <"$dir/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" || continue
            basename "$dir"
            return 0
        done
        return 1
    }
    windows_path() { printf 'Z:%s' "${1//\//\\}"; }

    wineserver -p # one server for the whole run; with-wine.sh ends it
    out=$(mktemp)
    /usr/lib/wine/wine64 "$prober" "$(windows_path "$trainer_exe")" "$(windows_path "$game_exe")" "$seconds" \
        "$first" "$first_value" "$last" "$last_value" >"$out" 2>&1 &
    pid=$!
    for _ in $(seq 1800); do
        grep -q '^READY' "$out" 2>/dev/null && break
        kill -0 "$pid" 2>/dev/null || { echo "bench-load.sh: the measuring program ended early" >&2; cat "$out" >&2; exit 1; }
        sleep 0.1
    done
    grep -q '^READY' "$out" || { echo "bench-load.sh: no READY" >&2; cat "$out" >&2; exit 1; }
    server=$(our_wineserver) || { echo "bench-load.sh: the prefix's wineserver was not found" >&2; exit 1; }
    trainer=$(our_process 'load-trainer\.exe') || { echo "bench-load.sh: trainer not found" >&2; exit 1; }
    game=$(our_process 'demogame\.exe') || { echo "bench-load.sh: game not found" >&2; exit 1; }
    measurer=$(our_process 'load_against_game\.exe') || { echo "bench-load.sh: measuring program not found" >&2; exit 1; }

    declare -A name=([$trainer]=trainer [$game]=game [$server]=wineserver [$measurer]="measuring program")
    declare -A before after rss_start rss_end rss_max
    for p in "$trainer" "$game" "$server" "$measurer"; do
        before[$p]=$(cpu_ticks "$p") after[$p]=${before[$p]}
        rss_start[$p]=$(rss_kib "$p") rss_end[$p]=${rss_start[$p]} rss_max[$p]=${rss_start[$p]}
    done
    load_start=$(cut -d' ' -f1-3 /proc/loadavg)
    start=$(date +%s.%N) at=$start
    # Sampled until DONE: afterwards the trainer closes, and an ended process reports nothing.
    until grep -q '^DONE' "$out" 2>/dev/null; do
        kill -0 "$pid" 2>/dev/null || { echo "bench-load.sh: the measuring program ended early" >&2; cat "$out" >&2; exit 1; }
        now=$(date +%s.%N)
        for p in "$trainer" "$game" "$server" "$measurer"; do
            t=$(cpu_ticks "$p" 2>/dev/null) || continue
            r=$(rss_kib "$p" 2>/dev/null) || continue
            after[$p]=$t rss_end[$p]=$r
            ((r > rss_max[$p])) && rss_max[$p]=$r
        done
        at=$now
        sleep 0.5
    done
    load_end=$(cut -d' ' -f1-3 /proc/loadavg)
    elapsed=$(echo "$at - $start" | bc -l)
    wait "$pid" || { echo "bench-load.sh: the measuring program failed" >&2; cat "$out" >&2; exit 1; }
    grep -v '^READY\|^DONE' "$out"
    rm -f "$out"

    LC_ALL=C printf 'CPU and resident memory over %.1f s:\n' "$elapsed"
    total=0
    for p in "$trainer" "$game" "$server" "$measurer"; do
        used=$((after[$p] - before[$p]))
        [[ ${name[$p]} != "measuring program" ]] && total=$((total + used))
        LC_ALL=C printf '  %-17s CPU %6d ms (%5.1f %% of one core); VmRSS %d KiB at the start, %d KiB at the end, %d KiB at most\n' \
            "${name[$p]}" $((used * 1000 / ticks)) "$(echo "100 * $used / $ticks / $elapsed" | bc -l)" \
            "${rss_start[$p]}" "${rss_end[$p]}" "${rss_max[$p]}"
    done
    LC_ALL=C printf '  trainer + game + wineserver: %.1f %% of one core, %.1f %% of the machine'"'"'s %d cores\n' \
        "$(echo "100 * $total / $ticks / $elapsed" | bc -l)" \
        "$(echo "100 * $total / $ticks / $elapsed / $(nproc)" | bc -l)" "$(nproc)"
    echo "load average (1, 5, 15 min) at the start: $load_start; at the end: $load_end"
    exit 0
fi

seconds=${1:-600}
rows=${2:-10000}
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
cmake --preset bench >/dev/null
cmake --build --preset bench --target trainer-pack -j2 >/dev/null
cmake --preset win64 >/dev/null
cmake --build --preset win64 --target trainer demogame load_against_game -j2 >/dev/null
win64=$root/build/win64
game=$(find "$win64/examples" -name demogame.exe | head -1)

work=$(mktemp -d /tmp/bench-load.XXXXXX)
trap 'rm -rf "$work"' EXIT

# Row i lies at kEdgeRegion + 4 i (examples/demogame/DemoGameLayout.h: 64 KiB
# the game never touches) and writes 100000 + i; the even rows start active.
edge=$((0x6FFF0000))
((rows >= 2 && rows * 4 <= 0x10000)) || { echo "bench-load.sh: ROWS is 2 to 16384" >&2; exit 1; }
python3 - "$rows" "$edge" >"$work/load-trainer.json" <<'EOF'
import json, sys
rows, edge = int(sys.argv[1]), int(sys.argv[2])
entries = [{"name": f"Строка {i}", "address": edge + 4 * i, "valueType": "Dword", "value": str(100000 + i),
            "kind": "Toggle", "active": i % 2 == 0} for i in range(rows)]
json.dump({"info": {"trainerTitle": f"Нагрузка {rows}", "targetProgram": "demogame.exe"}, "entries": entries},
          sys.stdout, ensure_ascii=False)
EOF
build/bench/tools/trainer-pack build "$work/load-trainer.json" --runtime "$win64/src/trainer.exe" \
    -o "$work/load-trainer.exe" >/dev/null
last=$(((rows - 1) / 2 * 2))
echo "trainer: $rows rows, $(((rows + 1) / 2)) active; $(stat -c %s "$work/load-trainer.exe") bytes packed; $seconds s"
"$root/scripts/with-wine.sh" "$root/scripts/bench-load.sh" --inside "$win64/tests/load_against_game.exe" \
    "$work/load-trainer.exe" "$game" "$seconds" "$edge" 100000 $((edge + 4 * last)) $((100000 + last))
