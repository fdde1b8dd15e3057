#!/usr/bin/env bash
# The one way the tests start an X server of their own: Xvfb at 24 bits, no TCP, on a display
# it picks itself (-displayfd), so that servers started in parallel never race for one as
# `xvfb-run -a` can; it writes the display only once it takes connections, which is what is
# waited for.
#
# Sourced (in_xvfb.sh, the compositor harnesses, the Wine session):
#   start_x_server WIDTHxHEIGHT [--detached]
#       sets x_server_pid and x_server_display (":N"), or says why not on stderr and returns 1;
#       --detached starts it in a session of its own, which outlives the caller's output
#   stop_x_server      ends it and waits for it
# Run (a test program that needs a server it can take away): writes the display number into
# DISPLAY_FILE once the server answers, and lasts as long as the server; SIGTERM ends both.
# Usage: x_server.sh WIDTHxHEIGHT DISPLAY_FILE

start_x_server() {
    local screen=$1 detach=() file
    [[ ${2:-} == --detached ]] && detach=(setsid)
    file=$(mktemp) || return 1
    "${detach[@]}" Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$file" \
        </dev/null >/dev/null 2>&1 &
    x_server_pid=$!
    for _ in $(seq 200); do
        [[ -s $file ]] && break
        if ! kill -0 "$x_server_pid" 2>/dev/null; then
            rm -f "$file"
            echo "${0##*/}: Xvfb did not start" >&2
            return 1
        fi
        sleep 0.05
    done
    if [[ ! -s $file ]]; then
        rm -f "$file"
        echo "${0##*/}: Xvfb gave no display" >&2
        return 1
    fi
    x_server_display=:$(<"$file")
    rm -f "$file"
}

stop_x_server() {
    [[ -n ${x_server_pid:-} ]] || return 0
    kill "$x_server_pid" 2>/dev/null
    wait "$x_server_pid" 2>/dev/null
    x_server_pid=
}

if [[ ${BASH_SOURCE[0]} == "$0" ]]; then
    set -euo pipefail
    case ${1:-} in
    -h | --help) sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$0"; exit 0 ;;
    -*) sed -n 's/^# Usage: /usage: /p' "$0" >&2; exit 2 ;;
    esac
    [ $# -eq 2 ] || { sed -n 's/^# Usage: /usage: /p' "$0" >&2; exit 2; }
    trap stop_x_server EXIT
    trap 'exit 143' TERM
    start_x_server "$1"
    echo "${x_server_display#:}" >"$2"
    wait "$x_server_pid"
fi
