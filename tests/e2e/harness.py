"""Drives the real program under a private Xvfb server with xdotool.

A Session copies the binary into a temporary folder (the program keeps its
files beside itself), starts its own X server, and offers the few actions
the end-to-end tests need: find windows, press keys, click, read pixels.
"""

import errno
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

SETTINGS_NAME = "Программа.ini"
HISTORY_NAME = "История.txt"

# Window titles, and the patterns that find exactly those windows.
GAME_TITLE = "Кварлонная тирзеля"
# The frameless splash window's title, by which the tests find it.
SPLASH_TITLE = "Form1"
NAME_PROMPT_TITLE = "Ввод имени"
SETTINGS_DIALOG_TITLE = "Параметры игры (настройки игры)"
HELP_TITLE = 'Справка по программе "Кварлонная тирзеля"'


def exactly(title):
    """An xdotool name pattern (a POSIX extended expression) that matches
    this title and no longer one."""
    return "^" + re.sub(r"([\\.^$|?*+()\[\]{}])", r"\\\1", title) + "$"


# The game window is the field plus the column of the status labels.
LABEL_COLUMN_WIDTH = 300
SPLASH_SIZE = (400, 300)

# Deadlines, in seconds. Each is how long a test waits for a state before it
# fails; none is a pause. They are generous, so a busy machine only slows a
# test down. The splash alone shows for 3 s, and a settings file held by
# another copy costs up to 300 pauses of 9 ms before the game window.
START_TIMEOUT = 60
WINDOW_TIMEOUT = 20
SCREEN_TIMEOUT = 20
FILE_TIMEOUT = 30
EXIT_TIMEOUT = 30
# Past the recolour delay, how long a busy machine may take to show the red square.
RED_TIMEOUT = 60

SETTINGS_HEADER = "[Программа: Кварлонная тирзеля]\r\n\r\n[Настройки пользователя программы]\r\n"


def settings_file(dlinax="600", dlinay="500", tim="7000", ms="350"):
    """A settings file as the program rebuilds it, in code page 1251."""
    return (SETTINGS_HEADER + f"dlinax={dlinax}\r\ndlinay={dlinay}\r\ntim={tim}\r\nms={ms}\r\n").encode("cp1251")


DEFAULT_SETTINGS = settings_file()
# A hand-edited file that is not in the rebuilt form, so a rewrite shows.
HAND_EDITED_SETTINGS = "; мой файл\r\ndlinax=700\r\nms=200\r\n".encode("cp1251")
OLD_NAME_LINE = "Игрок :> 01.02.2024 10:15:07\r\n".encode("cp1251")

# The fault library the tests may preload (tests/support/fault_inject.c),
# given as the second argument.
FAULT_LIBRARY = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else None

# History lines as the file holds them, in code page 1251.
NAME_LINE = re.compile(rb".+ :> \d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d")
LOSS_LINE = re.compile(re.escape("   Поражение! ".encode("cp1251")) + rb"\d+"
                       + re.escape(" миллисекунд!".encode("cp1251")))


# Session.start(stderr=CLOSED_STDERR): the program starts as with 2>&-.
CLOSED_STDERR = object()


class TestFailure(Exception):
    pass


class Skipped(Exception):
    """The machine cannot set up what the test needs; run() reports it."""


# ctest reports this exit status as a skipped test (SKIP_RETURN_CODE).
SKIPPED_STATUS = 77


def check(condition, message):
    if not condition:
        raise TestFailure(message)


def lines_after(data, old):
    """The lines the program added to a file that held old (ending with a
    line end); fails when an old byte changed or the file ends inside a line."""
    check(data is not None and data.startswith(old), f"old bytes changed: {(data or b'')[:80]!r}")
    rest = data[len(old):]
    check(rest == b"" or rest.endswith(b"\r\n"), f"the file ends inside a line: {rest[-80:]!r}")
    return rest.split(b"\r\n")[:-1]


def added_lines(session, name, old, count, timeout=FILE_TIMEOUT):
    """The lines added to the file that held old, once there are count of
    them or timeout seconds have passed."""
    wait_until(lambda: (session.read_file(name) or b"").count(b"\r\n") - old.count(b"\r\n") >= count, timeout)
    return lines_after(session.read_file(name), old)


