#!/usr/bin/env bash
# Prints, each ended by a NUL, every C and C++ source and header of ours
# under the source folder given (the current one by default), relative to
# it: the files git knows there, tracked or new and not ignored, or outside
# a git checkout every such file in the code folders. Never a build folder's.
set -euo pipefail
cd "${1:-.}"
folders=()
for folder in app bench fuzz game history platform storage tests ui; do
    [ -d "$folder" ] && folders+=("$folder")
done
[ ${#folders[@]} -gt 0 ] || exit 0

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard -- "${folders[@]}"
else
    find "${folders[@]}" -type f -print0
fi | while IFS= read -r -d '' file; do
    # A file deleted but not yet committed is still listed by git.
    case $file in
    *.cpp | *.h | *.c) if [ -f "$file" ]; then printf '%s\0' "$file"; fi ;;
    esac
done
