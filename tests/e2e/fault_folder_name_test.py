"""The program copied into a folder whose name is not valid UTF-8: it takes
the stored settings of that folder, rebuilds them there, writes its history
lines there, and puts nothing into the root folder."""

import os
import shutil
import tempfile

from harness import (HAND_EDITED_SETTINGS, HISTORY_NAME, LABEL_COLUMN_WIDTH, NAME_LINE, SETTINGS_NAME, Session,
                     added_lines, answer_name_prompt, check, end_run, run, settings_file)

# Bytes 0xFF 0xFE begin no UTF-8 character; the rest is «Игра» in code page 1251.
FOLDER_NAME = os.fsdecode(b"\xff\xfe-\xc8\xe3\xf0\xe0")


def root_entries():
    """What the root folder holds under the program's two file names."""
    return {name: os.lstat(os.path.join("/", name)) if os.path.lexists(os.path.join("/", name)) else None
            for name in (SETTINGS_NAME, HISTORY_NAME)}


def test(binary):
    base = tempfile.mkdtemp(prefix="tirzelya-e2e-")
    folder = os.path.join(base, FOLDER_NAME)
    os.mkdir(folder)
    try:
        before = root_entries()
        with Session(binary, {SETTINGS_NAME: HAND_EDITED_SETTINGS}, folder=folder) as s:
            s.start()
            game = s.wait_game_window()
            _, _, width, _ = s.geometry(game)
            check(width == 700 + LABEL_COLUMN_WIDTH, f"game window is {width} wide, not from the stored dlinax=700")
            check(s.read_file(SETTINGS_NAME) == settings_file(dlinax="700", ms="200"),
                  f"settings file is {s.read_file(SETTINGS_NAME)!r}")
            answer_name_prompt(s, "")
            lines = added_lines(s, HISTORY_NAME, b"", 1)
            check(len(lines) == 1 and NAME_LINE.fullmatch(lines[0]), f"history lines: {lines!r}")
            end_run(s, game)
            check(s.reports() == [], f"standard error told {s.reports()}")
        check(root_entries() == before, "the root folder changed")
    finally:
        shutil.rmtree(base, ignore_errors=True)


if __name__ == "__main__":
    run(test)
