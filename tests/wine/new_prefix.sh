#!/usr/bin/env bash
# Makes PREFIX a new Wine prefix, as a first start on a new machine would find it, without
# the 20 s and 1.3 GB each first start costs: a copy of one template made once in PREFIX's
# folder (wineprefix-template). The copy shares the template's program files (DLLs,
# executables, language tables), which Wine only reads, through hard links; the files Wine
# writes in place (the registry, the .ini files) are its own. A template older than the
# installed Wine is made again. Then runs COMMAND, when one is given.
# Usage: new_prefix.sh PREFIX [COMMAND [ARGUMENT...]]
set -euo pipefail
case ${1:-} in
-h | --help) sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$0"; exit 0 ;;
-*) sed -n 's/^# Usage: /usage: /p' "$0" >&2; exit 2 ;;
esac
[ $# -gt 0 ] || { sed -n 's/^# Usage: /usage: /p' "$0" >&2; exit 2; }
prefix=$(realpath -m "$1")
shift
here=$(dirname "$(realpath "$0")")
wine_in_prefix=$here/../../scripts/wine-in-prefix
template=$(dirname "$prefix")/wineprefix-template
mkdir -p "$(dirname "$prefix")"

# Wine brings a prefix up to date when this stamp differs from its wine.inf's time.
current() {
    local inf=/usr/share/wine/wine.inf stamp=
    [[ -f $template/.update-timestamp ]] && read -r stamp _ <"$template/.update-timestamp"
    stamp=${stamp%$'\r'}
    [[ -n $stamp ]] && { [[ ! -f $inf ]] || [[ $stamp == "$(stat -c %Y "$inf")" ]]; }
}

(
    # Tests started at once wait for the one that makes the template.
    flock 9
    if [[ ! -f $template.made ]] || ! current; then
        rm -rf "$template" "$template.made"
        # The server is waited for, so that the registry is on disk before any copy.
        "$wine_in_prefix" "$template" wine wineboot --init </dev/null >/dev/null 2>&1
        "$wine_in_prefix" "$template" wineserver -w
        touch "$template.made"
    fi
) 9>"$template.lock"

"$wine_in_prefix" "$prefix" wineserver -k 2>/dev/null || true
rm -rf "$prefix"
cp -a --link "$template" "$prefix"
find "$prefix" -type f ! \( -iname '*.dll' -o -iname '*.exe' -o -iname '*.drv' -o -iname '*.sys' \
    -o -iname '*.nls' -o -iname '*.acm' -o -iname '*.cpl' -o -iname '*.ocx' -o -iname '*.vxd' \
    -o -iname '*.tlb' -o -iname '*.ds' \) -exec sh -c '
        for file; do cp -p "$file" "$file.copy" && mv -f "$file.copy" "$file"; done' sh {} +

[[ $# -eq 0 ]] || exec "$@"
