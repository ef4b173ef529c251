"""A desktop's accessibility stack of the test's own: a private session bus
with the AT-SPI bus on it, speech-dispatcher speaking through espeak-ng into
ALSA's `null` device, and Orca started on them with a fresh settings folder
and a debug file. Nothing here touches a desktop's own buses or screen reader,
and every process started is ended on close."""

import datetime
import os
import re
import shutil
import signal
import subprocess
import time

from harness import Skipped, check, wait_until

BUS_TIMEOUT = 20
# Orca imports GTK and walks the desktop before it listens.
ORCA_TIMEOUT = 60
ORCA_PROGRAM = "/usr/bin/orca"


class PrivateBus:
    """A D-Bus session bus with the AT-SPI bus launcher on it. `env` holds
    what a process on it needs."""

    def __init__(self, private_folder):
        self.processes = []
        read_fd, write_fd = os.pipe()
        self.processes.append(subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile", f"--print-address={write_fd}"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True))
        os.close(write_fd)
        with os.fdopen(read_fd) as r:
            self.address = r.readline().strip()
        check(self.address, "the session bus did not start")
        self.env = {"DBUS_SESSION_BUS_ADDRESS": self.address}
        environment = dict(os.environ, **self.env)
        environment.pop("AT_SPI_BUS_ADDRESS", None)
        environment.setdefault("XDG_RUNTIME_DIR", private_folder)
        # The launcher's bus and the registry it starts share its process group.
        self.processes.append(subprocess.Popen(
            ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], env=environment,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True))

    def close(self):
        for process in reversed(self.processes):
            end_group(process)


def end_group(process):
    """Ends a process started in a session of its own, and what it started."""
    try:
        os.killpg(process.pid, signal.SIGTERM)
        process.wait(timeout=5)
    except (ProcessLookupError, subprocess.TimeoutExpired):
        pass
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    process.wait()


SPEECHD_CONFIGURATION = """\
LogLevel 3
LogDir "{logs}"
AudioOutputMethod "alsa"
AudioALSADevice "null"
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
DefaultModule espeak-ng
DefaultLanguage "ru"
"""


