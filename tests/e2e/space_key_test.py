"""Space as the response key on the real program: during a round it ends
the round as a click would, with its result screen and history line;
outside a round it does nothing.

Every step waits for a state it sees, never for a span of time: the round
with a short recolour delay may already be red when the first screenshot
after F2 is taken on a busy machine."""

import re

from harness import (FILE_TIMEOUT, SETTINGS_NAME, Session, check, enter_game, history_lines, result_on_screen, run,
                     settings_file, wait_red_square, wait_until)


def test(binary):
    # A short recolour delay and a generous limit, as a hand-edited file may hold.
    with Session(binary, {SETTINGS_NAME: settings_file(tim="500", ms="500")}) as s:
        game, fx, fy = enter_game(s)

        s.key("space")
        s.key("F2")
        wait_red_square(s, game, 1)
        s.key("space")
        result_on_screen(s, fx, fy, "Space")
        check(wait_until(lambda: len(history_lines(s)) == 2, FILE_TIMEOUT), f"history holds {history_lines(s)}")
        lines = history_lines(s)
        check(re.fullmatch(r"   (Победа|Поражение)! \d+ миллисекунд!", lines[1]), f"result line {lines[1]!r}")

        # Space outside a round writes nothing. Keys are handled in order, so
        # once the next round's red square shows, the Space has been handled.
        s.key("space")
        s.key("F2")
        wait_red_square(s, game, 2)


if __name__ == "__main__":
    run(test)
