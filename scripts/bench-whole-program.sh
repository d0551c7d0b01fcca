#!/usr/bin/env bash
# Whole-program figures of the trainer under wine64 (docs/benchmarks.md,
# "Whole program (Wine)"): the size of trainer.exe per architecture, the time
# from start to the information box, and the resident memory and CPU share of
# the running trainer over 60 s with 100 active entries enforced against the
# demo game. The CPU share counts the prefix's wineserver too, which carries
# every cross-process read and write; a run with the game alone gives its base.
# Not part of the test command: it takes about three minutes.
#   scripts/bench-whole-program.sh [win64-build-dir] [win32-build-dir] [seconds]
set -euo pipefail

if [[ "${1:-}" == "--inside" ]]; then
    driver=$2
    seconds=$3
    ticks=$(getconf CLK_TCK)
    source "$(dirname "$0")/lib/wine-procfs.sh"
    # The Linux process of a program (by its file name) that the driver started in this prefix.
    our_process() {
        local dir
        for dir in /proc/[0-9]*; do
            tr '\0' ' ' <"$dir/cmdline" 2>/dev/null | grep -q "$1" || continue
            tr '\0' '\n' <"$dir/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" || continue
            basename "$dir"
            return 0
        done
        return 1
    }
    wait_line() { # file, text: up to 120 s
        for _ in $(seq 1200); do grep -q "^$2" "$1" 2>/dev/null && return 0; sleep 0.1; done
        echo "bench-whole-program.sh: no '$2' from the driver" >&2
        cat "$1" >&2
        return 1
    }

    wineserver -p # one server for every run; with-wine.sh ends it
    /usr/lib/wine/wine64 "$driver" startup 7
    server=$(our_wineserver) || { echo "bench-whole-program.sh: the prefix's wineserver was not found" >&2; exit 1; }

    for mode in game hold; do
        out=$(mktemp)
        /usr/lib/wine/wine64 "$driver" "$mode" "$seconds" >"$out" 2>&1 &
        pid=$!
        wait_line "$out" READY
        trainer=""
        [[ $mode == hold ]] && { trainer=$(our_process 'bench-trainer\.exe') || { echo "bench-whole-program.sh: trainer not found" >&2; exit 1; }; }
        server_before=$(cpu_ticks "$server")
        [[ -n $trainer ]] && { trainer_before=$(cpu_ticks "$trainer"); rss_start=$(rss_kib "$trainer"); }
        start=$(date +%s.%N)
        # The trainer's CPU time and memory are sampled while it holds: once the
        # driver says DONE it closes the trainer, and an ended process reports none.
        rss_end="" game_rss=""
        game=""
        [[ -n $trainer ]] && game=$(our_process 'benchgame\.exe' || true)
        until grep -q '^DONE' "$out" 2>/dev/null; do
            kill -0 "$pid" 2>/dev/null || { echo "bench-whole-program.sh: the driver ended early" >&2; cat "$out" >&2; exit 1; }
            if [[ -n $trainer ]] && ticks_now=$(cpu_ticks "$trainer" 2>/dev/null); then
                trainer_after=$ticks_now trainer_at=$(date +%s.%N)
                rss_end=$(rss_kib "$trainer" 2>/dev/null || echo "$rss_end")
            fi
            [[ -n $game ]] && game_rss=$(rss_kib "$game" 2>/dev/null || echo "$game_rss")
            sleep 0.5
        done
        end=$(date +%s.%N)
        server_after=$(cpu_ticks "$server")
        elapsed=$(echo "$end - $start" | bc -l)
        LC_ALL=C printf '%s: %.1f s, wineserver CPU %d ms (%.2f %% of one core)\n' "$mode" "$elapsed" \
            $(( (server_after - server_before) * 1000 / ticks )) \
            "$(echo "100 * ($server_after - $server_before) / $ticks / $elapsed" | bc -l)"
        if [[ -n $trainer ]]; then
            trainer_elapsed=$(echo "$trainer_at - $start" | bc -l)
            LC_ALL=C printf '%s: trainer CPU %d ms over %.1f s (%.2f %% of one core), VmRSS %s KiB at the start, %s KiB at the end\n' \
                "$mode" $(( (trainer_after - trainer_before) * 1000 / ticks )) "$trainer_elapsed" \
                "$(echo "100 * ($trainer_after - $trainer_before) / $ticks / $trainer_elapsed" | bc -l)" \
                "$rss_start" "$rss_end"
            [[ -n $game_rss ]] && echo "$mode: the demo game's VmRSS for comparison: $game_rss KiB"
        fi
        wait "$pid"
        grep -v '^READY\|^DONE' "$out" || true
        rm -f "$out"
    done
    exit 0
fi

root=$(cd "$(dirname "$0")/.." && pwd)
win64=${1:-$root/build/win64}
win32=${2:-$root/build/win32}
seconds=${3:-60}
cmake --build "$win64" --target trainer_whole_program trainer demogame -j2 >/dev/null
for exe in "$win64/src/trainer.exe" "$win32/src/trainer.exe"; do
    if [[ -f $exe ]]; then
        stripped=$(mktemp)
        x86_64-w64-mingw32-strip --strip-all -o "$stripped" "$exe" 2>/dev/null ||
            i686-w64-mingw32-strip --strip-all -o "$stripped" "$exe"
        echo "size: $exe $(stat -c %s "$exe") bytes as built, $(stat -c %s "$stripped") stripped ($(file -b "$exe" | cut -d, -f1))"
        rm -f "$stripped"
    else
        echo "size: $exe not built"
    fi
done
"$root/scripts/with-wine.sh" "$root/scripts/bench-whole-program.sh" --inside "$win64/tests/trainer_whole_program.exe" "$seconds"
