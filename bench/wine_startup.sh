#!/usr/bin/env bash
# Times Velmora.exe's start under Wine against a bare borderless window of the same size and
# prints both ratios (time to the first pixels on the screen, peak memory of the process).
#
#   bench/wine_startup.sh [--runs N] [--settle-ms MS]
#
# Needs both build trees (scripts/build): build/windows for Velmora.exe and the bare window,
# build/linux for the X client that times them. Runs in an Xvfb of its own, with a Wine
# prefix of its own (build/windows/wineprefix-bench, made anew from the tree's template) and
# one persistent wineserver for every start, so no run pays for starting Wine's server or its
# desktop. Run it on a quiet machine.
set -euo pipefail
if [ "${1:-}" != --inside-x ]; then
    for argument in "$@"; do
        case $argument in
        -h | --help) sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$0"; exit 0 ;;
        esac
    done
    # The options the timing client takes, each with its number.
    arguments=("$@")
    for ((i = 0; i < ${#arguments[@]}; i += 2)); do
        case ${arguments[i]} in
        --runs | --settle-ms) [[ ${arguments[i + 1]:-} =~ ^[0-9]+$ ]] && continue ;;
        esac
        echo "usage: bench/wine_startup.sh [--runs N] [--settle-ms MS]" >&2
        exit 2
    done
fi
cd "$(dirname "$0")/.."
root=$PWD

client=$root/build/linux/bench/velmora_wine_startup_bench
program=$root/build/windows/src/Velmora.exe
bare=$root/build/windows/bench/velmora_bare_window.exe
for file in "$client" "$program" "$bare"; do
    [ -x "$file" ] || { echo "wine_startup.sh: $file is missing: run scripts/build" >&2; exit 2; }
done

if [ "${1:-}" != --inside-x ]; then
    exec "$root/tests/in_xvfb.sh" "$0" --inside-x "$@"
fi
shift

# A new prefix from the Windows tree's template, which the tests' prefixes share.
"$root/tests/wine/new_prefix.sh" "$root/build/windows/wineprefix-bench"
source "$root/scripts/wine-in-prefix" "$root/build/windows/wineprefix-bench"
# The prefix's server stays up for every start and goes when the benchmark ends.
trap 'wineserver -k 2>/dev/null || true' EXIT
wineserver -p
wine wineboot -i >/dev/null 2>&1
# Keeps Wine's desktop process up between the starts, so that none of them starts it anew.
wine "$bare" --hold-desktop &
sleep 2
"$client" "$@" "$program" "$bare"
