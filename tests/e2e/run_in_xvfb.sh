#!/usr/bin/env bash
# Runs the end-to-end suite in a fresh Wine prefix on a fresh 1024 x 768 X screen, so that
# every run starts like a first start on a new machine. With VELMORA_E2E_DPI set, the prefix's
# screen has that many dots per inch (LogPixels), as a user's display settings would give it.
# With VELMORA_E2E_SHELL set, the suite runs on Wine's own desktop with its shell (explorer's
# taskbar); explorer passes on no exit status, so the suite's report says how it went.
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
             if [[ -n ${VELMORA_E2E_SHELL:-} ]]; then
                 report=$(mktemp --suffix=.xml)
                 wine explorer /desktop=shell,1024x768 "$0" "$@" \
                     --gtest_output="xml:$(winepath -w "$report")"
                 status=1
                 if grep -q "<testsuites tests=\"[1-9][0-9]*\" failures=\"0\"" "$report" &&
                     grep -q "<testsuites .* errors=\"0\"" "$report" &&
                     ! grep -q "result=\"skipped\"" "$report"; then
                     status=0
                 fi
                 rm -f "$report"
             else
                 wine "$0" "$@"; status=$?
             fi
             wineserver -k 2>/dev/null || true; exit $status' \
    "$e2e" "$velmora" "$@"
