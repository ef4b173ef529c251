"""The hidden maker window on the real program: the key sequence typed into
the game window opens it; Escape alone leaves it open, Shift+Escape closes
it; on a Russian layout the same physical keys open it again, the keypad's
digits counting with NumLock on only, and its button closes it; then the
game goes on and ends normally. Opened during the splash, with no window
manager, it stays above the game window and the name prompt that appear
after it, and Shift+Escape typed while the prompt has the keyboard closes
it and leaves the prompt open."""

import subprocess
import time

from harness import (BLUE, GAME_TITLE, LIME, NAME_PROMPT_TITLE, SPLASH_TITLE, START_TIMEOUT, WINDOW_TIMEOUT, Session,
                     answer_name_prompt, check, end_run, exactly, field_origin, on_screen, run, wait_until)

MAKER_TITLE = "Ярослав Кварлонов"

# The chord and the fourteen keys as keysyms of the US layout, and of the
# Russian layout on the same physical keys (digits are the same on both).
ARMING = {"us": "k", "ru": "Cyrillic_el"}
LETTERS = {
    "us": ["t", "i", "r", "z", "e", "l"],
    "ru": ["Cyrillic_ie", "Cyrillic_sha", "Cyrillic_ka", "Cyrillic_ya", "Cyrillic_u", "Cyrillic_de"],
}
DIGITS = ["7", "3", "5", "1", "9", "0", "2", "4"]
KEYPAD_DIGITS = ["KP_" + d for d in DIGITS]
# The same keypad keys with NumLock off.
KEYPAD_WITHOUT_NUM_LOCK = {"7": "KP_Home", "3": "KP_Next", "5": "KP_Begin", "1": "KP_End",
                           "9": "KP_Prior", "0": "KP_Insert", "2": "KP_Down", "4": "KP_Left"}

# Each key is held as long as a person would.
HOLD = 0.15
GAP = 0.05


def hold(session, *keys):
    for k in keys:
        session.xdotool("keydown", k)
    time.sleep(HOLD)
    for k in reversed(keys):
        session.xdotool("keyup", k)
    time.sleep(GAP)


def type_sequence(session, layout, digits):
    hold(session, "shift", ARMING[layout])
    for k in LETTERS[layout] + digits:
        hold(session, k)


def root_stacking(session):
    """The top-level windows from the lowest to the highest, as the X server
    stacks them with no window manager (XQueryTree's order, which xwininfo
    prints highest first)."""
    out = subprocess.run(["xwininfo", "-root", "-children"], env=session.env, capture_output=True,
                         text=True).stdout
    ids = [int(line.split()[0], 16) for line in out.splitlines() if line.strip().startswith("0x")]
    return list(reversed(ids))


def check_over_the_splash(binary):
    """The sequence typed into the splash: the maker window opens before the
    game window and the prompt, and stays above both."""
    with Session(binary) as s:
        s.start()
        s.wait_window(exactly(SPLASH_TITLE), START_TIMEOUT)
        # Quick keys, in one call: the splash stands for three seconds.
        s.xdotool("keydown", "shift", "keydown", ARMING["us"], "keyup", ARMING["us"], "keyup", "shift",
                  *[word for k in LETTERS["us"] + DIGITS for word in ("keydown", k, "keyup", k)])
        maker = s.wait_window(MAKER_TITLE)
        check(not s.visible_windows(exactly(GAME_TITLE)), "the splash ended before the maker window opened")
        game = s.wait_game_window()
        prompt = s.wait_window(exactly(NAME_PROMPT_TITLE), START_TIMEOUT)

        def on_top():
            order = root_stacking(s)
            return all(w in order for w in (maker, game, prompt)) and order.index(maker) > max(
                order.index(game), order.index(prompt))
        check(wait_until(on_top, WINDOW_TIMEOUT),
              f"the maker window is not above the game window and the prompt: {root_stacking(s)}, "
              f"maker {maker}, game {game}, prompt {prompt}")
        check(wait_until(lambda: s.focused_window() == prompt, WINDOW_TIMEOUT), "the prompt has not the keyboard")
        hold(s, "shift", "Escape")
        check(s.wait_gone(maker, MAKER_TITLE), "Shift+Escape in the prompt did not close the maker window")
        check(s.visible_windows(exactly(NAME_PROMPT_TITLE)), "Shift+Escape closed the prompt too")
        answer_name_prompt(s, "")
        end_run(s, game)


def set_layout(session, layout):
    subprocess.run(["setxkbmap", "-layout", layout], env=session.env, check=True)


def test(binary):
    check_over_the_splash(binary)
    with Session(binary) as s:
        s.start()
        game = s.wait_game_window()
        answer_name_prompt(s, "")
        fx, fy = field_origin(s, game)
        check(on_screen(s, lambda i: i.count(LIME, fx + 140, fy + 200, fx + 300, fy + 240) > 100),
              "welcome screen not drawn")
        s.focus(game)

        # Without the chord the keys open nothing.
        for k in LETTERS["us"] + DIGITS:
            hold(s, k)
        time.sleep(0.3)
        check(not s.visible_windows(MAKER_TITLE), "the keys opened the window without the chord")

        type_sequence(s, "us", DIGITS)
        maker = s.wait_window(MAKER_TITLE)
        mx, my, mw, mh = s.geometry(maker)
        check((mw, mh) == (400, 256), f"maker window is {mw}x{mh}")
        s.save_png("/tmp/tirzelya-e2e-maker.png")

        hold(s, "Escape")
        time.sleep(0.4)
        check(s.visible_windows(MAKER_TITLE), "Escape alone closed the maker window")

        hold(s, "shift", "Escape")
        check(s.wait_gone(maker, MAKER_TITLE), "Shift+Escape did not close it")

        # The same physical keys on a Russian layout, digits on the keypad:
        # with NumLock off they are arrows, Home, End ... and open nothing.
        set_layout(s, "ru")
        s.focus(game)
        type_sequence(s, "ru", [KEYPAD_WITHOUT_NUM_LOCK[d] for d in DIGITS])
        time.sleep(0.3)
        check(not s.visible_windows(MAKER_TITLE), "the keypad opened the window with NumLock off")
        s.key("Num_Lock")
        type_sequence(s, "ru", KEYPAD_DIGITS)
        maker = s.wait_window(MAKER_TITLE)
        mx, my, _, _ = s.geometry(maker)
        s.click(mx + 47 + 50, my + 221 + 12)
        check(s.wait_gone(maker, MAKER_TITLE), "the button did not close it")
        s.key("Num_Lock")
        set_layout(s, "us")

        # The game goes on: a new round puts the blue square on the field.
        s.focus(game)
        s.key("F2")
        check(on_screen(s, lambda i: i.count(BLUE, fx, fy, fx + 600, fy + 500, step=2) > 40),
              "no round after the maker window closed")
        end_run(s, game)


if __name__ == "__main__":
    run(test)
