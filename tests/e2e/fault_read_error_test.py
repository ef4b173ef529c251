"""A settings file whose reads fail with EIO (the fault library makes it so):
the program runs with the defaults, leaves every byte of the file as it
was for the next start, still records its lines, and tells on standard
error, once, that the file could not be read."""

import os

from harness import (HAND_EDITED_SETTINGS, HISTORY_NAME, LABEL_COLUMN_WIDTH, OLD_NAME_LINE, SETTINGS_NAME, Session,
                     answer_name_prompt, check, check_name_and_loss_added, end_run, lose_round, run)


def test(binary):
    with Session(binary, {SETTINGS_NAME: HAND_EDITED_SETTINGS, HISTORY_NAME: OLD_NAME_LINE}) as s:
        settings = os.path.realpath(os.path.join(s.folder, SETTINGS_NAME))
        s.preload_faults(eio_path=settings)
        s.start()
        game = s.wait_game_window()
        _, _, width, _ = s.geometry(game)
        check(width == 600 + LABEL_COLUMN_WIDTH, f"game window is {width} wide, not from the default 600")

        answer_name_prompt(s, "")
        lose_round(s, game)
        check_name_and_loss_added(s, OLD_NAME_LINE)
        end_run(s, game)

        check(s.read_file(SETTINGS_NAME) == HAND_EDITED_SETTINGS, f"settings file is {s.read_file(SETTINGS_NAME)!r}")
        check(sorted(os.listdir(s.folder)) == sorted(["tirzelya", SETTINGS_NAME, HISTORY_NAME]),
              f"the folder holds {sorted(os.listdir(s.folder))}")
        expected = [f"tirzelya: не прочитан «{settings}» (ошибка ввода-вывода); файл оставлен как есть"]
        check(s.reports() == expected, f"standard error told {s.reports()}")


if __name__ == "__main__":
    run(test)
