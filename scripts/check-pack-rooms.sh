#!/usr/bin/env bash
# Checks that trainer-pack's includes go one way between its rooms
# (tools/trainer-pack/README.md): each room includes only itself and the rooms
# it may, always as "trainer-pack/<room>/File.h", and of src/ only the floors
# below app/. The files at the top (the command line, the commands, main and
# the console seam) may include every room.
#   scripts/check-pack-rooms.sh [tools/trainer-pack]
set -euo pipefail
export LC_ALL=C

root=${1:-$(dirname "$0")/../tools/trainer-pack}
[[ -d $root ]] || { echo "check-pack-rooms: $root is no folder" >&2; exit 2; }

# The rooms a room may include besides itself: the README's order.
declare -A may=(
    [common]=""
    [assembly]="common"
    [description]="assembly common"
    [inspect]="description assembly common"
    [table]="description common"
    [script]="table assembly common"
    [import]="script table description assembly common"
)
# Folders at the top that are seams of the front-end, not rooms.
top_seams=" posix win32 "
src_floors=" common model process input engine "

problems=0
problem() {
    echo "check-pack-rooms: $*" >&2
    problems=$((problems + 1))
}

for dir in "$root"/*/; do
    name=$(basename "$dir")
    [[ -v may[$name] || $top_seams == *" $name "* ]] || problem "$name/ is no room of the include order"
done

while IFS= read -r -d '' file; do
    rel=${file#"$root"/}
    room=${rel%%/*}
    [[ $rel == */* && -v may[$room] ]] || room=top
    line=0
    while IFS= read -r text; do
        line=$((line + 1))
        [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]] || continue
        inc=${BASH_REMATCH[1]}
        where="$rel:$line: \"$inc\""
        if [[ $inc == trainer-pack/* ]]; then
            rest=${inc#trainer-pack/}
            target=${rest%%/*}
            [[ $rest == */* && -v may[$target] ]] || target=top
            if [[ $room == top || $target == "$room" ]]; then
                continue
            fi
            [[ $target != top && " ${may[$room]} " == *" $target "* ]] ||
                problem "$where: $room/ may not include $target/ (allowed: ${may[$room]:-nothing})"
        else
            floor=${inc%%/*}
            [[ $inc == */* && $src_floors == *" $floor "* ]] ||
                problem "$where: neither a room of trainer-pack as \"trainer-pack/<room>/...\" nor a floor below app/"
        fi
    done <"$file"
done < <(find "$root" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)

if ((problems)); then
    echo "check-pack-rooms: $problems include(s) against the rooms' order" >&2
    exit 1
fi
echo "check-pack-rooms: every include of $(basename "$root") follows the rooms' order"
