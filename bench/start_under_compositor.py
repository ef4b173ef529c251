"""Starts the program again and again under openbox and picom on a loaded
machine (a busy loop on every core), and times each start from the process
to its name prompt on the screen. A start whose prompt does not come within
PROMPT_SECONDS is a hang: its threads' stacks are taken with gdb, kept in
the output, and the benchmark fails.

    python3 bench/start_under_compositor.py BINARY [SUMMARY] [STARTS]

STARTS (100 unless given) also comes from the environment variable STARTS.
"""

import os
import shutil
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))

from harness import (NAME_PROMPT_TITLE, SETTINGS_NAME, Session, TestFailure, exactly, settings_file,  # noqa: E402
                     wait_until)

PROMPT_SECONDS = 10


def stacks(pid):
    if not shutil.which("gdb"):
        return "(gdb is not installed)"
    result = subprocess.run(["gdb", "-p", str(pid), "-batch", "-ex", "thread apply all bt"], capture_output=True,
                            text=True, timeout=120)
    return result.stdout[-20000:]


def report_hang(s, what, process, others):
    """The stacks of every program on the display, for a start that hung."""
    print(f"{what}; the threads of each program on the display:")
    for name, pid in [("tirzelya", process.pid), ("Xvfb", s.xvfb.pid)] + others:
        print(f"--- {name} ({pid})")
        print(stacks(pid))
    print("--- its output")
    print(s.output(process)[-4000:])


def start_compositor(s):
    compositor = subprocess.Popen(["picom", "--backend", "xrender"], env=s.env, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
    # It takes the compositing selection at once, or ends.
    time.sleep(1)
    if compositor.poll() is not None:
        raise TestFailure("picom did not start")
    return compositor


def main():
    binary = sys.argv[1]
    summary = sys.argv[2] if len(sys.argv) > 2 else None
    starts = int(sys.argv[3] if len(sys.argv) > 3 else os.environ.get("STARTS", "100"))
    if not shutil.which("picom") or not shutil.which("openbox"):
        print("start_under_compositor skipped: picom or openbox is missing (scripts/debian-packages-tests.txt)")
        return 0
    load = [subprocess.Popen(["sh", "-c", "while :; do :; done"]) for _ in range(os.cpu_count() or 1)]
    times = []
    hung = []
    try:
        with Session(binary, {SETTINGS_NAME: settings_file()}, window_manager=True) as s:
            compositor = start_compositor(s)
            try:
                for start in range(starts):
                    process = s.start()
                    started = time.monotonic()
                    try:
                        prompt = wait_until(lambda: s.visible_windows(exactly(NAME_PROMPT_TITLE), process),
                                            PROMPT_SECONDS, interval=0.02)
                        what = f"start {start + 1}: no name prompt within {PROMPT_SECONDS} s"
                    except subprocess.TimeoutExpired:
                        prompt = None
                        what = f"start {start + 1}: the X server did not answer xdotool"
                    if prompt:
                        times.append((time.monotonic() - started) * 1000)
                    else:
                        hung.append(start)
                        report_hang(s, what, process,
                                    [("picom", compositor.pid), ("openbox", s.window_manager.pid)])
                    process.kill()
                    process.wait()
                    process.log.close()
                    s.processes.remove(process)
            finally:
                compositor.terminate()
                compositor.wait()
    finally:
        for busy in load:
            busy.kill()
            busy.wait()

    ordered = sorted(times)
    if ordered:
        p95 = ordered[min(len(ordered) - 1, int(0.95 * len(ordered)))]
        print(f"Starts under openbox and picom, {len(load)} busy loops: {len(times)} of {starts} showed the name "
              f"prompt; process start -> prompt median {statistics.median(ordered):.0f} ms, 95th percentile "
              f"{p95:.0f} ms, maximum {ordered[-1]:.0f} ms")
        if summary:
            with open(summary, "a") as f:
                f.write(f"compositor_start_prompt_median_ms: {statistics.median(ordered):.0f} ms\n")
                f.write(f"compositor_start_prompt_max_ms: {ordered[-1]:.0f} ms\n")
                f.write(f"compositor_start_hangs: {len(hung)}\n")
    return 1 if hung else 0


if __name__ == "__main__":
    sys.exit(main())
