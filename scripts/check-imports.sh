#!/usr/bin/env bash
# Checks that each given Windows executable stands alone: linked statically,
# importing only DLLs that every Windows system has (no C++ runtime, libgcc or
# winpthread DLL next to it).
#   scripts/check-imports.sh build/win64/src/trainer.exe [more.exe ...]
set -euo pipefail
export LC_ALL=C # objdump translates "DLL Name" in other locales

allowed=(KERNEL32 USER32 GDI32 ADVAPI32 COMCTL32 SHELL32 OLE32 VERSION DINPUT DINPUT8 PSAPI msvcrt)

(($#)) || { echo "usage: $0 EXE..." >&2; exit 2; }

# The mingw objdumps read both PE flavours; a plain objdump may read neither.
dump_imports() {
    local tool names
    for tool in ${OBJDUMP:-} x86_64-w64-mingw32-objdump i686-w64-mingw32-objdump objdump; do
        command -v "$tool" >/dev/null 2>&1 || continue
        names=$("$tool" -p "$1" 2>/dev/null | sed -n 's/^[[:space:]]*DLL Name: //p') || continue
        if [[ -n $names ]]; then
            echo "$names"
            return 0
        fi
    done
    return 1
}

status=0
for exe in "$@"; do
    if ! dlls=$(dump_imports "$exe"); then
        echo "check-imports: $exe: no import table found (not a PE file, or no objdump that reads it)" >&2
        status=1
        continue
    fi
    bad=()
    while read -r dll; do
        name=${dll%.*}
        ok=0
        for a in "${allowed[@]}"; do
            [[ ${name,,} == "${a,,}" ]] && ok=1 && break
        done
        ((ok)) || bad+=("$dll")
    done <<<"$dlls"
    if ((${#bad[@]})); then
        echo "check-imports: $exe imports DLLs that are not part of Windows: ${bad[*]}" >&2
        status=1
    else
        echo "check-imports: $exe: ${dlls//$'\n'/ }"
    fi
done
exit $status
