"""The real program natively on Wayland, under a headless sway, typed at
with a virtual keyboard (wtype): the name prompt and the settings dialog
are transient children of the game window, the statistics window floats
above the game window (never tiled behind it), takes the keys and gives
them back when Esc closes it, a round is played with Space
once the square is red, the hidden key sequence opens the maker window by
the keys' places, Qt's Russian texts are loaded, Alt+F4 ends the run
through the fade, which the program paints itself, and the program prints
nothing but the round's timing line: no warning about what Wayland cannot
do. The timing line names the red square's moment as the compositor gave
it: the presentation feedback asked for the commit that carries the red
square, or the frame callback asked with it when the compositor never
answered the feedback (sway 1.7 on wlroots 0.15's headless backend sends it
neither presented nor discarded), never the moment the paint was handed
over."""

import json
import os
import pwd
import re
import shutil
import subprocess
import tempfile

from harness import (EXIT_TIMEOUT, GAME_TITLE, HISTORY_NAME, NAME_LINE, NAME_PROMPT_TITLE, SCREEN_TIMEOUT,
                     SETTINGS_DIALOG_TITLE, SETTINGS_NAME, SPLASH_SIZE, SPLASH_TITLE, START_TIMEOUT, WINDOW_TIMEOUT,
                     TestFailure, check, run, settings_file, wait_until)

MAKER_TITLE = "Ярослав Кварлонов"
STATISTICS_TITLE = "Статистика"

# sway refuses to run as root; the session runs as this user then.
SESSION_USER = "nobody"
OUTPUT_SIZE = (1024, 768)
# The shortest recolour delay, and the widest reaction limit.
SETTINGS = settings_file(tim="3000", ms="500")
FIELD_WIDTH = 600

# The keys of the sequence with the evdev code of their place on a PC
# keyboard (KEY_K is 37 ...). The program knows a key by that place.
KEY_PLACES = {"Shift_L": 42, "k": 37, "t": 20, "i": 23, "r": 19, "z": 44, "e": 18, "l": 38,
              "1": 2, "2": 3, "3": 4, "4": 5, "5": 6, "6": 7, "7": 8, "8": 9, "9": 10, "0": 11}
SEQUENCE = ["t", "i", "r", "z", "e", "l", "7", "3", "5", "1", "9", "0", "2", "4"]
HOLD_MS = 150
GAP_MS = 50


def key_places_prelude():
    """wtype gives the keys of one call the evdev codes 1, 2, 3 ... in the
    order they first appear in it. Naming the keys in the order of their
    places, with spare keys on the places between, puts each on its own
    place. They are only released, which no program acts on."""
    spare = iter([f"F{n}" for n in range(13, 36)] + [f"XF86Launch{c}" for c in "0123456789ABCDEF"])
    by_place = {place: key for key, place in KEY_PLACES.items()}
    words = []
    for place in range(1, max(KEY_PLACES.values()) + 1):
        words += ["-p", by_place.get(place) or next(spare)]
    return words


def hold(*keys):
    """wtype words that hold the keys together as a person would."""
    words = []
    for k in keys:
        words += ["-P", k]
    words += ["-s", str(HOLD_MS)]
    for k in reversed(keys):
        words += ["-p", k]
    return words + ["-s", str(GAP_MS)]


