#!/bin/sh
# The program with no display it can reach, as in a session whose X server has gone: it says
# so in its own one line and ends with status 1, not with an abort nor with Qt's advice to
# reinstall, whichever display was named.
# Usage: no_display_test.sh VELMORA
set -u
case ${1:-} in
-h | --help) sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$0"; exit 0 ;;
-*) sed -n 's/^# Usage: /usage: /p' "$0" >&2; exit 2 ;;
esac
[ $# -eq 1 ] || { sed -n 's/^# Usage: /usage: /p' "$0" >&2; exit 2; }
velmora=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
chmod 700 "$home"
for displays in "DISPLAY=:987" "WAYLAND_DISPLAY=wayland-987" \
    "DISPLAY=:987 WAYLAND_DISPLAY=wayland-987" ""; do
    status=0
    # shellcheck disable=SC2086  # the displays are separate assignments
    env -i HOME="$home" XDG_RUNTIME_DIR="$home" $displays "$velmora" 2>"$home/stderr" ||
        status=$?
    if [ "$status" -ne 1 ] || [ "$(wc -l <"$home/stderr")" -ne 1 ] ||
        ! grep -q '^velmora: no display could be reached' "$home/stderr"
    then
        echo "with ${displays:-no display}: status $status, and on standard error:"
        cat "$home/stderr"
        exit 1
    fi
done
echo "no reachable display: status 1 and the program's own line alone, every time"
