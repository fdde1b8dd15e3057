#!/usr/bin/env bash
# Runs a Windows test program under Wine in PREFIX and passes on its output and status.
# The output goes through a file: Wine hands a program's standard handles to processes of the
# session that outlive it (its desktop, its services), and a test's own pipe held open by them
# would keep ctest waiting for the test long after it ended.
# A PREFIX not there yet (the build's first listing of the tests) is made by new_prefix.sh.
# Usage: run.sh PREFIX PROGRAM.exe [ARGUMENT...]
set -uo pipefail
case ${1:-} in
-h | --help) sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$0"; exit 0 ;;
-*) sed -n 's/^# Usage: /usage: /p' "$0" >&2; exit 2 ;;
esac
[ $# -ge 2 ] || { sed -n 's/^# Usage: /usage: /p' "$0" >&2; exit 2; }
here=$(dirname "$(realpath "$0")")
[[ -f $1/system.reg ]] || "$here/new_prefix.sh" "$1" || exit 1
source "$here/../../scripts/wine-in-prefix" "$1"
shift

output=$(mktemp)
trap 'rm -f "$output"' EXIT
wine "$@" </dev/null >"$output" 2>&1
status=$?
cat "$output"
exit $status
