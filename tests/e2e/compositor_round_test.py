"""Rounds under a compositing manager, picom, as the tests' X server runs it:
the red square's moment comes from what the compositor showed, never from
the window's own drawing while a compositor that presents runs; when picom
quits, the program gives back the overlay window it took, and the desktop
shows again; the next round falls back to the window's drawing. The
splash's fade under picom reaches the server step by step: sampled every
few milliseconds, its opacity passes through many levels."""

import ctypes
import shutil
import subprocess
import time

from harness import (RED, SETTINGS_NAME, SPLASH_TITLE, START_TIMEOUT, WINDOW_TIMEOUT, Session, Skipped,
                     answer_name_prompt, check, exactly, field_origin, result_on_screen, round_on_screen, run,
                     settings_file, wait_until)

# picom's setups, and the source of the red square's moment each gives on
# Xvfb: Present completions on its 60 Hz grid with vsync; without Present,
# its drawing onto the overlay window (XRender, or Mesa's software GL
# copying its frames in with MIT-SHM).
SETUPS = [
    (["--experimental-backends", "--backend", "xrender", "--vsync"], "presented"),
    (["--backend", "glx"], "composed"),
    (["--backend", "xrender"], "composed"),
]
# A short recolour delay keeps the rounds quick.
SETTINGS = settings_file(tim="1500")
# The desktop's colours, set on the root window, before and after picom quits.
DESKTOP = 0x336699
DESKTOP_AFTER = 0x996633
ENOUGH_LEVELS = 50
SAMPLE_INTERVAL = 0.001


def set_desktop(session, colour):
    """Paints the root window in that colour, 0xRRGGBB."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XSetWindowBackground.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong]
    x11.XClearWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(session.env["DISPLAY"].encode())
    check(display, "cannot open the display")
    root = x11.XDefaultRootWindow(display)
    x11.XSetWindowBackground(display, root, colour)
    x11.XClearWindow(display, root)
    x11.XCloseDisplay(display)


def compositor_runs(session):
    # picom owns _NET_WM_CM_S0 through a window it names "picom".
    tree = subprocess.run(["xwininfo", "-root", "-children"], env=session.env, capture_output=True, text=True).stdout
    return '"picom"' in tree


def start_picom(session, arguments):
    picom = subprocess.Popen(["picom", *arguments], env=session.env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    session.processes_extra.append(picom)
    check(wait_until(lambda: compositor_runs(session), WINDOW_TIMEOUT), f"picom {arguments} did not start")
    return picom


def timing_lines(session):
    return [line for line in session.output().splitlines() if line.startswith("timing: ")]


def play_round(session, game, lines_before):
    """F2, the red square on the screen, a click: the round's timing line."""
    fx, fy = field_origin(session, game)
    session.focus(game)
    session.key("F2")
    round_on_screen(session, game)
    box = (fx, fy, fx + 600, fy + 500)
    check(wait_until(lambda: session.screenshot().count(RED, *box, step=4) > 40, 30, interval=0.02),
          "the square never turned red")
    session.click(fx + 300, fy + 400)
    result_on_screen(session, fx, fy, "the click")
    check(wait_until(lambda: len(timing_lines(session)) > lines_before, WINDOW_TIMEOUT), "no timing line")
    return timing_lines(session)[lines_before]


