"""Space held down while a round is started from the menu with the mouse:
the key's repeats reach the game window (on X11 the first one after the menu
has closed comes unmarked), and none of them presses in the round. Only a
fresh press after the key has been let go does."""

import re

from harness import (FILE_TIMEOUT, SETTINGS_NAME, WINDOW_TIMEOUT, Session, check, enter_game, history_lines,
                     result_on_screen, run, settings_file, wait_red_square, wait_until)


def popup_menus(s, game):
    """The program's visible windows other than the game window: the open menu."""
    out = s.xdotool("search", "--onlyvisible", "--all", "--pid", str(s.process.pid), "--name", ".*")
    return [int(w) for w in out.split() if int(w) != game]


def test(binary):
    # A recolour delay long enough for many repeats before the red square.
    with Session(binary, {SETTINGS_NAME: settings_file(tim="3000", ms="500")}) as s:
        game, fx, fy = enter_game(s)
        x, y, _, _ = s.geometry(game)

        s.xdotool("keydown", "space")
        try:
            # The menu "Игра" at the left of the menu bar, above the field.
            s.click(x + 16, (y + fy) // 2)
            menus = wait_until(lambda: popup_menus(s, game), WINDOW_TIMEOUT)
            check(menus, "the menu did not open")
            mx, my, mw, _ = s.geometry(menus[0])
            # Its first item, "Новая игра".
            s.click(mx + mw // 3, my + 11)
            check(wait_until(lambda: not popup_menus(s, game), WINDOW_TIMEOUT), "the menu did not close")
            # The repeats go on through the blue phase; the round must
            # survive them to show its red square.
            wait_red_square(s, game, 1)
        finally:
            s.xdotool("keyup", "space")

        s.key("space")
        result_on_screen(s, fx, fy, "a fresh Space")
        check(wait_until(lambda: len(history_lines(s)) == 2, FILE_TIMEOUT), f"history holds {history_lines(s)}")
        line = history_lines(s)[1]
        check(re.fullmatch(r"   (Победа|Поражение)! \d+ миллисекунд!", line), f"result line {line!r}")


if __name__ == "__main__":
    run(test)
