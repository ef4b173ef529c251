"""No call on the accessibility bus brings the program down. Any process
on the bus may call the program's accessible objects; with Qt 6.4's bridge,
Properties.GetAll, and Get, GetAll and GetChildAtIndex with empty arguments,
crashed it. Each call here goes to the real program on a private bus of the
test's own; it must answer (an error is an answer) and live, and a proper
call afterwards still gets its reply."""

import os
import sys

if os.path.exists("/usr/bin/python3") and os.path.realpath(sys.executable) != os.path.realpath("/usr/bin/python3"):
    # Debian's GLib bindings are the system Python's.
    os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)

try:
    from gi.repository import Gio, GLib
except ImportError:
    Gio = None

from accessibility import BUS_TIMEOUT, PrivateBus
from harness import Session, Skipped, check, enter_game, run, wait_until

ROOT = "/org/a11y/atspi/accessible/root"
PROPERTIES = "org.freedesktop.DBus.Properties"
ACCESSIBLE = "org.a11y.atspi.Accessible"
COMPONENT = "org.a11y.atspi.Component"
CALL_TIMEOUT_MS = 10000

# (what, interface, method, arguments as a GLib variant or None, on the root
# object or on the game window's).
CALLS = [
    ("GetAll of the accessible interface", PROPERTIES, "GetAll", ("(s)", (ACCESSIBLE,)), "root"),
    ("GetAll of the accessible interface", PROPERTIES, "GetAll", ("(s)", (ACCESSIBLE,)), "window"),
    ("GetAll with no arguments", PROPERTIES, "GetAll", None, "root"),
    ("Get with no arguments", PROPERTIES, "Get", None, "root"),
    ("Get with the interface only", PROPERTIES, "Get", ("(s)", (ACCESSIBLE,)), "window"),
    ("Set with no arguments", PROPERTIES, "Set", None, "root"),
    ("a Properties method of no one's", PROPERTIES, "Drop", None, "root"),
    ("GetChildAtIndex with no arguments", ACCESSIBLE, "GetChildAtIndex", None, "root"),
    ("GetChildAtIndex with no arguments", ACCESSIBLE, "GetChildAtIndex", None, "window"),
    ("GetChildAtIndex with a text", ACCESSIBLE, "GetChildAtIndex", ("(s)", ("0",)), "window"),
    ("Contains with no arguments", COMPONENT, "Contains", None, "window"),
    ("GetExtents with no arguments", COMPONENT, "GetExtents", None, "window"),
]


def accessibility_bus(session_address):
    session = Gio.DBusConnection.new_for_address_sync(
        session_address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
        None, None)
    address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                                GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, CALL_TIMEOUT_MS, None).unpack()[0]
    return Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
        None, None)


def call(bus, name, path, interface, method, arguments=None, reply=None):
    """The reply's values, or the error's message."""
    try:
        return bus.call_sync(name, path, interface, method, GLib.Variant(*arguments) if arguments else None,
                             GLib.VariantType(reply) if reply else None, Gio.DBusCallFlags.NONE, CALL_TIMEOUT_MS,
                             None).unpack()
    except GLib.Error as error:
        return error.message


def the_program(bus):
    """The program's name on the bus: the registry's desktop lists it."""
    desktop = call(bus, "org.a11y.atspi.Registry", ROOT, ACCESSIBLE, "GetChildren", reply="(a(so))")
    if isinstance(desktop, str) or not desktop[0]:
        return None
    return desktop[0][-1][0]


def test(binary):
    if Gio is None:
        raise Skipped("no GLib bindings (python3-gi)")
    with Session(binary, env={"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}) as s:
        bus = PrivateBus(s.private)
        try:
            s.program_env.update(bus.env)
            s.program_env.pop("AT_SPI_BUS_ADDRESS", None)
            enter_game(s)
            a11y = accessibility_bus(bus.address)
            name = wait_until(lambda: the_program(a11y), BUS_TIMEOUT)
            check(name, "the program is not on the accessibility bus")
            windows = call(a11y, name, ROOT, ACCESSIBLE, "GetChildren", reply="(a(so))")
            check(not isinstance(windows, str) and windows[0], f"the program lists no windows: {windows!r}")
            paths = {"root": ROOT, "window": windows[0][-1][1]}
            for what, interface, method, arguments, target in CALLS:
                answer = call(a11y, name, paths[target], interface, method, arguments)
                check(s.process.poll() is None,
                      f"{what} on the {target} ended the program (status {s.process.returncode}); answer {answer!r}")
                # Still answering, and rightly.
                title = call(a11y, name, paths[target], PROPERTIES, "Get", ("(ss)", (ACCESSIBLE, "Name")))
                check(not isinstance(title, str), f"after {what} on the {target}: {title!r}")
            check(call(a11y, name, paths["window"], ACCESSIBLE, "GetChildAtIndex", ("(i)", (0,))) is not None,
                  "GetChildAtIndex(0) got no answer")
        finally:
            bus.close()


if __name__ == "__main__":
    run(test)
