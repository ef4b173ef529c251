"""Orca, Debian's screen reader, on the real program: it reads the name
prompt as its box (no count of blanks), speaks a round — the wait after F2,
«Нажимайте!» within 300 ms of the red square reaching the screen, the result
after Space, in that order and once each — and Space keeps its own moment
with Orca's keystroke listener on the bus (the round's report says `press
stamp`); then it reads the settings dialog's width whole and the help text.
Orca, its speech server and the buses are the test's own (accessibility.py);
what Orca spoke is read from its debug file."""

import datetime
import os
import re
import sys

if os.path.exists("/usr/bin/python3") and os.path.realpath(sys.executable) != os.path.realpath("/usr/bin/python3"):
    # Orca and its bindings are the system Python's.
    os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)

from accessibility import Orca, PrivateBus, SpeechServer
from harness import (FILE_TIMEOUT, NAME_PROMPT_TITLE, SETTINGS_DIALOG_TITLE, SETTINGS_NAME, START_TIMEOUT, Session,
                     answer_name_prompt, check, exactly, history_lines, run, settings_file, wait_until)

RECOLOUR_DELAY_MS = 1500
WAIT = "Ждите красного квадрата!"
CUE = "Нажимайте!"
RESULT = re.compile(r"УРА! Игрок,\n\d,\d{3}\nв диапазоне 5,000")
FIELD_NAME = "Игровое поле"
SPEECH_TIMEOUT = 20
# A number whose last digit Orca once lost («80»).
FIELD_WIDTH = 800
NAME_BOX = "Имя игрока"
QUIET = 1.0
# How soon each text must be spoken: the wait after F2 and the result after
# the press within a second, the cue within 300 ms of the red square reaching
# the screen, for speech that lags the picture cannot serve a blind player.
WAIT_WITHIN = 1.0
CUE_WITHIN = 0.300
RESULT_WITHIN = 1.0


def test(binary):
    settings = {SETTINGS_NAME: settings_file(dlinax=str(FIELD_WIDTH), tim=str(RECOLOUR_DELAY_MS), ms="5000")}
    with Session(binary, settings, screen="1280x1024x24", env={"TIRZELYA_TIMING_REPORT": "1"}) as s:
        parts = []
        try:
            bus = PrivateBus(s.private)
            parts.append(bus)
            speech = SpeechServer(s.private)
            parts.append(speech)
            orca = Orca(s.private, dict(s.env, **bus.env, **speech.env))
            parts.append(orca)
            # The program finds the accessibility bus as a desktop's program would.
            s.program_env.update(bus.env)
            s.program_env.pop("AT_SPI_BUS_ADDRESS", None)
            s.program_env.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", None)
            play(s, orca)
        finally:
            for part in reversed(parts):
                part.close()


def timed(action):
    """Runs action; the wall-clock moments before and after it, as Orca's
    debug file stamps its lines."""
    before = datetime.datetime.now()
    action()
    return before, datetime.datetime.now()


def seconds(delta):
    return delta.total_seconds()


