# shellcheck shell=bash
# Sourced by the harnesses of the nested compositors (mutter/in_mutter.sh, kwin/in_kwin.sh),
# inside in_private_x11.sh's namespaces: the session's own home, runtime and cache folders,
# and the X server the compositor's window shows on, room for a monitor of 1024 x 768 logical
# pixels at the scale asked for.
#   start_nested_host SCALE
#       sets scratch (the session's folder), width and height (the monitor in device pixels),
#       exports NESTED_HOST_DISPLAY and NESTED_SCALE; the server and the folder go when the
#       caller exits

start_nested_host() {
    local scale=$1
    scratch=$(mktemp -d)
    export XDG_RUNTIME_DIR=$scratch/runtime XDG_CACHE_HOME=$scratch/cache HOME=$scratch/home
    mkdir -m 700 "$XDG_RUNTIME_DIR" "$HOME"
    unset WAYLAND_DISPLAY DISPLAY XAUTHORITY
    width=$((1024 * scale)) height=$((768 * scale))
    # shellcheck source=tests/x_server.sh
    source "$(dirname "${BASH_SOURCE[0]}")/../x_server.sh"
    trap 'stop_x_server; rm -rf "$scratch"' EXIT
    start_x_server "$((width + 64))x$((height + 64))"
    NESTED_HOST_DISPLAY=$x_server_display
    export NESTED_HOST_DISPLAY NESTED_SCALE=$scale
}
