"""Space keeps its own moment while a screen reader listens to the keys. A
keystroke listener on the accessibility bus that takes 80 ms to answer, as
a busy screen reader does, makes Qt's bridge hold each key event and post a
copy without its stamp; the press must still count from the window system's
stamp: the timing report says `press stamp`, and Space's reactions match the
mouse's, pressed at the same moment after F2, instead of coming 80 ms late."""

import os
import re
import statistics
import subprocess
import sys
import time

if os.path.exists("/usr/bin/python3") and os.path.realpath(sys.executable) != os.path.realpath("/usr/bin/python3"):
    # Debian's AT-SPI bindings are the system Python's.
    os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)

from accessibility import PrivateBus, end_group
from harness import (FILE_TIMEOUT, SETTINGS_NAME, Session, Skipped, check, enter_game, history_lines, run,
                     settings_file, wait_until)

RECOLOUR_DELAY_MS = 500
PRESS_AFTER_S = 1.2
ROUNDS_EACH = 3
LISTENER_MS = 80
# Space and the mouse pressed alike differ by the tools' own jitter on a
# busy machine; a lost stamp adds the listener's whole time.
LIKE_MOUSE_MS = LISTENER_MS // 2

# Registered as Orca registers its own: every modifier combination, presses
# and releases, answered synchronously. Qt's bridge passes the keys to the
# listeners only while some program listens to its events too, as every
# screen reader does.
LISTENER = """\
import time
import pyatspi
def heard(event):
    time.sleep(%d / 1000)
    return False
pyatspi.Registry.registerEventListener(lambda event: None, "object:state-changed:focused")
pyatspi.Registry.registerKeystrokeListener(heard, mask=list(range(256)),
                                           kind=(pyatspi.KEY_PRESSED_EVENT, pyatspi.KEY_RELEASED_EVENT))
print("listening", flush=True)
pyatspi.Registry.start()
""" % LISTENER_MS


def test(binary):
    try:
        import pyatspi  # noqa: F401, only whether the listener can run
    except ImportError:
        raise Skipped("no AT-SPI bindings (python3-pyatspi)")
    settings = {SETTINGS_NAME: settings_file(tim=str(RECOLOUR_DELAY_MS), ms="5000")}
    env = {"TIRZELYA_TIMING_REPORT": "1", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}
    with Session(binary, settings, env=env) as s:
        bus = PrivateBus(s.private)
        listener = None
        try:
            environment = dict(s.env, **bus.env)
            environment.pop("AT_SPI_BUS_ADDRESS", None)
            listener = subprocess.Popen(["/usr/bin/python3", "-c", LISTENER], env=environment, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True, start_new_session=True)
            line = listener.stdout.readline().strip()
            check(line == "listening", f"the keystroke listener did not register: {line!r}")
            s.program_env.update(bus.env)
            s.program_env.pop("AT_SPI_BUS_ADDRESS", None)
            play(s)
        finally:
            if listener:
                end_group(listener)
            bus.close()


def reaction_after(s, game, fx, fy, press):
    """Plays a round: F2, then the press PRESS_AFTER_S later; the reaction."""
    lines = len(history_lines(s))
    started = time.monotonic()
    s.xdotool("key", "F2")
    time.sleep(max(0.0, started + PRESS_AFTER_S - time.monotonic()))
    press()
    check(wait_until(lambda: len(history_lines(s)) == lines + 1, FILE_TIMEOUT), f"history {history_lines(s)}")
    won = re.fullmatch(r"   Победа! (\d+) миллисекунд!", history_lines(s)[-1])
    check(won, f"result line {history_lines(s)[-1]!r}")
    return int(won.group(1))


def play(s):
    game, fx, fy = enter_game(s)
    s.xdotool("mousemove", "--sync", str(fx + 5), str(fy + 5))
    spaces, clicks = [], []
    for _ in range(ROUNDS_EACH):
        spaces.append(reaction_after(s, game, fx, fy, lambda: s.xdotool("key", "space")))
        clicks.append(reaction_after(s, game, fx, fy, lambda: s.xdotool("click", "1")))
    timing = [line for line in s.output().splitlines() if line.startswith("timing: ")]
    check(len(timing) == 2 * ROUNDS_EACH and all(line.startswith("timing: press stamp,") for line in timing),
          f"timing reports {timing!r}")
    print(f"reactions with an {LISTENER_MS} ms listener: Space {spaces}, mouse {clicks}")
    difference = statistics.median(spaces) - statistics.median(clicks)
    check(abs(difference) <= LIKE_MOUSE_MS, f"Space {spaces} against the mouse {clicks}")


if __name__ == "__main__":
    run(test)
