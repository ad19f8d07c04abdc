#!/usr/bin/python3
"""accessible_buttons read and driven by an AT-SPI client, as a screen reader would: the tree
(application, frame, elements), names, roles and extents against what the window shows, a button
invoked through its action and the name change that follows. Also: with no session bus the
program runs and says nothing.

Run with Debian's /usr/bin/python3 (pyatspi) inside `dbus-run-session`; the accessibility bus and
registry start on demand. Environment: NEVRANE_EXAMPLE, NEVRANE_CAPTURE, NEVRANE_E2E_DIR (the
directory of x11_session.py)."""
import os
import sys
import tempfile
import unittest
import warnings

sys.path.insert(0, os.environ["NEVRANE_E2E_DIR"])
from x11_session import PrivateDisplay, Window, wait_until  # noqa: E402

warnings.simplefilter("ignore", DeprecationWarning)  # pyatspi's own calls into libatspi
import pyatspi  # noqa: E402

EXAMPLE = os.environ["NEVRANE_EXAMPLE"]
TOOLS = {"capture": os.environ["NEVRANE_CAPTURE"], "request_close": ""}
TITLE = "Accessible buttons"
BUTTON_COLOUR, LIT_COLOUR, BACKGROUND = (52, 60, 78), (70, 150, 240), (24, 28, 36)
# What the program draws: (name, role, x, y, width, height) in client-area pixels.
DRAWN = [
    ("Press a button with a screen reader", "label", 100, 180, 800, 40),
    ("Start", "push button", 100, 300, 240, 72),
    ("Pause", "push button", 380, 300, 240, 72),
    ("Reset", "push button", 660, 300, 240, 72),
]


def find_frame(program_name):
    desktop = pyatspi.Registry.getDesktop(0)
    for application in desktop:
        if application is not None and application.name == program_name:
            for frame in application:
                if frame.name == TITLE:
                    return application, frame
    return None


def client_origin(display, window_id):
    """The window's client area on the screen, from the X server."""
    info = display.run("xwininfo", "-id", window_id).stdout
    values = dict(line.strip().split(":", 1) for line in info.splitlines() if ":" in line)
    return int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"])


class AccessibleButtonsTest(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory()
        self.display = PrivateDisplay("openbox")
        self.addCleanup(self.display.stop)
        self.addCleanup(self.scratch.cleanup)

    def start(self, env=None):
        if env is not None:
            self.display.env = env
        window = Window(self.display, [EXAMPLE], TITLE, TOOLS, self.scratch.name)
        self.addCleanup(lambda: window.process.poll() is None and window.finish(timeout=1))
        return window

    def end_with_escape(self, window):
        window.focus()
        window.key("Escape")
        self.assertEqual(window.finish(), 0, window.stderr)

    def test_client_reads_the_tree_and_invokes_a_button(self):
        window = self.start()
        found = wait_until(lambda: find_frame(os.path.basename(EXAMPLE)), 20, interval=0.2)
        self.assertIsNotNone(found, "the program's frame never reached the registry")
        application, frame = found
        self.assertEqual(application.getRole(), pyatspi.ROLE_APPLICATION)
        self.assertEqual(frame.getRole(), pyatspi.ROLE_FRAME)
        self.assertEqual(tuple(frame.queryComponent().getExtents(pyatspi.WINDOW_COORDS))[2:], (1000, 700))

        origin_x, origin_y = client_origin(self.display, window.id)
        self.assertNotEqual((origin_x, origin_y), (0, 0), "the window manager should have placed the window")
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

        self.end_with_escape(window)
        self.assertEqual(window.stdout.decode().splitlines(), ["invoked Pause", "invoked Start", "invoked Resume"])
        self.assertEqual(window.stderr, b"")

    def test_without_a_session_bus_the_program_runs_silently(self):
        env = {key: value for key, value in self.display.env.items()
               if key not in ("DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "XDG_RUNTIME_DIR")}
        window = self.start(env)
        self.assertTrue(wait_until(lambda: window.capture().pixel(102, 302) == BUTTON_COLOUR, 10))
        self.end_with_escape(window)
        self.assertEqual((window.stdout, window.stderr), (b"", b""))


if __name__ == "__main__":
    unittest.main()
