"""event_log on a private X server: a burst of pointer motions and key presses sent through XTest
while the program is stopped (so that all of it waits between two of its frames) reaches it
whole and in order; a drop of three files, keys with modifiers, buttons, the wheel, a resize and
the two ways to end it print the lines of their forms."""
import os
import queue
import shutil
import signal
import tempfile
import time
import unittest

from x11_session import PrintingWindow, PrivateDisplay

EVENT_LOG = os.environ["NEVRANE_EVENT_LOG"]
XTEST_INPUT = os.environ["NEVRANE_XTEST_INPUT"]
XDND_SOURCE = os.environ["NEVRANE_XDND_SOURCE"]
REQUEST_CLOSE = os.environ["NEVRANE_REQUEST_CLOSE"]
TITLE = "Nevrane / Event log"

# Twenty keys: their keysyms, the names event_log prints, and the text they type.
BURST_KEYS = [("a", "a"), ("b", "b"), ("c", "c"), ("d", "d"), ("e", "e"), ("f", "f"), ("g", "g"), ("h", "h"),
              ("i", "i"), ("j", "j"), ("1", "1"), ("2", "2"), ("3", "3"), ("minus", "minus"), ("equal", "equals"),
              ("comma", "comma"), ("period", "period"), ("slash", "slash"), ("BackSpace", "backspace"),
              ("Tab", "tab")]
BURST_TEXT = "abcdefghij123-=,./"  # backspace and tab are keys, not text


class EventLogTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.display = PrivateDisplay(None)
        cls.scratch = tempfile.mkdtemp(prefix="event-log-")

    @classmethod
    def tearDownClass(cls):
        cls.display.stop()
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def start(self):
        log = PrintingWindow(self.display, [EVENT_LOG], TITLE, dict(self.display.env, LC_ALL="C.UTF-8"))
        self.addCleanup(log.close)
        log.expect("focus 1")
        return log

    def xtest(self, log, *actions):
        self.display.run(XTEST_INPUT, log.id, *actions)

    def lines_until(self, log, last, timeout=10):
        """Every line up to and including `last`, in the order printed."""
        lines = list(log.seen)
        log.seen.clear()
        deadline = time.monotonic() + timeout
        while last not in lines and time.monotonic() < deadline:
            try:
                lines.append(log.lines.get(timeout=0.05))
            except queue.Empty:
                continue
        self.assertIn(last, lines)
        return lines[:lines.index(last) + 1]

    def test_fifty_motions_and_twenty_keys_sent_between_two_frames_all_arrive_in_order(self):
        log = self.start()
        self.xtest(log, "move", "40", "30")
        log.expect("pointer move mouse 1 40 30 0 0")
        motions = [(100 + 7 * i, 80 + 5 * i) for i in range(50)]
        actions = []
        for x, y in motions:
            actions += ["move", str(x), str(y)]
        for keysym, _ in BURST_KEYS:
            actions += ["key", keysym]
        # Stopped, the program takes nothing: the whole burst waits for its next frame.
        log.process.send_signal(signal.SIGSTOP)
        try:
            self.xtest(log, *actions)
        finally:
            log.process.send_signal(signal.SIGCONT)

        lines = self.lines_until(log, "key up tab 0 0")
        expected = ["pointer move mouse 1 %d %d 0 0" % motion for motion in motions]
        for _, name in BURST_KEYS:
            expected += ["key down %s 0 0" % name, "key up %s 0 0" % name]
        self.assertEqual([line for line in lines if line.startswith(("pointer ", "key "))], expected)
        self.assertEqual("".join(line[5:] for line in lines if line.startswith("text ")), BURST_TEXT)
        log.xdotool("key", "Escape")
        self.assertEqual(log.finish(), 0)
        self.assertEqual(log.process.stderr.read(), b"", "no event was dropped")

    def test_a_drop_of_three_files_prints_every_path(self):
        log = self.start()
        path = os.path.join(self.scratch, "three-files")
        with open(path, "wb") as out:
            out.write(b"file:///tmp/one\r\nfile:///tmp/two%20words-caf%C3%A9.txt\r\nfile://localhost/tmp/three\r\n")
        self.assertEqual(self.display.run(XDND_SOURCE, log.id, "text/uri-list", path).stdout.split("\n")[:2],
                         ["status 1", "finished 1"])
        lines = self.lines_until(log, "drop-path /tmp/three")
        self.assertEqual(lines[-4:], ["drop 3", "drop-path /tmp/one", "drop-path /tmp/two words-caf\u00e9.txt",
                                      "drop-path /tmp/three"])

    def test_keys_with_modifiers_buttons_the_wheel_and_a_resize(self):
        log = self.start()
        # Control+C is no text; shift+a types "A".
        log.xdotool("keydown", "Control_L", "keydown", "c", "keyup", "c", "keyup", "Control_L",
                    "keydown", "Shift_L", "keydown", "a", "keyup", "a", "keyup", "Shift_L")
        lines = self.lines_until(log, "key up shift 0 0")
        self.assertEqual([line for line in lines if line.startswith(("key ", "text "))],
                         ["key down control 0 0", "key down c 0 2", "key up c 0 2", "key up control 0 0",
                          "key down shift 0 0", "key down a 0 1", "text A", "key up a 0 1", "key up shift 0 0"])
        self.xtest(log, "move", "300", "420")
        log.expect("pointer move mouse 1 300 420 0 0")
        log.xdotool("mousedown", "1")
        log.expect("pointer down mouse 1 300 420 1000 1")
        log.xdotool("mouseup", "1")
        log.expect("pointer up mouse 1 300 420 0 0")
        log.xdotool("click", "4")
        log.expect("wheel 0 120")
        log.xdotool("click", "5")
        log.expect("wheel 0 -120")
        log.xdotool("windowsize", log.id, "640", "480")
        log.expect("resize 640 480")

    def test_escape_ends_with_status_0(self):
        log = self.start()
        log.xdotool("key", "Escape")
        log.expect("key down escape 0 0")
        self.assertEqual(log.finish(), 0)

    def test_the_window_close_prints_close_and_ends_with_status_0(self):
        log = self.start()
        self.display.run(REQUEST_CLOSE, log.id)
        log.expect("close")
        self.assertEqual(log.finish(), 0)
        self.assertEqual(log.process.stderr.read(), b"")


if __name__ == "__main__":
    unittest.main(verbosity=2)
