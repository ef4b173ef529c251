"""Without a display to show windows on, the game says so in one line on
standard error and exits with status 1, with no abort and no core dump:
when neither DISPLAY nor WAYLAND_DISPLAY is set, and when DISPLAY names an
X server nobody answers. tirzelya-stats needs no display at all."""

import os
import shutil
import subprocess
import tempfile

from harness import EXIT_TIMEOUT, check, run

FIXTURE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures", "history_cp1251.txt")


def unused_display():
    """An X display number with no server behind it."""
    number = 90
    while os.path.exists(f"/tmp/.X11-unix/X{number}") or os.path.exists(f"/tmp/.X{number}-lock"):
        number += 1
    return f":{number}"


def test(binary):
    folder = tempfile.mkdtemp(prefix="tirzelya-e2e-")
    try:
        # The program keeps its files beside itself; none may appear.
        copy = os.path.join(folder, "tirzelya")
        shutil.copy2(binary, copy)
        base = {k: v for k, v in os.environ.items()
                if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        # A core dump, were one made, would land in the folder.
        base.update(LC_ALL="C.UTF-8", XDG_RUNTIME_DIR=folder)
        display = unused_display()
        cases = [
            ("no variable", {}, "DISPLAY не задана, WAYLAND_DISPLAY не задана"),
            ("nobody answers", {"DISPLAY": display}, f"DISPLAY={display} не отвечает, WAYLAND_DISPLAY не задана"),
        ]
        for what, env, missing in cases:
            done = subprocess.run([copy], cwd=folder, env={**base, **env}, stdin=subprocess.DEVNULL,
                                  capture_output=True, timeout=EXIT_TIMEOUT)
            err = done.stderr.decode(errors="replace")
            check(done.returncode == 1, f"{what}: exit status {done.returncode}, standard error {err!r}")
            check(err == f"tirzelya: нет графического сеанса: {missing}\n", f"{what}: standard error {err!r}")
            check(done.stdout == b"", f"{what}: standard output {done.stdout!r}")
            check(sorted(os.listdir(folder)) == ["tirzelya"], f"{what}: left {sorted(os.listdir(folder))}")

        stats = os.path.join(os.path.dirname(binary), "tirzelya-stats")
        done = subprocess.run([stats, FIXTURE], env=base, stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=EXIT_TIMEOUT)
        check(done.returncode == 0 and "Всего".encode() in done.stdout,
              f"tirzelya-stats without a display: status {done.returncode}, {done.stderr[-200:]!r}")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    run(test)