def check_name_and_loss_added(session, old, what="history lines added"):
    """The history file that held old gets a name line and a loss line, and
    nothing else."""
    lines = added_lines(session, HISTORY_NAME, old, 2)
    check(len(lines) == 2 and NAME_LINE.fullmatch(lines[0]) and LOSS_LINE.fullmatch(lines[1]), f"{what}: {lines!r}")


def wait_until(predicate, timeout, interval=0.05):
    """Polls predicate until it returns a true value or timeout seconds pass."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            return value
        time.sleep(interval)


class Session:
    """folder: a folder of the caller's to run in (a mount point, say), left
    in place at the end; by default a temporary folder of the session's.
    env: variables added for the program. window_manager: run openbox on the
    X server, so windows get frames."""

    def __init__(self, binary, files=None, screen="1024x768x24", folder=None, env=None, window_manager=False):
        self.own_folder = folder is None
        self.folder = folder or tempfile.mkdtemp(prefix="tirzelya-e2e-")
        # Logs and the runtime folder stay off the program's folder, which
        # a test may make full or read-only.
        self.private = tempfile.mkdtemp(prefix="tirzelya-e2e-run-")
        self.binary = os.path.join(self.folder, "tirzelya")
        shutil.copy2(binary, self.binary)
        for name, data in (files or {}).items():
            with open(os.path.join(self.folder, name), "wb") as f:
                f.write(data)
        self.xvfb = None
        self.window_manager = None
        # Words before the program's path: ["setpriv", ...] to run it as another user.
        self.command_prefix = []
        self.process = None
        self.processes = []
        self.env = dict(os.environ)
        # A copy that cannot write beside itself keeps its files in the
        # user's data folder: the session's own, never the real home's.
        self.env["XDG_DATA_HOME"] = os.path.join(self.private, "data")
        self.data_folder = os.path.join(self.env["XDG_DATA_HOME"], "org.tirzelya.Tirzelya")
        # The player's choices (the delay mode) likewise stay in the session.
        self.env["XDG_CONFIG_HOME"] = os.path.join(self.private, "config")
        self.configuration_file = os.path.join(self.env["XDG_CONFIG_HOME"], "org.tirzelya.Tirzelya", "tirzelya.conf")
        self._start_xvfb(screen)
        # The program's own variables; the tools run without them. The
        # system's error texts on standard error come in one language.
        self.program_env = dict(self.env, LC_ALL="C.UTF-8", **(env or {}))
        if window_manager:
            self._start_window_manager()

    # --- set-up and tear-down ---------------------------------------------

    def _start_xvfb(self, screen):
        read_fd, write_fd = os.pipe()
        # Without -noreset the server resets whenever its last client leaves
        # (an xdotool call, say), and a program connecting just then fails.
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", screen, "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as r:
            display = r.readline().strip()
        check(display, "Xvfb did not report a display")
        self.env["DISPLAY"] = ":" + display
        self.env.pop("QT_QPA_PLATFORM", None)
        self.env.pop("WAYLAND_DISPLAY", None)
        self.env.setdefault("XDG_RUNTIME_DIR", self.private)

    def _start_window_manager(self):
        self.window_manager = subprocess.Popen(["openbox", "--sm-disable"], env=self.env,
                                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        ready = wait_until(lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in subprocess.run(
            ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env, capture_output=True, text=True).stdout,
            WINDOW_TIMEOUT)
        check(ready, "the window manager did not start")

    def preload_faults(self, **faults):
        """Runs the next copies with the fault library preloaded and its
        variables set (TIRZELYA_FAULT_FLOCK="ENOLCK", say)."""
        check(FAULT_LIBRARY and os.path.exists(FAULT_LIBRARY), f"no fault library at {FAULT_LIBRARY!r}")
        self.program_env["LD_PRELOAD"] = FAULT_LIBRARY
        self.program_env.update({f"TIRZELYA_FAULT_{k.upper()}": v for k, v in faults.items()})

    def start(self, stderr=subprocess.STDOUT):
        """Starts a copy of the program; copies may run side by side on the
        one X server. self.process is the latest. Its standard error goes
        with its output unless stderr says otherwise: a descriptor, or
        CLOSED_STDERR for none at all."""
        self.started_at = time.monotonic()
        log = open(os.path.join(self.private, f"output-{len(self.processes)}.txt"), "w+b")
        closed = stderr is CLOSED_STDERR
        self.process = subprocess.Popen(self.command_prefix + [self.binary], cwd=self.folder, env=self.program_env, stdout=log,
                                        stderr=None if closed else stderr,
                                        preexec_fn=(lambda: os.close(2)) if closed else None)
        self.process.log = log
        self.processes.append(self.process)
        return self.process

    def close(self):
        for process in self.processes:
            if process.poll() is None:
                process.kill()
                process.wait()
            process.log.close()
        if self.window_manager:
            self.window_manager.terminate()
            self.window_manager.wait()
        if self.xvfb:
            self.xvfb.terminate()
            self.xvfb.wait()
        if self.own_folder:
            shutil.rmtree(self.folder, ignore_errors=True)
        shutil.rmtree(self.private, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def wait_exit(self, timeout=EXIT_TIMEOUT, process=None):
        try:
            return (process or self.process).wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None

    def output(self, process=None):
        log = (process or self.process).log
        log.seek(0)
        return log.read().decode(errors="replace")

    def reports(self, process=None):
        """What a copy told on standard error about its files, one line each."""
        return [line for line in self.output(process).splitlines() if line.startswith("tirzelya: ")]

    def rss_kib(self, process=None):
        """Resident memory of a running copy, from /proc."""
        with open(f"/proc/{(process or self.process).pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        raise TestFailure("no VmRSS in /proc")

    # --- files --------------------------------------------------------------

    def read_file(self, name):
        path = os.path.join(self.folder, name)
        if not os.path.exists(path):
            return None
        with open(path, "rb") as f:
            return f.read()

    # --- X ------------------------------------------------------------------

    def xdotool(self, *args):
        result = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True,
                                timeout=WINDOW_TIMEOUT)
        return result.stdout.strip()

    def visible_windows(self, pattern, process=None):
        """Visible windows whose title matches the pattern, of one copy of
        the program when process is given."""
        pid = ["--all", "--pid", str(process.pid)] if process else []
        out = self.xdotool("search", "--onlyvisible", *pid, "--name", pattern)
        return [int(w) for w in out.split()] if out else []

    def wait_window(self, pattern, timeout=WINDOW_TIMEOUT, process=None):
        """The first visible window matching the pattern, once there is one."""
        found = wait_until(lambda: self.visible_windows(pattern, process), timeout)
        copy = process or self.process
        ended = copy is not None and copy.poll() is not None
        check(found, f"no visible window {pattern!r} within {timeout} s"
              + (f"; the program ended with status {copy.returncode}" if ended else ""))
        return found[0]

    def wait_game_window(self, process=None):
        """The game window of a copy, after its splash time."""
        return self.wait_window(exactly(GAME_TITLE), START_TIMEOUT, process)

    def wait_gone(self, window, pattern, timeout=WINDOW_TIMEOUT):
        return wait_until(lambda: window not in self.visible_windows(pattern), timeout)

    def geometry(self, window):
        out = self.xdotool("getwindowgeometry", "--shell", str(window))
        values = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def focused_window(self):
        out = self.xdotool("getwindowfocus")
        return int(out) if out.isdigit() else None

    def focus(self, window):
        """Gives the window the keyboard focus and waits until it has it, so
        the next keys go to it and nowhere else."""
        def focused():
            if self.focused_window() == window:
                return True
            self.xdotool("windowfocus", str(window))
            return False
        check(wait_until(focused, WINDOW_TIMEOUT), f"window {window} did not take the keyboard focus")

    def key(self, *keys):
        self.xdotool("key", "--delay", "30", *keys)

    def type_text(self, text):
        self.xdotool("type", "--delay", "40", text)

    def click(self, x, y):
        self.xdotool("mousemove", "--sync", str(x), str(y), "click", "1")

    def screenshot(self):
        """The whole screen as (width, height, rgb bytes)."""
        raw = subprocess.run(["import", "-window", "root", "-depth", "8", "rgb:-"],
                             env=self.env, capture_output=True, check=True).stdout
        out = subprocess.run(["xdpyinfo"], env=self.env, capture_output=True, text=True).stdout
        dims = next(line for line in out.splitlines() if "dimensions:" in line).split()[1]
        width, height = (int(v) for v in dims.split("x"))
        check(len(raw) == width * height * 3, "unexpected screenshot size")
        return Image(width, height, raw)

    def save_png(self, path, window=None):
        target = str(window) if window else "root"
        subprocess.run(["import", "-window", target, path], env=self.env, check=True)


class Image:
    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.rgb[i:i + 3])

    def count(self, color, x0, y0, x1, y1, step=1):
        """Pixels of exactly this colour in the half-open box, looking at
        every step-th pixel on both axes."""
        target = bytes(color)
        n = 0
        x0, x1 = max(0, x0), min(self.width, x1)
        for y in range(max(0, y0), min(self.height, y1), step):
            base = y * self.width * 3
            row = self.rgb[base + x0 * 3:base + x1 * 3]
            for i in range(0, len(row), 3 * step):
                if row[i:i + 3] == target:
                    n += 1
        return n

    def count_reddish(self, x0, y0, x1, y1):
        """Pixels in the half-open box whose red clearly outweighs green and
        blue: red text, also where a fade blends it with what lies beneath."""
        n = 0
        x0, x1 = max(0, x0), min(self.width, x1)
        for y in range(max(0, y0), min(self.height, y1)):
            base = y * self.width * 3
            row = self.rgb[base + x0 * 3:base + x1 * 3]
            for i in range(0, len(row), 3):
                r, g, b = row[i], row[i + 1], row[i + 2]
                if r >= 96 and r > 2 * g and r > 2 * b:
                    n += 1
        return n


WHITE = (255, 255, 255)
RED = (255, 0, 0)
BLUE = (0, 0, 255)
LIME = (0, 255, 0)
BLACK = (0, 0, 0)


def on_screen(session, predicate, timeout=SCREEN_TIMEOUT):
    """The first screenshot for which predicate(image) holds, or None."""
    return wait_until(lambda: (lambda image: image if predicate(image) else None)(session.screenshot()), timeout)


def result_box(fx, fy):
    """Where the result screen's colour shows: a box of the field's top-left part."""
    return fx + 5, fy + 35, fx + 60, fy + 100


def result_on_screen(session, fx, fy, after):
    """Waits until a result screen shows, a win's or a loss's, after `after`."""
    check(on_screen(session, lambda i: i.count(LIME, *result_box(fx, fy)) > 1000
                    or i.count(RED, *result_box(fx, fy)) > 1000),
          f"no result screen after {after}")


def round_on_screen(session, game):
    """Waits until a running round shows: a blue square, no result screen."""
    fx, fy = field_origin(session, game)
    x, y, w, h = session.geometry(game)
    box = (fx, fy, x + w, y + h)
    check(on_screen(session, lambda image: image.count(BLUE, *box, step=4) > 40
                    and image.count(LIME, *box, step=4) == 0 and image.count(RED, *box, step=4) < 40),
          "no round on screen after F2")


def history_lines(session):
    """The history file's lines as text; none while it is missing."""
    data = session.read_file(HISTORY_NAME)
    return data.decode("cp1251").split("\r\n")[:-1] if data else []


