#!/usr/bin/env bash
# Runs one fuzz target for a bounded time. New inputs go to a working corpus in the build
# tree, never into the committed seeds; a crashing input is kept there as an artifact.
# Usage: run_fuzzer.sh FUZZER SEED_DIR WORK_DIR SECONDS
set -euo pipefail
case ${1:-} in
-h | --help) sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$0"; exit 0 ;;
-*) sed -n 's/^# Usage: /usage: /p' "$0" >&2; exit 2 ;;
esac
[ $# -eq 4 ] || { sed -n 's/^# Usage: /usage: /p' "$0" >&2; exit 2; }
fuzzer=$1 seeds=$2 work=$3 seconds=$4

rm -rf "$work"
mkdir -p "$work/corpus" "$work/artifacts"
# -timeout: one input that runs this long counts as a hang and fails the run.
exec "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$work/corpus" "$seeds"
