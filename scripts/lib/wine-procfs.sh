# shellcheck shell=bash
# Figures of Wine's Linux processes from /proc, for the bench scripts that run
# inside scripts/with-wine.sh (WINEPREFIX set). Sourced, not run.

# CPU ticks (user + system) of a process, from /proc/PID/stat.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# Resident memory of a process in KiB.
rss_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }

# The PID of this prefix's wineserver: it works in
# /tmp/.wine-*/server-<device>-<inode of the prefix>.
our_wineserver() {
    local name dir
    name=$(printf 'server-%x-%x' "$(stat -c %d "$WINEPREFIX")" "$(stat -c %i "$WINEPREFIX")")
    for dir in /proc/[0-9]*; do
        [[ "$(cat "$dir/comm" 2>/dev/null)" == wineserver* ]] || continue
        [[ "$(readlink "$dir/cwd" 2>/dev/null)" == */"$name" ]] && { basename "$dir"; return 0; }
    done
    return 1
}
