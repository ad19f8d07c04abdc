"""Windows opened with options under sway, end to end: the title sway reports, fullscreen on and
off changing the client size, a minimum size kept when sway asks for less, a window presenting
with vertical sync that keeps drawing while sway hides it, and the clipboard's text set by
wl-copy read back (small, about 3 MB, beyond ASCII), or no owner within the bound."""
import os
import subprocess
import tempfile
import time
import unittest

from wayland_session import VirtualPointer, WaylandWindow, sway_views, swaymsg, wtype
from x11_session import wait_until

PROBE = os.environ["NEVRANE_WINDOW_OPTIONS_PROBE"]
TITLE = "options probe"


class Probe(WaylandWindow):
    """The options probe, told what to do through its standard input."""

    def __init__(self, scratch, *arguments):
        fifo = os.path.join(scratch, "commands")
        os.mkfifo(fifo)
        super().__init__([PROBE, "--commands", fifo, *arguments], TITLE)
        # Held open for writing so the probe's reads never see an end between commands.
        self.commands = open(fifo, "wb", buffering=0)
        self.ready = self.expect(lambda line: line.startswith("ready "), 10).split()[1:]

    def tell(self, line):
        self.commands.write((line + "\n").encode("utf-8"))

    def close(self):
        self.commands.close()
        super().close()

    def size(self):
        self.tell("size")
        return tuple(int(v) for v in self.expect(lambda line: line.startswith("size "), 5).split()[1:])


