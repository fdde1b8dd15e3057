#!/usr/bin/env bash
# Runs one fuzz target for a bounded time. New inputs go to a working corpus in the build
# tree, never into the committed seeds; a crashing input is kept there as an artifact.
# Usage: run_fuzzer.sh FUZZER SEED_DIR WORK_DIR SECONDS
set -euo pipefail
fuzzer=$1 seeds=$2 work=$3 seconds=$4

rm -rf "$work"
mkdir -p "$work/corpus" "$work/artifacts"
# -timeout: one input that runs this long counts as a hang and fails the run.
exec "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$work/corpus" "$seeds"
