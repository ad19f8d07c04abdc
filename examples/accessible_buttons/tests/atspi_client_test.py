#!/usr/bin/python3
"""accessible_buttons read and driven by an AT-SPI client, as a screen reader would: the tree
(application, frame, elements), names, roles and extents against what the window shows, a button
invoked through its action and the name change that follows. Also: with no session bus the
program runs and says nothing.

The same checks run on either backend (NEVRANE_BACKEND): "x11" on a private X server under
openbox, "wayland" on the private headless sway of scripts/with_wayland.sh. Run with Debian's
/usr/bin/python3 (pyatspi) inside `dbus-run-session`; the accessibility bus and registry start on
demand. Environment: NEVRANE_EXAMPLE, NEVRANE_E2E_DIR (the directory of x11_session.py) and, on
X11, NEVRANE_CAPTURE."""
import os
import sys
import tempfile
import unittest
import warnings
from unittest import mock

sys.path.insert(0, os.environ["NEVRANE_E2E_DIR"])
from x11_session import PrivateDisplay, Window, wait_until  # noqa: E402
from wayland_session import WaylandWindow  # noqa: E402

warnings.simplefilter("ignore", DeprecationWarning)  # pyatspi's own calls into libatspi
import pyatspi  # noqa: E402

EXAMPLE = os.environ["NEVRANE_EXAMPLE"]
BACKEND = os.environ.get("NEVRANE_BACKEND", "x11")
TITLE = "Accessible buttons"
BUTTON_COLOUR, LIT_COLOUR, BACKGROUND = (52, 60, 78), (70, 150, 240), (24, 28, 36)
# What the program draws: (name, role, x, y, width, height) in client-area pixels.
DRAWN = [
    ("Press a button with a screen reader", "label", 100, 180, 800, 40),
    ("Start", "push button", 100, 300, 240, 72),
    ("Pause", "push button", 380, 300, 240, 72),
    ("Reset", "push button", 660, 300, 240, 72),
]
BUS_VARIABLES = ("DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "XDG_RUNTIME_DIR")


class X11Backend:
    """The program on a private X server, placed by openbox away from the screen's corner."""

    def __init__(self, test):
        self.scratch = tempfile.TemporaryDirectory()
        self.display = PrivateDisplay("openbox")
        test.addCleanup(self.display.stop)
        test.addCleanup(self.scratch.cleanup)
        self.test = test

    def start(self, without_bus=False):
        if without_bus:
            self.display.env = {key: value for key, value in self.display.env.items() if key not in BUS_VARIABLES}
        tools = {"capture": os.environ["NEVRANE_CAPTURE"], "request_close": ""}
        window = Window(self.display, [EXAMPLE], TITLE, tools, self.scratch.name)
        self.test.addCleanup(lambda: window.process.poll() is None and window.finish(timeout=1))
        return window

    def client_origin(self, window):
        """The window's client area on the screen, from the X server."""
        info = self.display.run("xwininfo", "-id", window.id).stdout
        values = dict(line.strip().split(":", 1) for line in info.splitlines() if ":" in line)
        origin = int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"])
        self.test.assertNotEqual(origin, (0, 0), "the window manager should have placed the window")
        return origin

    def end_with_escape(self, window):
        """Escape ends the program: its status, printed lines and standard error."""
        window.focus()
        window.key("Escape")
        status = window.finish()
        return status, window.stdout.decode().splitlines(), window.stderr


class WaylandBackend:
    """The program on a private headless sway (scripts/with_wayland.sh), window floating where sway
    puts it."""

    def __init__(self, test):
        self.test = test

    def start(self, without_bus=False):
        unset = BUS_VARIABLES if without_bus else ()
        with mock.patch.dict(os.environ, {key: value for key, value in os.environ.items() if key not in unset},
                             clear=True):
            window = WaylandWindow([EXAMPLE], TITLE)
        self.test.addCleanup(window.close)
        return window

    def client_origin(self, window):
        """A Wayland client is not told where its window is: its screen coordinates are the client
        area's own."""
        self.test.assertNotEqual(window.client_origin(), (0, 0), "sway should have placed the window")
        return 0, 0

    def end_with_escape(self, window):
        window.key("Escape")
        status = window.finish()
        return status, window.printed(), window.process.stderr.read()


def find_frame(program_name):
    desktop = pyatspi.Registry.getDesktop(0)
    for application in desktop:
        if application is not None and application.name == program_name:
            for frame in application:
                if frame.name == TITLE:
                    return application, frame
    return None


class AccessibleButtonsTest(unittest.TestCase):
    def setUp(self):
        self.backend = {"x11": X11Backend, "wayland": WaylandBackend}[BACKEND](self)

    def test_client_reads_the_tree_and_invokes_a_button(self):
        window = self.backend.start()
        found = wait_until(lambda: find_frame(os.path.basename(EXAMPLE)), 20, interval=0.2)
        self.assertIsNotNone(found, "the program's frame never reached the registry")
        application, frame = found
        self.assertEqual(application.getRole(), pyatspi.ROLE_APPLICATION)
        self.assertEqual(frame.getRole(), pyatspi.ROLE_FRAME)
        self.assertEqual(tuple(frame.queryComponent().getExtents(pyatspi.WINDOW_COORDS))[2:], (1000, 700))

        origin_x, origin_y = self.backend.client_origin(window)
        self.assertEqual(tuple(frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS))[:2], (origin_x, origin_y))

        children = list(frame)
        self.assertEqual([(child.name, child.getRoleName()) for child in children],
                         [(name, role) for name, role, *_ in DRAWN])
        image = window.capture()
        for child, (name, role, x, y, width, height) in zip(children, DRAWN):
            component = child.queryComponent()
            self.assertEqual(tuple(component.getExtents(pyatspi.WINDOW_COORDS)), (x, y, width, height), name)
            self.assertEqual(tuple(component.getExtents(pyatspi.DESKTOP_COORDS)),
                             (origin_x + x, origin_y + y, width, height), name)
            if role == "push button":
                # The extents are where the button is drawn: its colour inside, background around.
                self.assertEqual(image.pixel(x + 2, y + 2), BUTTON_COLOUR, name)
                self.assertEqual(image.pixel(x + width - 3, y + height - 3), BUTTON_COLOUR, name)
                self.assertEqual(image.pixel(x - 2, y - 2), BACKGROUND, name)
                self.assertEqual(image.pixel(x + width + 1, y + height + 1), BACKGROUND, name)
                action = child.queryAction()
                self.assertEqual((action.nActions, action.getName(0)), (1, "click"), name)
            else:
                self.assertEqual(child.queryAction().nActions, 0, name)

        pause = children[2]
        self.assertTrue(pause.queryAction().doAction(0))
        self.assertTrue(wait_until(lambda: pause.name == "Resume", 10, interval=0.1),
                        "the new name was not announced: %r" % pause.name)
        lit_x, lit_y = DRAWN[2][2] + 2, DRAWN[2][3] + 2
        self.assertTrue(wait_until(lambda: window.capture().pixel(lit_x, lit_y) == LIT_COLOUR, 10))
        self.assertTrue(children[1].queryAction().doAction(0))
        self.assertTrue(pause.queryAction().doAction(0))
        self.assertTrue(wait_until(lambda: pause.name == "Pause", 10, interval=0.1))

        status, printed, errors = self.backend.end_with_escape(window)
        self.assertEqual((status, errors), (0, b""))
        self.assertEqual(printed, ["invoked Pause", "invoked Start", "invoked Resume"])

    def test_without_a_session_bus_the_program_runs_silently(self):
        window = self.backend.start(without_bus=True)
        self.assertTrue(wait_until(lambda: window.capture().pixel(102, 302) == BUTTON_COLOUR, 10))
        self.assertEqual(self.backend.end_with_escape(window), (0, [], b""))


if __name__ == "__main__":
    unittest.main()
