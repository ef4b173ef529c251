"""What the real program tells the X desktop about its windows: the splash
is a splash window (out of the task bar and the window switcher) with its
title, the game window is not modal, Qt's Russian texts are loaded, and
the run ends through the closing fade without a word on standard error."""

import subprocess

from harness import SPLASH_TITLE, START_TIMEOUT, Session, answer_name_prompt, check, exactly, run


def window_property(session, window, name):
    return subprocess.run(["xprop", "-id", str(window), name], env=session.env, capture_output=True,
                          text=True).stdout


def test(binary):
    with Session(binary, window_manager=True) as s:
        s.start()
        splash = s.wait_window(exactly(SPLASH_TITLE), START_TIMEOUT)
        check("_NET_WM_WINDOW_TYPE_SPLASH" in window_property(s, splash, "_NET_WM_WINDOW_TYPE"),
              "the splash is not a splash window")

        game = s.wait_game_window()
        answer_name_prompt(s, "")
        state = window_property(s, game, "_NET_WM_STATE")
        check("_NET_WM_STATE_MODAL" not in state, f"the game window is modal: {state!r}")
        check("_NET_WM_WINDOW_TYPE_NORMAL" in window_property(s, game, "_NET_WM_WINDOW_TYPE"),
              "the game window is not an ordinary window")

        with open(f"/proc/{s.process.pid}/maps") as maps:
            check("qtbase_ru.qm" in maps.read(), "qtbase_ru.qm is not loaded")

        # The fade itself: splash_fade_test.py.
        s.focus(game)
        s.key("alt+F4")
        status = s.wait_exit()
        check(status == 0, f"exit status {status}")
        check(s.output() == "", f"the program printed: {s.output()!r}")


if __name__ == "__main__":
    run(test)
