"""A window on a scaled output under sway: opened on an output of scale 2, or open while the
output's scale goes to 2 and back to 1, the program is told the scale, its client size is in the
output's physical pixels (twice the logical size sway reports), a pattern of one-pixel stripes
reaches the screen one to one (grim captures at the output's scale), and a click lands on the
physical pixel under the cursor."""
import os
import tempfile
import unittest

from wayland_session import VirtualPointer, WaylandWindow, swaymsg
from x11_session import wait_until

PROBE = os.environ["NEVRANE_WINDOW_OPTIONS_PROBE"]
OUTPUT = "HEADLESS-1"
WHITE = (255, 255, 255)
BLACK = (0, 0, 0)


def set_scale(scale):
    swaymsg("output", OUTPUT, "scale", str(scale))


class Probe(WaylandWindow):
    """The options probe drawing its stripes and reporting its scale, resizes and presses."""

    def __init__(self, scratch):
        fifo = os.path.join(scratch, "commands")
        os.mkfifo(fifo)
        super().__init__([PROBE, "--commands", fifo, "--size", "400x300", "--pattern", "--report"], "options probe")
        self.commands = open(fifo, "wb", buffering=0)
        self.ready = tuple(int(v) for v in self.expect(lambda line: line.startswith("ready "), 10).split()[1:])

    def close(self):
        self.commands.close()
        super().close()

    def size(self):
        self.commands.write(b"size\n")
        return tuple(int(v) for v in self.expect(lambda line: line.startswith("size "), 5).split()[1:])

    def scale_report(self, scale):
        """The "scale" line telling of the scale: the client size it came with."""
        line = self.expect(lambda line: line.startswith("scale %.2f " % scale), 10)
        return tuple(int(v) for v in line.split()[2:])


class ScaleTest(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="nevrane-scale-")
        self.pointer = VirtualPointer()
        self.addCleanup(self.pointer.stop)
        self.addCleanup(set_scale, 1)

    def open(self):
        probe = Probe(self.scratch)
        self.addCleanup(probe.close)
        return probe

    def assert_sharp_at(self, probe, scale):
        # The client size in physical pixels is sway's logical size times the scale; the stripes
        # drawn one pixel wide are one pixel wide on the screen.
        logical = probe.client_size()
        self.assertTrue(wait_until(lambda: probe.size() == (logical[0] * scale, logical[1] * scale), 5),
                        (probe.size(), logical))
        wanted = lambda x: WHITE if x % 2 == 0 else BLACK
        good = lambda image: (image.width == logical[0] * scale
                              and [image.pixel(x, 30) for x in range(64)] == [wanted(x) for x in range(64)]
                              and [image.pixel(96, y) for y in range(64)] == [wanted(y) for y in range(64)])
        image = None
        # sway draws its cursor into the output's picture: it waits away from the stripes.
        probe.move(150, 120)

        def captured():
            nonlocal image
            image = probe.capture()
            return good(image)

        self.assertTrue(wait_until(captured, 5),
                        (image.width, [x for x in range(64) if image.pixel(x, 30) != wanted(x)],
                         [y for y in range(64) if image.pixel(96, y) != wanted(y)]))
        # sway's cursor is placed in logical units; the program sees the physical pixel.
        probe.click(21, 13)
        self.assertEqual(probe.expect(lambda line: line.startswith("press "), 5), "press %d %d" % (21 * scale, 13 * scale))

    def test_a_window_opened_on_a_scaled_output_gets_the_size_asked_for_in_its_pixels(self):
        set_scale(2)
        probe = self.open()
        self.assertEqual(probe.ready, (400, 300))
        self.assertEqual(probe.scale_report(2), (400, 300))
        self.assertEqual(probe.client_size(), (200, 150))
        self.assert_sharp_at(probe, 2)

    def test_the_scale_changing_while_open_resizes_and_is_reported(self):
        probe = self.open()
        self.assertEqual(probe.scale_report(1), (400, 300))
        self.assert_sharp_at(probe, 1)
        set_scale(2)
        scaled = probe.scale_report(2)
        self.assertEqual(probe.expect(lambda line: line.startswith("resize "), 5), "resize %d %d" % scaled)
        self.assertEqual(scaled, tuple(2 * side for side in probe.client_size()))
        self.assert_sharp_at(probe, 2)
        set_scale(1)
        back = probe.scale_report(1)
        self.assertEqual(back, probe.client_size())
        self.assert_sharp_at(probe, 1)


if __name__ == "__main__":
    unittest.main()
