"""Space as the response key on the real program: during a round it ends
the round as a click would, with its result screen and history line;
outside a round it does nothing."""

import re

from harness import (LIME, RED, HISTORY_NAME, SETTINGS_NAME, Session, answer_name_prompt, check, field_origin,
                     on_screen, result_box, round_on_screen, run, settings_file, wait_until)

RED_TIMEOUT = 30


def history_lines(s):
    return s.read_file(HISTORY_NAME).decode("cp1251").split("\r\n")[:-1]


def test(binary):
    # A short recolour delay and a generous limit, as a hand-edited file may hold.
    with Session(binary, {SETTINGS_NAME: settings_file(tim="500", ms="500")}) as s:
        s.start()
        game = s.wait_game_window()
        answer_name_prompt(s, "")
        fx, fy = field_origin(s, game)
        s.focus(game)
        check(wait_until(lambda: len(history_lines(s)) == 1, 10), "no name line")

        s.key("space")
        s.key("F2")
        round_on_screen(s, game)
        check(wait_until(lambda: s.screenshot().count(RED, fx, fy, fx + 600, fy + 500, step=4) > 40, RED_TIMEOUT,
                         interval=0.02),
              "the square never turned red")
        s.key("space")
        check(on_screen(s, lambda i: i.count(LIME, *result_box(fx, fy)) > 1000
                        or i.count(RED, *result_box(fx, fy)) > 1000),
              "no result screen after Space")
        check(wait_until(lambda: len(history_lines(s)) == 2, 10), f"history holds {history_lines(s)}")
        s.key("space")
        lines = history_lines(s)
        check(len(lines) == 2, f"Space outside a round wrote to the history: {lines}")
        check(re.fullmatch(r"   (Победа|Поражение)! \d+ миллисекунд!", lines[1]), f"result line {lines[1]!r}")


if __name__ == "__main__":
    run(test)
