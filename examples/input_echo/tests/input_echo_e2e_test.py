"""input_echo on a private X server: keys and a dead-key composition typed with xdotool, the
pointer, drops from a test-side XDND source, a pre-edit and commit through the uim-xim input
method server, and the two ways to end it (Escape, the window's close)."""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from x11_session import PrintingWindow, PrivateDisplay, wait_until

INPUT_ECHO = os.environ["NEVRANE_INPUT_ECHO"]
XDND_SOURCE = os.environ["NEVRANE_XDND_SOURCE"]
TITLE = "Nevrane / Input echo"


class Echo(PrintingWindow):
    """input_echo with its standard output read line by line as it comes."""

    def __init__(self, display, extra_env=None, arguments=()):
        env = dict(display.env, LC_ALL="C.UTF-8")
        env.update(extra_env or {})
        super().__init__(display, [INPUT_ECHO, *arguments], TITLE, env)

    def typed_text(self, expected, timeout=5):
        """The typed lines joined, once they add up to expected (text may come in pieces)."""
        text = ""
        deadline = time.monotonic() + timeout
        while text != expected and time.monotonic() < deadline:
            text += self.expect(lambda line: line.startswith("typed "), deadline - time.monotonic())[6:]
        return text


class InputEchoTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.display = PrivateDisplay(None)
        cls.scratch = tempfile.mkdtemp(prefix="input-echo-")

    @classmethod
    def tearDownClass(cls):
        cls.display.stop()
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def start(self, extra_env=None):
        echo = Echo(self.display, extra_env)
        self.addCleanup(echo.close)
        return echo

    def drag(self, echo, data, kind="text/uri-list"):
        path = os.path.join(self.scratch, "drag-data")
        with open(path, "wb") as out:
            out.write(data)
        return self.display.run(XDND_SOURCE, echo.id, kind, path).stdout.split("\n")

    def test_keys_and_a_dead_key_composition_are_typed_once_and_escape_ends_with_status_0(self):
        echo = self.start()
        echo.xdotool("key", "h", "i", "shift+1", "Return")
        self.assertEqual(echo.typed_text("hi!"), "hi!")
        # A layout with a dead acute key (the apostrophe of US international).
        self.display.run("setxkbmap", "-layout", "us", "-variant", "intl")
        self.addCleanup(lambda: self.display.run("setxkbmap", "-layout", "us", check=False))
        echo.xdotool("key", "dead_acute", "e")
        self.assertEqual(echo.typed_text("\u00e9"), "\u00e9")
        echo.xdotool("key", "Escape")
        self.assertEqual(echo.finish(), 0)
        rest = [line for line in echo.seen + list(echo.lines.queue) if line.startswith("typed")]
        self.assertEqual(rest, [], "every character is reported once, control keys never")

    def test_pointer_moves_and_clicks_are_reported_in_client_coordinates(self):
        echo = self.start()
        echo.xdotool("mousemove", "--window", echo.id, "300", "420")
        echo.expect("pointer 200 1 300 420 0")
        echo.xdotool("mousedown", "1")
        echo.expect("pointer 201 1 300 420 1000")
        echo.xdotool("mouseup", "1")
        echo.expect("pointer 202 1 300 420 0")
        # A click within one frame still reports its press.
        echo.xdotool("click", "3")
        echo.expect("pointer 201 1 300 420 1000")

    def test_drops_of_local_files_are_taken_and_anything_else_is_refused(self):
        echo = self.start()
        self.assertEqual(self.drag(echo, b"file:///tmp/two%20words-caf%C3%A9.txt\r\n")[:2],
                         ["status 1", "finished 1"])
        echo.expect("drop 1 /tmp/two words-caf\u00e9.txt")
        self.assertEqual(self.drag(echo, b"# two files\r\nfile:///tmp/a\r\nfile://localhost/tmp/b\r\n")[:2],
                         ["status 1", "finished 1"])
        echo.expect("drop 2 ")
        # Refused: another scheme, an escape that is no UTF-8, a list past a megabyte, another type.
        for data in (b"http://example.org/f\r\n", b"file:///tmp/%FF\r\n", b"file:///tmp/x\r\n" * 80000):
            self.assertEqual(self.drag(echo, data)[:2], ["status 1", "finished 0"])
        self.assertEqual(self.drag(echo, b"some text", "text/plain")[:2], ["status 0", "finished 0"])
        echo.xdotool("key", "Escape")
        self.assertEqual(echo.finish(), 0)
        self.assertEqual([line for line in echo.seen + list(echo.lines.queue) if line.startswith("drop")], [])

    def test_the_window_close_ends_with_status_0(self):
        echo = self.start()
        close = os.environ.get("NEVRANE_REQUEST_CLOSE")
        if close:
            self.display.run(close, echo.id)
        else:
            echo.xdotool("windowclose", echo.id)
        self.assertEqual(echo.finish(), 0)
        self.assertEqual(echo.process.stderr.read(), b"")

    def test_pre_edit_and_commit_through_an_input_method_server(self):
        locales = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.lower()
        if shutil.which("uim-xim") is None or "en_us.utf8" not in locales:
            self.skipTest("uim-xim or the en_US.UTF-8 locale is not installed")
        env = dict(self.display.env, LC_ALL="en_US.UTF-8", XMODIFIERS="@im=uim")
        server = subprocess.Popen(["uim-xim", "--engine=viqr"], env=env, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: (server.terminate(), server.wait()))
        announced = wait_until(lambda: server.poll() is None and "@server=uim" in self.display.run(
            "xprop", "-root", "XIM_SERVERS", check=False).stdout, 10)
        if not announced:
            self.skipTest("the uim-xim input method server did not start")
        echo = self.start({"LC_ALL": "en_US.UTF-8", "XMODIFIERS": "@im=uim"})
        echo.xdotool("key", "shift+space")
        time.sleep(0.3)
        echo.xdotool("key", "a")
        echo.expect("composition 1 a")
        echo.xdotool("key", "apostrophe")
        # The tone mark completes the syllable: committed as typed text, the composition ends.
        self.assertEqual(echo.typed_text("\u00e1"), "\u00e1")
        echo.expect("composition 0 ")
        echo.xdotool("key", "Escape")
        self.assertEqual(echo.finish(), 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
