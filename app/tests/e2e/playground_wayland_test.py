"""The playground on a private headless sway (run under scripts/with_wayland.sh): a click on a
sample card, Space and Escape; and its paused frame, read back with grim, pixel for pixel the
same as the one the X11 backend shows on a private X server (same client size)."""
import os
import time
import unittest

from playground_layout import ACTIVE, BACKGROUND, TITLE, card_probe, settle
from wayland_session import VirtualPointer, WaylandWindow, wait_until
from x11_session import PrivateDisplay, Window

BINARY = os.environ["NEVRANE_BINARY"]
TOOLS = {"capture": os.environ["NEVRANE_CAPTURE"], "request_close": os.environ["NEVRANE_REQUEST_CLOSE"]}
UPDATES_COUNTER = (650, 529, 900, 556)
NEUTRAL_POINTER = (620, 545)  # empty background, away from every control
# 100 loss samples, one every 6 frames of about 16 ms, and some to spare.
HISTORY_FILLED_SECONDS = 13


def settled(window):
    """The frame once two captures in a row are the same (the pause has reached the screen)."""
    previous = [None]

    def same_as_before(image):
        same = previous[0] is not None and image.rows == previous[0].rows
        previous[0] = image
        return same

    return settle(window, same_as_before, 10)


class PlaygroundWaylandTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.pointer = VirtualPointer()

    @classmethod
    def tearDownClass(cls):
        cls.pointer.stop()

    def start(self):
        window = WaylandWindow([BINARY], TITLE)
        self.addCleanup(window.close)
        self.assertTrue(wait_until(lambda: window.capture().pixel(990, 300) == BACKGROUND, 10),
                        "the playground never drew a frame")
        window.move(*NEUTRAL_POINTER)
        return window

    def test_a_click_on_a_card_selects_it_space_pauses_and_escape_ends_with_status_0(self):
        window = self.start()
        window.click(*card_probe(3))
        window.move(*NEUTRAL_POINTER)
        image = settle(window, lambda i: i.pixel(*card_probe(3)) == ACTIVE, 5)
        self.assertEqual(image.pixel(*card_probe(3)), ACTIVE)
        # Training counts its updates until Space pauses it.
        counter = window.capture().region(*UPDATES_COUNTER)
        self.assertTrue(wait_until(lambda: window.capture().region(*UPDATES_COUNTER) != counter, 5))
        window.key("space")
        time.sleep(0.3)
        counter = window.capture().region(*UPDATES_COUNTER)
        time.sleep(0.5)
        self.assertEqual(window.capture().region(*UPDATES_COUNTER), counter, "no updates while paused")
        window.key("Escape")
        self.assertEqual(window.finish(), 0)

    def test_the_paused_frame_is_the_same_as_on_x11(self):
        window = self.start()
        self.assertEqual(window.client_size(), (1000, 700))
        display = PrivateDisplay(None)
        self.addCleanup(display.stop)
        # The compositor is still there: the X11 half is asked for by name.
        display.env.update(NEVRANE_PLATFORM="x11", LC_ALL="C.UTF-8")
        x11 = Window(display, [BINARY], TITLE, TOOLS, os.environ.get("TMPDIR", "/tmp"))
        self.addCleanup(lambda: (x11.process.kill(), x11.finish()))
        self.assertTrue(wait_until(lambda: x11.capture().pixel(990, 300) == BACKGROUND, 10))
        x11.focus()
        x11.move(*NEUTRAL_POINTER)
        # Paused and reset, both frames change only while the loss history fills up again (a
        # sample every few frames); once it is full they are still.
        for program in (window, x11):
            program.key("space")
            program.key("r")
        # The compositor's screenshot shows the cursor: it waits outside the window.
        window.move(-60, -30)
        time.sleep(HISTORY_FILLED_SECONDS)
        # On a loaded machine frames come slower and the history takes longer to fill: compare
        # again until the two agree or the time is up.
        deadline = time.monotonic() + 4 * HISTORY_FILLED_SECONDS
        while True:
            wayland_frame = settled(window)
            x11_frame = settled(x11)
            self.assertEqual((wayland_frame.width, wayland_frame.height), (x11_frame.width, x11_frame.height))
            differing = [(x, y) for y in range(x11_frame.height) for x in range(x11_frame.width)
                         if wayland_frame.pixel(x, y) != x11_frame.pixel(x, y)]
            if not differing or time.monotonic() > deadline:
                break
            time.sleep(1)
        if differing:
            xs = [x for x, _ in differing]
            ys = [y for _, y in differing]
            x, y = differing[0]
            self.fail("%d pixels differ within (%d, %d)-(%d, %d); the first at (%d, %d): %s instead of %s" % (
                len(differing), min(xs), min(ys), max(xs), max(ys), x, y, wayland_frame.pixel(x, y),
                x11_frame.pixel(x, y)))


if __name__ == "__main__":
    unittest.main()
