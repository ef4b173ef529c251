"""The settings and history files of a real run: a hand-edited settings file
is rebuilt at start and sizes the window; F5, typed values and Enter store,
record and apply them; an old history file keeps every byte."""

import re
import subprocess

from harness import (FILE_TIMEOUT, HISTORY_NAME, LABEL_COLUMN_WIDTH, SCREEN_TIMEOUT, SETTINGS_DIALOG_TITLE,
                     SETTINGS_NAME, Session, answer_name_prompt, check, end_run, exactly, field_origin, run,
                     settings_file, wait_until)

DIALOG = exactly(SETTINGS_DIALOG_TITLE)


def cp1251(text):
    return text.encode("cp1251")


OLD_HISTORY = b"old \xc8\xe3\xf0\xee\xea\x00 line without an end"


def client_size(s, window):
    """Width of the window and height of its field below the menu bar."""
    x, y, w, h = s.geometry(window)
    _, fy = field_origin(s, window)
    return w, h - (fy - y)


def decodes_with_iconv(data):
    result = subprocess.run(["iconv", "-f", "CP1251", "-t", "UTF-8"], input=data, capture_output=True)
    return result.returncode == 0


def test(binary):
    hand_edited = cp1251("; мой файл\r\n[Программа: Старая]\r\ndlinax=800\r\nx dlinay=450 px\r\n"
                         "other=1\r\ntim=3000\r\n\r\n")
    files = {SETTINGS_NAME: hand_edited, HISTORY_NAME: OLD_HISTORY}
    with Session(binary, files, screen="1600x1200x24") as s:
        s.start()
        game = s.wait_game_window()

        check(s.read_file(SETTINGS_NAME) == settings_file(dlinax="800", dlinay="450 px", tim="3000"),
              f"settings file rebuilt as {s.read_file(SETTINGS_NAME)!r}")
        size = client_size(s, game)
        check(size == (800 + LABEL_COLUMN_WIDTH, 450), f"game window sized {size} from the hand-edited file")

        answer_name_prompt(s, "tester")
        name_line = re.compile(rb"^Tester :> \d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d$")
        history = wait_until(lambda: (lambda h: h if h and h.count(b"\r\n") >= 2 else None)(s.read_file(HISTORY_NAME)),
                             FILE_TIMEOUT)
        check(history, f"no name line in the history file: {s.read_file(HISTORY_NAME)!r}")
        check(history.startswith(OLD_HISTORY + b"\r\n"), f"old history bytes changed: {history[:60]!r}")
        lines = history[len(OLD_HISTORY) + 2:].split(b"\r\n")
        check(name_line.match(lines[0]), f"name line {lines[0]!r}")

        # F5, four values typed over the selected texts, Enter for OK.
        s.focus(game)
        s.key("F5")
        dialog = s.wait_window(DIALOG)
        _, _, dw, dh = s.geometry(dialog)
        check((dw, dh) == (348, 114), f"settings dialog is {dw}x{dh}")
        s.focus(dialog)
        s.key("Tab", "Tab", "Tab")
        for value in ("1000", "700", "4000", "5000"):
            s.type_text(value)
            s.key("Tab")
        s.key("shift+Tab")
        s.key("Return")
        check(s.wait_gone(dialog, DIALOG), "Enter did not close the dialog")

        expected = settings_file(dlinax="1000", dlinay="700", tim="4000", ms="500")
        check(wait_until(lambda: s.read_file(SETTINGS_NAME) == expected, FILE_TIMEOUT),
              f"settings file after the dialog: {s.read_file(SETTINGS_NAME)!r}")
        settings_line = cp1251("   Параметры: dlinax = 1000; dlinay = 700; tim = 4000; ms = 500") + b"\r\n"
        history = wait_until(lambda: (lambda h: h if h.endswith(settings_line) else None)(s.read_file(HISTORY_NAME)),
                             FILE_TIMEOUT) or s.read_file(HISTORY_NAME)
        check(history.endswith(settings_line), f"history ends {history[-80:]!r}")
        check(history.count(settings_line) == 1, "one settings line per use of OK")
        size = wait_until(lambda: (lambda c: c if c == (1000 + LABEL_COLUMN_WIDTH, 700) else None)(client_size(s, game)),
                          SCREEN_TIMEOUT)
        check(size, f"game window is {client_size(s, game)} after the dialog")

        for name in (SETTINGS_NAME, HISTORY_NAME):
            check(decodes_with_iconv(s.read_file(name)), f"{name} does not read with iconv -f CP1251")

        end_run(s, game)


if __name__ == "__main__":
    run(test)
