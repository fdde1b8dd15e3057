#!/usr/bin/env bash
# Runs the end-to-end suite in a fresh Wine prefix on a fresh 1024 x 768 X screen, so that
# every run starts like a first start on a new machine. With VELMORA_E2E_DPI set, the prefix's
# screen has that many dots per inch (LogPixels), as a user's display settings would give it.
# Usage: run_in_xvfb.sh PREFIX E2E_EXE VELMORA_EXE [gtest arguments]
set -euo pipefail
case ${1:-} in
-h | --help) sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$0"; exit 0 ;;
-*) sed -n 's/^# Usage: /usage: /p' "$0" >&2; exit 2 ;;
esac
[ $# -ge 3 ] || { sed -n 's/^# Usage: /usage: /p' "$0" >&2; exit 2; }
prefix=$1 e2e=$2 velmora=$3
shift 3

here=$(dirname "$(realpath "$0")")
"$here/../wine/new_prefix.sh" "$prefix"
source "$here/../../scripts/wine-in-prefix" "$prefix"
exec "$here/../in_xvfb.sh" \
    bash -c 'if [[ -n ${VELMORA_E2E_DPI:-} ]]; then
                 wine reg add "HKCU\\Control Panel\\Desktop" /v LogPixels /t REG_DWORD \
                     /d "$VELMORA_E2E_DPI" /f >/dev/null
             fi
             wine "$0" "$@"; status=$?; wineserver -k 2>/dev/null || true; exit $status' \
    "$e2e" "$velmora" "$@"
