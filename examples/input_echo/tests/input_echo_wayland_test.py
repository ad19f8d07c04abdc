"""input_echo on a private headless sway (run under scripts/with_wayland.sh): keys and a
dead-key composition typed through wtype's virtual keyboard, a pre-edit and a commit from a test
input method, the clipboard offer read by wl-paste, the pointer lock with relative motion summed exactly, drops from a test drag source, pointer moves, clicks and a wheel
notch through sway's cursor, and the two ways to end it (Escape, the compositor's close)."""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "app", "tests", "e2e"))
from wayland_session import VirtualPointer, WaylandWindow, drag_onto, swaymsg, wait_until, wtype  # noqa: E402

INPUT_ECHO = os.environ["NEVRANE_INPUT_ECHO"]
TITLE = "Nevrane / Input echo"


class Echo(WaylandWindow):
    def __init__(self, arguments=()):
        super().__init__([INPUT_ECHO, *arguments], TITLE)

    def typed_text(self, expected, timeout=5):
        text = ""
        while text != expected:
            text += self.expect(lambda line: line.startswith("typed "), timeout)[6:]
        return text


class InputEchoWaylandTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.pointer = VirtualPointer()

    @classmethod
    def tearDownClass(cls):
        cls.pointer.stop()

    def start(self):
        echo = Echo()
        self.addCleanup(echo.close)
        return echo

    def test_the_window_has_the_canvas_client_size(self):
        echo = self.start()
        self.assertEqual(echo.client_size(), (1000, 700))
        self.assertEqual(echo.view().get("app_id"), "ovra_window_input_canvas_window")

    def test_keys_and_a_dead_key_composition_are_typed_once_and_escape_ends_with_status_0(self):
        echo = self.start()
        wtype("hi!")
        self.assertEqual(echo.typed_text("hi!"), "hi!")
        wtype("-k", "dead_acute", "-k", "e")
        self.assertEqual(echo.typed_text("\u00e9"), "\u00e9")
        wtype("-k", "Escape")
        self.assertEqual(echo.finish(), 0)
        rest = [line for line in echo.seen + list(echo.lines.queue) if line.startswith("typed")]
        self.assertEqual(rest, [], "every character is reported once, control keys never")

    def test_pointer_moves_clicks_and_a_wheel_notch_are_reported_in_client_coordinates(self):
        echo = self.start()
        echo.move(300, 420)
        echo.expect("pointer 200 1 300 420 0")
        echo.press()
        echo.expect("pointer 201 1 300 420 1000")
        echo.release()
        echo.expect("pointer 202 1 300 420 0")
        echo.press("button3")
        echo.release("button3")
        echo.expect("pointer 201 1 300 420 1000")
        # sway turns a press of button 4 into one notch of the wheel (and its release into another).
        echo.press("button4")
        echo.expect("pointer 203 1 300 420 0")

    def test_the_border_resizes_the_window_and_the_caption_moves_it(self):
        echo = self.start()
        left, top = echo.client_origin()
        # The bottom-right corner: the compositor resizes, the canvas follows its configure. The
        # program asks for the resize when it reads the press: the pointer moves after that.
        echo.move(996, 696)
        echo.press()
        time.sleep(0.3)
        self.pointer.motion(50, 40)
        echo.release()
        wait_until(lambda: echo.client_size() != (1000, 700), 5)
        self.assertEqual(echo.client_size(), (1050, 740))
        self.assertEqual(echo.client_origin(), (left, top))
        echo.move(300, 20)
        echo.press()
        time.sleep(0.3)
        self.pointer.motion(-60, -40)
        echo.release()
        wait_until(lambda: echo.client_origin() != (left, top), 5)
        self.assertEqual(echo.client_origin(), (left - 60, top - 40))
        self.assertEqual(echo.client_size(), (1050, 740))
        # Neither press reached the program.
        self.assertEqual([line for line in echo.seen + list(echo.lines.queue) if line.startswith("pointer 201")], [])

    def test_a_pre_edit_and_a_commit_from_an_input_method(self):
        echo = self.start()
        method = subprocess.run([os.environ["NEVRANE_WAYLAND_TEST_SEAT"], "input-method", "h\u00e9llo", "w\u00f6rld"],
                                capture_output=True, text=True, timeout=20)
        self.assertEqual(method.returncode, 0, "the input method found no enabled text input")
        echo.expect("composition 1 h\u00e9llo")
        echo.expect("typed w\u00f6rld")
        echo.expect("composition 0 ")

    def test_the_clipboard_offer_is_rendered_when_wl_paste_asks_and_once(self):
        echo = self.start()
        wtype("-k", "c")
        echo.expect("typed c")  # the frame that read C made the offer
        for _ in range(2):
            pasted = subprocess.run(["wl-paste", "--no-newline"], capture_output=True, text=True, timeout=10)
            self.assertEqual(pasted.stdout, "nevrane clipboard")
        # Rendered on the first request; the second is served from that one rendering.
        echo.expect("clipboard 2 1")
        wtype("-k", "Escape")
        self.assertEqual(echo.finish(), 0)
        self.assertEqual([line for line in echo.seen + list(echo.lines.queue) if line.startswith("clipboard")], [])

    def test_the_pointer_lock_sums_relative_motion_exactly(self):
        echo = self.start()
        echo.move(500, 350)
        echo.expect("pointer 200 1 500 350 0")
        wtype("-k", "l")
        echo.expect("typed l")
        time.sleep(0.3)  # the lock takes effect with the window's next frame
        # Half pixels are carried over, not lost: the sums are exact.
        for dx, dy in ((7, -3), (5, 4), (0.5, 0), (0.5, -0.5), (0, -0.5)):
            self.pointer.motion(dx, dy)
        total = [0, 0]
        while total != [13, 0]:
            line = echo.expect(lambda text: text.startswith("motion "), 5)
            total = [a + int(b) for a, b in zip(total, line.split()[1:])]
        # The locked pointer itself never moved.
        self.assertEqual([line for line in echo.seen + list(echo.lines.queue) if line.startswith("pointer 200")], [])

    def test_drops_of_local_files_are_taken_and_anything_else_is_refused(self):
        echo = self.start()
        scratch = tempfile.mkdtemp(prefix="input-echo-drops-")
        self.addCleanup(shutil.rmtree, scratch, True)
        self.assertEqual(drag_onto(echo, "text/uri-list", b"file:///tmp/two%20words-caf%C3%A9.txt\r\n", scratch),
                         ["accepted", "1", "finished", "1"])
        echo.expect("drop 1 /tmp/two words-caf\u00e9.txt")
        # Refused: another scheme, an escape that is no UTF-8, a list past a megabyte, another type.
        for data in (b"http://example.org/f\r\n", b"file:///tmp/%FF\r\n", b"file:///tmp/x\r\n" * 80000):
            self.assertEqual(drag_onto(echo, "text/uri-list", data, scratch), ["accepted", "1", "finished", "0"])
        self.assertEqual(drag_onto(echo, "text/plain", b"some text", scratch), ["accepted", "0", "finished", "0"])
        wtype("-k", "Escape")
        self.assertEqual(echo.finish(), 0)
        self.assertEqual([line for line in echo.seen + list(echo.lines.queue) if line.startswith("drop")], [])

    def test_the_compositor_close_ends_with_status_0(self):
        echo = self.start()
        swaymsg("[con_id=%s]" % echo.id, "kill")
        self.assertEqual(echo.finish(), 0)


if __name__ == "__main__":
    unittest.main()
