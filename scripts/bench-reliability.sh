#!/usr/bin/env bash
# Faults measured with the real trainer under wine64 (docs/reliability.md):
# the game killed and started again ROUNDS times while 100 entries are
# enforced and a swap is in force; the game's region made unreadable and
# readable again CYCLES times while entries in it are active; the trainer
# closed at awkward moments RUNS times each. Prints the figures and the
# machine's load; ends with 1 when a check failed.
# Not part of the test command: it takes about ten minutes with the defaults.
#   scripts/bench-reliability.sh [win64-build-dir] [ROUNDS] [CYCLES] [RUNS]
set -euo pipefail

if [[ "${1:-}" == "--inside" ]]; then
    driver=$2
    shift 2
    wineserver -p # one server for every part; with-wine.sh ends it
    status=0
    for part in "restarts $1" "unreadable $2" "closing $3"; do
        echo "== $part (load average: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores)"
        start=$(date +%s)
        # shellcheck disable=SC2086 # the part is a mode and a number
        /usr/lib/wine/wine64 "$driver" $part || status=1
        echo "== $part: $(( $(date +%s) - start )) s, load average afterwards: $(cut -d' ' -f1-3 /proc/loadavg)"
    done
    exit "$status"
fi

root=$(cd "$(dirname "$0")/.." && pwd)
win64=${1:-$root/build/win64}
rounds=${2:-50}
cycles=${3:-10}
runs=${4:-5}
cmake --build "$win64" --target trainer_reliability trainer demogame -j2 >/dev/null
"$root/scripts/with-wine.sh" "$root/scripts/bench-reliability.sh" --inside "$win64/tests/trainer_reliability.exe" \
    "$rounds" "$cycles" "$runs"