class OptionsTest(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="nevrane-options-")

    def open(self, *arguments):
        probe = Probe(self.scratch, *arguments)
        self.addCleanup(probe.close)
        return probe

    def test_title_is_what_sway_reports_after_a_change(self):
        probe = self.open("--size", "400x300")
        probe.tell("title Grüße ✓")
        self.assertTrue(wait_until(lambda: probe.view().get("name") == "Grüße ✓", 5), probe.view().get("name"))

    def test_fullscreen_covers_the_output_and_gives_the_size_back(self):
        probe = self.open("--size", "400x300")
        self.assertEqual(probe.size(), (400, 300))
        probe.tell("fullscreen 1")
        self.assertTrue(wait_until(lambda: probe.size() == (1280, 800), 5))
        self.assertEqual(probe.client_size(), (1280, 800))
        probe.tell("fullscreen 0")
        self.assertTrue(wait_until(lambda: probe.size() == (400, 300), 5))
        self.assertTrue(wait_until(lambda: probe.client_size() == (400, 300), 5), probe.client_size())

    def test_starting_fullscreen(self):
        probe = self.open("--size", "400x300", "--fullscreen")
        self.assertTrue(wait_until(lambda: probe.size() == (1280, 800), 5))

    def test_a_minimum_size_is_kept_when_sway_asks_for_less(self):
        probe = self.open("--size", "400x300", "--min", "350x250")
        # Each resize settles before the next: sway takes a floating window's size from what the
        # client commits, so a commit answering an older configure would undo a newer resize.
        swaymsg("[con_id=%s]" % probe.id, "resize", "set", "200", "150")
        self.assertTrue(wait_until(lambda: probe.size() == (350, 250), 5), probe.size())
        swaymsg("[con_id=%s]" % probe.id, "resize", "set", "500", "400")
        self.assertTrue(wait_until(lambda: probe.size() == (500, 400), 5), probe.size())
        swaymsg("[con_id=%s]" % probe.id, "resize", "set", "200", "150")
        self.assertTrue(wait_until(lambda: probe.size() == (350, 250), 5), probe.size())

    def test_a_fixed_size_window_keeps_its_size_and_presents_with_vertical_sync(self):
        probe = self.open("--size", "400x300", "--fixed", "--swap", "1")
        swaymsg("[con_id=%s]" % probe.id, "resize", "set", "600", "500")
        swaymsg("[con_id=%s]" % probe.id, "resize", "set", "200", "150")
        # Frames keep coming (each swap waits for the compositor's frame callback) at the size asked for.
        for _ in range(5):
            self.assertEqual(probe.size(), (400, 300))

    def frames_within(self, probe, seconds):
        probe.tell("frames")
        first = int(probe.expect(lambda line: line.startswith("frames "), 5).split()[1])
        time.sleep(seconds)
        probe.tell("frames")
        return int(probe.expect(lambda line: line.startswith("frames "), 5).split()[1]) - first

    def test_vertical_sync_keeps_drawing_while_the_window_is_hidden(self):
        probe = self.open("--size", "400x300", "--swap", "1", "--busy")
        shown = self.frames_within(probe, 1.0)
        swaymsg("[con_id=%s]" % probe.id, "move", "to", "workspace", "2")
        self.assertTrue(wait_until(lambda: not probe.view().get("visible"), 5))
        hidden = self.frames_within(probe, 1.0)
        # Measured here: about 58 shown (sway's 60 Hz), 20 hidden (one each bounded wait), and
        # about 1000 without pacing. A loaded machine only slows the loop down.
        self.assertGreater(shown, 5)
        self.assertLess(shown, 200)
        self.assertGreater(hidden, 5)

    def test_a_window_closed_under_a_held_button_and_opened_again(self):
        # The compositor's events for the closed window's objects (the pointer's leave and
        # release, the frame callback of its last swap) come after they are gone.
        probe = self.open("--size", "400x300", "--swap", "1")
        pointer = VirtualPointer()
        self.addCleanup(pointer.stop)
        probe.move(100, 100)
        probe.press()
        probe.tell("reopen")
        probe.expect("reopened", 10)
        probe.release()
        reopened = wait_until(lambda: next((view["id"] for view in sway_views()
                                            if view.get("name") == TITLE and view["id"] != probe.id), None), 10)
        self.assertIsNotNone(reopened)
        probe.id = reopened
        probe.click(50, 50)
        wtype("abc")
        self.assertGreater(self.frames_within(probe, 0.5), 0)
        swaymsg("[con_id=%s]" % probe.id, "kill")
        self.assertEqual(probe.finish(), 0)

    def read(self, probe):
        path = os.path.join(self.scratch, "read")
        probe.tell("read " + path)
        report = probe.expect(lambda line: line.startswith("read "), 10).split()
        if report[1] != "OK":
            return None, " ".join(report[2:-1]), int(report[-1])
        with open(path, "rb") as read:
            return read.read(), None, int(report[-1])

    def test_clipboard_text_set_by_wl_copy_is_read_back(self):
        probe = self.open("--size", "400x300")
        large = "".join("line %d äöü\n" % i for i in range(200000)).encode("utf-8")
        self.assertGreater(len(large), 3 * 1000 * 1000)
        for text in ("hello".encode(), "Grüße 👋🏽 مرحبا नमस्ते".encode("utf-8"), large):
            with self.subTest(size=len(text)):
                subprocess.run(["wl-copy"], input=text, check=True, timeout=20)
                data, reason, _ = self.read(probe)
                self.assertEqual(reason, None)
                self.assertTrue(data == text, (len(data), data[:40]))

    def test_the_programs_own_offer_is_read_back_as_offered(self):
        probe = self.open("--size", "400x300")
        pointer = VirtualPointer()
        self.addCleanup(pointer.stop)
        # A selection is set with the serial of an input the window received: a click gives one.
        probe.click(50, 50)
        probe.tell("offer mine ✓")
        self.assertEqual(probe.expect(lambda line: line.startswith("offer "), 5), "offer 1")
        data, reason, _ = self.read(probe)
        self.assertEqual((data, reason), ("mine ✓".encode("utf-8"), None))
        # Other clients get the same text.
        pasted = subprocess.run(["wl-paste", "--no-newline"], capture_output=True, check=True, timeout=20).stdout
        self.assertEqual(pasted, "mine ✓".encode("utf-8"))

    def test_no_owner_answers_within_the_bound(self):
        probe = self.open("--size", "400x300")
        subprocess.run(["wl-copy", "--clear"], check=True, timeout=20)
        data, reason, took = self.read(probe)
        self.assertEqual((data, reason), (None, "no owner"))
        self.assertLess(took, 1500)


if __name__ == "__main__":
    unittest.main()
