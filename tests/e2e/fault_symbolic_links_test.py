"""Both files as symbolic links. Links to regular files in another folder are
those files: the stored settings size the window, the settings are rebuilt
in the linked file, the history lines go into the linked file, and both
links stay. Links that lead nowhere count as missing: the game runs with
the defaults, nothing is created through them, and standard error says why."""

import os
import shutil
import tempfile

from harness import (HAND_EDITED_SETTINGS, HISTORY_NAME, LABEL_COLUMN_WIDTH, OLD_NAME_LINE, SETTINGS_NAME, Session,
                     answer_name_prompt, check, check_name_and_loss_added, end_run, lose_round, run, settings_file)


def make_links(s, elsewhere, with_files):
    targets = {name: os.path.join(elsewhere, name + ".target") for name in (SETTINGS_NAME, HISTORY_NAME)}
    if with_files:
        for name, data in ((SETTINGS_NAME, HAND_EDITED_SETTINGS), (HISTORY_NAME, OLD_NAME_LINE)):
            with open(targets[name], "wb") as f:
                f.write(data)
    for name, target in targets.items():
        os.symlink(target, os.path.join(s.folder, name))
    return targets


def links_kept(s, targets):
    for name, target in targets.items():
        path = os.path.join(s.folder, name)
        check(os.path.islink(path) and os.readlink(path) == target, f"{name} is no longer the link to {target}")


def test(binary):
    elsewhere = os.path.realpath(tempfile.mkdtemp(prefix="tirzelya-e2e-elsewhere-"))
    try:
        with Session(binary) as s:
            targets = make_links(s, elsewhere, with_files=True)
            s.start()
            game = s.wait_game_window()
            _, _, width, _ = s.geometry(game)
            check(width == 700 + LABEL_COLUMN_WIDTH, f"game window is {width} wide, not from the linked dlinax=700")
            with open(targets[SETTINGS_NAME], "rb") as f:
                check(f.read() == settings_file(dlinax="700", ms="200"), "the linked settings file was not rebuilt")
            answer_name_prompt(s, "")
            lose_round(s, game)
            check_name_and_loss_added(s, OLD_NAME_LINE, "history lines added through the link")
            end_run(s, game)
            links_kept(s, targets)
            check(sorted(os.listdir(elsewhere)) == sorted(os.path.basename(t) for t in targets.values()),
                  f"the other folder holds {sorted(os.listdir(elsewhere))}")
            check(s.reports() == [], f"standard error told {s.reports()}")

        for target in os.listdir(elsewhere):
            os.remove(os.path.join(elsewhere, target))
        with Session(binary) as s:
            targets = make_links(s, elsewhere, with_files=False)
            s.start()
            game = s.wait_game_window()
            _, _, width, _ = s.geometry(game)
            check(width == 600 + LABEL_COLUMN_WIDTH, f"game window is {width} wide, not from the default 600")
            answer_name_prompt(s, "")
            end_run(s, game)
            links_kept(s, targets)
            check(os.listdir(elsewhere) == [], f"made through links to nowhere: {os.listdir(elsewhere)}")
            settings, history = (os.path.join(s.folder, name) for name in (SETTINGS_NAME, HISTORY_NAME))
            expected = [f"tirzelya: «{settings}»: символическая ссылка, ведущая в никуда; он считается "
                        "отсутствующим и не записывается",
                        f"tirzelya: не добавлена строка в «{history}» (символическая ссылка, ведущая в никуда); "
                        "строка потеряна"]
            check(s.reports() == expected, f"standard error told {s.reports()}")
    finally:
        shutil.rmtree(elsewhere, ignore_errors=True)


if __name__ == "__main__":
    run(test)
