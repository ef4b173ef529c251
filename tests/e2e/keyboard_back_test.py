"""The keyboard comes back at once. When a dialog closes, the window it came
from takes keys straight away: F2 pressed 0.3 s after Enter in the name
prompt starts a round, with openbox and without a window manager, and so does
F2 pressed as soon as the settings, help or maker window has gone (without a
window manager X gives the focus back to no one by itself). Under openbox the
hidden key sequence typed while the splash shows opens the maker window."""

import time

from harness import (GAME_TITLE, HELP_TITLE, NAME_PROMPT_TITLE, RED, SETTINGS_DIALOG_TITLE, SPLASH_TITLE,
                     START_TIMEOUT, Session, TestFailure, check, end_run, exactly, field_origin, on_screen, result_box,
                     round_on_screen, run)

MAKER_TITLE = "Ярослав Кварлонов"
# The arming chord, then the fourteen keys, on the US layout.
SEQUENCE = ["keydown", "shift", "key", "k", "keyup", "shift",
            "key", "--delay", "30", "t", "i", "r", "z", "e", "l", "7", "3", "5", "1", "9", "0", "2", "4"]
# How a person might close each window from the keyboard.
CLOSE_KEYS = {SETTINGS_DIALOG_TITLE: "alt+F4", HELP_TITLE: "alt+F4", MAKER_TITLE: "shift+Escape"}


def f2_starts_a_round(s, game, what):
    s.key("F2")
    try:
        round_on_screen(s, game)
    except TestFailure:
        raise TestFailure(f"F2 after {what} started no round")


def name_prompt_then_f2(s, game):
    """Enter in the name prompt, F2 0.3 s later, without touching the focus."""
    prompt = s.wait_window(exactly(NAME_PROMPT_TITLE), START_TIMEOUT)
    s.focus(prompt)
    s.key("Return")
    entered = time.monotonic()
    check(s.wait_gone(prompt, exactly(NAME_PROMPT_TITLE)), "Enter did not close the name prompt")
    time.sleep(max(0.0, 0.3 - (time.monotonic() - entered)))
    f2_starts_a_round(s, game, "the name prompt")


def dialog_then_f2(s, game, opened_by, title):
    """Opens a window from the game window, closes it from the keyboard and
    presses F2 as soon as it has gone."""
    if opened_by == "sequence":
        # The maker window leaves a round running: a click ends it first,
        # so that only a new round can follow F2.
        fx, fy = field_origin(s, game)
        s.click(fx + 200, fy + 300)
        check(on_screen(s, lambda image: image.count(RED, *result_box(fx, fy)) > 1000), "no loss screen")
        s.xdotool(*SEQUENCE)
    else:
        s.key(opened_by)
    pattern = exactly(title)
    window = s.wait_window(pattern)
    s.focus(window)
    s.key(CLOSE_KEYS[title])
    check(s.wait_gone(window, pattern), f"{CLOSE_KEYS[title]} did not close {title!r}")
    f2_starts_a_round(s, game, f"{title!r} closed")


def without_window_manager(binary):
    with Session(binary) as s:
        s.start()
        game = s.wait_game_window()
        name_prompt_then_f2(s, game)
        for opened_by, title in (("F5", SETTINGS_DIALOG_TITLE), ("F1", HELP_TITLE), ("sequence", MAKER_TITLE)):
            dialog_then_f2(s, game, opened_by, title)
        end_run(s, game)


def with_openbox(binary):
    with Session(binary, window_manager=True) as s:
        s.start()
        splash = s.wait_window(exactly(SPLASH_TITLE), START_TIMEOUT)
        # Typed at once, nowhere in particular: the keys go wherever the
        # window manager put the focus, which must be the splash.
        s.xdotool(*SEQUENCE)
        maker = s.wait_window(MAKER_TITLE)
        check(not s.visible_windows(exactly(GAME_TITLE)) and splash in s.visible_windows(exactly(SPLASH_TITLE)),
              "the maker window came only after the splash")
        s.key("shift+Escape")
        check(s.wait_gone(maker, MAKER_TITLE), "Shift+Escape did not close the maker window")

        game = s.wait_game_window()
        name_prompt_then_f2(s, game)
        end_run(s, game)


def test(binary):
    for case in (without_window_manager, with_openbox):
        try:
            case(binary)
        except TestFailure as failure:
            raise TestFailure(f"{case.__name__}: {failure}")


if __name__ == "__main__":
    run(test)
