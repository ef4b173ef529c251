"""Drives the real program under a private Xvfb server with xdotool.

A Session copies the binary into a temporary folder (the program keeps its
files beside itself), starts its own X server, and offers the few actions
the end-to-end tests need: find windows, press keys, click, read pixels.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

SETTINGS_NAME = "Программа.ini"
HISTORY_NAME = "История.txt"
GAME_TITLE = "Кварлонная тирзеля"


class TestFailure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise TestFailure(message)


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
    def __init__(self, binary, files=None, screen="1024x768x24"):
        self.folder = tempfile.mkdtemp(prefix="tirzelya-e2e-")
        self.binary = os.path.join(self.folder, "tirzelya")
        shutil.copy2(binary, self.binary)
        for name, data in (files or {}).items():
            with open(os.path.join(self.folder, name), "wb") as f:
                f.write(data)
        self.xvfb = None
        self.process = None
        self.env = dict(os.environ)
        self._start_xvfb(screen)

    # --- set-up and tear-down ---------------------------------------------

    def _start_xvfb(self, screen):
        read_fd, write_fd = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", screen, "-nolisten", "tcp"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as r:
            display = r.readline().strip()
        check(display, "Xvfb did not report a display")
        self.env["DISPLAY"] = ":" + display
        self.env.pop("QT_QPA_PLATFORM", None)
        self.env.pop("WAYLAND_DISPLAY", None)
        self.env.setdefault("XDG_RUNTIME_DIR", self.folder)

    def start(self):
        self.started_at = time.monotonic()
        self.process = subprocess.Popen([self.binary], cwd=self.folder, env=self.env,
                                        stdout=subprocess.PIPE, stderr=subprocess.STDOUT)

    def close(self):
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        if self.xvfb:
            self.xvfb.terminate()
            self.xvfb.wait()
        shutil.rmtree(self.folder, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def wait_exit(self, timeout):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None

    def output(self):
        if self.process.stdout:
            return self.process.stdout.read().decode(errors="replace")
        return ""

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

    def visible_windows(self, name):
        out = self.xdotool("search", "--onlyvisible", "--name", name)
        return [int(w) for w in out.split()] if out else []

    def wait_window(self, name, timeout=10):
        found = wait_until(lambda: self.visible_windows(name), timeout)
        check(found, f"no visible window named {name!r} within {timeout} s")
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
    and presses Enter; returns when the prompt has gone."""
    prompt = session.wait_window("^" + NAME_PROMPT_TITLE + "$", timeout=5)
    session.focus(prompt)
    if name:
        session.type_text(name)
    session.key("Return")
    check(wait_until(lambda: not session.visible_windows("^" + NAME_PROMPT_TITLE + "$"), 3),
          "the name prompt did not close")


def run(test):
    """Runs test(binary) and turns a failure into exit status 1."""
    binary = sys.argv[1]
    try:
        test(binary)
    except TestFailure as failure:
        print("FAILED:", failure)
        sys.exit(1)
    print("passed")
