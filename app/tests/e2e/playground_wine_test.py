#!/usr/bin/env python3
"""The Windows playground under Wine on the X display in $DISPLAY, driven with real keys and read
back from the X server. The deterministic pixels (decision field, node discs, sample cards, the
blended weight edge) are computed here independently of the program, as for the Linux build; the
output label is compared with the same label drawn alone by the Windows canvas.

Environment: NEVRANE_WINE_BINARY (nevrane.exe), NEVRANE_WINE_REFERENCE_SCENE (the reference scene
built for Windows), NEVRANE_CAPTURE (the X11 capture tool), WINEPREFIX with window management off.
Wine's output goes to files: its background processes would keep pipes open."""
import os
import re
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import float32_model as model  # noqa: E402
import png_pixels  # noqa: E402
from playground_layout import (  # noqa: E402
    ACTIVE, BACKGROUND, FIELD, INACTIVE, LABEL_COLOUR, OUTPUT_LABEL, TITLE, card_probe, expected_field,
    hidden_disc_probe, settle)
from x11_session import wait_until  # noqa: E402

BINARY = os.environ["NEVRANE_WINE_BINARY"]
REFERENCE_SCENE = os.environ["NEVRANE_WINE_REFERENCE_SCENE"]
CAPTURE = os.environ["NEVRANE_CAPTURE"]

# Inside the 2-pixel edge from hidden unit 1 to the output, clear of every other element.
EDGE_PROBE = (420, 351)
EDGE_COLOUR, EDGE_ALPHA = (229, 124, 168), 150


def run(*command, check=True):
    return subprocess.run(list(command), capture_output=True, text=True, check=check, timeout=30)


def linear(code):
    c = code / 255.0
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def encoded(value):
    c = value * 12.92 if value <= 0.0031308 else 1.055 * value ** (1 / 2.4) - 0.055
    return c * 255.0


def blended_in_linear_light(colour, alpha, under):
    a = alpha / 255.0
    return tuple(encoded(linear(c) * a + linear(u) * (1 - a)) for c, u in zip(colour, under))


class WineWindow:
    """A Windows program under Wine with one window: its whole X window (with the frame Wine
    draws) and the child X window that holds the client area."""

    def __init__(self, command, title, scratch):
        self.scratch = scratch
        self.out_path = os.path.join(scratch, "out-%d" % id(self))
        self.err_path = os.path.join(scratch, "err-%d" % id(self))
        with open(self.out_path, "wb") as out, open(self.err_path, "wb") as err:
            self.process = subprocess.Popen(["wine"] + command, stdout=out, stderr=err, stdin=subprocess.DEVNULL)
        self.frame = wait_until(lambda: self._find(title), 30)
        if not self.frame:
            self.finish(timeout=1)
            raise AssertionError("no window titled %r appeared (stderr: %r)" % (title, self.stderr))
        self.client, self.client_size = wait_until(self._client, 10) or (None, None)
        self.captures = 0

    def _find(self, title):
        if self.process.poll() is not None:
            return None
        found = run("xdotool", "search", "--onlyvisible", "--name", "^%s$" % re.escape(title), check=False)
        return found.stdout.split()[0] if found.returncode == 0 and found.stdout.split() else None

    def _client(self):
        children = run("xwininfo", "-children", "-id", self.frame, check=False).stdout
        for line in children.splitlines():
            match = re.match(r"\s+(0x[0-9a-f]+) .*\)\s+(\d+)x(\d+)\+", line)
            if match:
                return match.group(1), (int(match.group(2)), int(match.group(3)))
        return None

    def capture(self):
        self.captures += 1
        path = os.path.join(self.scratch, "capture-%s-%d.png" % (self.client, self.captures))
        run(CAPTURE, self.client, path)
        return png_pixels.read(path)

    def focus(self):
        run("xdotool", "windowfocus", "--sync", self.frame, check=False)

    def key(self, name):
        run("xdotool", "key", name)

    def finish(self, timeout=15):
        try:
            self.status = self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            self.status = None
        with open(self.out_path, "rb") as out, open(self.err_path, "rb") as err:
            self.stdout, self.stderr = out.read(), err.read()
        return self.status


class WinePlayground(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory()
        initial = model.Model()
        _, _, label = model.selected_view(initial, 1)
        scene = WineWindow([REFERENCE_SCENE, "rect:494:310:85:85:48:119:107",
                            "text:509:341:250:%s:%s" % (LABEL_COLOUR, label)],
                           "Nevrane reference scene", cls.scratch.name)
        try:
            cls.reference = wait_until(lambda: cls._drawn(scene), 20)
            assert cls.reference, "the reference scene never drew its frame"
        finally:
            scene.focus()
            scene.key("Escape")
            if scene.finish() != 0:
                scene.process.kill()

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    @staticmethod
    def _drawn(window):
        image = window.capture()
        return image if image.pixel(990, 300) == BACKGROUND else None

    def start(self):
        window = WineWindow([BINARY], TITLE, self.scratch.name)
        self.addCleanup(self._stop, window)
        self.assertTrue(wait_until(lambda: self._drawn(window), 20), "the playground never drew a frame")
        window.focus()
        return window

    def _stop(self, window):
        if window.process.poll() is None:
            window.process.kill()
        window.finish(timeout=5)

    def settle(self, window, check, timeout=10):
        return settle(window, check, timeout)

    def test_screenshot_after_space_and_r_shows_the_initial_model(self):
        window = self.start()
        self.assertEqual(window.client_size, (1000, 700))
        window.key("space")
        window.key("r")
        initial = model.Model()
        field = expected_field(initial)
        image = self.settle(window, lambda i: i.region(*FIELD) == field)
        self.assertEqual(image.region(*FIELD), field, "the field of the initial model")

        discs, _, _ = model.selected_view(initial, 1)
        for unit in range(3):
            self.assertEqual(image.pixel(*hidden_disc_probe(unit)), discs[unit], "hidden node %d" % unit)
        for card in range(4):
            self.assertEqual(image.pixel(*card_probe(card)), ACTIVE if card == 1 else INACTIVE, "card %d" % card)
        self.assertEqual(image.region(*OUTPUT_LABEL), self.reference.region(*OUTPUT_LABEL), "output label")

        # The framebuffer converts to sRGB: a translucent edge blends in linear light.
        edge = image.pixel(*EDGE_PROBE)
        expected = blended_in_linear_light(EDGE_COLOUR, EDGE_ALPHA, BACKGROUND)
        for got, want in zip(edge, expected):
            self.assertAlmostEqual(got, want, delta=1.5, msg="edge %s, expected about %s" % (edge, expected))

    def test_escape_ends_with_status_zero(self):
        window = self.start()
        window.key("Escape")
        self.assertEqual(window.finish(), 0, window.stderr)
        self.assertEqual(window.stdout, b"")
        self.assertEqual(window.stderr, b"")


if __name__ == "__main__":
    unittest.main(verbosity=2)
