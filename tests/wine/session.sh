#!/usr/bin/env bash
# A Wine session shared by the tests of one prefix, so they can run in parallel: one X screen
# and one persistent wineserver for all of them (a start then costs about 2 s, not the 12 s
# of a first one, and the prefix is made once, not by racing starts), with Wine's desktop held
# up between the tests by HOLDER (hold_desktop_win32.cpp).
#   session.sh start PREFIX HOLDER   makes the prefix anew (new_prefix.sh), starts the screen,
#                                    server and holder
#   session.sh stop PREFIX           ends them
# Usage: session.sh start PREFIX HOLDER | stop PREFIX
# scripts/wine-in-prefix sends every run in PREFIX to the session's screen.
set -euo pipefail
case ${1:-} in
start | stop) [ $# -ge 2 ] && [[ $2 != -* ]] || { echo "usage: session.sh start|stop PREFIX" >&2; exit 2; } ;;
-h | --help) sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$0"; exit 0 ;;
*) echo "usage: session.sh start|stop PREFIX" >&2; exit 2 ;;
esac
action=$1
prefix=$(realpath -m "$2")
here=$(dirname "$(realpath "$0")")
wine_in_prefix=$here/../../scripts/wine-in-prefix
source "$here/../x_server.sh"

stop() {
    "$wine_in_prefix" "$prefix" wineserver -k 2>/dev/null || true
    if [[ -s $prefix.xvfb-pid ]]; then
        kill "$(<"$prefix.xvfb-pid")" 2>/dev/null || true
    fi
    rm -f "$prefix.display" "$prefix.xvfb-pid"
}

case $action in
start)
    stop  # a run that was cut short may have left its session behind
    "$here/new_prefix.sh" "$prefix"
    # Detached from the test's output, or ctest would wait for the server to end.
    start_x_server 1024x768 --detached
    echo "$x_server_pid" >"$prefix.xvfb-pid"
    # Whole, or not at all, to scripts/wine-in-prefix that reads it.
    echo "${x_server_display#:}" >"$prefix.display-new"
    mv "$prefix.display-new" "$prefix.display"
    # The server first, so that it is the persistent one; then the prefix's start.
    "$wine_in_prefix" "$prefix" wineserver -p </dev/null >/dev/null 2>&1
    "$wine_in_prefix" "$prefix" wine wineboot --init </dev/null >/dev/null 2>&1
    setsid "$wine_in_prefix" "$prefix" wine "$3" </dev/null >/dev/null 2>&1 &
    ;;
stop)
    stop
    ;;
*)
    echo "usage: session.sh start|stop PREFIX" >&2
    exit 2
    ;;
esac
