# Sourced by the scripts that take the source as a whole, from the top of the source. It may be
# a clone, or a source archive unpacked, with no .git and perhaps no git installed: then its
# files are taken as they are.

# Whether the source is a clone of its own that git can read (not an archive unpacked inside
# some other repository).
velmora_is_clone() {
    command -v git >/dev/null && [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$(pwd -P)" ]
}

# The time the release records, in seconds: the last commit's. An archive's files carry the
# commit's time (git archive and the forges' downloads write it), so there the newest file's.
velmora_source_epoch() {
    if velmora_is_clone; then
        git log -1 --format=%ct
    else
        find . \( -path ./build -o -path ./dist -o -path ./.git \) -prune -o -type f \
            -printf '%T@\n' | sort -n | tail -n 1 | cut -d. -f1
    fi
}

# Writes the source to FILE as a tar archive: a clone's last commit, or the files as they are
# without build trees and packages.
velmora_source_tar() {
    if velmora_is_clone; then
        [ -z "$(git status --porcelain --untracked-files=no)" ] ||
            echo "$(basename "$0"): the last commit is taken; changes not committed are not in it" >&2
        git archive --format=tar HEAD >"$1"
    else
        tar -c -f "$1" --exclude=./build --exclude=./dist --exclude=./.git .
    fi
}
