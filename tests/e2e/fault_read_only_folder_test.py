"""The program in a folder that cannot be written (a tmpfs of the test's own,
remounted read-only, so that root is refused too): it starts, takes the
stored values, plays a round and ends with status 0, and the folder holds
the same entries with the same bytes as before."""

import os

from harness import (GAME_TITLE, HISTORY_NAME, SETTINGS_NAME, Session, Tmpfs, answer_name_prompt, check,
                     end_run, lose_round, run)

# Not in the rebuilt form, so a rewrite would show.
SETTINGS = "; мой файл\r\ndlinax=700\r\nms=200\r\n".encode("cp1251")
HISTORY = "Игрок :> 01.02.2024 10:15:07\r\n   Поражение! 523 миллисекунд!\r\n".encode("cp1251")


def snapshot(folder):
    result = {}
    for name in os.listdir(folder):
        with open(os.path.join(folder, name), "rb") as f:
            result[name] = f.read()
    return result


def test(binary):
    with Tmpfs(os.path.getsize(binary) + (1 << 20)) as fs:
        with Session(binary, {SETTINGS_NAME: SETTINGS, HISTORY_NAME: HISTORY}, folder=fs.path) as s:
            fs.remount_read_only()
            before = snapshot(fs.path)
            s.start()
            # The failed save of the settings costs its retries before the splash.
            game = s.wait_window(GAME_TITLE, timeout=20)
            answer_name_prompt(s, "")
            _, _, width, _ = s.geometry(game)
            check(width == 1000, f"game window is {width} wide, not sized from the stored dlinax=700")

            lose_round(s, game)
            end_run(s, game)
            check(snapshot(fs.path) == before, "the read-only folder changed")


if __name__ == "__main__":
    run(test)