class WaylandSession:
    """A headless sway of the test's own, run as SESSION_USER when the test
    runs as root, with a copy of the program in a folder that user owns."""

    def __init__(self, binary, output_size=OUTPUT_SIZE):
        if not shutil.which("sway") or not shutil.which("wtype") or not shutil.which("grim"):
            raise TestFailure("sway, wtype and grim are needed (scripts/debian-packages-tests.txt)")
        # As root the session's user must reach the folder: /tmp, whatever TMPDIR says.
        self.root = tempfile.mkdtemp(prefix="tirzelya-e2e-wayland-", dir="/tmp" if os.getuid() == 0 else None)
        self.folder = os.path.join(self.root, "program")
        self.runtime = os.path.join(self.root, "runtime")
        os.mkdir(self.folder)
        os.mkdir(self.runtime, 0o700)
        self.binary = os.path.join(self.folder, "tirzelya")
        shutil.copy2(binary, self.binary)
        with open(os.path.join(self.folder, SETTINGS_NAME), "wb") as f:
            f.write(SETTINGS)
        config = os.path.join(self.root, "sway.conf")
        with open(config, "w") as f:
            f.write(f"output HEADLESS-1 resolution {output_size[0]}x{output_size[1]}\n"
                    "xwayland disable\n"
                    "default_border none\n")
        self.user = []
        if os.getuid() == 0:
            entry = pwd.getpwnam(SESSION_USER)
            for top, dirs, files in os.walk(self.root):
                for name in [top] + [os.path.join(top, n) for n in dirs + files]:
                    os.chown(name, entry.pw_uid, entry.pw_gid)
            self.user = ["setpriv", f"--reuid={entry.pw_uid}", f"--regid={entry.pw_gid}", "--clear-groups"]
        self.env = {
            "PATH": "/usr/local/bin:/usr/bin:/bin",
            "HOME": self.root,
            "XDG_RUNTIME_DIR": self.runtime,
            "XDG_CONFIG_HOME": os.path.join(self.root, "config"),
            "XDG_CACHE_HOME": os.path.join(self.root, "cache"),
            "XDG_DATA_HOME": os.path.join(self.root, "data"),
            "LC_ALL": "C.UTF-8",
        }
        self.sway_log = open(os.path.join(self.root, "sway.log"), "w+b")
        self.sway = subprocess.Popen(
            self.user + ["sway", "-c", config],
            env=dict(self.env, WLR_BACKENDS="headless", WLR_LIBINPUT_NO_DEVICES="1", WLR_RENDERER="pixman"),
            stdout=self.sway_log, stderr=subprocess.STDOUT)
        self.process = None
        self.keyboard = None

        def sockets():
            names = os.listdir(self.runtime)
            display = [n for n in names if n.startswith("wayland-") and not n.endswith(".lock")]
            ipc = [n for n in names if n.startswith("sway-ipc.")]
            return (display[0], ipc[0]) if display and ipc else None
        found = wait_until(sockets, WINDOW_TIMEOUT)
        check(found and self.sway.poll() is None, f"sway did not start: {self.sway_output()}")
        self.env["WAYLAND_DISPLAY"] = found[0]
        self.env["SWAYSOCK"] = os.path.join(self.runtime, found[1])
        check(wait_until(lambda: self.tree() is not None, WINDOW_TIMEOUT), "sway does not answer")
        # The seat has a keyboard only while a virtual one exists, and a
        # program given a new keyboard misses the press that brought it. One
        # virtual keyboard stays for the whole session, so none is missed.
        self.keyboard = subprocess.Popen(self.user + ["wtype", "-s", str(3600 * 1000)], env=self.env,
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def sway_output(self):
        self.sway_log.seek(0)
        return self.sway_log.read().decode(errors="replace")[-2000:]

    def close(self):
        for p in (self.process, self.keyboard, self.sway):
            if p and p.poll() is None:
                p.kill()
                p.wait()
        if self.process:
            self.process.log.close()
        self.sway_log.close()
        shutil.rmtree(self.root, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def tool(self, *words):
        return subprocess.run(self.user + list(words), env=self.env, capture_output=True, timeout=WINDOW_TIMEOUT)

    def start(self):
        log = open(os.path.join(self.root, "output.txt"), "w+b")
        self.process = subprocess.Popen(self.user + [self.binary], cwd=self.folder,
                                        env=dict(self.env, QT_QPA_PLATFORM="wayland", WAYLAND_DEBUG="client",
                                                 TIRZELYA_TIMING_REPORT="1"),
                                        stdout=log, stderr=subprocess.STDOUT)
        self.process.log = log

    def output(self):
        self.process.log.seek(0)
        return self.process.log.read().decode(errors="replace")

    def protocol_and_output(self):
        """The Wayland requests the program logged, and the other lines it printed."""
        protocol, printed = [], []
        for line in self.output().splitlines():
            (protocol if PROTOCOL_LINE.match(line) else printed).append(line)
        return protocol, printed

    def read_file(self, name):
        path = os.path.join(self.folder, name)
        if not os.path.exists(path):
            return None
        with open(path, "rb") as f:
            return f.read()

    # --- windows, as sway knows them ------------------------------------

    def tree(self):
        result = self.tool("swaymsg", "-r", "-t", "get_tree")
        return json.loads(result.stdout) if result.returncode == 0 else None

    def windows(self):
        """The program's windows: title -> (x, y, width, height, focused)."""
        found = {}

        def walk(node):
            if node.get("pid") and node.get("visible"):
                r = node["rect"]
                found[node.get("name")] = (r["x"], r["y"], r["width"], r["height"], node.get("focused"))
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)
        walk(self.tree() or {})
        return found

    def wait_window(self, title, timeout=WINDOW_TIMEOUT, focused=True):
        """The window's rectangle, once it shows (and has the keyboard focus)."""
        found = wait_until(lambda: (lambda w: w if w and (w[4] or not focused) else None)(
            self.windows().get(title)), timeout)
        ended = self.process.poll() is not None
        check(found, f"no window {title!r} within {timeout} s; windows: {list(self.windows())}"
              + (f"; the program ended with status {self.process.returncode}: {self.output()}" if ended else ""))
        return found[:4]

    def wait_gone(self, title):
        check(wait_until(lambda: title not in self.windows(), WINDOW_TIMEOUT),
              f"window {title!r} did not close; windows: {self.windows()}")

    def focus(self, title):
        self.tool("swaymsg", f'[title="^{title}$"] focus')
        self.wait_window(title)

    def type(self, *words):
        result = self.tool("wtype", *words)
        check(result.returncode == 0, f"wtype {' '.join(words)}: {result.stderr.decode(errors='replace')}")

    def screenshot(self):
        """The output as (width, height, rgb bytes)."""
        ppm = self.tool("grim", "-t", "ppm", "-").stdout
        header = ppm.split(b"\n", 3)
        check(len(header) == 4 and header[0] == b"P6", "grim gave no picture")
        width, height = (int(v) for v in header[1].split())
        return width, height, header[3]


# What WAYLAND_DEBUG prints for each request and event: "[1234.567]  -> ...".
PROTOCOL_LINE = re.compile(r"\[\s*\d+\.\d+\] ")
FEEDBACK = re.compile(r"-> wp_presentation@\d+\.feedback\(wl_surface@(\d+), new id wp_presentation_feedback@(\d+)\)$")
FRAME = re.compile(r"-> wl_surface@(\d+)\.frame\(new id wl_callback@(\d+)\)$")
TIMING = "timing: "
SET_TITLE = re.compile(r'-> xdg_toplevel@(\d+)\.set_title\("(.*)"\)$')
SET_PARENT = re.compile(r"-> xdg_toplevel@(\d+)\.set_parent\(xdg_toplevel@(\d+)\)$")
DESTROY = re.compile(r"-> xdg_toplevel@(\d+)\.destroy\(\)$")


def transient_parents(protocol):
    """Window title -> the titles of the windows it was made a child of."""
    titles, pending, parents = {}, {}, {}

    def note(child, parent_title):
        parents.setdefault(titles[child], set()).add(parent_title)
    for line in protocol:
        if m := SET_TITLE.search(line):
            titles[m[1]] = m[2]
            if m[1] in pending:
                note(m[1], pending.pop(m[1]))
        elif m := SET_PARENT.search(line):
            parent_title = titles.get(m[2])
            if m[1] in titles:
                note(m[1], parent_title)
            else:
                pending[m[1]] = parent_title
        elif m := DESTROY.search(line):
            titles.pop(m[1], None)
            pending.pop(m[1], None)
    return parents


def red_square_timing(lines):
    """The round's timing line, and the source of the red square's moment
    it must name: the presentation, when the compositor told it before the
    round was decided, else the frame callback asked with the feedback."""
    timing = [i for i, line in enumerate(lines) if line.startswith(TIMING)]
    check(len(timing) == 1, f"not one timing line: {[lines[i] for i in timing]!r}")
    asked = [i for i in range(timing[0]) if FEEDBACK.search(lines[i])]
    check(asked, "no presentation feedback asked for before the round was decided")
    surface, feedback = FEEDBACK.search(lines[asked[-1]]).groups()
    # The feedback goes with the surface's next commit: the one with the paint.
    commit = next((i for i in range(asked[-1], len(lines)) if f"-> wl_surface@{surface}.commit()" in lines[i]), None)
    check(commit is not None and any(f"-> wl_surface@{surface}.damage_buffer(" in line
                                     for line in lines[asked[-1]:commit]),
          "the feedback's commit carries no paint")
    presented = any(f"wp_presentation_feedback@{feedback}.presented(" in line for line in lines[asked[-1]:timing[0]])
    if presented:
        return lines[timing[0]], "presented"
    # The game's own frame callback is asked right after the feedback; Qt's
    # follows it. The first done of that callback's id is its answer.
    frames = [m for line in lines[asked[-1]:commit] if (m := FRAME.search(line)) and m[1] == surface]
    check(frames, "no frame callback asked with the feedback")
    callback = frames[0][2]
    done = next((i for i in range(asked[-1], len(lines)) if f"wl_callback@{callback}.done(" in lines[i]), None)
    check(done is not None and done < timing[0],
          "the compositor answered neither the feedback nor the frame callback before the round was decided")
    return lines[timing[0]], "frame"


def floating_order(tree):
    """The titles of the floating windows, lowest first, as sway stacks them."""
    order = []

    def walk(node, floating):
        if floating and node.get("pid"):
            order.append(node.get("name"))
        for child in node.get("nodes", []):
            walk(child, floating)
        for child in node.get("floating_nodes", []):
            walk(child, True)
    walk(tree or {}, False)
    return order


def pixel(picture, x, y):
    width, _, rgb = picture
    i = (y * width + x) * 3
    return tuple(rgb[i:i + 3])


def count(picture, colour, rect):
    x0, y0, w, h = rect
    return sum(1 for y in range(y0, y0 + h, 2) for x in range(x0, x0 + w, 2) if pixel(picture, x, y) == colour)


def red_square_shown(picture, field):
    """A red square on a field clear of the welcome screen's green."""
    return count(picture, (255, 0, 0), field) > 20 and count(picture, (0, 255, 0), field) == 0


def test(binary):
    with WaylandSession(binary) as s:
        s.start()
        game = s.wait_window(GAME_TITLE, START_TIMEOUT, focused=False)
        s.wait_window(NAME_PROMPT_TITLE, START_TIMEOUT)
        # Return again only when the prompt is still there long after the
        # first one: the focus may have reached the prompt before its box.
        for _ in range(3):
            s.type("-k", "Return")
            if wait_until(lambda: NAME_PROMPT_TITLE not in s.windows(), WINDOW_TIMEOUT / 4):
                break
        s.wait_gone(NAME_PROMPT_TITLE)
        check(NAME_LINE.fullmatch(
            (wait_until(lambda: s.read_file(HISTORY_NAME), SCREEN_TIMEOUT) or b"").split(b"\r\n")[0]),
            "no name line")

        s.type("-k", "F5")
        s.wait_window(SETTINGS_DIALOG_TITLE)
        s.type("-M", "alt", "-k", "F4", "-m", "alt")
        s.wait_gone(SETTINGS_DIALOG_TITLE)

        # A round: Space the moment the square shows red.
        s.focus(GAME_TITLE)
        s.type("-k", "F2")
        # The field fills the window's left part; the red hint text stands right of it.
        field = (game[0], game[1], FIELD_WIDTH - 10, game[3])
        red = wait_until(lambda: red_square_shown(s.screenshot(), field), SCREEN_TIMEOUT, interval=0.02)
        check(red, "the square never showed red")
        s.type("-k", "space")
        result = wait_until(lambda: (s.read_file(HISTORY_NAME) or b"").count(b"\r\n") >= 2, SCREEN_TIMEOUT)
        check(result, "no result line after Space")
        line = s.read_file(HISTORY_NAME).split(b"\r\n")[1].decode("cp1251")
        check(line.startswith(("   Победа! ", "   Поражение! ")) and "-" not in line,
              f"not a round decided after the recolour: {line!r}")

        # The hidden sequence, typed by the keys' places.
        s.type(*key_places_prelude(), "-M", "shift", *hold("Shift_L", "k"), "-m", "shift",
               *[w for k in SEQUENCE for w in hold(k)])
        s.wait_window(MAKER_TITLE)
        s.type("-M", "shift", "-P", "Escape", "-s", str(HOLD_MS), "-p", "Escape", "-m", "shift")
        s.wait_gone(MAKER_TITLE)

        # The statistics window floats above the game window and has the keys.
        s.focus(GAME_TITLE)
        s.type("-k", "F3")
        s.wait_window(STATISTICS_TITLE)
        order = floating_order(s.tree())
        check(STATISTICS_TITLE in order and GAME_TITLE in order
              and order.index(STATISTICS_TITLE) > order.index(GAME_TITLE),
              f"the statistics window does not float above the game window: {order}")
        s.type("-k", "Escape")
        s.wait_gone(STATISTICS_TITLE)
        s.wait_window(GAME_TITLE)

        # Qt's own texts in Russian are loaded.
        with open(f"/proc/{s.process.pid}/maps") as maps:
            check("qtbase_ru.qm" in maps.read(), "qtbase_ru.qm is not loaded")

        # Alt+F4, then the splash fades: its white ground turns grey over the
        # output's dark background before the program ends.
        s.focus(GAME_TITLE)
        s.type("-M", "alt", "-k", "F4", "-m", "alt")
        splash = s.wait_window(SPLASH_TITLE, focused=False)
        check(splash[2:] == SPLASH_SIZE, f"the splash is {splash[2:]}")
        probe = (splash[0] + 200, splash[1] + 6)

        def faded():
            shot = s.screenshot()
            grey = pixel(shot, *probe)
            return grey[0] == grey[1] == grey[2] and 40 < grey[0] < 215
        check(wait_until(faded, EXIT_TIMEOUT, interval=0.02), "the splash did not fade on the screen")
        try:
            status = s.process.wait(timeout=EXIT_TIMEOUT)
        except subprocess.TimeoutExpired:
            status = None
        check(status == 0, f"exit status {status}")
        protocol, printed = s.protocol_and_output()
        others = [line for line in printed if not line.startswith(TIMING)]
        check(others == [], f"the program printed: {others!r}")
        line, source = red_square_timing(s.output().splitlines())
        check(re.fullmatch(rf"timing: press (stamp|handled), red {source}", line),
              f"the red square's moment should come from {source}: {line!r}")
        # Each dialog is a transient child of the window it belongs to.
        parents = transient_parents(protocol)
        for dialog, owner in ((NAME_PROMPT_TITLE, GAME_TITLE), (SETTINGS_DIALOG_TITLE, GAME_TITLE),
                              (MAKER_TITLE, GAME_TITLE), (STATISTICS_TITLE, GAME_TITLE)):
            check(owner in parents.get(dialog, set()), f"{dialog!r} is not a child of {owner!r}: {parents!r}")


if __name__ == "__main__":
    run(test)
