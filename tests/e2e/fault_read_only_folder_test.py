"""The program in a folder that cannot be written (a tmpfs of the test's own,
remounted read-only, so that root is refused too): it starts, plays a round
and ends with status 0, the folder holds the same entries with the same
bytes as before, and the two files are made and written in the user's data
folder instead, as for a fresh player there, as one line says. When the data
folder cannot be made either, the program takes the stored values beside it, plays on without
saving, and standard error tells once why, once that the settings were not
saved and once that history lines were lost, with the paths and the reason."""

import os

from harness import (DEFAULT_SETTINGS, HAND_EDITED_SETTINGS, HISTORY_NAME, LABEL_COLUMN_WIDTH, LOSS_LINE,
                     NAME_LINE, OLD_NAME_LINE, SETTINGS_NAME, Session, Tmpfs, answer_name_prompt, check, end_run,
                     lose_round, run)

SETTINGS = HAND_EDITED_SETTINGS
HISTORY = OLD_NAME_LINE + "   Поражение! 523 миллисекунд!\r\n".encode("cp1251")


def snapshot(folder):
    result = {}
    for name in os.listdir(folder):
        with open(os.path.join(folder, name), "rb") as f:
            result[name] = f.read()
    return result


def play_a_round(s, field_width, whose, folder, before):
    """A run with one lost round; the window is sized from field_width, and
    the read-only folder stays as it was."""
    s.start()
    game = s.wait_game_window()
    answer_name_prompt(s, "")
    _, _, width, _ = s.geometry(game)
    check(width == field_width + LABEL_COLUMN_WIDTH,
          f"game window is {width} wide, not sized from {whose} dlinax={field_width}")
    lose_round(s, game)
    end_run(s, game)
    check(snapshot(folder) == before, "the read-only folder changed")


def test(binary):
    with Tmpfs(os.path.getsize(binary) + (1 << 20)) as fs:
        with Session(binary, {SETTINGS_NAME: SETTINGS, HISTORY_NAME: HISTORY}, folder=fs.path) as s:
            fs.remount_read_only()
            before = snapshot(fs.path)
            play_a_round(s, 600, "the default", fs.path, before)
            check(sorted(os.listdir(s.data_folder)) == sorted([SETTINGS_NAME, HISTORY_NAME]),
                  f"the data folder holds {sorted(os.listdir(s.data_folder))}")
            data = snapshot(s.data_folder)
            check(data[SETTINGS_NAME] == DEFAULT_SETTINGS, f"settings file is {data[SETTINGS_NAME]!r}")
            lines = data[HISTORY_NAME].split(b"\r\n")
            check(len(lines) == 3 and NAME_LINE.fullmatch(lines[0]) and LOSS_LINE.fullmatch(lines[1])
                  and lines[2] == b"", f"history holds {lines!r}")
            moved = (f"tirzelya: «{SETTINGS_NAME}» и «{HISTORY_NAME}» хранятся в «{s.data_folder}»: "
                     f"в папке программы «{fs.path}» нельзя создать файл")
            check(s.reports() == [moved], f"the program said: {s.output()}")

            data_home = os.path.join(fs.path, "data")
            s.program_env["XDG_DATA_HOME"] = data_home
            play_a_round(s, 700, "the stored", fs.path, before)
            reports = s.reports()
            settings = os.path.join(fs.path, SETTINGS_NAME)
            history = os.path.join(fs.path, HISTORY_NAME)
            reason = "файловая система доступна только для чтения"
            fallback = os.path.join(data_home, "org.tirzelya.Tirzelya")
            expected = [f"tirzelya: файлы настроек и истории не записать: ни в «{fs.path}», "
                        f"ни в «{fallback}» нельзя создать файл",
                        f"tirzelya: не сохранён «{settings}» ({reason}); файл остался прежним",
                        f"tirzelya: не добавлена строка в «{history}» ({reason}); строка потеряна"]
            check(reports == expected, f"standard error told {reports}")


if __name__ == "__main__":
    run(test)
