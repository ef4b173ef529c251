"""A screen reader hears the round: on a private AT-SPI bus the game's
focused field announces the wait, the cue and the result as changes of its
name that carry the new text, in that order, the cue within 100 ms of the
red square and the result within 100 ms of the press. The bus and the
registry are this test's own, on a session bus of its own, so no desktop's
screen reader is disturbed. What Orca itself speaks: orca_test.py."""

import os
import re
import subprocess
import sys
import time

try:
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi, GLib
except ImportError:
    # Debian's AT-SPI bindings are the system Python's.
    if os.path.exists("/usr/bin/python3") and os.path.realpath(sys.executable) != "/usr/bin/python3":
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    Atspi = None

from harness import (SETTINGS_NAME, FILE_TIMEOUT, Session, Skipped, check, enter_game, history_lines, run,
                     settings_file, wait_until)

RECOLOUR_DELAY_MS = 1000
WITHIN_S = 0.100
BUS_TIMEOUT = 20
WAIT = "Ждите красного квадрата!"
CUE = "Нажимайте!"


class AccessibilityBus:
    """A D-Bus session bus with the AT-SPI bus launcher and registry on it;
    the test's own process listens on it through libatspi."""

    def __init__(self, private_folder):
        self.processes = []
        read_fd, write_fd = os.pipe()
        self.processes.append(subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile", f"--print-address={write_fd}"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        os.close(write_fd)
        with os.fdopen(read_fd) as r:
            self.address = r.readline().strip()
        check(self.address, "the session bus did not start")
        # libatspi in this process finds the accessibility bus through the session bus.
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = self.address
        os.environ.pop("AT_SPI_BUS_ADDRESS", None)
        os.environ.setdefault("XDG_RUNTIME_DIR", private_folder)
        self.processes.append(subprocess.Popen(
            ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        self.heard = []
        self.unfocused = []
        self.wrong = []
        Atspi.init()
        self.listener = Atspi.EventListener.new(self._take)
        check(wait_until(lambda: self._register(), BUS_TIMEOUT), "no AT-SPI registry answered")

    def _register(self):
        try:
            return self.listener.register("object:property-change:accessible-name")
        except GLib.Error:
            return False

    def _take(self, event):
        # The event carries the new text, as screen readers speak it (Qt 6.4's
        # own name events carry the object instead). Each text is kept once,
        # from when it came.
        at = time.monotonic()
        try:
            # The field is an animation, a role screen readers present.
            if event.source.get_role() != Atspi.Role.ANIMATION:
                return
        except GLib.Error:
            return
        text = event.any_data
        if not isinstance(text, str):
            self.wrong.append(f"a name change without its text: {text!r}")
            return
        if text and (not self.heard or self.heard[-1][1] != text):
            self.heard.append((at, text))
            # A screen reader reads aloud the changes of the focused object only.
            if not event.source.get_state_set().contains(Atspi.StateType.FOCUSED):
                self.unfocused.append(text)

    def pump(self):
        context = GLib.MainContext.default()
        while context.pending():
            context.iteration(False)

    def since(self, text):
        """What was heard from the first `text` on (a screen from before may come late)."""
        texts = [t for _, t in self.heard]
        return self.heard[texts.index(text):] if text in texts else []

    def wait_heard(self, first, count, timeout):
        def enough():
            self.pump()
            return len(self.since(first)) >= count
        return wait_until(enough, timeout, interval=0.002)

    def close(self):
        for process in reversed(self.processes):
            process.terminate()
            process.wait()


def test(binary):
    if Atspi is None:
        raise Skipped("no AT-SPI bindings (python3-pyatspi)")
    settings = {SETTINGS_NAME: settings_file(tim=str(RECOLOUR_DELAY_MS), ms="5000")}
    with Session(binary, settings, env={"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}) as s:
        bus = AccessibilityBus(s.private)
        try:
            s.env["DBUS_SESSION_BUS_ADDRESS"] = bus.address
            s.program_env["DBUS_SESSION_BUS_ADDRESS"] = bus.address
            s.program_env.pop("AT_SPI_BUS_ADDRESS", None)
            play(s, bus)
        finally:
            bus.close()


def play(s, bus):
    enter_game(s)
    bus.pump()
    bus.heard.clear()
    s.xdotool("key", "F2")
    check(bus.wait_heard(WAIT, 2, RECOLOUR_DELAY_MS / 1000 + BUS_TIMEOUT), f"heard only {bus.heard!r}")
    (waited_at, waited), (cue_at, cue) = bus.since(WAIT)[:2]
    check((waited, cue) == (WAIT, CUE), f"heard {bus.heard!r}")

    pressing = time.monotonic()
    s.xdotool("key", "space")
    pressed = time.monotonic()
    check(bus.wait_heard(WAIT, 3, BUS_TIMEOUT), f"no result heard: {bus.heard!r}")
    result_at, result = bus.since(WAIT)[2]
    check(re.fullmatch(r"УРА! Игрок,\n\d,\d{3}\nв диапазоне 5,000", result), f"result heard as {result!r}")
    check(result_at - pressing <= WITHIN_S + (pressed - pressing),
          f"the result came {1000 * (result_at - pressing):.0f} ms after the press began")

    # The red square's moment, as the program measured it: the press less the reaction.
    check(wait_until(lambda: len(history_lines(s)) == 2, FILE_TIMEOUT), f"history holds {history_lines(s)}")
    reaction = int(re.fullmatch(r"   Победа! (\d+) миллисекунд!", history_lines(s)[1]).group(1)) / 1000
    red_from, red_until = pressing - reaction, pressed - reaction
    check(red_from - WITHIN_S <= cue_at <= red_until + WITHIN_S,
          f"the cue came {1000 * (cue_at - red_until):.0f} ms after the red square")
    check(cue_at - waited_at >= RECOLOUR_DELAY_MS / 1000 - WITHIN_S, "the cue came before the delay was up")
    check(len(bus.since(WAIT)) == 3, f"heard more: {bus.since(WAIT)[3:]!r}")
    check(not bus.unfocused, f"told while the field had no focus: {bus.unfocused!r}")
    check(not bus.wrong, "; ".join(bus.wrong))


if __name__ == "__main__":
    run(test)
