"""A settings value of ten megabytes of digits: the conversion error box
quotes only the value's start and shows at once, Enter closes it, the game
runs with the default width, and the rebuilt settings file keeps the value
as it was."""

import time

from harness import (GAME_TITLE, LABEL_COLUMN_WIDTH, SETTINGS_NAME, START_TIMEOUT, Session, answer_name_prompt, check,
                     end_run, exactly, run, settings_file)

DIGITS = "7" * (10 * 1024 * 1024)


def test(binary):
    with Session(binary, {SETTINGS_NAME: f"dlinax={DIGITS}\r\nms=200\r\n".encode("cp1251")}) as s:
        s.start()
        # The box comes while the game window is being made, before the splash;
        # it bears the application's title, as the game window does later.
        box = s.wait_window(exactly(GAME_TITLE), START_TIMEOUT)
        shown_after = time.monotonic() - s.started_at
        _, _, width, height = s.geometry(box)
        check(width < 1024 and height < 768, f"the error box is {width}x{height}")
        s.focus(box)
        s.key("Return")
        check(s.wait_gone(box, exactly(GAME_TITLE)), "Enter did not close the error box")

        game = s.wait_game_window()
        _, _, width, _ = s.geometry(game)
        check(width == 600 + LABEL_COLUMN_WIDTH, f"game window is {width} wide, not from the default 600")
        check(s.read_file(SETTINGS_NAME) == settings_file(dlinax=DIGITS, ms="200"),
              "the rebuilt settings file lost the value")
        answer_name_prompt(s, "")
        end_run(s, game)
        print(f"the error box showed {shown_after:.2f} s after the start")


if __name__ == "__main__":
    run(test)