def wait_red_square(session, game, lines_before, timeout=RED_TIMEOUT):
    """Waits until a running round shows its red square, seen on the screen:
    red on the field, no lime (the welcome and win screens have it) and no
    black (the loss screen's text), and the history still holding
    lines_before lines: no press has decided the round."""
    fx, fy = field_origin(session, game)
    _, y, w, h = session.geometry(game)
    box = (fx, fy, fx + w - LABEL_COLUMN_WIDTH, y + h)

    def red_square():
        image = session.screenshot()
        shown = (image.count(RED, *box, step=4) > 40 and image.count(LIME, *box, step=4) == 0
                 and image.count(BLACK, *box, step=2) == 0)
        return shown and len(history_lines(session)) == lines_before
    check(wait_until(red_square, timeout), f"no running round with a red square; history {history_lines(session)}")


def lose_round(session, game):
    """Plays a round to the loss screen with a click long before the
    recolour: F2, the running round on screen, a click on the field."""
    fx, fy = field_origin(session, game)
    session.focus(game)
    session.key("F2")
    round_on_screen(session, game)
    session.click(fx + 200, fy + 300)
    check(on_screen(session, lambda image: image.count(RED, *result_box(fx, fy)) > 1000),
          "no loss screen after an early click")


def end_run(session, game, process=None):
    """Alt+F4 in the game window; the program must end with status 0."""
    session.focus(game)
    session.key("alt+F4")
    status = session.wait_exit(process=process)
    check(status == 0, f"exit status {status}")


