"""A folder where the history file belongs: the program leaves the folder and
what it holds as they were, plays a round and ends with status 0; the
settings file is still kept."""

import os

from harness import (DEFAULT_SETTINGS, HISTORY_NAME, OLD_NAME_LINE, SETTINGS_NAME, Session, answer_name_prompt,
                     check, end_run, lose_round, run)

SETTINGS = DEFAULT_SETTINGS
INSIDE = "записка.txt"
INSIDE_BYTES = OLD_NAME_LINE


def test(binary):
    with Session(binary, {SETTINGS_NAME: SETTINGS}) as s:
        history = os.path.join(s.folder, HISTORY_NAME)
        os.mkdir(history)
        with open(os.path.join(history, INSIDE), "wb") as f:
            f.write(INSIDE_BYTES)
        entries = sorted(os.listdir(s.folder))

        s.start()
        game = s.wait_game_window()
        # Each line the program cannot append costs its retries.
        answer_name_prompt(s, "")
        lose_round(s, game)
        end_run(s, game)

        check(os.path.isdir(history), "the history folder is gone")
        check(os.listdir(history) == [INSIDE], f"the history folder holds {os.listdir(history)}")
        with open(os.path.join(history, INSIDE), "rb") as f:
            check(f.read() == INSIDE_BYTES, "a file in the history folder changed")
        check(sorted(os.listdir(s.folder)) == entries, f"the folder holds {sorted(os.listdir(s.folder))}")
        check(s.read_file(SETTINGS_NAME) == SETTINGS, f"settings file is {s.read_file(SETTINGS_NAME)!r}")


if __name__ == "__main__":
    run(test)
