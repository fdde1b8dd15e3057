#!/usr/bin/env bash
# Runs COMMAND in a mount and network namespace of its own, where /tmp/.X11-unix is empty and
# no other X server can be reached or met: a compositor whose XWayland takes the first free
# display from :0, whatever it is told, takes one there without racing the X servers that
# other tests start at the same time.
# Usage: in_private_x11.sh COMMAND [ARGUMENT...]
set -euo pipefail
case ${1:-} in
-h | --help) sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$0"; exit 0 ;;
-*) sed -n 's/^# Usage: /usage: /p' "$0" >&2; exit 2 ;;
esac
[ $# -gt 0 ] || { echo "usage: in_private_x11.sh COMMAND [ARGUMENT...]" >&2; exit 2; }

if [ -z "${VELMORA_PRIVATE_X11:-}" ]; then
    if [ "$(id -u)" -eq 0 ]; then
        VELMORA_PRIVATE_X11=root exec unshare -mn "$0" "$@"
    fi
    # Anyone else makes them as root of a user namespace of its own, then becomes itself
    # again there, so that what runs inside sees its own user, as it would outside.
    VELMORA_PRIVATE_X11="$(id -u):$(id -g)" exec unshare -r -mn "$0" "$@"
fi
# Open to every user, as the real one is: a compositor may run its XWayland as another. On a
# machine where no X server ever ran, the folder itself is not there yet.
[ -d /tmp/.X11-unix ] || mkdir -m 1777 /tmp/.X11-unix
mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix
# The copies of other programs' FUSE mounts this namespace began with are let go: each would
# keep its file system's server serving after its own unmount, and whoever stops that server
# waits for it to end. The table writes a blank or backslash of a path as \ooo; the innermost
# first. Mounts a user namespace inherited cannot be let go, and stay.
awk '$3 ~ /^fuse(blk|\.|$)/ { print $2 }' /proc/self/mounts | tac | while read -r place; do
    umount -l "$(printf '%b' "${place//\\/\\0}")" 2>/dev/null || true
done
if [ "$VELMORA_PRIVATE_X11" != root ]; then
    exec unshare -U --map-user="${VELMORA_PRIVATE_X11%:*}" --map-group="${VELMORA_PRIVATE_X11#*:}" \
        "$@"
fi
exec "$@"
