"""Where the windows appear. Under a window manager (openbox) the game window,
the settings dialog and the maker window are centred by their outer frame,
title bar included, and the maker window is 400 pixels wide outside. A game window larger than the screen (QT_SCALE_FACTOR=2 on a
1280x1024 screen) has its top-left corner on the screen, so the result
text at the field's left edge can be seen."""

import subprocess

from harness import (SETTINGS_DIALOG_TITLE, SPLASH_TITLE, START_TIMEOUT, WINDOW_TIMEOUT, Session, answer_name_prompt,
                     check, end_run, exactly, run, wait_until)

from maker_window_test import DIGITS, MAKER_TITLE, type_sequence

DIALOG = exactly(SETTINGS_DIALOG_TITLE)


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


def test(binary):
    screen = (1024, 768)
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