def play(s, orca):
    s.start()
    game = s.wait_game_window()
    s.wait_window(exactly(NAME_PROMPT_TITLE), START_TIMEOUT)
    # The name prompt is read as the box and what it holds, not as a count of blanks.
    wait_until(lambda: any(text.startswith(NAME_BOX) for _, text in orca.spoken()), SPEECH_TIMEOUT)
    prompt = [text for _, text in orca.spoken()]
    check(any(text.startswith(NAME_BOX) for text in prompt), f"the name box was not read: {prompt!r}")
    check(not any("underline" in text for text in prompt), f"the blanks were read: {prompt!r}")
    answer_name_prompt(s, "")
    s.focus(game)
    check(wait_until(lambda: len(history_lines(s)) == 1, FILE_TIMEOUT), "no name line")
    # Orca has come to the focused field, and done with it, before the round
    # begins: a focus event it handles after F2 would take the new name for
    # the one it had already told.
    check(wait_until(lambda: any(text.startswith(FIELD_NAME) for _, text in orca.spoken()), SPEECH_TIMEOUT),
          f"Orca never came to the field: {orca.spoken()!r}")
    check(orca.wait_idle(QUIET, SPEECH_TIMEOUT), "Orca never fell quiet")
    heard_before = len(orca.spoken())

    def round_texts():
        return [(at, text) for at, text in orca.spoken()[heard_before:]
                if text in (WAIT, CUE) or RESULT.fullmatch(text)]

    f2_from, f2_until = timed(lambda: s.xdotool("key", "F2"))
    check(wait_until(lambda: len(round_texts()) >= 2, RECOLOUR_DELAY_MS / 1000 + SPEECH_TIMEOUT),
          f"Orca spoke {orca.spoken()[heard_before:]!r}")
    press_from, press_until = timed(lambda: s.xdotool("key", "space"))
    check(wait_until(lambda: len(round_texts()) >= 3, SPEECH_TIMEOUT), f"no result spoken: {round_texts()!r}")
    # Anything spoken twice would have come by now.
    check(wait_until(lambda: len(history_lines(s)) == 2, FILE_TIMEOUT), f"history holds {history_lines(s)}")

    said = round_texts()
    texts = [text for _, text in said]
    check(texts[:2] == [WAIT, CUE] and len(texts) == 3, f"spoken in this order: {texts!r}")
    (wait_at, _), (cue_at, _), (result_at, _) = said
    check(seconds(wait_at - f2_from) <= WAIT_WITHIN + seconds(f2_until - f2_from),
          f"the wait was spoken {seconds(wait_at - f2_from):.3f} s after F2")
    check(seconds(result_at - press_from) <= RESULT_WITHIN + seconds(press_until - press_from),
          f"the result was spoken {seconds(result_at - press_from):.3f} s after the press")

    # The red square's moment, as the program measured it: the press less the reaction.
    reaction = int(re.fullmatch(r"   Победа! (\d+) миллисекунд!", history_lines(s)[1]).group(1)) / 1000
    red_from = press_from - datetime.timedelta(seconds=reaction)
    red_until = press_until - datetime.timedelta(seconds=reaction)
    check(seconds(cue_at - red_until) <= CUE_WITHIN and seconds(cue_at - red_from) >= -CUE_WITHIN,
          f"the cue was spoken {1000 * seconds(cue_at - red_until):.0f} ms after the red square "
          f"(± {1000 * seconds(red_until - red_from):.0f} ms)")
    print(f"spoken: the wait {1000 * seconds(wait_at - f2_from):.0f} ms after F2 began, the cue "
          f"{1000 * seconds(cue_at - red_until):.0f} ms after the red square (± {1000 * seconds(red_until - red_from):.0f}"
          f" ms), the result {1000 * seconds(result_at - press_from):.0f} ms after the press began")

    # Orca listens to every keystroke; Space still counts from its own stamp.
    timing = [line for line in s.output().splitlines() if line.startswith("timing: ")]
    check(len(timing) == 1 and timing[0].startswith("timing: press stamp,"), f"timing report {timing!r}")

    read_windows(s, orca, game)


def spoken_after(orca, keys, wanted, s):
    """Presses the keys, then waits until Orca speaks a text for which
    wanted(text) holds; all it spoke meanwhile."""
    heard_before = len(orca.spoken())
    s.key(*keys)
    wait_until(lambda: any(wanted(text) for _, text in orca.spoken()[heard_before:]), SPEECH_TIMEOUT)
    return [text for _, text in orca.spoken()[heard_before:]]


def read_windows(s, orca, game):
    # The settings dialog opens on OK; the field's width is the third Tab on.
    spoken_after(orca, ["F5"], lambda text: text.startswith("OK push button"), s)
    said = spoken_after(orca, ["Tab", "Tab", "Tab"], lambda text: text.endswith("selected."), s)
    check(f"{FIELD_WIDTH} selected." in said and not any(text.startswith(f"{FIELD_WIDTH // 10} ") for text in said),
          f"the width was read as {said!r}")
    orca.wait_idle(QUIET, SPEECH_TIMEOUT)
    # Back to «Отмена», which closes the dialog.
    spoken_after(orca, ["shift+Tab", "shift+Tab"], lambda text: text.startswith("Отмена push button"), s)
    s.key("space")
    check(wait_until(lambda: not s.visible_windows(exactly(SETTINGS_DIALOG_TITLE)), SPEECH_TIMEOUT),
          "the settings dialog did not close")
    s.focus(game)
    orca.wait_idle(QUIET, SPEECH_TIMEOUT)
    # The help text is named and read from its first line.
    said = spoken_after(orca, ["F1"], lambda text: text.startswith("Игра "), s)
    check(any(text.startswith("Справка read only text") for text in said)
          and any(text.startswith('Игра "Кварлонная тирзеля"') for text in said), f"the help was read as {said!r}")


if __name__ == "__main__":
    run(test)