class SpeechServer:
    """speech-dispatcher on a socket of its own, espeak-ng sent to ALSA's
    `null` device: without an audio device it can hang, and Orca with it."""

    def __init__(self, folder):
        for program in ("speech-dispatcher", "espeak-ng"):
            if not shutil.which(program):
                raise Skipped(f"no {program} (install the test packages)")
        self.folder = folder
        configuration = os.path.join(folder, "speechd")
        os.makedirs(os.path.join(configuration, "modules"))
        logs = os.path.join(folder, "speechd-logs")
        os.makedirs(logs)
        with open(os.path.join(configuration, "speechd.conf"), "w") as f:
            f.write(SPEECHD_CONFIGURATION.format(logs=logs))
        # The module's own settings, or its defaults where Debian's file is missing.
        module = "/etc/speech-dispatcher/modules/espeak-ng.conf"
        module_copy = os.path.join(configuration, "modules", "espeak-ng.conf")
        if os.path.exists(module):
            shutil.copy(module, module_copy)
        else:
            open(module_copy, "w").close()
        self.socket = os.path.join(folder, "speechd.sock")
        self.process = subprocess.Popen(
            ["speech-dispatcher", "--run-single", "--timeout", "0", "--config-dir", configuration,
             "--communication-method", "unix_socket", "--socket-path", self.socket,
             "--pid-file", os.path.join(folder, "speechd.pid")],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        check(wait_until(lambda: os.path.exists(self.socket) or self.process.poll() is not None, BUS_TIMEOUT)
              and self.process.poll() is None, "speech-dispatcher did not start")
        # Orca's client talks to this server and never spawns one of its own.
        self.env = {"SPEECHD_ADDRESS": f"unix_socket:{self.socket}"}

    def close(self):
        # The server's output modules are its children, in its process group.
        end_group(self.process)


# Orca's own start-up, run as a program: /usr/bin/orca loaded as a module, with
# its check for another copy of the user's seeing none, for a desktop's Orca
# may run beside this test's, and its debug file written a line at a time, so
# the test reads what was spoken as it is spoken. The rest (arguments,
# settings) is Orca's.
ORCA_START = """\
import builtins, importlib.machinery, importlib.util, sys
loader = importlib.machinery.SourceFileLoader("orca_start", sys.argv[1])
start = importlib.util.module_from_spec(importlib.util.spec_from_loader("orca_start", loader))
loader.exec_module(start)
start.otherOrcas = lambda: []
start.open = lambda name, mode: builtins.open(name, mode, buffering=1)
sys.argv = ["orca"] + sys.argv[2:]
sys.exit(start.main())
"""

# The text, then the voice as a dictionary or by name.
SPEECH_LINE = re.compile(r"(\d\d):(\d\d):(\d\d)\.(\d{6}) - SPEECH OUTPUT: '(.*)'(?:\{[^{}]*\}| voice=\w+)?$", re.S)


class Orca:
    """Orca on the private bus and speech server, a fresh settings folder and
    a debug file; spoken() reads back what it said and when."""

    def __init__(self, folder, env):
        if not os.path.exists(ORCA_PROGRAM):
            raise Skipped("no Orca (install the test packages)")
        self.debug_file = os.path.join(folder, "orca-debug.out")
        self.settings = os.path.join(folder, "orca-settings")
        os.makedirs(self.settings)
        environment = dict(os.environ, **env)
        environment.pop("AT_SPI_BUS_ADDRESS", None)
        # Orca's own messages in one language; the game's texts are what count.
        environment.update(LANG="C.UTF-8", LC_ALL="C.UTF-8", HOME=folder,
                           XDG_CONFIG_HOME=os.path.join(folder, "orca-config"),
                           XDG_DATA_HOME=os.path.join(folder, "orca-data"),
                           XDG_CACHE_HOME=os.path.join(folder, "orca-cache"))
        self.log = open(os.path.join(folder, "orca-output.txt"), "w+b")
        self.process = subprocess.Popen(
            ["/usr/bin/python3", "-c", ORCA_START, ORCA_PROGRAM, "--user-prefs", self.settings,
             "--debug-file", self.debug_file, "--disable", "braille,braille-monitor"],
            env=environment, stdout=self.log, stderr=subprocess.STDOUT, start_new_session=True)
        started = wait_until(lambda: self.process.poll() is not None or "ORCA: Starting ATSPI registry" in self.debug(),
                             ORCA_TIMEOUT, interval=0.1)
        check(started and self.process.poll() is None,
              f"Orca did not start: {self.output()[-2000:]!r} {self.debug()[-2000:]!r}")

    def debug(self):
        try:
            with open(self.debug_file, encoding="utf-8", errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def wait_idle(self, quiet, timeout):
        """Waits until Orca has written nothing for `quiet` seconds: the
        events it had queued are processed. Whether it became idle in time."""
        last = [None, 0.0]

        def idle():
            size = os.path.getsize(self.debug_file) if os.path.exists(self.debug_file) else 0
            now = time.monotonic()
            if size != last[0]:
                last[0], last[1] = size, now
            return now - last[1] >= quiet
        return wait_until(idle, timeout, interval=0.1)

    def output(self):
        self.log.seek(0)
        return self.log.read().decode(errors="replace")

    def spoken(self):
        """What Orca spoke, as (wall-clock datetime, text), in order."""
        day = datetime.date.today()
        said = []
        # A timestamped line starts an entry; its continuation lines are
        # indented by Orca.
        for entry in re.split(r"\n(?=\d\d:\d\d:\d\d\.\d{6} - )", self.debug()):
            match = SPEECH_LINE.match(entry.rstrip("\n"))
            if match:
                h, m, s, us, text = match.group(1, 2, 3, 4, 5)
                text = re.sub(r"\n {18}", "\n", text)
                at = datetime.datetime.combine(day, datetime.time(int(h), int(m), int(s), int(us)))
                said.append((at, text))
        return said

    def close(self):
        end_group(self.process)
        self.log.close()
