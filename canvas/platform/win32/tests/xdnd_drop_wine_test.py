#!/usr/bin/env python3
"""A real X drop onto a Windows program under Wine. Wine is the XDND target of its windows and
passes a drop of `file://` URIs on as WM_DROPFILES with the files' DOS paths (Z:\\ is the root of
the Unix file system); input_echo reports each drop as "drop <count> <path>".

Environment: NEVRANE_WINE_INPUT_ECHO (input_echo built for Windows), NEVRANE_XDND_SOURCE (the
native test-side XDND source), WINEPREFIX. The test starts an X server of its own, so the prefix's
server is stopped before and after: Wine's background processes stay on the display they started
on. Wine's output goes to files: those processes would keep pipes open."""
import os
import subprocess
import sys
import tempfile
import unittest
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "app", "tests",
                                "e2e"))
from x11_session import PrivateDisplay, wait_until  # noqa: E402

INPUT_ECHO = os.environ["NEVRANE_WINE_INPUT_ECHO"]
XDND_SOURCE = os.environ["NEVRANE_XDND_SOURCE"]
TITLE = "Nevrane / Input echo"


def stop_wine(env):
    subprocess.run(["wineserver", "-k"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   timeout=60)


def dos_path(path):
    return "Z:" + path.replace("/", "\\")


class RealDropThroughWine(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory()
        cls.display = PrivateDisplay(None)
        cls.env = dict(cls.display.env, WINEDEBUG="-all")
        stop_wine(cls.env)
        cls.output_path = os.path.join(cls.scratch.name, "echo.out")
        with open(cls.output_path, "wb") as out, open(os.path.join(cls.scratch.name, "echo.err"), "wb") as err:
            cls.echo = subprocess.Popen(["wine", INPUT_ECHO], env=cls.env, stdout=out, stderr=err,
                                        stdin=subprocess.DEVNULL)
        cls.window = wait_until(cls._find_window, 60)

    @classmethod
    def tearDownClass(cls):
        if cls.echo.poll() is None:
            cls.echo.kill()
        cls.echo.wait(timeout=30)
        stop_wine(cls.env)
        cls.display.stop()
        cls.scratch.cleanup()

    @classmethod
    def _find_window(cls):
        if cls.echo.poll() is not None:
            return None
        found = cls.display.run("xdotool", "search", "--onlyvisible", "--name", "^%s$" % TITLE, check=False)
        return found.stdout.split()[0] if found.returncode == 0 and found.stdout.split() else None

    def setUp(self):
        self.assertIsNotNone(self.window, "input_echo never showed its window under Wine")

    def drops(self):
        with open(self.output_path, encoding="utf-8", errors="replace") as text:
            return [line for line in text.read().split("\n")[:-1] if line.startswith("drop ")]

    def drag(self, *paths):
        """Drops the files as a URI list (percent-escaped, CRLF-separated) and returns the drop
        line input_echo prints for it."""
        before = len(self.drops())
        uri_list = os.path.join(self.scratch.name, "uri-list")
        with open(uri_list, "w", encoding="utf-8", newline="") as data:
            data.write("".join("file://%s\r\n" % urllib.parse.quote(path) for path in paths))
        answer = self.display.run(XDND_SOURCE, self.window, "text/uri-list", uri_list, check=False, timeout=30)
        self.assertEqual(answer.stdout.split("\n")[:2], ["status 1", "finished 1"], answer.stderr)
        self.assertTrue(wait_until(lambda: len(self.drops()) > before, 10), "input_echo reported no drop")
        return self.drops()[before:]

    def dropped_file(self, name):
        path = os.path.join(self.scratch.name, name)
        with open(path, "w") as file:
            file.write("dropped\n")
        return path

    def test_one_file_arrives_as_its_dos_path(self):
        path = self.dropped_file("two words-caf\u00e9.txt")
        self.assertEqual(self.drag(path), ["drop 1 " + dos_path(path)])

    def test_two_files_give_the_count_and_no_path(self):
        first, second = self.dropped_file("first.txt"), self.dropped_file("second.txt")
        self.assertEqual(self.drag(first, second), ["drop 2 "])


if __name__ == "__main__":
    unittest.main(verbosity=2)
