#!/usr/bin/env bash
# Fails when a C or C++ file of ours is not laid out as clang-format lays it
# out (.clang-format), naming each place; `make format` rewrites them.
#
#   format_test.sh SOURCE_DIR [FILE...]   every file of ours, or only these
set -euo pipefail
source_dir=$1
shift
command -v clang-format >/dev/null || {
    echo "clang-format is missing (scripts/debian-packages-tests.txt)"
    exit 1
}
cd "$source_dir"
if [ $# -gt 0 ]; then
    printf '%s\0' "$@"
else
    bash scripts/cpp-sources.sh
fi | xargs -0 -r -n 24 -P "$(nproc)" clang-format --dry-run --Werror || {
    echo "Not laid out as .clang-format says: make format rewrites them"
    exit 1
}
