#!/usr/bin/env bash
# Runs COMMAND in a Plasma Wayland session as Plasma starts one, with kwin_wayland nested in a
# window of an Xvfb screen of its own: the environment is the one Plasma's own start-up
# (startplasma-wayland, which the session file plasmawayland.desktop starts) hands its
# compositor, and COMMAND is the session's program that KWin starts, in place of Plasma's
# shell, with what KWin adds (WAYLAND_DISPLAY, DISPLAY and XAUTHORITY of its XWayland).
# KWin's XWayland takes the first free display from :0 whatever it is told, so all of it runs
# in namespaces of its own (in_private_x11.sh), where no other X server can be met.
# kwin_wayland carries a file capability, which a process in a user namespace may not take
# on: a copy of it without one is run.
# COMMAND gets NESTED_HOST_DISPLAY (the Xvfb, for pointer input and pictures) and
# NESTED_SCALE besides.
# Usage: in_kwin.sh [--scale=1|2] COMMAND [ARGUMENT...]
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
[ $# -gt 0 ] || { echo "usage: in_kwin.sh [--scale=1|2] COMMAND [ARGUMENT...]" >&2; exit 2; }
session_file=/usr/share/wayland-sessions/plasmawayland.desktop
if ! command -v kwin_wayland >/dev/null || ! command -v startplasma-wayland >/dev/null ||
    ! command -v Xwayland >/dev/null || [ ! -f "$session_file" ]; then
    echo "Skipped: kwin_wayland, Plasma's Wayland session or Xwayland is not installed" \
        "(scripts/setup installs them)."
    exit 77
fi

if [ -z "${VELMORA_PRIVATE_X11:-}" ]; then
    exec "$(dirname "$0")/../in_private_x11.sh" "$0" --scale="$scale" "$@"
fi

# shellcheck source=tests/e2e/nested_host.sh
source "$(dirname "$0")/../nested_host.sh"
start_nested_host "$scale"

# What Plasma's start-up hands its compositor: it starts kwin_wayland_wrapper from the PATH,
# which here writes down its environment and stops the start-up there.
mkdir "$scratch/start-up"
cat >"$scratch/start-up/kwin_wayland_wrapper" <<WRAPPER
#!/bin/sh
env -0 >"$scratch/plasma-environment"
kill -TERM "\$PPID"
WRAPPER
chmod +x "$scratch/start-up/kwin_wayland_wrapper"
start_up=$(sed -n 's/^Exec=//p' "$session_file")
# shellcheck disable=SC2086  # the session file's command line, as a display manager splits it
PATH=$scratch/start-up:$PATH timeout 30 dbus-run-session -- $start_up \
    >"$scratch/start-up.log" 2>&1 || true
[ -s "$scratch/plasma-environment" ] ||
    { echo "in_kwin.sh: Plasma's start-up did not start its compositor; its log:" >&2
      cat "$scratch/start-up.log" >&2; exit 1; }
# What it added to, or changed in, the environment it was given (the bus it ran on is gone).
plasma=()
while IFS= read -r -d '' variable; do
    name=${variable%%=*}
    case $name in PATH | PWD | SHLVL | _ | DBUS_SESSION_BUS_ADDRESS) continue ;; esac
    # No shell variable can have another name (an exported function's, say).
    [[ $name =~ ^[A-Za-z_][A-Za-z0-9_]*$ ]] || continue
    [ "${!name-}" = "${variable#*=}" ] && [ -n "${!name+set}" ] && continue
    plasma+=("$variable")
done <"$scratch/plasma-environment"
# A display manager names the session by its session file.
plasma+=("XDG_SESSION_DESKTOP=$(basename "$session_file" .desktop)")

cp /usr/bin/kwin_wayland "$scratch/kwin_wayland"
printf '%q ' "$@" >"$scratch/command"
# KWin's session program: the command, with the session's environment. KWin keeps what its
# programs print to itself, so the command's output and status are handed back in files.
cat >"$scratch/session" <<SESSION
#!/bin/sh
status=0
eval "\$(cat "$scratch/command")" >"$scratch/output" 2>&1 || status=\$?
echo "\$status" >"$scratch/status"
SESSION
chmod +x "$scratch/session"
dbus-run-session -- env "${plasma[@]}" "$scratch/kwin_wayland" \
    --x11-display "$NESTED_HOST_DISPLAY" --width 1024 --height 768 --scale "$scale" \
    --xwayland --no-lockscreen --no-global-shortcuts --no-kactivities \
    --exit-with-session="$scratch/session" >"$scratch/kwin.log" 2>&1 || true
cat "$scratch/output" 2>/dev/null || true
if [ ! -s "$scratch/status" ]; then
    echo "in_kwin.sh: KWin did not run the session; its log:" >&2
    tail -20 "$scratch/kwin.log" >&2
    exit 1
fi
exit "$(<"$scratch/status")"