class WindowProperty:
    """Reads one 32-bit property of a window through a connection of the
    test's own, through libX11: far faster than a tool per reading."""

    def __init__(self, env, name):
        x11 = ctypes.CDLL("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XGetWindowProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long,
                                           ctypes.c_long, ctypes.c_int, ctypes.c_ulong,
                                           ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int),
                                           ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong),
                                           ctypes.POINTER(ctypes.c_void_p)]
        x11.XFree.argtypes = [ctypes.c_void_p]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        # The window goes at the end of the fade: a reading then fails,
        # and must not end the test as libX11's own handler would.
        handler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
        self.ignore_errors = handler(lambda display, error: 0)
        x11.XSetErrorHandler.argtypes = [handler]
        x11.XSetErrorHandler(self.ignore_errors)
        self.x11 = x11
        self.display = x11.XOpenDisplay(env["DISPLAY"].encode())
        check(self.display, "cannot open the display")
        self.atom = x11.XInternAtom(self.display, name.encode(), 0)

    def read(self, window):
        kind, size, count, after = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong()
        data = ctypes.c_void_p()
        any_type = 0
        if self.x11.XGetWindowProperty(self.display, window, self.atom, 0, 1, 0, any_type, ctypes.byref(kind),
                                       ctypes.byref(size), ctypes.byref(count), ctypes.byref(after),
                                       ctypes.byref(data)) != 0:
            return None
        value = None
        if data.value and count.value == 1 and size.value == 32:
            # libX11 hands 32-bit items as longs.
            value = ctypes.cast(data, ctypes.POINTER(ctypes.c_ulong))[0]
        if data.value:
            self.x11.XFree(data)
        return value

    def close(self):
        self.x11.XCloseDisplay(self.display)


def opacity_levels(session, window, seconds):
    """The distinct values of the window's _NET_WM_WINDOW_OPACITY as the
    server holds them, read every millisecond or so for that long, or until
    the window is gone."""
    opacity = WindowProperty(session.env, "_NET_WM_WINDOW_OPACITY")
    levels = set()
    deadline = time.monotonic() + seconds
    try:
        while time.monotonic() < deadline and session.process.poll() is None:
            value = opacity.read(window)
            if value is not None:
                levels.add(value)
            time.sleep(SAMPLE_INTERVAL)
    finally:
        opacity.close()
    return levels


def check_setup(binary, arguments, source):
    what = "picom " + " ".join(arguments)
    with Session(binary, files={SETTINGS_NAME: SETTINGS}, env={"TIRZELYA_TIMING_REPORT": "1"}) as s:
        s.processes_extra = []
        try:
            set_desktop(s, DESKTOP)
            picom = start_picom(s, arguments)
            s.start()
            game = s.wait_game_window()
            answer_name_prompt(s, "")

            line = play_round(s, game, 0)
            check(line.endswith(f"red {source}"), f"{what}: {line!r}, not red {source}")

            # picom quits: the overlay window it drew into must go, or the
            # last frame it showed stays over the desktop.
            picom.terminate()
            picom.wait(timeout=WINDOW_TIMEOUT)
            set_desktop(s, DESKTOP_AFTER)
            x, y, w, h = s.geometry(game)
            check(wait_until(lambda: s.screenshot().pixel(max(0, x - 20), y + h // 2) == tuple(DESKTOP_AFTER.to_bytes(3, "big")), WINDOW_TIMEOUT),
                  f"{what}: the desktop does not show after picom quit")
            line = play_round(s, game, 1)
            check(line.endswith("red window"), f"{what}, after it quit: {line!r}")
        finally:
            for process in s.processes_extra:
                if process.poll() is None:
                    process.kill()
                    process.wait()


def check_fade(binary):
    """The splash's opacity reaches the server at each 5 ms step under picom."""
    with Session(binary, files={SETTINGS_NAME: SETTINGS}) as s:
        s.processes_extra = []
        try:
            start_picom(s, ["--backend", "xrender"])
            s.start()
            game = s.wait_game_window()
            answer_name_prompt(s, "")
            s.focus(game)
            s.key("alt+F4")
            splash = s.wait_window(exactly(SPLASH_TITLE), START_TIMEOUT)
            levels = opacity_levels(s, splash, 10)
            check(len(levels) >= ENOUGH_LEVELS, f"the fade reached the server in {len(levels)} levels")
            check(s.wait_exit() == 0, "the program did not end after the fade")
        finally:
            for process in s.processes_extra:
                if process.poll() is None:
                    process.kill()
                    process.wait()


def test(binary):
    if not shutil.which("picom"):
        raise Skipped("picom is not installed")
    for arguments, source in SETUPS:
        check_setup(binary, arguments, source)
    check_fade(binary)


if __name__ == "__main__":
    run(test)
