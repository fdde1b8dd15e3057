#!/usr/bin/env bash
# Runs COMMAND beside a nested mutter, as a GNOME Wayland session would have it: mutter in a
# window of an Xvfb screen of its own, with its own XWayland, in a D-Bus session of its own.
# mutter's XWayland takes the first free display from :0 whatever it is told, so all of it runs
# in namespaces of its own (in_private_x11.sh), where no other X server can be met.
# COMMAND gets NESTED_HOST_DISPLAY (the Xvfb, for pointer input and pictures), WAYLAND_DISPLAY
# (mutter's socket, by its path), DISPLAY and XAUTHORITY (its XWayland), NESTED_SCALE, and
# what a GNOME session sets for its programs.
# Usage: in_mutter.sh [--scale=1|2] COMMAND [ARGUMENT...]
set -euo pipefail

scale=1
if [[ ${1:-} == --scale=* ]]; then
    scale=${1#--scale=}
    shift
fi
case ${1:-} in
-h | --help) sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$0"; exit 0 ;;
-*) sed -n 's/^# Usage: /usage: /p' "$0" >&2; exit 2 ;;
esac
[ $# -gt 0 ] || { echo "usage: in_mutter.sh [--scale=1|2] COMMAND [ARGUMENT...]" >&2; exit 2; }
if ! command -v mutter >/dev/null || ! command -v Xwayland >/dev/null; then
    echo "Skipped: mutter or Xwayland is not installed (scripts/setup installs both)."
    exit 77
fi

if [ -z "${VELMORA_PRIVATE_X11:-}" ]; then
    exec "$(dirname "$0")/../in_private_x11.sh" "$0" --scale="$scale" "$@"
fi

# shellcheck source=tests/e2e/nested_host.sh
source "$(dirname "$0")/../nested_host.sh"
start_nested_host "$scale"

export MUTTER_DEBUG_DUMMY_MODE_SPECS=${width}x${height}
export MUTTER_DEBUG_DUMMY_MONITOR_SCALES=$scale
run_session() {
    DISPLAY=$NESTED_HOST_DISPLAY mutter --nested --wayland >"$scratch/mutter.log" 2>&1 &
    local mutter=$!
    # Ready once its Wayland socket, its XWayland's socket and the XWayland's key are there.
    for _ in $(seq 300); do
        kill -0 "$mutter" 2>/dev/null || break
        local socket auth x
        socket=$(find "$XDG_RUNTIME_DIR" -maxdepth 1 -name 'wayland-*' ! -name '*.lock' | head -1)
        auth=$(find "$XDG_RUNTIME_DIR" -maxdepth 1 -name '.mutter-Xwaylandauth.*' | head -1)
        x=$(find /tmp/.X11-unix -name 'X*' ! -name "X${NESTED_HOST_DISPLAY#:}" | sort | head -1)
        if [ -n "$socket" ] && [ -n "$auth" ] && [ -n "$x" ] &&
            DISPLAY=:${x##*/X} XAUTHORITY=$auth xprop -root _NET_SUPPORTING_WM_CHECK >/dev/null 2>&1
        then
            # What GNOME's settings daemon tells X11 programs of a scaled monitor.
            if [ "$NESTED_SCALE" -gt 1 ]; then
                DISPLAY=:${x##*/X} XAUTHORITY=$auth xprop -root -f RESOURCE_MANAGER 8s \
                    -set RESOURCE_MANAGER "Xft.dpi:	$((96 * NESTED_SCALE))"
            fi
            status=0
            # What GNOME's session (gnome-session, from its session file's DesktopNames) sets
            # for its programs besides mutter's displays.
            XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=$socket \
                DISPLAY=:${x##*/X} XAUTHORITY=$auth "$@" || status=$?
            kill "$mutter" 2>/dev/null
            wait "$mutter" 2>/dev/null || true
            return "$status"
        fi
        sleep 0.1
    done
    echo "in_mutter.sh: mutter did not start; its log:" >&2
    cat "$scratch/mutter.log" >&2
    return 1
}
export -f run_session
export scratch
dbus-run-session -- bash -c 'run_session "$@"' run_session "$@"
