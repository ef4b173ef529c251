"""The player's files under names in other letter case, «ПРОГРАММА.INI» and
«ИСТОРИЯ.TXT»: the program takes the stored width from the one, rebuilds it
in place, appends to the other, and makes no second pair beside them."""

import os

from harness import (HISTORY_NAME, LABEL_COLUMN_WIDTH, NAME_LINE, OLD_NAME_LINE, SETTINGS_NAME, Session, added_lines,
                     answer_name_prompt, check, end_run, run, settings_file)

UPPER_SETTINGS = SETTINGS_NAME.upper()
UPPER_HISTORY = HISTORY_NAME.upper()


def test(binary):
    with Session(binary, {UPPER_SETTINGS: b"dlinax=777\r\n", UPPER_HISTORY: OLD_NAME_LINE}) as s:
        s.start()
        game = s.wait_game_window()
        _, _, width, _ = s.geometry(game)
        check(width == 777 + LABEL_COLUMN_WIDTH, f"game window is {width} wide, not from the stored dlinax=777")
        check(s.read_file(UPPER_SETTINGS) == settings_file(dlinax="777"),
              f"{UPPER_SETTINGS} is {s.read_file(UPPER_SETTINGS)!r}")
        answer_name_prompt(s, "")
        lines = added_lines(s, UPPER_HISTORY, OLD_NAME_LINE, 1)
        check(len(lines) == 1 and NAME_LINE.fullmatch(lines[0]), f"history lines: {lines!r}")
        end_run(s, game)
        names = sorted(os.listdir(s.folder))
        check(names == sorted(["tirzelya", UPPER_SETTINGS, UPPER_HISTORY]), f"the folder holds {names}")
        check(s.reports() == [], f"standard error told {s.reports()}")


if __name__ == "__main__":
    run(test)
