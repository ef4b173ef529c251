#!/usr/bin/env bash
# Builds and runs the benchmarks against the built program, under a private
# Xvfb server (the Wayland one under a private headless sway), each in a
# temporary folder, and ends with one summary block: one figure a line,
# "name: value unit".
#
#   bash bench/run.sh [BUILD_DIR]
#
# BENCHMARKS="settings_size_bench huge_field_bench" runs only those named.
# GAME=/path/to/tirzelya measures another build's program with this build's
# benchmarks (the figures before and after a change to the game).
set -uo pipefail

build=$(cd "${1:-build}" && pwd)
game=$(realpath "${GAME:-$build/tirzelya}")
[ -x "$game" ] || { echo "no program at $game: build it first" >&2; exit 1; }
cmake --build "$build" --target benchmarks -j "${JOBS:-2}" >/dev/null || {
    echo "the benchmarks did not build (are the X11, XTest, Damage and Composite headers installed?)" >&2
    exit 1
}

work=$(mktemp -d "${TMPDIR:-/tmp}/tirzelya-bench-XXXXXX")
xvfb_pid=
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# Our own X server; it names its display on the descriptor we give it.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    grep -q . "$work/display" 2>/dev/null && break
    sleep 0.05
done
display=$(head -n1 "$work/display")
[ -n "$display" ] || { echo "Xvfb did not start" >&2; exit 1; }

export DISPLAY=":$display"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
export XDG_RUNTIME_DIR="$work/runtime"
# The user's own choices (the random delay) stay out of the figures.
export XDG_CONFIG_HOME="$work/config"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export TMPDIR="$work"
summary="$work/summary.txt"
: >"$summary"

failed=()
# run_bench NAME ARGS...: a copy of the program in its own folder, since
# those linking the game write its files beside themselves.
run_bench() {
    local name=$1
    shift
    if [ -n "${BENCHMARKS:-}" ] && [[ " $BENCHMARKS " != *" $name "* ]]; then
        return
    fi
    mkdir "$work/$name"
    cp "$build/bench/$name" "$work/$name/"
    if ! (cd "$work/$name" && "./$name" "$summary" "$@"); then
        failed+=("$name")
    fi
}

# The Wayland benchmark in a headless sway of its own: a 60 Hz output, run
# as `nobody` when we are root (sway refuses root), in a folder that user
# owns under /tmp, with a private XDG_RUNTIME_DIR. Skipped with one line
# when sway or the benchmark is missing; every wait is bounded.
run_wayland_bench() {
    local name=wayland_reaction_bench
    if [ -n "${BENCHMARKS:-}" ] && [[ " $BENCHMARKS " != *" $name "* ]]; then
        return
    fi
    if ! command -v sway >/dev/null || [ ! -x "$build/bench/$name" ]; then
        echo "$name skipped: sway or the Wayland client libraries are missing (scripts/debian-packages-*.txt)"
        return
    fi
    local session user=() status=0
    session=$(mktemp -d /tmp/tirzelya-wayland-bench-XXXXXX)
    mkdir -m 700 "$session/runtime"
    cp "$build/bench/$name" "$game" "$session/"
    printf '%s\n' "output HEADLESS-1 mode 1024x768@60Hz" "xwayland disable" "default_border none" \
        >"$session/sway.conf"
    if [ "$(id -u)" = 0 ]; then
        chown -R nobody:nogroup "$session"
        user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    fi
    local env=(env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$session" LC_ALL=C.UTF-8 TMPDIR="$session"
               XDG_RUNTIME_DIR="$session/runtime" XDG_CONFIG_HOME="$session/config"
               XDG_CACHE_HOME="$session/cache" XDG_DATA_HOME="$session/data")
    "${user[@]}" "${env[@]}" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        sway -c "$session/sway.conf" >"$session/sway.log" 2>&1 &
    local sway_pid=$! display=
    for _ in $(seq 200); do
        display=$(cd "$session/runtime" && ls wayland-[0-9] 2>/dev/null | head -n1)
        [ -n "$display" ] && break
        kill -0 "$sway_pid" 2>/dev/null || break
        sleep 0.05
    done
    if [ -z "$display" ]; then
        echo "$name: sway did not start:" >&2
        tail -n 20 "$session/sway.log" >&2
        status=1
    else
        (cd "$session" && timeout --kill-after=10 900 "${user[@]}" "${env[@]}" WAYLAND_DISPLAY="$display" \
            "./$name" "$session/summary.txt" "$session/$(basename "$game")" ${WAYLAND_ROUNDS:-}) || status=1
        [ -f "$session/summary.txt" ] && cat "$session/summary.txt" >>"$summary"
    fi
    kill "$sway_pid" 2>/dev/null && wait "$sway_pid" 2>/dev/null
    rm -rf "$session"
    [ $status = 0 ] || failed+=("$name")
}

cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n1)
echo "Benchmarks on $(nproc) cores ($cpu), $(uname -sr), load average $(cut -d' ' -f1-3 /proc/loadavg)"
run_bench reaction_bench "$game"
# picom in three configurations on the same Xvfb, started by the benchmark.
if command -v picom >/dev/null; then
    run_bench compositor_reaction_bench "$game" ${COMPOSITOR_ROUNDS:-}
else
    echo "compositor_reaction_bench skipped: picom is missing (scripts/debian-packages-tests.txt)"
fi
run_bench tick_bench
run_bench startup_close_bench "$game"
run_bench resources_bench "$game"
run_bench append_bench
run_bench stats_bench "$build/tirzelya-stats"
run_bench settings_size_bench "$game"
run_bench huge_field_bench "$game"
run_wayland_bench
# Starts under openbox and picom on a loaded machine: each must show the name
# prompt within 10 s (STARTS, 100 unless set).
if [ -z "${BENCHMARKS:-}" ] || [[ " $BENCHMARKS " == *" start_under_compositor "* ]]; then
    python3 "$(dirname "$0")/start_under_compositor.py" "$game" "$summary" || failed+=(start_under_compositor)
fi

echo
echo "Summary"
order=(reaction_error_median_ms reaction_error_p95_ms reaction_error_max_ms reaction_fallbacks
       reaction_error_loaded_median_ms reaction_error_loaded_p95_ms reaction_error_loaded_max_ms
       reaction_loaded_fallbacks tick_interval_p95_dev_ms fade_ms
       idle_cpu_percent rss_welcome_mb rss_after_200_rounds_mb rss_growth_mb rss_mb append_ratio_100mb stats_100mb_ratio
       stats_10m_distinct_peak_rss_mb splash_ms
       settings_60mb_empty_lines_splash_ms settings_60mb_empty_lines_peak_rss_mb
       settings_300mb_text_splash_ms settings_300mb_text_peak_rss_mb
       field_600x500_peak_rss_mb field_8192x8192_peak_rss_mb huge_field_extra_mb
       compositor_start_prompt_median_ms compositor_start_prompt_max_ms compositor_start_hangs)
for setup in bare xrender xrender_vsync glx; do
    for load in idle loaded; do
        order+=("compositor_reaction_error_${setup}_${load}_median_ms" "compositor_reaction_error_${setup}_${load}_p95_ms"
                "compositor_reaction_error_${setup}_${load}_max_ms")
    done
    [ "$setup" = bare ] || order+=("compositor_overlay_released_${setup}")
done
for way in frameclock damage; do
    for load in idle loaded; do
        order+=("wayland_reaction_error_${way}_${load}_median_ms" "wayland_reaction_error_${way}_${load}_p95_ms"
                "wayland_reaction_error_${way}_${load}_max_ms" "wayland_reaction_fallbacks_${way}_${load}")
    done
done
for name in "${order[@]}"; do
    grep "^$name: " "$summary"
done
# Figures outside the usual list (other round counts) follow.
grep -v -E "^($(IFS='|'; echo "${order[*]}")): " "$summary"

if [ ${#failed[@]} -gt 0 ]; then
    echo "failed: ${failed[*]}" >&2
    exit 1
fi
