"""A whole run of the real program: splash, game window, an early click,
a round to the red square, exit through the fade with status 0, and the
two files it leaves behind."""

import re
import time

from harness import (BLUE, GAME_TITLE, HISTORY_NAME, LIME, RED, SETTINGS_NAME, SPLASH_WINDOW, Session,
                     answer_name_prompt, check, field_origin, run, wait_until)

DEFAULT_SETTINGS = ("[Программа: Кварлонная тирзеля]\r\n\r\n[Настройки пользователя программы]\r\n"
                    "dlinax=600\r\ndlinay=500\r\ntim=7000\r\nms=350\r\n").encode("cp1251")


def red_square_on(session, fx, fy, width, height):
    image = session.screenshot()
    return image.count(RED, fx, fy, fx + width, fy + height, step=4) > 40


def test(binary):
    with Session(binary) as s:
        s.start()
        splash = s.wait_window(SPLASH_WINDOW, timeout=5)
        x, y, w, h = s.geometry(splash)
        check((w, h) == (400, 300), f"splash is {w}x{h}")
        check(not s.visible_windows(GAME_TITLE), "game window shown before the splash time")

        game = s.wait_window(GAME_TITLE, timeout=8)
        check(time.monotonic() - s.started_at >= 2.5, "game window came too early")
        answer_name_prompt(s, "")
        check(not s.visible_windows(SPLASH_WINDOW), "splash still visible beside the game window")
        _, _, gw, gh = s.geometry(game)
        check(gw == 900, f"game window is {gw} wide")
        fx, fy = field_origin(s, game)
        check(gh - (fy - s.geometry(game)[1]) == 500, "client area is not 500 high")

        # The welcome screen: the title words on lime at their places.
        image = wait_until(lambda: (lambda i: i if i.count(LIME, fx + 140, fy + 200, fx + 300, fy + 240) > 100
                                    else None)(s.screenshot()), 3)
        check(image, "welcome screen not drawn")

        s.focus(game)
        # A click long before the recolour loses: the loss screen on red.
        s.key("F2")
        time.sleep(0.3)
        s.click(fx + 300, fy + 400)
        image = wait_until(lambda: (lambda i: i if i.count(RED, fx + 5, fy + 35, fx + 60, fy + 100) > 1000
                                    else None)(s.screenshot()), 3)
        check(image, "loss screen not drawn after an early click")

        # A round to the red square; the default delay is 7 s.
        s.key("F2")
        started = time.monotonic()
        check(wait_until(lambda: s.screenshot().count(BLUE, fx, fy, fx + 600, fy + 500, step=4) > 40, 2),
              "no blue square after F2")
        check(wait_until(lambda: red_square_on(s, fx, fy, 600, 500), 12, interval=0.02),
              "the square never turned red")
        check(time.monotonic() - started > 6.8, "the square turned red before its delay")
        s.click(fx + 300, fy + 400)
        result = wait_until(lambda: (lambda i: i if (i.count(LIME, fx + 5, fy + 35, fx + 60, fy + 100) > 1000
                                                     or i.count(RED, fx + 5, fy + 35, fx + 60, fy + 100) > 1000)
                                     else None)(s.screenshot()), 3)
        check(result, "no result screen after the click")

        # Alt+F4: the splash comes back and fades; the program ends with 0.
        s.key("alt+F4")
        splash = s.wait_window(SPLASH_WINDOW, timeout=3)
        closed_at = time.monotonic()
        x, y, _, _ = s.geometry(splash)
        check(wait_until(lambda: s.screenshot().count(RED, x + 8, y + 144, x + 392, y + 181) > 100, 1.2),
              "the closing message never showed")
        status = s.wait_exit(timeout=10)
        check(status == 0, f"exit status {status}")
        check(time.monotonic() - closed_at > 0.8, "the fade ended too soon")

        check(s.read_file(SETTINGS_NAME) == DEFAULT_SETTINGS, "settings file not rebuilt with the defaults")
        history = s.read_file(HISTORY_NAME)
        check(history.endswith(b"\r\n"), "history does not end with CR LF")
        lines = history.decode("cp1251").split("\r\n")[:-1]
        check(len(lines) == 3, f"history holds {lines}")
        check(re.fullmatch(r"Игрок :> \d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d", lines[0]), f"name line {lines[0]!r}")
        check(re.fullmatch(r"   Поражение! \d+ миллисекунд!", lines[1]), f"early click line {lines[1]!r}")
        check(re.fullmatch(r"   (Победа|Поражение)! \d+ миллисекунд!", lines[2]), f"result line {lines[2]!r}")


if __name__ == "__main__":
    run(test)
