"""The program on a full disk (a tmpfs of the test's own, filled to its last
byte): the settings and history files keep every byte, no part of a line
is written, the game plays on, and once there is room again its lines land
whole."""

import os

from harness import (HISTORY_NAME, LABEL_COLUMN_WIDTH, LOSS_LINE, OLD_NAME_LINE, SETTINGS_NAME, Session, Tmpfs,
                     added_lines, answer_name_prompt, check, end_run, lines_after, lose_round, run, settings_file)

PAGE = 4096
SETTINGS = settings_file(dlinax="700")


def history():
    """Old lines that leave ten bytes free in the file's last page, so the
    next line starts to fit and then meets the full disk."""
    lines = OLD_NAME_LINE + ("   Поражение! 523 миллисекунд!\r\n" * 100).encode("cp1251")
    lines += b"#" * (PAGE - 10 - len(lines) % PAGE - 2) + b"\r\n"
    assert len(lines) % PAGE == PAGE - 10
    return lines


def test(binary):
    old_history = history()
    size = (os.path.getsize(binary) // PAGE + 1) * PAGE + 64 * 1024
    with Tmpfs(size) as fs:
        with Session(binary, {SETTINGS_NAME: SETTINGS, HISTORY_NAME: old_history}, folder=fs.path) as s:
            fs.fill("filler")
            entries = sorted(os.listdir(fs.path))
            s.start()
            game = s.wait_game_window()
            answer_name_prompt(s, "")
            _, _, width, _ = s.geometry(game)
            check(width == 700 + LABEL_COLUMN_WIDTH, f"game window is {width} wide, not sized from the stored dlinax=700")

            lose_round(s, game)
            check(lines_after(s.read_file(HISTORY_NAME), old_history) == [], "a line was written on a full disk")
            check(s.read_file(SETTINGS_NAME) == SETTINGS, f"settings file is {s.read_file(SETTINGS_NAME)!r}")
            check(sorted(os.listdir(fs.path)) == entries, f"the folder holds {sorted(os.listdir(fs.path))}")

            os.remove(os.path.join(fs.path, "filler"))
            lose_round(s, game)
            lines = added_lines(s, HISTORY_NAME, old_history, 1)
            check(len(lines) == 1 and LOSS_LINE.fullmatch(lines[0]), f"lines added with room: {lines!r}")
            end_run(s, game)
            check(s.read_file(SETTINGS_NAME) == SETTINGS, f"settings file is {s.read_file(SETTINGS_NAME)!r}")


if __name__ == "__main__":
    run(test)
