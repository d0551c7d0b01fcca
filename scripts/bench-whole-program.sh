#!/usr/bin/env bash
# Whole-program figures of the trainer under wine64 (docs/benchmarks.md,
# "Whole program (Wine)"): the size of trainer.exe per architecture, the time
# from start to the information box, and the resident memory and CPU share of
# the running trainer over 60 s with 100 active entries enforced against the
# demo game. The CPU share counts the game and the prefix's wineserver too,
# which carries every cross-process read and write; a run with the game alone
# gives their base, and a run of a bare program making the full protection
# sequence of the same writes and reads gives the floor to compare with.
# Not part of the test command: it takes about four minutes.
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
            tr '\0' ' ' 2>/dev/null <"$dir/cmdline" | grep -q "$1" || continue
            tr '\0' '\n' 2>/dev/null <"$dir/environ" | grep -qx "WINEPREFIX=$WINEPREFIX" || continue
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

    # game: the demo game alone; floor: the game and a bare program making the
    # full protection sequence of every write and read of the passes; hold: the
    # game and the trainer. One run, one after the other, on the same load.
    for mode in game floor hold; do
        out=$(mktemp)
        /usr/lib/wine/wine64 "$driver" "$mode" "$seconds" >"$out" 2>&1 &
        pid=$!
        wait_line "$out" READY
        trainer="" program=""
        [[ $mode == hold ]] && { trainer=$(our_process 'bench-trainer\.exe') || { echo "bench-whole-program.sh: trainer not found" >&2; exit 1; }; program=$trainer; }
        [[ $mode == floor ]] && { program=$(our_process 'trainer_whole_program\.exe floor') || { echo "bench-whole-program.sh: driver not found" >&2; exit 1; }; }
        game=$(our_process 'benchgame\.exe') || { echo "bench-whole-program.sh: game not found" >&2; exit 1; }
        server_before=$(cpu_ticks "$server")
        game_before=$(cpu_ticks "$game")
        [[ -n $program ]] && program_before=$(cpu_ticks "$program")
        [[ -n $trainer ]] && rss_start=$(rss_kib "$trainer")
        start=$(date +%s.%N)
        # CPU times and memory are sampled while the programs run: once the
        # driver says DONE it ends them, and an ended process reports none.
        rss_end="" game_rss=""
        until grep -q '^DONE' "$out" 2>/dev/null; do
            kill -0 "$pid" 2>/dev/null || { echo "bench-whole-program.sh: the driver ended early" >&2; cat "$out" >&2; exit 1; }
            now=$(date +%s.%N)
            if ticks_now=$(cpu_ticks "$game" 2>/dev/null); then
                game_after=$ticks_now
                if [[ -n $program ]] && ticks_now=$(cpu_ticks "$program" 2>/dev/null); then program_after=$ticks_now; fi
                server_after=$(cpu_ticks "$server") sampled_at=$now
            fi
            [[ -n $trainer ]] && rss_end=$(rss_kib "$trainer" 2>/dev/null || echo "$rss_end")
            game_rss=$(rss_kib "$game" 2>/dev/null || echo "$game_rss")
            sleep 0.5
        done
        elapsed=$(echo "$sampled_at - $start" | bc -l)
        share() { echo "100 * $1 / $ticks / $elapsed" | bc -l; }
        server_ticks=$((server_after - server_before))
        game_ticks=$((game_after - game_before))
        program_ticks=0
        [[ -n $program ]] && program_ticks=$((program_after - program_before))
        LC_ALL=C printf '%s: over %.1f s, %% of one core: wineserver %.2f, game %.2f, %s %.2f, together %.2f\n' \
            "$mode" "$elapsed" "$(share $server_ticks)" "$(share $game_ticks)" \
            "$([[ $mode == hold ]] && echo trainer || echo program)" "$(share $program_ticks)" \
            "$(share $((server_ticks + game_ticks + program_ticks)))"
        if [[ -n $trainer ]]; then
            echo "$mode: trainer VmRSS $rss_start KiB at the start, $rss_end KiB at the end; the demo game's $game_rss KiB"
        fi
        wait "$pid"
        grep -v '^READY\|^DONE' "$out" || true
        rm -f "$out"
    done
    echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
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
