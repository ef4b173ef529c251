"""Orca, Debian's screen reader, speaks a round of the real program: the
wait after F2, «Нажимайте!» within 300 ms of the red square reaching the
screen, and the result after Space, in that order and once each; and Space
keeps its own moment with Orca's keystroke listener on the bus (the round's
report says `press stamp`). Orca, its speech server and the buses are the
test's own (see accessibility.py); what Orca spoke is read from its debug
file."""

import datetime
import os
import re
import sys

if os.path.exists("/usr/bin/python3") and os.path.realpath(sys.executable) != os.path.realpath("/usr/bin/python3"):
    # Orca and its bindings are the system Python's.
    os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)

from accessibility import Orca, PrivateBus, SpeechServer
from harness import (FILE_TIMEOUT, SETTINGS_NAME, Session, check, enter_game, history_lines, run, settings_file,
                     wait_until)

RECOLOUR_DELAY_MS = 1500
WAIT = "Ждите красного квадрата!"
CUE = "Нажимайте!"
RESULT = re.compile(r"УРА! Игрок,\n\d,\d{3}\nв диапазоне 5,000")
FIELD_NAME = "Игровое поле"
SPEECH_TIMEOUT = 20
QUIET = 1.0
# How soon each text must be spoken: the wait after F2 and the result after
# the press within a second, the cue within 300 ms of the red square reaching
# the screen, for speech that lags the picture cannot serve a blind player.
WAIT_WITHIN = 1.0
CUE_WITHIN = 0.300
RESULT_WITHIN = 1.0


def test(binary):
    settings = {SETTINGS_NAME: settings_file(tim=str(RECOLOUR_DELAY_MS), ms="5000")}
    with Session(binary, settings, env={"TIRZELYA_TIMING_REPORT": "1"}) as s:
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
    enter_game(s)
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
    print(f"spoken after the red square: {1000 * seconds(cue_at - red_until):.0f} ms "
          f"(± {1000 * seconds(red_until - red_from):.0f} ms)")

    # Orca listens to every keystroke; Space still counts from its own stamp.
    timing = [line for line in s.output().splitlines() if line.startswith("timing: ")]
    check(len(timing) == 1 and timing[0].startswith("timing: press stamp,"), f"timing report {timing!r}")


if __name__ == "__main__":
    run(test)
