#!/usr/bin/env python3
"""The built playground on a private X server, driven like a user drives it: real keys and
clicks through xdotool, what the window shows read back from the X server. Expected pixels are
computed here, independently of the program, in single precision.

Environment: NEVRANE_BINARY, NEVRANE_CAPTURE, NEVRANE_REQUEST_CLOSE, NEVRANE_REFERENCE_SCENE,
NEVRANE_WINDOW_MANAGER ("none" or "openbox")."""
import os
import random
import tempfile
import time
import unittest

import float32_model as model
from playground_layout import (
    ACTIVE, BACKGROUND, FIELD, INACTIVE, LABEL_COLOUR, OUTPUT_LABEL, TITLE, card_probe, expected_field,
    hidden_disc_probe, settle)
from x11_session import PrivateDisplay, Window, wait_until

BINARY = os.environ["NEVRANE_BINARY"]
TOOLS = {"capture": os.environ["NEVRANE_CAPTURE"], "request_close": os.environ["NEVRANE_REQUEST_CLOSE"]}
REFERENCE_SCENE = os.environ["NEVRANE_REFERENCE_SCENE"]
WINDOW_MANAGER = os.environ.get("NEVRANE_WINDOW_MANAGER", "none")

CAPTION_COLOUR = "139:169:169"
ACTIVE_HOVER, INACTIVE_HOVER = (60, 128, 108), (49, 65, 70)
NEUTRAL_POINTER = (620, 545)  # empty background, away from every control

# Regions compared with the reference scene: (left, top, right, bottom).
LOSS_LABEL = (650, 494, 900, 522)
UPDATES_COUNTER = (650, 529, 900, 556)
TOGGLE_BUTTON = (36, 572, 196, 616)


def button_items(label, x, y, width, colour):
    return ["round:%d:%d:%d:%d:%d:%d" % ((x, y, width) + colour),
            "text:%d:%d:250:%s:%s" % (x + 15, y + 11, LABEL_COLOUR, label)]


