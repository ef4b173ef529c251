"""Where the game window stands under a headless sway with a 1600 x 1000
output, which places every window itself. At the start it is centred. F5
to a field that fits (1000 x 700) leaves it whole on the output; F5 to the
largest field (1200 x 1200, taller than the output) leaves its top on the
output's top, so the menu and the field's top-left corner are in view, and
the settings dialog said, while that size was typed, that it would not fit;
F5 back to the default field leaves it whole on the output again."""

from harness import (GAME_TITLE, HISTORY_NAME, NAME_PROMPT_TITLE, SETTINGS_DIALOG_TITLE, START_TIMEOUT, WINDOW_TIMEOUT, check, run,
                     wait_until)

from wayland_session_test import WaylandSession

OUTPUT = (1600, 1000)


def within(rect, output=OUTPUT):
    x, y, width, height = rect
    return x >= 0 and y >= 0 and x + width <= output[0] and y + height <= output[1]


def set_field(s, width, height, fits, first=False):
    """F5, the field's size typed, Enter in the height's box. The dialog is a
    line taller, the note's, while the typed field will not fit. Returns the
    dialog's height without the note."""
    s.focus(GAME_TITLE)
    s.type("-k", "F5")
    dialog = s.wait_window(SETTINGS_DIALOG_TITLE)
    # The focus starts on OK, and later where Enter left it, in the height's
    # box. Tab, or Shift+Tab, selects the width's text.
    s.type(*(["-k", "Tab", "-k", "Tab", "-k", "Tab"] if first else ["-M", "shift", "-k", "Tab", "-m", "shift"]))
    s.type(str(width), "-k", "Tab", str(height))
    plain = dialog[3] if first else set_field.plain
    set_field.plain = plain
    noted = wait_until(lambda: (lambda w: w and (w[3] > plain + 10) == (not fits))(
        s.windows().get(SETTINGS_DIALOG_TITLE)), WINDOW_TIMEOUT)
    check(noted, f"{width} x {height}: the settings dialog should {'not ' if fits else ''}say it will not fit: "
          f"{s.windows().get(SETTINGS_DIALOG_TITLE)}, {plain} high without the note")
    s.type("-k", "Return")
    s.wait_gone(SETTINGS_DIALOG_TITLE)
    line = f"   Параметры: dlinax = {width}; dlinay = {height}; ".encode("cp1251")
    check(wait_until(lambda: (s.read_file(HISTORY_NAME) or b"").split(b"\r\n")[-2].startswith(line), WINDOW_TIMEOUT),
          f"{width} x {height} not applied: {(s.read_file(HISTORY_NAME) or b'').decode('cp1251')[-200:]!r}")


def game_rect(s, predicate, what):
    found = wait_until(lambda: (lambda w: w if w and predicate(w[:4]) else None)(s.windows().get(GAME_TITLE)),
                       WINDOW_TIMEOUT)
    check(found, f"{what}: the game window is at {s.windows().get(GAME_TITLE)} on a {OUTPUT} output")
    return found[:4]


def test(binary):
    with WaylandSession(binary, output_size=OUTPUT) as s:
        s.start()
        game = s.wait_window(GAME_TITLE, START_TIMEOUT, focused=False)
        s.wait_window(NAME_PROMPT_TITLE, START_TIMEOUT)
        for _ in range(3):
            s.type("-k", "Return")
            if wait_until(lambda: NAME_PROMPT_TITLE not in s.windows(), WINDOW_TIMEOUT / 4):
                break
        s.wait_gone(NAME_PROMPT_TITLE)
        check(within(game), f"at the start the game window is at {game}")

        set_field(s, 1000, 700, fits=True, first=True)
        grown = game_rect(s, lambda r: r[2] >= 1300 and within(r), "a field that fits")

        set_field(s, 1200, 1200, fits=False)
        large = game_rect(s, lambda r: r[3] > OUTPUT[1] and r[1] == 0 and r[0] >= 0 and r[0] + r[2] <= OUTPUT[0],
                          "the largest field")

        set_field(s, 600, 500, fits=True)
        back = game_rect(s, lambda r: r[3] < 600 and within(r), "the default field again")
        s.focus(GAME_TITLE)
        s.type("-M", "alt", "-k", "F4", "-m", "alt")
        try:
            status = s.process.wait(timeout=60)
        except Exception:
            status = None
        check(status == 0, f"exit status {status}")
        print(f"game window: start {game}, 1000 x 700 {grown}, 1200 x 1200 {large}, 600 x 500 {back}")


if __name__ == "__main__":
    run(test)
