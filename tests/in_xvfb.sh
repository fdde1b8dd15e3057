#!/usr/bin/env bash
# Runs COMMAND on an X screen of its own, 1024 x 768 at 24 bits, the screen every window test
# is written for, or of the size --screen gives (a scaled desktop needs room for larger windows). The server picks a free display itself (-displayfd), so tests started in
# parallel never race for one as `xvfb-run -a` can. What the programs on that screen would leave
# in the user's home stays in a folder of the run's own: a window manager's log in the cache,
# and the session bus that libdbus would otherwise start and note in ~/.dbus for the screen.
# Usage: in_xvfb.sh [--screen=WIDTHxHEIGHT] COMMAND [ARGUMENT...]
set -euo pipefail

screen=1024x768
if [[ ${1:-} == --screen=* ]]; then
    screen=${1#--screen=}
    shift
fi

case ${1:-} in
-h | --help) sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$0"; exit 0 ;;
-*) sed -n 's/^# Usage: /usage: /p' "$0" >&2; exit 2 ;;
esac
scratch=$(mktemp -d)
display_file=$scratch/display
export XDG_CACHE_HOME=$scratch/cache
[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] ||
    export DBUS_SESSION_BUS_ADDRESS=unix:path=$scratch/no-session-bus
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$display_file" </dev/null \
    >/dev/null 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -rf "$scratch"' EXIT
for _ in $(seq 200); do
    [[ -s $display_file ]] && break
    kill -0 "$server" 2>/dev/null || { echo "in_xvfb.sh: Xvfb did not start" >&2; exit 1; }
    sleep 0.05
done
[[ -s $display_file ]] || { echo "in_xvfb.sh: Xvfb gave no display" >&2; exit 1; }
export DISPLAY=:$(<"$display_file")
"$@"
