"""input_echo on a private X server against other clients: one that misbehaves on purpose while
input_echo offers a large clipboard text, and a slow clipboard manager that saves the text only
once input_echo has begun to end.

Environment: NEVRANE_INPUT_ECHO, NEVRANE_XDND_SOURCE (for the shared helpers),
NEVRANE_HOSTILE_CLIENT and NEVRANE_CLIPBOARD_MANAGER (the tools)."""
import os
import subprocess
import sys
import time
import unittest

from input_echo_e2e_test import Echo
from x11_session import PrivateDisplay, wait_until

HOSTILE_CLIENT = os.environ["NEVRANE_HOSTILE_CLIENT"]
CLIPBOARD_MANAGER = os.environ["NEVRANE_CLIPBOARD_MANAGER"]
# The offered text repeated to about a megabyte: past one request, so it goes in pieces.
REPEAT = 60000
# The peak resident memory input_echo may reach over its baseline while the client misbehaves:
# the 200 large requests hold one copy of the megabyte-sized text, never one each.
PEAK_GROWTH_BOUND_KB = 48 * 1024


def peak_resident_kb(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise AssertionError("no VmHWM for %d" % pid)


class InputEchoHostileClientTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.display = PrivateDisplay(None)

    @classmethod
    def tearDownClass(cls):
        cls.display.stop()

    def start(self, arguments=()):
        echo = Echo(self.display, arguments=arguments)
        self.addCleanup(echo.close)
        return echo

    def offer(self, echo):
        echo.xdotool("key", "c")
        echo.expect("typed c")
        offered = wait_until(lambda: subprocess.run(
            ["xclip", "-o", "-selection", "clipboard", "-t", "TARGETS"], env=self.display.env,
            capture_output=True, timeout=10).returncode == 0, 10)
        self.assertTrue(offered, "input_echo offered no clipboard text")

    def test_a_misbehaving_client_leaves_input_echo_responsive_and_bounded(self):
        echo = self.start(["--clipboard-repeat", str(REPEAT)])
        self.offer(echo)
        baseline = peak_resident_kb(echo.process.pid)
        hostile = subprocess.run([HOSTILE_CLIENT, echo.id], env=self.display.env, capture_output=True, text=True,
                                 timeout=180)
        self.assertEqual(hostile.returncode, 0, hostile.stdout + hostile.stderr)
        # Still hears the pointer and the keyboard on its own window.
        echo.xdotool("mousemove", "--window", echo.id, "210", "230")
        echo.expect("pointer 200 1 210 230 0")
        echo.xdotool("key", "o", "k")
        self.assertEqual(echo.typed_text("ok"), "ok")
        growth = peak_resident_kb(echo.process.pid) - baseline
        print("peak resident memory grew by %d kB" % growth, file=sys.stderr)
        self.assertLess(growth, PEAK_GROWTH_BOUND_KB, "peak resident memory grew by %d kB" % growth)
        echo.xdotool("key", "Escape")
        self.assertEqual(echo.finish(), 0)
        # Bogus and vanished windows cost no error line.
        self.assertNotIn(b"X protocol error", echo.process.stderr.read())

    def start_manager(self, delay_ms):
        manager = subprocess.Popen([CLIPBOARD_MANAGER, str(delay_ms), "20"], env=self.display.env,
                                   stdout=subprocess.PIPE, text=True)
        self.addCleanup(lambda: (manager.kill(), manager.wait(), manager.stdout.close()))
        self.assertEqual(manager.stdout.readline().strip(), "ready")
        return manager

    def read_clipboard(self):
        return subprocess.run(["xclip", "-o", "-selection", "clipboard", "-t", "UTF8_STRING"], env=self.display.env,
                              capture_output=True, text=True, timeout=10).stdout

    def test_the_clipboard_text_is_handed_to_a_slow_manager_before_the_program_ends(self):
        manager = self.start_manager(400)
        echo = self.start()
        self.offer(echo)
        echo.xdotool("key", "Escape")
        self.assertEqual(echo.finish(), 0)
        self.assertEqual(manager.stdout.readline().strip(), "saved nevrane clipboard")
        self.assertEqual(self.read_clipboard(), "nevrane clipboard")

    def test_without_a_manager_the_end_does_not_wait(self):
        echo = self.start()
        self.offer(echo)
        started = time.monotonic()
        echo.xdotool("key", "Escape")
        self.assertEqual(echo.finish(), 0)
        # The handover would wait up to a second for a manager; with none it does not begin.
        self.assertLess(time.monotonic() - started, 0.9)


if __name__ == "__main__":
    unittest.main(verbosity=2)
