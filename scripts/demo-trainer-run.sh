#!/usr/bin/env bash
# trainer-run beside the demo game under wine64, from outside Wine (called
# by scripts/demo.sh through scripts/with-wine.sh): the same demo trainer
# that the Windows runtime ran, read where it lies; its terminal view, and
# what a script does through the control socket: a value set, god mode by
# the cave while the hero fights, an add and a bit field, the rows as JSON.
# Then its window beside the game, saved as a screenshot, and the launcher:
# the game started by trainer-run, which ends with the game's exit code.
#   demo-trainer-run.sh DIR TRAINER-RUN
set -euo pipefail
dir=$(cd "$1" && pwd)
run=$2
wine=/usr/lib/wine/wine64
cd "$dir"

ask() { # one request on the control socket; its answer
    printf '%s\n' "$1" | socat -t 5 - "UNIX-CONNECT:$dir/control.sock"
}

"$wine" demogame.exe --fight --move-every 2 >/dev/null 2>&1 &
game=$!
sleep 2
"$run" --no-window --control "$dir/control.sock" demo-trainer.exe >"$dir/trainer-run.log" 2>&1 &
trainer=$!
for _ in $(seq 1 50); do
    ask '{"op":"rows"}' 2>/dev/null | grep -q '"attached":[0-9]' && break
    sleep 0.2
done
sleep 1
echo "--- a script sets the money (row 2) and switches god mode on (row 14)"
ask '{"op":"set","row":2,"value":"123456"}'
ask '{"op":"press","row":14}'
ask '{"op":"set","row":14,"value":"1"}' # refused: god mode takes no value, and nothing changes
echo "--- an add (row 22: the hero's gold +1000) twice, and one bit of the world's flags (row 19: the key)"
ask '{"op":"press","row":22}'
ask '{"op":"press","row":22}'
ask '{"op":"press","row":19}'
sleep 3
echo "--- the rows, as a panel reads them (those of the examples above)"
ask '{"op":"rows"}' | python3 -c '
import json, sys
for number, row in enumerate(json.load(sys.stdin)["rows"]):
    if number in (2, 9, 14, 19, 22):
        print(number, json.dumps(row, ensure_ascii=False))'
echo "--- the terminal view"
kill -TERM "$trainer"
wait "$trainer" || true
cat "$dir/trainer-run.log"

echo "--- trainer-run's window beside the same game (its gold, key and god mode as set above): $dir/trainer-run-window.png"
SDL_RENDER_DRIVER=software DBUS_SESSION_BUS_ADDRESS= XDG_CONFIG_HOME="$dir/config" \
    "$run" demo-trainer.exe >"$dir/trainer-run-window.log" 2>&1 &
trainer=$!
sleep 4
# The about box that greets the player closes with Enter, as a pad's A does.
window=$(xdotool search --pid "$trainer" 2>/dev/null | head -n 1 || true)
if [[ -n "$window" ]]; then
    xdotool windowfocus --sync "$window" key Return 2>/dev/null || true
    sleep 1
fi
import -window root "$dir/trainer-run-window.png" || echo "(no screenshot: ImageMagick's import failed)"
kill -TERM "$trainer"
wait "$trainer" || true
kill "$game" 2>/dev/null || true
wait "$game" 2>/dev/null || true

echo "--- the launcher: trainer-run demo-trainer.exe -- wine64 demogame.exe (the game quits after 6 s with code 3)"
status=0
"$run" --no-window demo-trainer.exe -- "$wine" demogame.exe --quit-after 6 --exit-code 3 \
    >"$dir/trainer-run-launcher.log" 2>&1 || status=$?
grep -E '^(title|game):' "$dir/trainer-run-launcher.log" || true
echo "trainer-run ended with the game's exit code: $status"
wineserver -k
