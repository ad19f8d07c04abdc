"""event_log on a private headless sway (run under scripts/with_wayland.sh): keys with modifiers
through wtype's virtual keyboard, a burst of typed text in order, pointer moves, buttons and the
wheel through sway's cursor, a resize and a close from the compositor, and Escape."""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "app", "tests", "e2e"))
from wayland_session import VirtualPointer, WaylandWindow, swaymsg, wtype  # noqa: E402

EVENT_LOG = os.environ["NEVRANE_EVENT_LOG"]
TITLE = "Nevrane / Event log"


class EventLogWaylandTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.pointer = VirtualPointer()

    @classmethod
    def tearDownClass(cls):
        cls.pointer.stop()

    def start(self):
        log = WaylandWindow([EVENT_LOG], TITLE)
        self.addCleanup(log.close)
        return log

    def lines_until(self, log, last, timeout=10):
        lines = []
        while not lines or lines[-1] != last:
            lines.append(log.expect(lambda line: True, timeout))
        return lines

    def test_keys_with_modifiers_and_a_burst_of_text_in_order(self):
        log = self.start()
        # The virtual keyboard's driver sends the modifiers itself, beside the modifier keys. Its
        # keymap gives each symbol a key of one level: the capital is typed as a symbol of its own.
        wtype("-P", "Control_L", "-M", "ctrl", "-k", "c", "-m", "ctrl", "-p", "Control_L",
              "-P", "Shift_L", "-M", "shift", "A", "-m", "shift", "-p", "Shift_L")
        lines = self.lines_until(log, "key up shift 0 0")
        self.assertEqual([line for line in lines if line.startswith(("key ", "text "))],
                         ["key down control 0 0", "key down c 0 2", "key up c 0 2", "key up control 0 0",
                          "key down shift 0 0", "key down a 0 1", "text A", "key up a 0 1", "key up shift 0 0"])
        burst = "thequickbrownfoxjumps"
        wtype(burst)
        lines = self.lines_until(log, "key up s 0 0")
        self.assertEqual("".join(line[5:] for line in lines if line.startswith("text ")), burst)

    def test_pointer_buttons_the_wheel_a_resize_and_the_compositor_close(self):
        log = self.start()
        log.move(300, 420)
        log.expect("pointer move mouse 1 300 420 0 0")
        log.press()
        log.expect("pointer down mouse 1 300 420 1000 1")
        log.release()
        log.expect("pointer up mouse 1 300 420 0 0")
        # sway turns each press and release of buttons 4 and 5 into a notch.
        log.press("button4")
        log.expect("wheel 0 120")
        log.press("button5")
        log.expect("wheel 0 -120")
        swaymsg("[con_id=%s]" % log.id, "resize", "set", "640", "480")
        log.expect("resize 640 480")
        swaymsg("[con_id=%s]" % log.id, "kill")
        log.expect("close")
        self.assertEqual(log.finish(), 0)

    def test_escape_ends_with_status_0(self):
        log = self.start()
        wtype("-k", "Escape")
        log.expect("key down escape 0 0")
        self.assertEqual(log.finish(), 0)


if __name__ == "__main__":
    unittest.main()
