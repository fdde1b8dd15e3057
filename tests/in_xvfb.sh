#!/usr/bin/env bash
# Runs COMMAND on an X screen of its own, 1024 x 768 at 24 bits, the screen every window test
# is written for, or of the size --screen gives (a scaled desktop needs room for larger
# windows), started as x_server.sh starts every one. What the programs on that screen would
# leave in the user's home stays in a folder of the run's own: a window manager's log in the
# cache, and the session bus that libdbus would otherwise start and note in ~/.dbus for the
# screen.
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
source "$(dirname "$0")/x_server.sh"
scratch=$(mktemp -d)
export XDG_CACHE_HOME=$scratch/cache
[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] ||
    export DBUS_SESSION_BUS_ADDRESS=unix:path=$scratch/no-session-bus
trap 'stop_x_server; rm -rf "$scratch"' EXIT
start_x_server "$screen"
export DISPLAY=$x_server_display
"$@"
