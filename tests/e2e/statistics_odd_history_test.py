"""The statistics window over a history path that holds no regular file:
a named pipe, a link to /dev/zero. Neither blocks nor runs on: F3 shows the
window each time, Alt+F4 closes it, and the program ends at once."""

import os

from harness import HISTORY_NAME, Session, answer_name_prompt, check, end_run, exactly, run

STATISTICS_TITLE = "Статистика"


def show_and_close_statistics(s, game):
    s.focus(game)
    s.key("F3")
    window = s.wait_window(exactly(STATISTICS_TITLE))
    s.focus(window)
    s.key("alt+F4")
    check(s.wait_gone(window, exactly(STATISTICS_TITLE)), "Alt+F4 did not close the statistics window")


def test(binary):
    for kind, make in (("a named pipe", os.mkfifo), ("a link to /dev/zero", lambda path: os.symlink("/dev/zero", path))):
        with Session(binary) as s:
            make(os.path.join(s.folder, HISTORY_NAME))
            s.start()
            game = s.wait_game_window()
            answer_name_prompt(s, "")
            # Twice: the first reading must not hold up the second showing.
            for _ in range(2):
                show_and_close_statistics(s, game)
            end_run(s, game)
            check(os.path.exists(os.path.join(s.folder, HISTORY_NAME)), f"{kind}: the history entry went away")


if __name__ == "__main__":
    run(test)
