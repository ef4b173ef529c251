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
GAME_TITLE = "Кварлонная тирзеля"
# The frameless splash window's title, by which the tests find it.
SPLASH_TITLE = "Form1"
SPLASH_WINDOW = f"^{SPLASH_TITLE}$"

# History lines as the file holds them, in code page 1251.
NAME_LINE = re.compile(rb".+ :> \d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d")
LOSS_LINE = re.compile(re.escape("   Поражение! ".encode("cp1251")) + rb"\d+"
                       + re.escape(" миллисекунд!".encode("cp1251")))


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


def added_lines(session, name, old, count, timeout=5):
    """The lines added to the file that held old, once there are count of
    them or timeout seconds have passed."""
    wait_until(lambda: (session.read_file(name) or b"").count(b"\r\n") - old.count(b"\r\n") >= count, timeout)
    return lines_after(session.read_file(name), old)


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
    in place at the end; by default a temporary folder of the session's."""

    def __init__(self, binary, files=None, screen="1024x768x24", folder=None):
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
        self.process = None
        self.processes = []
        self.env = dict(os.environ)
        # A copy that cannot write beside itself keeps its files in the
        # user's data folder: the session's own, never the real home's.
        self.env["XDG_DATA_HOME"] = os.path.join(self.private, "data")
        self.data_folder = os.path.join(self.env["XDG_DATA_HOME"], "org.tirzelya.Tirzelya")
        self._start_xvfb(screen)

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

    def start(self):
        """Starts a copy of the program; copies may run side by side on the
        one X server. self.process is the latest."""
        self.started_at = time.monotonic()
        log = open(os.path.join(self.private, f"output-{len(self.processes)}.txt"), "w+b")
        self.process = subprocess.Popen([self.binary], cwd=self.folder, env=self.env,
                                        stdout=log, stderr=subprocess.STDOUT)
        self.process.log = log
        self.processes.append(self.process)
        return self.process

    def close(self):
        for process in self.processes:
            if process.poll() is None:
                process.kill()
                process.wait()
            process.log.close()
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

    def wait_exit(self, timeout, process=None):
        try:
            return (process or self.process).wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None

    def output(self, process=None):
        log = (process or self.process).log
        log.seek(0)
        return log.read().decode(errors="replace")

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
        result = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True)
        return result.stdout.strip()

    def visible_windows(self, name, process=None):
        pid = ["--all", "--pid", str(process.pid)] if process else []
        out = self.xdotool("search", "--onlyvisible", *pid, "--name", name)
        return [int(w) for w in out.split()] if out else []

    def wait_window(self, name, timeout=10, process=None):
        found = wait_until(lambda: self.visible_windows(name, process), timeout)
        copy = process or self.process
        ended = copy is not None and copy.poll() is not None
        check(found, f"no visible window named {name!r} within {timeout} s"
              + (f"; the program ended with status {copy.returncode}" if ended else ""))
        return found[0]

    def geometry(self, window):
        out = self.xdotool("getwindowgeometry", "--shell", str(window))
        values = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def focus(self, window):
        self.xdotool("windowfocus", "--sync", str(window))

    def key(self, *keys):
        self.xdotool("key", "--delay", "30", *keys)

    def type_text(self, text):
        self.xdotool("type", "--delay", "40", text)

    def click(self, x, y):
        self.xdotool("mousemove", str(x), str(y), "click", "1")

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


WHITE = (255, 255, 255)
RED = (255, 0, 0)
BLUE = (0, 0, 255)
LIME = (0, 255, 0)


def lose_round(session, game):
    """Plays a round to the loss screen with a click long before the
    recolour: F2, the running round on screen, a click on the field."""
    fx, fy = field_origin(session, game)
    x, y, w, h = session.geometry(game)
    box = (fx, fy, x + w, y + h)

    def round_shown():
        image = session.screenshot()
        return (image.count(BLUE, *box, step=4) > 40 and image.count(LIME, *box, step=4) == 0
                and image.count(RED, *box, step=4) < 40)

    session.focus(game)
    session.key("F2")
    check(wait_until(round_shown, 5), "no round on screen after F2")
    session.click(fx + 200, fy + 300)
    check(wait_until(lambda: session.screenshot().count(RED, fx + 5, fy + 35, fx + 60, fy + 100) > 1000, 5),
          "no loss screen after an early click")


def end_run(session, game, process=None):
    """Alt+F4 in the game window; the program must end with status 0."""
    session.focus(game)
    session.key("alt+F4")
    status = session.wait_exit(timeout=10, process=process)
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
    under the menu bar at the window's left edge."""
    x, y, _, h = session.geometry(window)
    image = session.screenshot()
    for dy in range(0, min(h, 80)):
        if image.pixel(x, y + dy) == WHITE and image.pixel(x + 1, y + dy) == WHITE:
            return x, y + dy
    raise TestFailure("field not found in the game window")


NAME_PROMPT_TITLE = "Ввод имени"


def answer_name_prompt(session, name):
    """Waits for the name prompt of the first welcome tick, types the name
    and presses Enter; returns when the prompt has gone. With several copies
    running, each call answers one of their prompts."""
    prompt = session.wait_window("^" + NAME_PROMPT_TITLE + "$", timeout=5)
    session.focus(prompt)
    if name:
        session.type_text(name)
    session.key("Return")
    check(wait_until(lambda: prompt not in session.visible_windows("^" + NAME_PROMPT_TITLE + "$"), 3),
          "the name prompt did not close")


def run(test):
    """Runs test(binary) and turns a failure into exit status 1."""
    binary = sys.argv[1]
    try:
        test(binary)
    except TestFailure as failure:
        print("FAILED:", failure)
        sys.exit(1)
    except Skipped as reason:
        print("SKIPPED:", reason)
        sys.exit(SKIPPED_STATUS)
    print("passed")