class Tmpfs:
    """A small tmpfs of the test's own on a temporary folder, unmounted at
    the end. Entering raises Skipped when this machine lets no one mount."""

    def __init__(self, size):
        self.size = size
        self.path = None

    def __enter__(self):
        self.path = tempfile.mkdtemp(prefix="tirzelya-e2e-fs-")
        try:
            result = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={self.size},mode=0755", "tmpfs",
                                     self.path], capture_output=True, text=True)
            reason = " ".join(result.stderr.split()) if result.returncode != 0 else None
        except OSError as error:
            reason = str(error)
        if reason is not None:
            os.rmdir(self.path)
            raise Skipped(f"mounting a tmpfs is not permitted here ({reason})")
        return self

    def __exit__(self, *exc):
        if subprocess.run(["umount", self.path], capture_output=True).returncode != 0:
            subprocess.run(["umount", "-l", self.path], capture_output=True)
        os.rmdir(self.path)
        return False

    def remount_read_only(self):
        subprocess.run(["mount", "-o", "remount,ro", self.path], check=True, capture_output=True)

    def fill(self, name):
        """Writes a file of that name until the tmpfs is full, to its last byte."""
        with open(os.path.join(self.path, name), "wb", buffering=0) as f:
            for chunk in (1 << 16, 4096, 1):
                try:
                    while True:
                        f.write(bytes(chunk))
                except OSError as error:
                    if error.errno != errno.ENOSPC:
                        raise


