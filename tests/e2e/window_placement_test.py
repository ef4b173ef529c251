"""Where the windows appear. Under a window manager (openbox) the game window,
the settings dialog and the maker window are centred by their outer frame,
title bar included, and the maker window is 400 pixels wide outside. The
statistics window opens centred over the game window, wherever that was
moved, stays above it, takes the keys and gives them back when Esc closes
it. A 1200 x 1200 field typed in the settings dialog makes it say, in a line
of its own, that the window will not fit; set with F5 it moves the grown
window back onto the screen. A game window larger than the screen (QT_SCALE_FACTOR=2 on a
1280x1024 screen) has its top-left corner on the screen, so the result
text at the field's left edge can be seen."""

import subprocess

from harness import (SETTINGS_DIALOG_TITLE, SPLASH_TITLE, START_TIMEOUT, WINDOW_TIMEOUT, Session, answer_name_prompt,
                     check, end_run, exactly, run, wait_until)

from maker_window_test import DIGITS, MAKER_TITLE, type_sequence

DIALOG = exactly(SETTINGS_DIALOG_TITLE)
STATISTICS = exactly("Статистика")


def outer_frame(s, window):
    """The window's frame on the screen: x, y, width, height. xdotool misplaces
    a framed window by its frame, so xwininfo and the frame extents are read."""
    info = subprocess.run(["xwininfo", "-id", str(window)], env=s.env, capture_output=True, text=True).stdout
    values = {}
    for line in info.splitlines():
        key, _, value = line.strip().partition(":")
        values[key] = value.strip()
    x, y = int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"])
    width, height = int(values["Width"]), int(values["Height"])
    extents = subprocess.run(["xprop", "-id", str(window), "_NET_FRAME_EXTENTS"], env=s.env, capture_output=True,
                             text=True).stdout
    left, right, top, bottom = (int(v) for v in extents.split("=")[1].split(",")) if "=" in extents else (0, 0, 0, 0)
    return x - left, y - top, width + left + right, height + top + bottom


def centred(frame, screen):
    x, y, width, height = frame
    return abs(x - (screen[0] - width) // 2) <= 1 and abs(y - (screen[1] - height) // 2) <= 1


def centred_over(frame, owner):
    x, y, width, height = frame
    ox, oy, owidth, oheight = owner
    return abs(2 * x + width - 2 * ox - owidth) <= 4 and abs(2 * y + height - 2 * oy - oheight) <= 4


def stacking(s):
    """The managed windows, lowest first."""
    out = subprocess.run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"], env=s.env, capture_output=True,
                         text=True).stdout
    return [int(w, 16) for w in out.split("#")[1].split(",")] if "#" in out else []


def check_statistics_over(s, game):
    """F3 on a game window moved away from the screen's centre."""
    s.xdotool("windowmove", str(game), "300", "250")
    check(wait_until(lambda: outer_frame(s, game)[:2] != (0, 0) and not centred(outer_frame(s, game), SCREEN),
                     WINDOW_TIMEOUT), f"the game window did not move: {outer_frame(s, game)}")
    s.focus(game)
    s.key("F3")
    statistics = s.wait_window(STATISTICS)
    check(wait_until(lambda: centred_over(outer_frame(s, statistics), outer_frame(s, game)), WINDOW_TIMEOUT),
          f"statistics window's frame at {outer_frame(s, statistics)}, game window's at {outer_frame(s, game)}")
    order = stacking(s)
    check(statistics in order and game in order and order.index(statistics) > order.index(game),
          f"the statistics window is not above the game window: {order}")
    check(wait_until(lambda: s.focused_window() == statistics, WINDOW_TIMEOUT), "the statistics window has no keys")
    s.key("Escape")
    check(s.wait_gone(statistics, STATISTICS), "Esc did not close the statistics window")
    check(wait_until(lambda: s.focused_window() == game, WINDOW_TIMEOUT), "the game window has no keys back")


def check_big_field_fits(s, game):
    """F5 with a 1200 x 1200 field: the 1500 x 1218 window comes back onto the screen at its top-left corner."""
    s.key("F5")
    dialog = s.wait_window(DIALOG)
    s.focus(dialog)
    plain = outer_frame(s, dialog)[3]
    s.key("Tab", "Tab", "Tab")
    s.type_text("1200")
    s.key("Tab")
    s.type_text("1200")
    # One line under the fields says the window will not fit: the dialog grows by it.
    check(wait_until(lambda: outer_frame(s, dialog)[3] > plain + 10, WINDOW_TIMEOUT),
          f"the settings dialog says nothing of the field not fitting: {outer_frame(s, dialog)}, {plain} high before")
    s.key("Return")
    check(s.wait_gone(dialog, DIALOG), "Enter did not close the settings dialog")
    check(wait_until(lambda: outer_frame(s, game)[2] > SCREEN[0] and outer_frame(s, game)[:2] == (0, 0),
                     WINDOW_TIMEOUT), f"game window's frame at {outer_frame(s, game)} on a {SCREEN} screen")


SCREEN = (1280, 1024)


def test(binary):
    screen = SCREEN
    with Session(binary, screen=f"{screen[0]}x{screen[1]}x24", window_manager=True) as s:
        s.start()
        game = s.wait_game_window()
        # Centred again as soon as the window manager has framed it.
        check(wait_until(lambda: centred(outer_frame(s, game), screen), WINDOW_TIMEOUT),
              f"game window's frame at {outer_frame(s, game)} on a {screen} screen")
        answer_name_prompt(s, "")

        s.focus(game)
        s.key("F5")
        dialog = s.wait_window(DIALOG)
        check(wait_until(lambda: centred(outer_frame(s, dialog), screen), WINDOW_TIMEOUT),
              f"settings dialog's frame at {outer_frame(s, dialog)} on a {screen} screen")
        s.focus(dialog)
        s.key("alt+F4")
        check(s.wait_gone(dialog, DIALOG), "Alt+F4 did not close the settings dialog")

        s.focus(game)
        type_sequence(s, "us", DIGITS)
        maker = s.wait_window(MAKER_TITLE)
        check(wait_until(lambda: outer_frame(s, maker)[2] == 400 and centred(outer_frame(s, maker), screen),
                         WINDOW_TIMEOUT),
              f"maker window's frame at {outer_frame(s, maker)} on a {screen} screen")
        s.focus(maker)
        s.key("alt+F4")
        check(s.wait_gone(maker, MAKER_TITLE), "Alt+F4 did not close the maker window")

        check_statistics_over(s, game)
        check_big_field_fits(s, game)
        end_run(s, game)

    # Twice the size: the 900 x 520 window takes 1800 x 1040 pixels.
    with Session(binary, screen="1280x1024x24", env={"QT_SCALE_FACTOR": "2"}) as s:
        s.start()
        splash = s.wait_window(exactly(SPLASH_TITLE), START_TIMEOUT)
        x, y, _, _ = s.geometry(splash)
        check(x >= 0 and y >= 0, f"splash at {x}, {y}")
        game = s.wait_game_window()
        x, y, width, height = s.geometry(game)
        check(width > 1280 and height > 1024, f"game window is {width}x{height}, not larger than the screen")
        check((x, y) == (0, 0), f"game window at {x}, {y}, not at the screen's top-left corner")
        answer_name_prompt(s, "")
        end_run(s, game)


if __name__ == "__main__":
    run(test)
