"""F10 on Wayland, as on X11: under a headless sway, F10, Down and Return
typed with a virtual keyboard open «Игра» and start a new round, and the
keyboard stays with the game afterwards: Space then decides the round.
Typed as one quick sequence and as separate calls."""

import re

from harness import GAME_TITLE, HISTORY_NAME, NAME_PROMPT_TITLE, START_TIMEOUT, check, run, wait_until
from wayland_session_test import SETTINGS, WaylandSession

# The settings' recolour delay is 3 s; Space comes well after it.
PAST_RECOLOUR_S = 4.5
RESULT = re.compile(r"   (Победа|Поражение)! \d+ миллисекунд!")


def history(session):
    data = session.read_file(HISTORY_NAME)
    return data.decode("cp1251").split("\r\n")[:-1] if data else []


def test(binary):
    with WaylandSession(binary) as s:
        s.start()
        s.wait_window(NAME_PROMPT_TITLE, START_TIMEOUT)
        s.type("-k", "Return")
        s.wait_window(GAME_TITLE)
        check(wait_until(lambda: len(history(s)) == 1, START_TIMEOUT), f"no name line: {history(s)}")
        ways = [("one sequence", [["-k", "F10", "-s", "300", "-k", "Down", "-s", "300", "-k", "Return"]]),
                ("key by key", [["-k", "F10"], ["-s", "300", "-k", "Down"], ["-s", "300", "-k", "Return"]])]
        for what, calls in ways:
            lines = len(history(s))
            for words in calls:
                s.type(*words)
            # No screen shows whether the round runs; Space, once the square
            # must be red, decides it only if it does.
            check(not wait_until(lambda: len(history(s)) > lines, PAST_RECOLOUR_S),
                  f"{what}: something was written before Space: {history(s)[lines:]}")
            s.type("-k", "space")
            check(wait_until(lambda: len(history(s)) > lines, START_TIMEOUT),
                  f"{what}: F10, Down, Return started no round (or Space went elsewhere)")
            check(RESULT.fullmatch(history(s)[-1]), f"{what}: {history(s)[lines:]!r}")
            s.wait_window(GAME_TITLE)


if __name__ == "__main__":
    run(test)
