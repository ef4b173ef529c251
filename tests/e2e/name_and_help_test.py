"""The name prompt and the help window in the real program: a Cyrillic name
typed in mixed case comes out with one capital, a cancelled prompt gives the
default name, F1 shows the help window, Escape leaves it open and its button
closes it. Two runs in the same folder, so the history holds both names."""

import subprocess
import time

from harness import (HELP_TITLE, HISTORY_NAME, NAME_PROMPT_TITLE, START_TIMEOUT, Session, answer_name_prompt,
                     check, end_run, exactly, run)

PROMPT = exactly(NAME_PROMPT_TITLE)
HELP = exactly(HELP_TITLE)


def name_lines(s):
    data = s.read_file(HISTORY_NAME)
    check(data is not None, "no history file")
    lines = data.decode("cp1251").split("\r\n")
    return [line.split(" :> ")[0] for line in lines if " :> " in line]


def test(binary):
    with Session(binary) as s:
        # On a Russian layout xdotool types the names with real keys; on the
        # US layout it remaps a spare key for each letter, and a busy program
        # can read a key with the mapping before, dropping or changing letters.
        subprocess.run(["setxkbmap", "-layout", "ru"], env=s.env, check=True)
        s.start()
        game = s.wait_game_window()
        answer_name_prompt(s, "вАСЯ")

        s.focus(game)
        s.key("F1")
        help_window = s.wait_window(HELP)
        x, y, w, h = s.geometry(help_window)
        check((w, h) == (500, 399), f"help window is {w}x{h}")
        s.focus(help_window)
        s.key("Escape")
        s.key("Return")
        time.sleep(0.5)
        check(s.visible_windows(HELP), "Escape or Enter in the text closed the help window")
        s.click(x + 8 + 40, y + 368 + 12)
        check(s.wait_gone(help_window, HELP), "«Понятно!» did not close the help window")
        end_run(s, game)

        # Second run: a name typed, then «Отмена» (Tab to OK, Tab to it, Space).
        s.start()
        game = s.wait_game_window()
        prompt = s.wait_window(PROMPT, START_TIMEOUT)
        s.focus(prompt)
        s.type_text("петя")
        s.key("Tab", "Tab", "space")
        check(s.wait_gone(prompt, PROMPT), "«Отмена» did not close the name prompt")
        end_run(s, game)

        names = name_lines(s)
        check(names == ["Вася", "Игрок"], f"history names {names}")


if __name__ == "__main__":
    run(test)
