#!/usr/bin/env bash
# The demo trainer's places resolved in one running demo game twice: from
# outside Wine by trainer-pack on Linux (the game's Linux process id) and
# inside Wine by trainer-pack.exe (its Windows process id). The two reports
# must agree line for line, but for the process id they name.
#   resolve-matches-wine.sh TRAINER-PACK TRAINER-PACK.EXE DEMOGAME.EXE DESCRIPTION.json
# Run through scripts/with-wine.sh (a prefix of its own). Exit 77: not built.
set -euo pipefail
native=$1
windows=$2
game=$3
description=$4
wine=/usr/lib/wine/wine64

for file in "$native" "$windows" "$game" "$(dirname "$game")/demobank.dll"; do
    [[ -f "$file" ]] || { echo "not built: $file (build the native and win64 presets)" >&2; exit 77; }
done

work=$(mktemp -d /tmp/resolve-matches.XXXXXX)
pid=""
cleanup() {
    if [[ -n "$pid" ]]; then
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
cp "$game" "$(dirname "$game")/demobank.dll" "$windows" "$work/"
"$native" build "$description" -o "$work/demo-trainer.trn" >/dev/null
cd "$work"
"$wine" demogame.exe --frozen &
pid=$!

# Once the game's module list is there, the Linux build resolves its places.
for _ in $(seq 1 100); do
    if "$native" inspect demo-trainer.trn --resolve "$pid" > linux.txt 2>&1 &&
       grep -q "module demobank.dll at" linux.txt; then
        break
    fi
    sleep 0.2
done
# The prefix is this run's own: its only demogame.exe is ours. winedbg gives Windows ids in hexadecimal.
hex=$("$wine" winedbg --command "info process" 2>/dev/null | tr -d '\r=' | awk "/'demogame.exe'/{print \$1; exit}")
[[ -n "$hex" ]] || { echo "winedbg does not list the game" >&2; exit 1; }
"$wine" trainer-pack.exe inspect demo-trainer.trn --resolve "$((16#$hex))" > wine.txt 2>&1

same() { tr -d '\r' < "$1" | sed -E 's/^resolve: process [0-9]+,/resolve: process N,/'; }
if ! diff -u <(same wine.txt) <(same linux.txt); then
    echo "the Linux build resolves otherwise than the Windows build (above: - Windows, + Linux)" >&2
    exit 1
fi
grep -c " = 0x" linux.txt | sed 's/^/places resolved alike: /'
