"""A whole run of the real program: splash, game window, an early click,
a round to the red square, exit through the fade with status 0, the two
files it leaves behind, and where its reaction moments came from."""

import re
import time

from harness import (BLUE, DEFAULT_SETTINGS, GAME_TITLE, HISTORY_NAME, LABEL_COLUMN_WIDTH, LIME, RED,
                     SETTINGS_NAME, SPLASH_SIZE, SPLASH_TITLE, START_TIMEOUT, Session, answer_name_prompt, check,
                     exactly, field_origin, on_screen, result_box, result_on_screen, round_on_screen, run, wait_until)

SPLASH = exactly(SPLASH_TITLE)
# The default recolour delay, and how long past it a busy machine may show the red square.
RECOLOR_DELAY = 7
RED_TIMEOUT = 30


def test(binary):
    with Session(binary, env={"TIRZELYA_TIMING_REPORT": "1"}) as s:
        s.start()
        splash = s.wait_window(SPLASH, START_TIMEOUT)
        x, y, w, h = s.geometry(splash)
        check((w, h) == SPLASH_SIZE, f"splash is {w}x{h}")
        check(not s.visible_windows(exactly(GAME_TITLE)), "game window shown before the splash time")

        game = s.wait_game_window()
        check(time.monotonic() - s.started_at >= 2.5, "game window came too early")
        answer_name_prompt(s, "")
        check(not s.visible_windows(SPLASH), "splash still visible beside the game window")
        _, _, gw, gh = s.geometry(game)
        check(gw == 600 + LABEL_COLUMN_WIDTH, f"game window is {gw} wide")
        fx, fy = field_origin(s, game)
        check(gh - (fy - s.geometry(game)[1]) == 500, "client area is not 500 high")

        # The welcome screen: the title words on lime at their places.
        check(on_screen(s, lambda i: i.count(LIME, fx + 140, fy + 200, fx + 300, fy + 240) > 100),
              "welcome screen not drawn")

        s.focus(game)
        # A click long before the recolour loses: the loss screen on red.
        s.key("F2")
        round_on_screen(s, game)
        s.click(fx + 300, fy + 400)
        check(on_screen(s, lambda i: i.count(RED, *result_box(fx, fy)) > 1000),
              "loss screen not drawn after an early click")

        # A round to the red square.
        s.key("F2")
        started = time.monotonic()
        check(on_screen(s, lambda i: i.count(BLUE, fx, fy, fx + 600, fy + 500, step=4) > 40),
              "no blue square after F2")
        check(wait_until(lambda: s.screenshot().count(RED, fx, fy, fx + 600, fy + 500, step=4) > 40, RED_TIMEOUT,
                         interval=0.02),
              "the square never turned red")
        check(time.monotonic() - started > RECOLOR_DELAY - 0.2, "the square turned red before its delay")
        s.click(fx + 300, fy + 400)
        result_on_screen(s, fx, fy, "the click")

        # Alt+F4: the splash comes back and fades; the program ends with 0.
        closed_at = time.monotonic()
        s.key("alt+F4")
        splash = s.wait_window(SPLASH)
        x, y, _, _ = s.geometry(splash)
        # The message blinks while the fade lasts, fading with the window; it
        # is looked for until the program ends.
        def message_or_end():
            if s.screenshot().count_reddish(x + 8, y + 144, x + 392, y + 181) > 100:
                return "shown"
            return "ended" if s.process.poll() is not None else None
        check(wait_until(message_or_end, START_TIMEOUT) == "shown", "the closing message never showed")
        status = s.wait_exit()
        check(status == 0, f"exit status {status}")
        # 255 steps of 5 ms at the least.
        check(time.monotonic() - closed_at > 1.2, "the fade ended too soon")

        check(s.read_file(SETTINGS_NAME) == DEFAULT_SETTINGS, "settings file not rebuilt with the defaults")
        history = s.read_file(HISTORY_NAME)
        check(history.endswith(b"\r\n"), "history does not end with CR LF")
        lines = history.decode("cp1251").split("\r\n")[:-1]
        check(len(lines) == 3, f"history holds {lines}")
        check(re.fullmatch(r"Игрок :> \d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d", lines[0]), f"name line {lines[0]!r}")
        check(re.fullmatch(r"   Поражение! \d+ миллисекунд!", lines[1]), f"early click line {lines[1]!r}")
        check(re.fullmatch(r"   (Победа|Поражение)! \d+ миллисекунд!", lines[2]), f"result line {lines[2]!r}")

        # Both clicks count from their events' stamps; the red square from
        # the X server's report of drawing it into the window, the screen
        # itself with no compositor.
        timing = [line for line in s.output().splitlines() if line.startswith("timing: ")]
        check(timing == ["timing: press stamp, red not shown", "timing: press stamp, red window"],
              f"timing reports {timing}")


if __name__ == "__main__":
    run(test)
