#!/usr/bin/env bash
# Runs a command with a fresh Wine prefix of its own and, unless one is given
# with WITH_WINE_DISPLAY, a private Xvfb display. Both are removed afterwards.
#   scripts/with-wine.sh ctest --preset win64
set -euo pipefail

work=$(mktemp -d /tmp/trainer-wine.XXXXXX)
export WINEPREFIX="$work/pfx"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# Wine takes the ANSI code page from the locale: ru_RU.UTF-8 gives 1251.
if locale -a 2>/dev/null | grep -qi '^ru_RU.utf8$'; then
    export LC_ALL=ru_RU.UTF-8
fi

xvfb_pid=""
cleanup() {
    WINEPREFIX="$WINEPREFIX" wineserver -k >/dev/null 2>&1 || true
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

if [[ -n "${WITH_WINE_DISPLAY:-}" ]]; then
    export DISPLAY="$WITH_WINE_DISPLAY"
else
    for n in $(seq 90 140); do
        [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
        Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
        xvfb_pid=$!
        sleep 1
        if kill -0 "$xvfb_pid" 2>/dev/null; then
            export DISPLAY=":$n"
            break
        fi
        xvfb_pid=""
    done
    [[ -n "$xvfb_pid" ]] || { echo "with-wine.sh: could not start Xvfb" >&2; exit 1; }
fi

DISPLAY= /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1
wineserver -w
"$@"