def field_origin(session, window):
    """Screen position of the field's top-left pixel: the first white row
    under the menu bar at the window's left edge, once it is drawn."""
    def find():
        x, y, _, h = session.geometry(window)
        image = session.screenshot()
        for dy in range(0, min(h, 80)):
            if image.pixel(x, y + dy) == WHITE and image.pixel(x + 1, y + dy) == WHITE:
                return x, y + dy
        return None
    origin = wait_until(find, SCREEN_TIMEOUT)
    check(origin, "field not found in the game window")
    return origin


def answer_name_prompt(session, name, process=None):
    """Waits for the name prompt of one copy of the program (the latest
    started by default), types the name into it and presses Enter; returns
    when that prompt has gone. Keys go to the prompt only while it has the
    focus, so another copy's prompt is never answered by mistake."""
    copy = process or session.process
    pattern = exactly(NAME_PROMPT_TITLE)
    prompt = session.wait_window(pattern, START_TIMEOUT, copy)
    session.focus(prompt)
    if name:
        session.type_text(name)
    # Enter is pressed again only when the prompt is still there long after
    # the first one, as when a busy window manager moved the focus away.
    for _ in range(3):
        session.focus(prompt)
        session.key("Return")
        if session.wait_gone(prompt, pattern):
            return
    raise TestFailure("the name prompt did not close")


def enter_game(session):
    """Starts the program, answers its name prompt with the default name and
    waits for the name line; the focused game window and its field's origin."""
    session.start()
    game = session.wait_game_window()
    answer_name_prompt(session, "")
    fx, fy = field_origin(session, game)
    session.focus(game)
    check(wait_until(lambda: len(history_lines(session)) == 1, FILE_TIMEOUT), "no name line")
    return game, fx, fy


def run(test, arguments=None):
    """Runs test(*arguments), test(binary) unless told otherwise, and turns a
    failure into exit status 1 and a skip into SKIPPED_STATUS."""
    try:
        test(*(sys.argv[1:2] if arguments is None else arguments))
    except TestFailure as failure:
        print("FAILED:", failure)
        sys.exit(1)
    except Skipped as reason:
        print("SKIPPED:", reason)
        sys.exit(SKIPPED_STATUS)
    print("passed")