class Playground(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory()
        cls.display = PrivateDisplay(WINDOW_MANAGER)
        try:
            cls.references = cls._draw_references()
        except Exception:
            cls.display.stop()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.display.stop()
        cls.scratch.cleanup()

    @classmethod
    def _draw_references(cls):
        """The texts and buttons the tests expect, drawn on their own by the same canvas."""
        initial = model.Model()
        loss = model.float_text(initial.loss())
        _, _, output_label = model.selected_view(initial, 1)
        disc = "rect:494:310:85:85:48:119:107"
        scenes = {
            "paused": [disc, "text:509:341:250:%s:%s" % (LABEL_COLOUR, output_label),
                       "text:658:497:250:%s:Loss: %s" % (LABEL_COLOUR, loss),
                       "text:658:532:150:%s:Gradient updates: 0" % CAPTION_COLOUR]
                      + button_items("Train / Space", 36, 572, 160, ACTIVE),
            "running": ["text:658:532:150:%s:Gradient updates: 4" % CAPTION_COLOUR]
                       + button_items("Pause / Space", 36, 572, 160, ACTIVE),
        }
        images = {}
        for name, items in scenes.items():
            scene = Window(cls.display, [REFERENCE_SCENE] + items, "Nevrane reference scene", TOOLS,
                           cls.scratch.name)
            try:
                images[name] = wait_until(lambda: cls._drawn(scene), 10)
                assert images[name], "the reference scene never drew its frame"
            finally:
                scene.request_close()
                scene.finish()
        return images

    @staticmethod
    def _drawn(window):
        image = window.capture()
        return image if image.pixel(990, 300) == BACKGROUND else None

    def start(self):
        window = Window(self.display, [BINARY], TITLE, TOOLS, self.scratch.name)
        self.addCleanup(self._stop, window)
        self.assertTrue(wait_until(lambda: self._drawn(window), 10), "the playground never drew a frame")
        window.focus()
        window.move(*NEUTRAL_POINTER)
        return window

    def _stop(self, window):
        if window.process.poll() is None:
            window.process.kill()
        window.finish()

    def settle(self, window, check, timeout=5):
        return settle(window, check, timeout)

    def pause_and_reset(self, window):
        window.key("space")
        window.key("r")
        initial_field = expected_field(model.Model())
        image = self.settle(window, lambda i: i.region(*FIELD) == initial_field)
        self.assert_same_pixels(image.region(*FIELD), initial_field, "the field after pause and reset")
        return image

    def assert_same_pixels(self, actual, expected, what):
        """Equal byte strings of pixels; on failure, how many differ and where the first is."""
        if actual == expected:
            return
        differing = [i // 3 for i in range(0, min(len(actual), len(expected)), 3) if actual[i:i + 3] != expected[i:i + 3]]
        first = differing[0] if differing else None
        self.fail("%s: %d of %d pixels differ, first at index %s: %s instead of %s" % (
            what, len(differing), len(expected) // 3, first,
            tuple(actual[3 * first:3 * first + 3]) if first is not None else None,
            tuple(expected[3 * first:3 * first + 3]) if first is not None else None))

    def assert_same_region(self, image, reference, region, what):
        self.assert_same_pixels(image.region(*region), self.references[reference].region(*region), what)

    def test_window_title_and_client_size(self):
        window = self.start()
        self.assertEqual(self.display.run("xdotool", "getwindowname", window.id).stdout.strip(), TITLE)
        info = self.display.run("xwininfo", "-id", window.id).stdout
        self.assertIn("Width: 1000", info)
        self.assertIn("Height: 700", info)

    def test_paused_and_reset_frame_shows_the_initial_model(self):
        window = self.start()
        image = self.pause_and_reset(window)
        initial = model.Model()
        discs, _, _ = model.selected_view(initial, 1)
        for unit in range(3):
            self.assertEqual(image.pixel(*hidden_disc_probe(unit)), discs[unit], "hidden node %d" % unit)
        self.assert_same_region(image, "paused", OUTPUT_LABEL, "output label")
        self.assert_same_region(image, "paused", LOSS_LABEL, "loss label")
        self.assert_same_region(image, "paused", UPDATES_COUNTER, "update counter")
        self.assert_same_region(image, "paused", TOGGLE_BUTTON, "toggle button")
        for card in range(4):
            self.assertEqual(image.pixel(*card_probe(card)), ACTIVE if card == 1 else INACTIVE, "card %d" % card)

        # The hover colour follows the pointer and nothing else changes.
        for hovered in (3, 1):
            window.move(*card_probe(hovered))
            expected = [ACTIVE_HOVER if c == hovered == 1 else INACTIVE_HOVER if c == hovered
                        else ACTIVE if c == 1 else INACTIVE for c in range(4)]
            image = self.settle(window, lambda i: [i.pixel(*card_probe(c)) for c in range(4)] == expected)
            self.assertEqual([image.pixel(*card_probe(c)) for c in range(4)], expected, "hover on card %d" % hovered)
            self.assert_same_pixels(image.region(*FIELD), expected_field(initial), "field while hovering")

    def test_toggle_button_names_the_action_it_takes(self):
        window = self.start()
        running = self.settle(window, lambda i: i.region(*TOGGLE_BUTTON)
                              == self.references["running"].region(*TOGGLE_BUTTON))
        self.assert_same_region(running, "running", TOGGLE_BUTTON, "while training")
        window.key("space")
        paused = self.settle(window, lambda i: i.region(*TOGGLE_BUTTON)
                             == self.references["paused"].region(*TOGGLE_BUTTON))
        self.assert_same_region(paused, "paused", TOGGLE_BUTTON, "while paused")
        self.assertNotEqual(running.region(*TOGGLE_BUTTON), paused.region(*TOGGLE_BUTTON))

    def test_click_on_a_card_selects_its_sample(self):
        window = self.start()
        self.pause_and_reset(window)
        window.click(*card_probe(2))
        window.move(*NEUTRAL_POINTER)
        discs, _, _ = model.selected_view(model.Model(), 2)
        expected_cards = [ACTIVE if c == 2 else INACTIVE for c in range(4)]
        image = self.settle(window, lambda i: [i.pixel(*card_probe(c)) for c in range(4)] == expected_cards)
        self.assertEqual([image.pixel(*card_probe(c)) for c in range(4)], expected_cards)
        self.assertEqual([image.pixel(*hidden_disc_probe(u)) for u in range(3)], discs)
        self.assert_same_pixels(image.region(*FIELD), expected_field(model.Model()), "field of the initial model")

    def test_reset_and_one_batch_in_the_same_paused_frame(self):
        window = self.start()
        time.sleep(0.5)  # train away from the initial weights first
        window.key("space")
        window.move(380, 594)
        # Hold the program still so that the key and the press wait for the same frame.
        window.pause()
        try:
            window.key("r")
            window.xdotool("mousedown", "1")
        finally:
            window.resume()
        one_batch = model.Model()
        one_batch.train_batch()
        field = expected_field(one_batch)
        image = self.settle(window, lambda i: i.region(*FIELD) == field)
        window.xdotool("mouseup", "1")
        self.assert_same_pixels(image.region(*FIELD), field, "field after one batch")
        self.assert_same_region(image, "running", UPDATES_COUNTER, "update counter at 4")

    def test_held_button_runs_exactly_one_batch(self):
        window = self.start()
        self.pause_and_reset(window)
        window.move(380, 594)
        window.xdotool("mousedown", "1")
        try:
            one_batch = model.Model()
            one_batch.train_batch()
            self.settle(window, lambda i: i.region(*FIELD) == expected_field(one_batch))
            time.sleep(0.6)  # dozens of frames with the button still held
            image = window.capture()
        finally:
            window.xdotool("mouseup", "1")
        self.assert_same_pixels(image.region(*FIELD), expected_field(one_batch), "field after one batch")
        self.assert_same_region(image, "running", UPDATES_COUNTER, "update counter at 4")

    def test_input_is_ignored_while_another_window_is_in_front(self):
        window = self.start()
        # Another window over the buttons, taking the focus.
        origin = self.display.run("xdotool", "getwindowgeometry", "--shell", window.id).stdout
        position = dict(line.split("=") for line in origin.split())
        left, top = int(position["X"]) + 200, int(position["Y"]) + 560
        other = Window(self.display, ["xmessage", "-geometry", "320x70+%d+%d" % (left, top), "in front"], "xmessage", TOOLS, self.scratch.name)
        self.addCleanup(self._stop, other)
        other.focus()

        # Training goes on behind it.
        first = window.capture()
        later = self.settle(window, lambda i: i.region(*LOSS_LABEL) != first.region(*LOSS_LABEL), timeout=3)
        self.assertNotEqual(later.region(*LOSS_LABEL), first.region(*LOSS_LABEL), "training stopped")

        # Paused, then in the background again: keys and clicks change nothing.
        window.focus()
        window.key("space")
        paused = self.settle(window, lambda i: i.region(*TOGGLE_BUTTON)
                             == self.references["paused"].region(*TOGGLE_BUTTON))
        other.focus()
        before = window.capture()
        for key in ("space", "r"):
            other.key(key)
        for x in (281, 431):  # "Reset / R" and "One batch", under the other window's text
            window.click(x, 580)
        window.move(*card_probe(0))
        time.sleep(0.5)
        after = window.capture()
        self.assert_same_pixels(after.region(*FIELD), before.region(*FIELD), "field")
        self.assert_same_pixels(after.region(*LOSS_LABEL), before.region(*LOSS_LABEL), "loss label")
        self.assertEqual(after.pixel(*card_probe(0)), INACTIVE, "hover while in the background")
        self.assert_same_pixels(after.region(*FIELD), paused.region(*FIELD), "field since the pause")

    def test_escape_ends_with_status_zero(self):
        window = self.start()
        window.key("Escape")
        self.assertEqual(window.finish(timeout=10), 0, window.stderr)
        self.assertEqual(window.stderr, b"")
        self.assertEqual(window.stdout, b"")

    def test_close_request_ends_normally_whenever_it_lands(self):
        seed = int(time.time())
        moments = random.Random(seed)
        for attempt in range(8):
            window = self.start()
            time.sleep(moments.uniform(0.0, 0.6))
            # A burst of requests a few milliseconds apart, so that some land inside a frame.
            for _ in range(moments.randint(1, 4)):
                if window.process.poll() is not None:
                    break
                window.request_close()
                time.sleep(moments.uniform(0.0, 0.008))
            status = window.finish(timeout=10)
            with self.subTest(attempt=attempt, seed=seed):
                self.assertEqual(status, 0, window.stderr)
                self.assertEqual(window.stderr, b"")


if __name__ == "__main__":
    unittest.main(verbosity=2)
