"""The closing fade on X11 desktops with and without a compositing manager.
Where none runs (nobody owns _NET_WM_CM_S0) the window system ignores a
window's opacity, and the program blends the splash with the desktop as it
was beneath: one pixel of the splash, read every 2 ms, passes through many
shades between the picture's white and the desktop's colour and ends as the
desktop's. That holds under a window manager too, whose frame of the closed
game window is no backdrop, and when a compositing manager quits during the
game. One that starts during the game gets the window's opacity instead."""

import ctypes
import subprocess
import threading
import time

from harness import (SPLASH_TITLE, START_TIMEOUT, WINDOW_TIMEOUT, Session, answer_name_prompt, check, exactly,
                     run, wait_until)

WHITE = 0xFFFFFF
# The desktop's colour, set on the root window; unlike black it cannot be
# mistaken for a window's transparent ground.
DESKTOP = 0x336699
# A white pixel of the splash picture, away from the closing message.
SAMPLE_AT = (200, 6)
SAMPLE_INTERVAL = 0.002
ENOUGH_SHADES = 50


class Display:
    """A connection of the test's own to the X server, through libX11."""

    def __init__(self, env):
        x11 = ctypes.CDLL("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x11.XGetImage.restype = ctypes.c_void_p
        x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                  ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x11.XGetPixel.restype = ctypes.c_ulong
        x11.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
        x11.XDestroyImage.argtypes = [ctypes.c_void_p]
        x11.XSetWindowBackground.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong]
        x11.XClearWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x11.XCreateSimpleWindow.restype = ctypes.c_ulong
        x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 2 \
            + [ctypes.c_uint] * 3 + [ctypes.c_ulong] * 2
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XSetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong]
        x11.XGetSelectionOwner.restype = ctypes.c_ulong
        x11.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x11 = x11
        self.display = x11.XOpenDisplay(env["DISPLAY"].encode())
        check(self.display, f"cannot open the display {env['DISPLAY']}")
        self.root = x11.XDefaultRootWindow(self.display)

    def pixel(self, x, y):
        """The screen's pixel as 0xRRGGBB (a 24-bit TrueColor screen)."""
        all_planes, z_pixmap = 0xFFFFFFFF, 2
        image = self.x11.XGetImage(self.display, self.root, x, y, 1, 1, all_planes, z_pixmap)
        check(image, f"no image of the pixel at {x}, {y}")
        value = self.x11.XGetPixel(image, 0, 0)
        self.x11.XDestroyImage(image)
        return value

    def paint_desktop(self, colour):
        self.x11.XSetWindowBackground(self.display, self.root, colour)
        self.x11.XClearWindow(self.display, self.root)
        self.x11.XFlush(self.display)

    def claim_compositing(self):
        """Owns _NET_WM_CM_S0 as a compositing manager does, till close()."""
        window = self.x11.XCreateSimpleWindow(self.display, self.root, 0, 0, 1, 1, 0, 0, 0)
        selection = self.x11.XInternAtom(self.display, b"_NET_WM_CM_S0", 0)
        self.x11.XSetSelectionOwner(self.display, selection, window, 0)
        check(self.x11.XGetSelectionOwner(self.display, selection) == window, "_NET_WM_CM_S0 not taken")

    def close(self):
        if self.display:
            self.x11.XCloseDisplay(self.display)
            self.display = None


class Sampler(threading.Thread):
    """Reads one pixel every 2 ms over a connection of its own until stopped."""

    def __init__(self, env, x, y):
        super().__init__()
        self.display = Display(env)
        self.x, self.y = x, y
        self.values = []
        self.stopped = threading.Event()

    def run(self):
        while not self.stopped.is_set():
            self.values.append(self.display.pixel(self.x, self.y))
            time.sleep(SAMPLE_INTERVAL)

    def finish(self):
        self.stopped.set()
        self.join()
        self.display.close()
        return self.values


def channels(value):
    return value >> 16, (value >> 8) & 0xFF, value & 0xFF


def shades_between(values, light, dark):
    """The distinct values strictly between the two colours, channel by
    channel: the blends of one with the other, not the game window's."""
    def between(value):
        return all(min(a, b) <= c <= max(a, b) for c, a, b in zip(channels(value), channels(light), channels(dark)))
    return {v for v in values if v not in (light, dark) and between(v)}


def splash_opacity(s, splash):
    return subprocess.run(["xprop", "-id", str(splash), "_NET_WM_WINDOW_OPACITY"], env=s.env, capture_output=True,
                          text=True).stdout


def closing_fade(s, during_game=None):
    """Runs the program to its end on a desktop painted DESKTOP; returns the
    sampled pixel's values from the game window's closing on, the pixel
    after the end, and whether the splash's opacity was set during the
    fade. during_game() runs while the game window is up."""
    desktop = Display(s.env)
    try:
        desktop.paint_desktop(DESKTOP)
        s.start()
        splash = s.wait_window(exactly(SPLASH_TITLE), START_TIMEOUT)
        x, y, _, _ = s.geometry(splash)
        game = s.wait_game_window()
        answer_name_prompt(s, "")
        if during_game:
            during_game()
        s.focus(game)
        sampler = Sampler(s.env, x + SAMPLE_AT[0], y + SAMPLE_AT[1])
        sampler.start()
        s.key("alt+F4")
        splash = s.wait_window(exactly(SPLASH_TITLE), WINDOW_TIMEOUT)
        opacity = wait_until(lambda: "= " in splash_opacity(s, splash), 0.5, interval=0.01)
        status = s.wait_exit()
        values = sampler.finish()
        check(status == 0, f"exit status {status}")
        check(s.output() == "", f"the program printed: {s.output()!r}")
        return values, desktop.pixel(x + SAMPLE_AT[0], y + SAMPLE_AT[1]), opacity
    finally:
        desktop.close()


def check_painted(what, values, after, opacity):
    shades = shades_between(values, WHITE, DESKTOP)
    check(len(shades) >= ENOUGH_SHADES, f"{what}: {len(shades)} shades between white and the desktop in "
          f"{len(values)} samples, {sorted(set(values))[:20]}")
    check(values[-1] == DESKTOP and after == DESKTOP, f"{what}: the splash did not end as the desktop: "
          f"last {values[-1]:06x}, after {after:06x}")
    check(not opacity, f"{what}: the splash's opacity was set where nothing applies it")


def test(binary):
    with Session(binary) as s:
        check_painted("bare X server", *closing_fade(s))

    # The window manager's frame of the closed game window lingers a moment.
    with Session(binary, window_manager=True) as s:
        compositor = Display(s.env)
        compositor.claim_compositing()
        check_painted("compositing manager gone during the game", *closing_fade(s, compositor.close))

    with Session(binary) as s:
        compositor = Display(s.env)
        try:
            values, _, opacity = closing_fade(s, compositor.claim_compositing)
        finally:
            compositor.close()
        check(opacity, "the splash's opacity was not set under a compositing manager")
        shades = shades_between(values, WHITE, DESKTOP)
        check(not shades, f"painted as well as faded by opacity: {len(shades)} shades")


if __name__ == "__main__":
    run(test)
