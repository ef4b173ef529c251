"""The program in a folder that cannot be written (a tmpfs of the test's own,
remounted read-only, so that root is refused too): it starts, plays a round
and ends with status 0, the folder holds the same entries with the same
bytes as before, and the two files are made and written in the user's data
folder instead, as for a fresh player there. When the data folder cannot be
made either, the program says so, takes the stored values beside it and
plays on without saving."""

import os

from harness import (GAME_TITLE, HISTORY_NAME, LOSS_LINE, NAME_LINE, SETTINGS_NAME, Session, Tmpfs,
                     answer_name_prompt, check, end_run, lose_round, run)

# Not in the rebuilt form, so a rewrite would show.
SETTINGS = "; мой файл\r\ndlinax=700\r\nms=200\r\n".encode("cp1251")
HISTORY = "Игрок :> 01.02.2024 10:15:07\r\n   Поражение! 523 миллисекунд!\r\n".encode("cp1251")
DEFAULT_SETTINGS = ("[Программа: Кварлонная тирзеля]\r\n\r\n[Настройки пользователя программы]\r\n"
                    "dlinax=600\r\ndlinay=500\r\ntim=7000\r\nms=350\r\n").encode("cp1251")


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
            game = s.wait_window(GAME_TITLE, timeout=20)
            answer_name_prompt(s, "")
            _, _, width, _ = s.geometry(game)
            check(width == 900, f"game window is {width} wide, not sized from the default dlinax=600")

            lose_round(s, game)
            end_run(s, game)
            check(snapshot(fs.path) == before, "the read-only folder changed")
            check(sorted(os.listdir(s.data_folder)) == sorted([SETTINGS_NAME, HISTORY_NAME]),
                  f"the data folder holds {sorted(os.listdir(s.data_folder))}")
            data = snapshot(s.data_folder)
            check(data[SETTINGS_NAME] == DEFAULT_SETTINGS, f"settings file is {data[SETTINGS_NAME]!r}")
            lines = data[HISTORY_NAME].split(b"\r\n")
            check(len(lines) == 3 and NAME_LINE.fullmatch(lines[0]) and LOSS_LINE.fullmatch(lines[1])
                  and lines[2] == b"", f"history holds {lines!r}")
            check("cannot be written" not in s.output(), f"the program said: {s.output()}")

            s.env["XDG_DATA_HOME"] = os.path.join(fs.path, "data")
            s.start()
            # The failed save of the settings costs its retries before the splash.
            game = s.wait_window(GAME_TITLE, timeout=20)
            answer_name_prompt(s, "")
            _, _, width, _ = s.geometry(game)
            check(width == 1000, f"game window is {width} wide, not sized from the stored dlinax=700")
            lose_round(s, game)
            end_run(s, game)
            check(snapshot(fs.path) == before, "the read-only folder changed")
            check("cannot be written" in s.output(), f"the program said nothing of it: {s.output()!r}")


if __name__ == "__main__":
    run(test)
