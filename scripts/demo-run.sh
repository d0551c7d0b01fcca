#!/usr/bin/env bash
# Runs the packed demo trainer beside the demo game inside a Wine prefix
# (called by scripts/demo.sh through scripts/with-wine.sh).
#   demo-run.sh DIR interactive   # wait until the user closes the trainer
#   demo-run.sh DIR screenshots   # take screenshots of the info box, the main window, the
#                                 # hero's rows while the game moves its hero object, god mode on,
#                                 # and the trainer from the cheat table of scripts with its cheats on
set -euo pipefail
dir=$(cd "$1" && pwd)
mode=$2
wine=/usr/lib/wine/wine64

cd "$dir"
if [[ "$mode" == screenshots ]]; then
    # Xvfb runs no window manager: Wine then draws the frames and captions
    # itself and does not wait for a manager at every hidden window.
    for name in Managed Decorated; do
        "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v "$name" /t REG_SZ /d N /f >/dev/null 2>&1
    done
fi
if [[ "$mode" == screenshots ]]; then
    # No key reaches the game's window while the trainer has the focus (a
    # window of another program that is clicked is not activated here), so
    # the hero moves by itself, as if R were pressed every two seconds.
    # The hero fights from the start, so that god mode has blows to turn.
    "$wine" demogame.exe --move-every 2 --fight &
else
    "$wine" demogame.exe --fight &   # demobank.dll lies beside it
fi
game=$!
sleep 2
if [[ "$mode" == screenshots ]]; then
    # The trainer opens at the top left; the game goes beside it, so that both show.
    xdotool search --name "^Demo Game$" windowmove 620 0 >/dev/null 2>&1 || true
fi
"$wine" demo-trainer.exe &
trainer=$!

if [[ "$mode" == interactive ]]; then
    wait "$trainer" || true
    kill "$game" 2>/dev/null || true
    exit 0
fi

# The screen without its empty black rest.
shoot() { import -window root -trim +repage "$1"; }

# Wait for the information box, then photograph it, close it and photograph the main window.
for _ in $(seq 1 60); do
    xdotool search --name " About$" >/dev/null 2>&1 && break
    sleep 0.5
done
sleep 1
shoot "$dir/info-box.png"
box=$(xdotool search --name " About$" | head -n 1)
xdotool windowfocus --sync "$box" key Return
for _ in $(seq 1 40); do
    xdotool search --name " - OK; Sys = " >/dev/null 2>&1 && break
    sleep 0.5
done
sleep "${DEMO_SECONDS:-3}"
shoot "$dir/main-window.png"
echo "title: $(xdotool search --name ' - OK; Sys = ' getwindowname 2>/dev/null | head -n 1)"
# The hero's rows, at the end of the list (a click into the list, then End).
# The game has moved its hero object meanwhile, and the hurt code has been
# taking its health.
trainer_window=$(xdotool search --name " - OK; Sys = " | head -n 1)
xdotool mousemove --window "$trainer_window" 200 150 click 1 >/dev/null 2>&1 || true
sleep 0.5
xdotool key End >/dev/null 2>&1 || true
sleep 3
shoot "$dir/hero-moved.png"
# God mode by its author's hotkey, LCTRL+F6: the cave writes full health at
# every blow, and the rows on its slot `hero` turn green once it has run.
xdotool key ctrl+F6 >/dev/null 2>&1 || true
sleep 3
shoot "$dir/god-mode.png"

# The trainer from the cheat table of scripts, in the demo trainer's place:
# god mode (F9, its test over an anonymous label), endless potions (F7, a cave
# that copies the potion code's relative jump) and the door key (F8, a bit of
# the world's flags). The game's window then shows the potions standing still
# while the hero fights, and the key.
# God mode off again first: the next trainer takes a site that another's cave holds for another program's.
xdotool key ctrl+F6 >/dev/null 2>&1 || true
sleep 2
kill "$trainer" 2>/dev/null || true
wait "$trainer" 2>/dev/null || true
"$wine" from-cave-table.exe &
trainer=$!
for _ in $(seq 1 60); do
    xdotool search --name " About$" >/dev/null 2>&1 && break
    sleep 0.5
done
sleep 1
box=$(xdotool search --name " About$" | head -n 1)
xdotool windowfocus --sync "$box" key Return >/dev/null 2>&1 || true
for _ in $(seq 1 40); do
    xdotool search --name " - OK; Sys = " >/dev/null 2>&1 && break
    sleep 0.5
done
sleep 1
for key in F9 F7 F8; do
    xdotool key "$key" >/dev/null 2>&1 || true
    sleep 1
done
sleep 3
shoot "$dir/table-scripts.png"
sleep 3
shoot "$dir/table-scripts-later.png" # the same potions, three seconds of blows later
echo "screenshots: $dir/info-box.png $dir/main-window.png $dir/hero-moved.png $dir/god-mode.png" \
    "$dir/table-scripts.png $dir/table-scripts-later.png"
wineserver -k
