#!/usr/bin/env bash
# Runs a Windows program under wine64 for ctest (CMAKE_CROSSCOMPILING_EMULATOR).
# The prefix and display come from scripts/with-wine.sh, which the test command uses.
set -euo pipefail
if [[ -z "${WINEPREFIX:-}" || ! -d "${WINEPREFIX}" ]]; then
    echo "wine-run.sh: no Wine prefix; run the tests through scripts/with-wine.sh" >&2
    exit 2
fi
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
exec /usr/lib/wine/wine64 "$@"
