"""The random delay on the real program: F6 switches it on, each round's
delay is drawn from 3000 to 6000 ms at the shortest setting, and the history
says so line by line, in code page 1251; the choice is kept in the user's
configuration, and F6 again switches it off. While it is on, a blue line in
the column beside the field says so; an early press is written with its
magnitude, never -0."""

import re

from harness import (BLUE, FILE_TIMEOUT, SETTINGS_NAME, Session, check, enter_game, history_lines, on_screen,
                     result_on_screen, round_on_screen, run, settings_file, wait_red_square, wait_until)

RANDOM_LINE = "   Задержка случайная: от 3000 до 6000 миллисекунд"
FIXED_LINE = "   Задержка постоянная: 3000 миллисекунд"


def history_grows_to(s, count):
    check(wait_until(lambda: len(history_lines(s)) == count, FILE_TIMEOUT), f"history holds {history_lines(s)}")
    return history_lines(s)


def drawn_delay(line):
    match = re.fullmatch(r"   Перекраска через (\d+) миллисекунд", line)
    check(match and 3000 <= int(match.group(1)) <= 6000, f"drawn delay line {line!r}")


def mode_line_shown(s, fx, fy):
    """Blue text in the side column, below the keys' red lines."""
    box = (fx + 604, fy + 120, fx + 900, fy + 160)
    return lambda image: image.count(BLUE, *box) > 30


def configuration(s):
    try:
        with open(s.configuration_file, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


def test(binary):
    with Session(binary, {SETTINGS_NAME: settings_file(tim="3000", ms="500")}) as s:
        game, fx, fy = enter_game(s)
        check(configuration(s) is None, "a configuration written before any choice")

        s.key("F6")
        check(history_grows_to(s, 2)[1] == RANDOM_LINE, f"switched on: {history_lines(s)}")
        check(wait_until(lambda: configuration(s) == b"[General]\nrandomDelay=true\n", FILE_TIMEOUT),
              f"configuration {configuration(s)!r}")
        check(on_screen(s, mode_line_shown(s, fx, fy)), "no line beside the field says the random delay is on")

        # A round to its red square: a reaction, a false start or too slow,
        # each with its positive time.
        s.key("F2")
        wait_red_square(s, game, 2)
        s.key("space")
        result_on_screen(s, fx, fy, "Space")
        lines = history_grows_to(s, 4)
        drawn_delay(lines[2])
        check(re.fullmatch(r"   (Победа|Поражение)! \d+ миллисекунд!", lines[3]), f"result line {lines[3]!r}")

        # A click on the blue square: early, written with its minus sign.
        s.key("F2")
        round_on_screen(s, game)
        s.click(fx + 300, fy + 400)
        lines = history_grows_to(s, 6)
        drawn_delay(lines[4])
        match = re.fullmatch(r"   Поражение! -(\d+) миллисекунд!", lines[5])
        check(match and 1 <= int(match.group(1)) <= 6000, f"early line {lines[5]!r}")

        s.key("F6")
        check(history_grows_to(s, 7)[6] == FIXED_LINE, f"switched off: {history_lines(s)}")
        check(wait_until(lambda: configuration(s) == b"[General]\nrandomDelay=false\n", FILE_TIMEOUT),
              f"configuration {configuration(s)!r}")
        check(on_screen(s, lambda image: not mode_line_shown(s, fx, fy)(image)), "the random delay's line stays")
        # The file's bytes, as another reader would take them.
        check(s.read_file("История.txt").split(b"\r\n")[1] == RANDOM_LINE.encode("cp1251"), "not in code page 1251")


if __name__ == "__main__":
    run(test)
