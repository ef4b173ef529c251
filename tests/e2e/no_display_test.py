"""Without a display to show windows on, the game says so in one line on
standard error and exits with status 1, with no abort and no core dump:
when neither DISPLAY nor WAYLAND_DISPLAY is set, and when DISPLAY names an
X server nobody answers. --help and --version answer on the terminal with
status 0 and no display; an unknown option or a stray argument says so and
ends with status 2. tirzelya-stats needs no display at all."""

import os
import re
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

        version = os.environ.get("TIRZELYA_VERSION", "")
        calls = [
            (["--help"], 0, lambda out: out.startswith("Использование: tirzelya [--help | --version]\n")
             and "F2 — новая игра" in out and "tirzelya-stats" in out, ""),
            (["-h"], 0, lambda out: out.startswith("Использование: tirzelya "), ""),
            (["--version"], 0, lambda out: re.fullmatch(r"tirzelya \d+\.\d+\.\d+\n", out)
             and (not version or out == f"tirzelya {version}\n"), ""),
            (["--bogus"], 2, lambda out: out == "",
             "tirzelya: неизвестный ключ «--bogus»\nПодробнее: tirzelya --help\n"),
            (["-style", "fusion"], 2, lambda out: out == "",
             "tirzelya: неизвестный ключ «-style»\nПодробнее: tirzelya --help\n"),
            (["file.txt"], 2, lambda out: out == "",
             "tirzelya: лишний аргумент «file.txt»\nПодробнее: tirzelya --help\n"),
            (["--help", "--bogus"], 2, lambda out: out == "",
             "tirzelya: неизвестный ключ «--bogus»\nПодробнее: tirzelya --help\n"),
            (["--help", "--version"], 2, lambda out: out == "",
             "tirzelya: ключи --help и --version даются по одному\nПодробнее: tirzelya --help\n"),
        ]
        for args, status, good_out, err_wanted in calls:
            # A display nobody answers: were a window tried, the run would end with status 1.
            done = subprocess.run([copy] + args, cwd=folder, env={**base, "DISPLAY": display},
                                  stdin=subprocess.DEVNULL, capture_output=True, timeout=EXIT_TIMEOUT)
            out, err = done.stdout.decode(errors="replace"), done.stderr.decode(errors="replace")
            check(done.returncode == status and good_out(out) and err == err_wanted,
                  f"tirzelya {' '.join(args)}: status {done.returncode}, output {out!r}, standard error {err!r}")
            check(sorted(os.listdir(folder)) == ["tirzelya"], f"{args}: left {sorted(os.listdir(folder))}")

        stats = os.path.join(os.path.dirname(binary), "tirzelya-stats")
        done = subprocess.run([stats, FIXTURE], env=base, stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=EXIT_TIMEOUT)
        check(done.returncode == 0 and "Всего".encode() in done.stdout,
              f"tirzelya-stats without a display: status {done.returncode}, {done.stderr[-200:]!r}")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    run(test)
