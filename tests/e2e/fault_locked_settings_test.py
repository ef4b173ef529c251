"""A settings file held exclusively by another process for the whole run: the
program starts once its retries are spent, runs with the defaults, leaves
the file byte for byte as it was, and still records its rounds."""

import fcntl
import os

from harness import (HISTORY_NAME, LABEL_COLUMN_WIDTH, OLD_NAME_LINE, SETTINGS_NAME, Session, answer_name_prompt,
                     check, check_name_and_loss_added, end_run, lose_round, run)

SETTINGS = "; мой файл\r\ndlinax=800\r\ndlinay=450\r\nms=200\r\n".encode("cp1251")
HISTORY = OLD_NAME_LINE


def test(binary):
    with Session(binary, {SETTINGS_NAME: SETTINGS, HISTORY_NAME: HISTORY}) as s:
        with open(os.path.join(s.folder, SETTINGS_NAME), "rb") as held:
            fcntl.flock(held, fcntl.LOCK_EX | fcntl.LOCK_NB)
            s.start()
            game = s.wait_game_window()
            answer_name_prompt(s, "")
            _, _, width, _ = s.geometry(game)
            check(width == 600 + LABEL_COLUMN_WIDTH, f"game window is {width} wide, not from the default 600")

            lose_round(s, game)
            check_name_and_loss_added(s, HISTORY)
            end_run(s, game)
            check(s.read_file(SETTINGS_NAME) == SETTINGS, f"settings file is {s.read_file(SETTINGS_NAME)!r}")
            check(sorted(os.listdir(s.folder)) == sorted(["tirzelya", SETTINGS_NAME, HISTORY_NAME]),
                  f"the folder holds {sorted(os.listdir(s.folder))}")


if __name__ == "__main__":
    run(test)
