"""The user's configuration as a dead copy, another program or a stranger
leaves it, on the real program.

Its lock: a fresh empty lock file, a day-old lock of a process gone in a
folder no one may write, a folder and a pipe in the lock's place. F6
answers at once in each: the history has its mode line within a second,
the choice is kept where the folder takes it, and the game goes on.

The file itself: a sparse gigabyte, and a link to a shell profile. The
name prompt comes as usual without reading it whole (the copy's peak memory
is that of a copy without the file), F6 answers, and the file is left byte
for byte, the link a link, with one line on standard error for each."""

import os
import time

from harness import (SETTINGS_NAME, Session, Skipped, Tmpfs, check, end_run, enter_game, history_lines, lose_round,
                     run, settings_file, wait_until)

RANDOM_LINE = "   Задержка случайная: от 3000 до 6000 миллисекунд"
SETTINGS = settings_file(tim="3000", ms="500")
# F6 is answered within this, however the lock was left.
ANSWER_SECONDS = 1
PROFILE = (b"# ~/.profile: executed by the command interpreter for login shells.\n"
           b"if [ -n \"$BASH_VERSION\" ]; then\n    . \"$HOME/.bashrc\"\nfi\nexport PATH=\"$HOME/bin:$PATH\"\n")
GIGABYTE = 1 << 30


def configuration_folder(s):
    return os.path.dirname(s.configuration_file)


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except (FileNotFoundError, NotADirectoryError):
        return None


def answers_f6(s, game, what):
    """F6, then the mode line in the history within ANSWER_SECONDS; then a
    round to its loss screen and the end of the run."""
    pressed = time.monotonic()
    s.key("F6")
    answered = wait_until(lambda: RANDOM_LINE in history_lines(s), ANSWER_SECONDS, interval=0.01)
    check(answered, f"{what}: no mode line {time.monotonic() - pressed:.1f} s after F6: {history_lines(s)}")
    lose_round(s, game)
    end_run(s, game)


def stale_lock(lock):
    with open(lock, "w") as f:
        f.write("999999\ntirzelya\nelsewhere\n")
    day_ago = time.time() - 24 * 3600
    os.utime(lock, (day_ago, day_ago))


def lock_cases(binary):
    cases = (
        ("a fresh empty lock", lambda lock: open(lock, "w").close()),
        ("a folder in the lock's place", os.mkdir),
        ("a pipe in the lock's place", os.mkfifo),
    )
    for what, make in cases:
        with Session(binary, {SETTINGS_NAME: SETTINGS}) as s:
            os.makedirs(configuration_folder(s))
            make(s.configuration_file + ".lock")
            game, _, _ = enter_game(s)
            answers_f6(s, game, what)
            check(read(s.configuration_file) == b"[General]\nrandomDelay=true\n",
                  f"{what}: configuration {read(s.configuration_file)!r}")
            check(s.reports() == [], f"{what}: standard error told {s.reports()}")

    # A folder no one may write, even root: a read-only file system.
    try:
        read_only_lock_case(binary)
    except Skipped as reason:
        print(f"a read-only folder not tried: {reason}")


def read_only_lock_case(binary):
    what = "a day-old lock of a process gone in a read-only folder"
    with Tmpfs("1m") as fs, Session(binary, {SETTINGS_NAME: SETTINGS}) as s:
        s.program_env["XDG_CONFIG_HOME"] = fs.path
        folder = os.path.join(fs.path, "org.tirzelya.Tirzelya")
        os.mkdir(folder)
        stale_lock(os.path.join(folder, "tirzelya.conf.lock"))
        fs.remount_read_only()
        game, _, _ = enter_game(s)
        answers_f6(s, game, what)
        check(os.listdir(folder) == ["tirzelya.conf.lock"], f"{what}: the folder holds {os.listdir(folder)}")
        reports = s.reports()
        check(len(reports) == 1 and reports[0].startswith(f"tirzelya: не сохранён «{folder}/tirzelya.conf» (")
              and reports[0].endswith("); выбор задержки действует до выхода из игры"),
              f"{what}: standard error told {reports}")


def peak_memory_kib(s):
    with open(f"/proc/{s.process.pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def file_cases(binary):
    # The peak memory of a copy that reads no configuration, to compare with.
    with Session(binary, {SETTINGS_NAME: SETTINGS}) as s:
        enter_game(s)
        plain_peak = peak_memory_kib(s)

    profile_folder = None
    cases = ("a sparse gigabyte", "a link to a shell profile")
    for what in cases:
        with Session(binary, {SETTINGS_NAME: SETTINGS}) as s:
            os.makedirs(configuration_folder(s))
            if what == "a sparse gigabyte":
                with open(s.configuration_file, "wb") as f:
                    f.write(b"[General]\nrandomDelay=true\n")
                    f.truncate(GIGABYTE)
                why = "больше 65536 байт"
            else:
                profile_folder = os.path.join(s.private, "home")
                os.mkdir(profile_folder)
                profile = os.path.join(profile_folder, ".profile")
                with open(profile, "wb") as f:
                    f.write(PROFILE)
                os.symlink(profile, s.configuration_file)
                why = "это не файл настроек игры"
            before = os.lstat(s.configuration_file)
            game, _, _ = enter_game(s)
            peak = peak_memory_kib(s)
            check(peak < plain_peak + 16 * 1024, f"{what}: peak memory {peak} KiB, {plain_peak} KiB without it")
            answers_f6(s, game, what)

            after = os.lstat(s.configuration_file)
            check((after.st_mode, after.st_ino, after.st_size, after.st_mtime_ns)
                  == (before.st_mode, before.st_ino, before.st_size, before.st_mtime_ns),
                  f"{what}: the entry changed")
            if what == "a sparse gigabyte":
                with open(s.configuration_file, "rb") as f:
                    check(f.read(64) == b"[General]\nrandomDelay=true\n" + bytes(37), f"{what}: its start changed")
            else:
                check(read(profile) == PROFILE, f"the profile holds {read(profile)!r}")
                check(os.readlink(s.configuration_file) == profile, "the link leads elsewhere")
            check(sorted(os.listdir(configuration_folder(s))) == ["tirzelya.conf"],
                  f"{what}: the folder holds {os.listdir(configuration_folder(s))}")
            path = s.configuration_file
            check(s.reports() == [f"tirzelya: не прочитан «{path}» ({why}); задержка перекраски постоянная",
                                  f"tirzelya: не сохранён «{path}» ({why}); выбор задержки действует до выхода из игры"],
                  f"{what}: standard error told {s.reports()}")


def test(binary):
    lock_cases(binary)
    file_cases(binary)


if __name__ == "__main__":
    run(test)
