#!/usr/bin/env bash
# Empties the given build folders but keeps the game's own files in them:
# "Программа.ini" and "История.txt" hold a player's settings and history,
# which outlive any build. A folder left with neither goes entirely.
set -euo pipefail
export LC_ALL=C
settings='Программа.ini'
history='История.txt'

for dir in "$@"; do
    [ -n "$dir" ] || continue
    if [ -L "$dir" ]; then
        rm -f -- "$dir"
        continue
    fi
    [ -d "$dir" ] || continue
    # A slip in BUILD_DIR must not empty the sources or the whole disk.
    if [ "$(cd -- "$dir" && pwd -P)" = / ] || [ -e "$dir/CMakeLists.txt" ]; then
        echo "clean: '$dir' is not a build folder; left as it is" >&2
        exit 1
    fi
    find "$dir" -mindepth 1 -depth ! -type d ! -name "$settings" ! -name "$history" -delete
    find "$dir" -mindepth 1 -depth -type d -empty -delete
    rmdir -- "$dir" 2>/dev/null || echo "clean: kept the game's files in $dir"
done
