#!/usr/bin/env bash
# Runs the end-to-end suite in a fresh Wine prefix on a fresh 1024 x 768 X screen, so that
# every run starts like a first start on a new machine.
# Usage: run_in_xvfb.sh PREFIX E2E_EXE VELMORA_EXE [gtest arguments]
set -euo pipefail
prefix=$1 e2e=$2 velmora=$3
shift 3

rm -rf "$prefix"
export WINEPREFIX=$prefix
exec xvfb-run -a -s "-screen 0 1024x768x24" \
    bash -c 'wine "$0" "$@"; status=$?; wineserver -k 2>/dev/null || true; exit $status' \
    "$e2e" "$velmora" "$@"
