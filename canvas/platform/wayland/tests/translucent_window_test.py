"""A translucent window under sway (run under scripts/with_wayland.sh) shows its alpha: it is
opened over an opaque canvas window of one colour, and the compositor's picture, read with grim,
shows that colour through the transparent pixels, blended below the half-transparent ones, and
not at all below the opaque ones. Closed by the compositor, the program ends cleanly."""
import os
import sys
import unittest

sys.path.insert(0, os.environ["NEVRANE_E2E_DIR"])
from wayland_session import WaylandWindow, sway_views, swaymsg, wait_until  # noqa: E402

TRANSLUCENT_PROBE = os.environ["NEVRANE_TRANSLUCENT_PROBE"]
WINDOW_PROBE = os.environ["NEVRANE_WINDOW_PROBE"]
BELOW = (200, 100, 50)  # the window probe's background
OPAQUE, HALF, CLEAR = (550, 350), (750, 350), (300, 550)  # points of the translucent frame


class TranslucentWindowTest(unittest.TestCase):
    def test_the_compositor_blends_the_window_with_what_lies_below(self):
        below = WaylandWindow([WINDOW_PROBE, "--hold"], "window probe")
        self.addCleanup(below.close)
        self.assertTrue(wait_until(lambda: below.capture().pixel(*CLEAR) == BELOW, 10))

        window = WaylandWindow([TRANSLUCENT_PROBE], "translucent probe")
        self.addCleanup(window.close)
        window.expect("presented", timeout=10)
        self.assertEqual(window.view().get("app_id"), "ovra_window_input_canvas_translucent_window")
        # Both float at the middle of the output with the same size: one lies exactly over the other.
        self.assertEqual((window.client_origin(), window.client_size()), (below.client_origin(), below.client_size()))
        views = [view["name"] for view in sway_views()]
        self.assertEqual(sorted(views), ["translucent probe", "window probe"])

        def shown():
            shot = window.capture()
            return shot if shot.pixel(*OPAQUE) == (255, 0, 0) else None

        image = wait_until(shown, 10)
        self.assertIsNotNone(image, "the translucent frame never showed")
        self.assertEqual(image.pixel(*CLEAR), BELOW)
        # White premultiplied at alpha 128 over what lies below.
        half = image.pixel(*HALF)
        for got, under in zip(half, BELOW):
            self.assertAlmostEqual(got, 128 + under * 127 / 255, delta=2, msg="%r over %r" % (half, BELOW))

        # Closed by the compositor, the program ends cleanly: its buffers go with the window.
        swaymsg("[con_id=%s]" % window.id, "kill")
        self.assertEqual(window.finish(), 0)
        self.assertEqual(window.process.stderr.read(), b"")


if __name__ == "__main__":
    unittest.main()
