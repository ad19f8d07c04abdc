"""notes on a private X server: keys typed with xdotool (a dead key among them), the caret moved by
the arrows, Home, End and a click, a paste from xclip, Ctrl+A Ctrl+C read back by xclip, the size
asked for, and the final text printed when it ends."""
import os
import subprocess
import time
import unittest

from x11_session import PrintingWindow, PrivateDisplay, wait_until

NOTES = os.environ["NEVRANE_NOTES"]
TITLE = "Nevrane / Notes"


class Notes(PrintingWindow):
    def __init__(self, display, *arguments):
        super().__init__(display, [NOTES, "--print-on-exit", *arguments], TITLE,
                         dict(display.env, LC_ALL="C.UTF-8"))

    def keys(self, *names):
        self.xdotool("key", "--delay", "30", *names)


class NotesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.display = PrivateDisplay(None)

    @classmethod
    def tearDownClass(cls):
        cls.display.stop()

    def start(self, *arguments):
        notes = Notes(self.display, *arguments)
        self.addCleanup(notes.close)
        return notes

    def set_clipboard(self, text):
        subprocess.run(["xclip", "-selection", "clipboard", "-i"], input=text.encode("utf-8"),
                       env=self.display.env, check=True)

    def read_clipboard(self):
        result = subprocess.run(["xclip", "-selection", "clipboard", "-o"], env=self.display.env,
                                capture_output=True, timeout=10)
        return result.stdout.decode("utf-8", errors="replace")

    def printed_text(self, notes):
        notes.keys("Escape")
        self.assertEqual(notes.finish(), 0)
        time.sleep(0.2)  # the reader thread takes the last lines
        lines = list(notes.seen)
        while not notes.lines.empty():
            lines.append(notes.lines.get())
        return "\n".join(lines)

    def test_typing_a_dead_key_moving_the_caret_pasting_and_copying(self):
        notes = self.start()
        notes.xdotool("type", "--delay", "30", "hello world")
        notes.keys("Return")
        # A layout with a dead acute key (the apostrophe of US international).
        self.display.run("setxkbmap", "-layout", "us", "-variant", "intl")
        try:
            notes.keys("dead_acute", "e")
        finally:
            self.display.run("setxkbmap", "-layout", "us", check=False)
        self.set_clipboard("Gr\u00fc\u00dfe \U0001F44B")
        notes.keys("ctrl+v")
        notes.keys("Home")
        notes.xdotool("type", ">")
        notes.keys("Up", "End", "BackSpace")
        expected = "hello worl\n>\u00e9Gr\u00fc\u00dfe \U0001F44B"

        notes.keys("ctrl+a", "ctrl+c")
        copied = wait_until(lambda: self.read_clipboard() == expected, 10)
        self.assertTrue(copied, "the clipboard holds %r" % self.read_clipboard())
        self.assertEqual(self.printed_text(notes), expected)

    def test_opens_at_the_size_asked_for_and_a_click_places_the_caret(self):
        notes = self.start("--size", "500x300")
        geometry = self.display.run("xdotool", "getwindowgeometry", notes.id).stdout
        self.assertIn("Geometry: 500x300", geometry)
        notes.xdotool("type", "--delay", "30", "abcdef")
        time.sleep(0.3)
        # The start of the first line: the text begins 16 pixels in from the left and the top.
        notes.xdotool("mousemove", "--window", notes.id, "14", "24")
        notes.xdotool("click", "1")
        time.sleep(0.3)
        notes.xdotool("type", "Z")
        notes.keys("End", "Delete", "BackSpace")
        self.assertEqual(self.printed_text(notes), "Zabcde")


if __name__ == "__main__":
    unittest.main()
