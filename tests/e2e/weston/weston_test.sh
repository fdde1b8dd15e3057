#!/usr/bin/env bash
# The Linux program started in a weston session with its XWayland, as weston starts its
# programs: weston 10 with its X11 backend in a window of an Xvfb screen of its own, and this
# script as weston's autolaunched program, with what weston sets (WAYLAND_DISPLAY, DISPLAY,
# WESTON_CONFIG_FILE), or through XWayland where QT_QPA_PLATFORM=xcb asks for it. weston 10
# shows an X11 tool window only at drawing that reaches it after its window manager took the
# window on (without, only once another X11 window mapped): the main window must show on its
# own, with no other window, soon after the start. weston's XWayland takes the first free
# display from :0, so all of it runs in namespaces of its own (in_private_x11.sh).
# Usage: [QT_QPA_PLATFORM=xcb] weston_test.sh VELMORA [SCREENSHOT_FOLDER]
set -euo pipefail
case ${1:-} in
-h | --help) sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$0"; exit 0 ;;
-*) sed -n 's/^# Usage: /usage: /p' "$0" >&2; exit 2 ;;
esac
[ $# -gt 0 ] || { sed -n 's/^# Usage: /usage: /p' "$0" >&2; exit 2; }
velmora=$1 screenshots=${2:-}

if [ -z "${WESTON_CONFIG_FILE+set}" ]; then
    # Outside the session: start one, with this script as its program.
    if ! command -v weston >/dev/null || ! command -v Xwayland >/dev/null; then
        echo "Skipped: weston or Xwayland is not installed (scripts/setup installs both)."
        exit 77
    fi
    if [ -z "${VELMORA_PRIVATE_X11:-}" ]; then
        exec "$(dirname "$0")/../in_private_x11.sh" "$0" "$@"
    fi
    scratch=$(mktemp -d)
    export XDG_RUNTIME_DIR=$scratch/runtime XDG_CACHE_HOME=$scratch/cache HOME=$scratch/home
    mkdir -m 700 "$XDG_RUNTIME_DIR" "$HOME"
    unset WAYLAND_DISPLAY DISPLAY XAUTHORITY
    source "$(dirname "$0")/../../x_server.sh"
    trap 'stop_x_server; rm -rf "$scratch"' EXIT
    start_x_server 1088x832
    host=$x_server_display
    # A black desktop without a panel; weston ends when its program does.
    printf '%s\n' "[core]" "xwayland=true" "[shell]" "background-color=0xff000000" \
        "panel-position=none" "[autolaunch]" "path=$scratch/program" "watch=true" \
        >"$scratch/weston.ini"
    printf '#!/bin/sh\nVELMORA_TEST_HOST=%s exec %q %q %q >%q 2>&1\n' "$host" "$(realpath "$0")" \
        "$velmora" "$screenshots" "$scratch/output" >"$scratch/program"
    chmod +x "$scratch/program"
    DISPLAY=$host weston --backend=x11-backend.so --use-pixman --width=1024 --height=768 \
        --config="$scratch/weston.ini" >"$scratch/weston.log" 2>&1 || true
    cat "$scratch/output" 2>/dev/null || { echo "weston ran no program; its log:" >&2
                                           tail -20 "$scratch/weston.log" >&2; exit 1; }
    grep -q '^weston_test: passed' "$scratch/output"
    exit
fi

# In the session.
home=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null; rm -rf "$home"' EXIT
shot=$home/shot.png
started=$(date +%s%N)
HOME=$home "$velmora" 2>"$home/stderr" &
pid=$!
# The desktop is black: the window has shown once a good part of the screen is not.
shown=
while [ $(( ($(date +%s%N) - started) / 1000000 )) -lt 5000 ]; do
    import -display "$VELMORA_TEST_HOST" -window root "$shot" 2>/dev/null || continue
    lit=$(convert "$shot" -threshold 1% -format '%[fx:mean]' info:)
    if awk -v lit="$lit" 'BEGIN { exit !(lit > 0.05) }'; then
        shown=$(( ($(date +%s%N) - started) / 1000000 ))
        break
    fi
    sleep 0.1
done
if [ -n "$screenshots" ]; then
    mkdir -p "$screenshots"
    cp "$shot" "$screenshots/weston_main_${QT_QPA_PLATFORM:-session}.png"
fi
if [ -z "$shown" ]; then
    echo "weston_test: FAILED: the main window did not show within 5 s"
    exit 1
fi
echo "weston_test: the main window showed $shown ms after the start"
# The session's own choice on weston is native Wayland: no X11 window of the program's.
x11=$(xwininfo -root -tree 2>/dev/null | grep -c '"Form1"' || true)
if [ -z "${QT_QPA_PLATFORM:-}" ] && [ "$x11" -ne 0 ]; then
    echo "weston_test: FAILED: a weston session got the window through XWayland"
    exit 1
fi
if [ -s "$home/stderr" ]; then
    echo "weston_test: FAILED: the program wrote on standard error:"
    cat "$home/stderr"
    exit 1
fi
echo "weston_test: passed"
