"""The program where the file system has no locks (flock fails with ENOLCK or
EOPNOTSUPP, as on some network and virtual shares; the fault library makes
it so): the stored settings size the window, the settings file is rebuilt
and saved, the name and round lines are written, the settings dialog saves
again, and no temporary file is left behind."""

import os

from harness import (FILE_TIMEOUT, HAND_EDITED_SETTINGS, HISTORY_NAME, LABEL_COLUMN_WIDTH, OLD_NAME_LINE,
                     SETTINGS_DIALOG_TITLE, SETTINGS_NAME, Session, added_lines, answer_name_prompt, check,
                     check_name_and_loss_added, end_run, exactly, lose_round, run, settings_file, wait_until)

DIALOG = exactly(SETTINGS_DIALOG_TITLE)


def test(binary):
    for error in ("ENOLCK", "EOPNOTSUPP"):
        with Session(binary, {SETTINGS_NAME: HAND_EDITED_SETTINGS, HISTORY_NAME: OLD_NAME_LINE}) as s:
            s.preload_faults(flock=error)
            s.start()
            game = s.wait_game_window()
            _, _, width, _ = s.geometry(game)
            check(width == 700 + LABEL_COLUMN_WIDTH, f"{error}: game window is {width} wide, not from dlinax=700")
            rebuilt = settings_file(dlinax="700", ms="200")
            check(s.read_file(SETTINGS_NAME) == rebuilt, f"{error}: settings file is {s.read_file(SETTINGS_NAME)!r}")

            answer_name_prompt(s, "")
            lose_round(s, game)
            check_name_and_loss_added(s, OLD_NAME_LINE, f"{error}: history lines added")

            # A new width typed into the settings dialog, Enter for OK: saved once more.
            s.focus(game)
            s.key("F5")
            dialog = s.wait_window(DIALOG)
            s.focus(dialog)
            s.key("Tab", "Tab", "Tab")
            s.type_text("800")
            s.key("Return")
            check(s.wait_gone(dialog, DIALOG), f"{error}: Enter did not close the dialog")
            stored = settings_file(dlinax="800", ms="200")
            check(wait_until(lambda: s.read_file(SETTINGS_NAME) == stored, FILE_TIMEOUT),
                  f"{error}: settings file after the dialog is {s.read_file(SETTINGS_NAME)!r}")
            check(len(added_lines(s, HISTORY_NAME, OLD_NAME_LINE, 3)) == 3, f"{error}: no settings line")
            end_run(s, game)

            check(sorted(os.listdir(s.folder)) == sorted(["tirzelya", SETTINGS_NAME, HISTORY_NAME]),
                  f"{error}: the folder holds {sorted(os.listdir(s.folder))}")
            check(s.reports() == [], f"{error}: standard error told {s.reports()}")


if __name__ == "__main__":
    run(test)
