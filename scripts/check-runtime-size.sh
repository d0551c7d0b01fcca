#!/usr/bin/env bash
# Checks that a built runtime stays small: at most 434 KB for x86_64 and
# 480 KB for i686 (350 KB before address expressions and the trainer
# extension's reader, which cost about 65 KB on i686, whose code and unwind
# tables are larger; the kept bindings, the protection worker and the page
# knowledge about 25 KB more; 24 KB more on both for writes into code that
# cannot hurt the game: the game's threads held clear of the bytes, the
# places of one entry checked and written as one unit and undone together,
# the check that a jump at a site leads to our own code, and the reader of an
# entry's several patches; 10 KB more on both for bit fields, adds, the
# pointer type and index terms, with the extension's checks of them; 6 KB
# more on i686 for memory alone, an injection without sites: its memory placed
# in reach of the code that names it, its slots published and forgotten, and
# the extension's version of it; x86_64 still fits), and, by
# the link map beside it (trainer.map),
# - without the C++ locale and stream machinery, std::filesystem's path
#   conversions or the demangler, which together made it five times larger;
# - without the library's failure helpers (std::__throw_*) and the exception
#   classes they build, whose messages bring the library's reference-counted
#   string and a second copy of the other one, 60 to 88 KB: the runtime
#   defines the helpers itself (src/app/win32/LibraryThrows.cpp says why that
#   is sound), and a catch of std::system_error or a std::runtime_error of
#   our own would bring them back.
#   scripts/check-runtime-size.sh build/win64/src/trainer.exe [more.exe ...]
set -euo pipefail
export LC_ALL=C

(($#)) || { echo "usage: $0 EXE..." >&2; exit 2; }

# The archive members that bring the bulk back; each pulls in many more.
unwanted='\((locale_init|ios_init|locale-inst|wlocale-inst|fs_path|cp-demangle)\.o\)'
# The library's failure helpers, the exceptions they make and the strings those carry.
thrown='\((functexcept|system_error|stdexcept|cow-stdexcept|cxx11-stdexcept|cow-string-inst|string-inst)\.o\)'

status=0
for exe in "$@"; do
    format=$(x86_64-w64-mingw32-objdump -f "$exe" 2>/dev/null | sed -n 's/.*file format //p')
    case "$format" in
        pei-x86-64) limit=$((434 * 1024)) ;;
        pei-i386) limit=$((480 * 1024)) ;;
        *) echo "check-runtime-size: $exe: not a Windows executable ($format)" >&2; status=1; continue ;;
    esac
    size=$(stat -c %s "$exe")
    if ((size > limit)); then
        echo "check-runtime-size: $exe is $size bytes, more than $limit ($format)" >&2
        status=1
    else
        echo "check-runtime-size: $exe: $size bytes of at most $limit ($format)"
    fi
    map="$(dirname "$exe")/trainer.map"
    if [[ -f "$map" ]]; then
        found=$(grep -oE "$unwanted" "$map" | sort -u | tr '\n' ' ' || true)
        if [[ -n "$found" ]]; then
            echo "check-runtime-size: $exe links $found(see $map for who asked for them)" >&2
            status=1
        fi
        found=$(grep -oE "$thrown" "$map" | sort -u | tr '\n' ' ' || true)
        if [[ -n "$found" ]]; then
            echo "check-runtime-size: $exe links the library's exceptions $found(see $map for who asked" \
                 "for them; src/app/win32/LibraryThrows.cpp must define every std::__throw_* they define)" >&2
            status=1
        fi
    fi
done
exit $status
