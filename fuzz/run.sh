#!/usr/bin/env bash
# Runs every fuzz target built in the given build folder for a bounded time.
# New inputs go to a scratch corpus; the committed corpus is only read,
# unless FUZZ_MERGE=1: then the new inputs that widen coverage are merged
# into it, to be looked at and committed.
set -euo pipefail
build=${1:-build-fuzz}
seconds=${2:-60}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1
export LSAN_OPTIONS=suppressions=$here/../tests/support/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

status=0
for fuzzer in "$build"/fuzz/fuzz_*; do
    name=$(basename "$fuzzer")
    case "$name" in *_replay) continue ;; esac
    [ -f "$fuzzer" ] && [ -x "$fuzzer" ] || continue
    target=${name#fuzz_}
    mkdir -p "$scratch/$target"
    echo "== $target: $seconds s"
    if ! "$fuzzer" "$scratch/$target" "$here/corpus/$target" \
            -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
            -artifact_prefix="$build/fuzz/$target-" -print_final_stats=1 2>"$scratch/$target.log"; then
        tail -n 40 "$scratch/$target.log"
        echo "FAILED: $target (the input that failed is in $build/fuzz/)"
        status=1
    else
        grep -E 'stat::number_of_executed_units|cov:' "$scratch/$target.log" | tail -n 2
        if [ "${FUZZ_MERGE:-0}" = 1 ]; then
            "$fuzzer" -merge=1 -timeout=10 -rss_limit_mb=2048 "$here/corpus/$target" "$scratch/$target" \
                2>"$scratch/$target.merge.log"
            grep -E 'MERGE-OUTER: [0-9]+ new files' "$scratch/$target.merge.log" || true
        fi
    fi
done
exit $status
