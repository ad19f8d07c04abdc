"""The run-time choice of the backend, end to end with a small program that draws a known frame
and reads it back: Wayland when WAYLAND_DISPLAY names a compositor (sway under
scripts/with_wayland.sh, and weston headless, which has no seat and no server-side decorations),
X11 otherwise, the texts of a forced backend that cannot start, and the end of a program whose
compositor went away."""
import os
import shutil
import subprocess
import tempfile
import time
import unittest

PROBE = os.environ["NEVRANE_WINDOW_PROBE"]
DRAWN = "frame 1000 700 200 100 50 20 180 90"


def run_probe(**env):
    environment = {k: v for k, v in os.environ.items() if k not in ("NEVRANE_PLATFORM", "DISPLAY")}
    environment.update({k: v for k, v in env.items() if v is not None})
    for name in [k for k, v in env.items() if v is None]:
        environment.pop(name, None)
    return subprocess.run([PROBE], env=environment, capture_output=True, text=True, timeout=60)


class Weston:
    """weston headless with a socket of its own, stopped by its process id."""

    def __init__(self):
        self.runtime = tempfile.mkdtemp(prefix="nevrane-weston-")
        os.chmod(self.runtime, 0o700)
        self.socket = os.path.join(self.runtime, "wayland-weston")
        env = dict(os.environ, XDG_RUNTIME_DIR=self.runtime)
        env.pop("WAYLAND_DISPLAY", None)
        env.pop("DISPLAY", None)
        self.log = open(os.path.join(self.runtime, "weston.log"), "w")
        self.process = subprocess.Popen(["weston", "--backend=headless-backend.so", "--use-pixman", "--idle-time=0",
                                         "--socket=wayland-weston", "--width=1280", "--height=800"],
                                        env=env, stdout=self.log, stderr=self.log)
        deadline = time.monotonic() + 10
        while not os.path.exists(self.socket) and time.monotonic() < deadline:
            time.sleep(0.05)

    def stop(self):
        self.process.terminate()
        self.process.wait()
        self.log.close()
        shutil.rmtree(self.runtime, ignore_errors=True)


class PlatformChoiceTest(unittest.TestCase):
    def test_a_compositor_in_wayland_display_is_chosen_and_draws_the_frame(self):
        result = run_probe()
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.strip(), DRAWN)

    def test_weston_headless_without_seat_or_decorations_opens_and_draws(self):
        weston = Weston()
        self.addCleanup(weston.stop)
        result = run_probe(WAYLAND_DISPLAY=weston.socket, NEVRANE_PLATFORM="wayland")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.strip(), DRAWN)

    def test_a_lost_compositor_ends_the_program_with_one_line(self):
        weston = Weston()
        echo = subprocess.Popen([PROBE, "--hold"], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                env=dict(os.environ, WAYLAND_DISPLAY=weston.socket, NEVRANE_PLATFORM="wayland"),
                                text=True)
        time.sleep(1.5)
        self.assertIsNone(echo.poll(), "the probe runs under weston")
        weston.stop()
        _, errors = echo.communicate(timeout=20)
        self.assertEqual(echo.returncode, 1)
        self.assertEqual(errors, "window.canvas: lost the connection to the Wayland compositor\n")

    def test_a_forced_wayland_without_compositor_fails_with_a_clear_error(self):
        result = run_probe(NEVRANE_PLATFORM="wayland", WAYLAND_DISPLAY="/nonexistent/wayland-9")
        self.assertEqual(result.returncode, 1)
        self.assertIn("failed to start the window/canvas Wayland backend: no Wayland compositor answers",
                      result.stderr)

    def test_an_unknown_platform_is_refused_by_name(self):
        result = run_probe(NEVRANE_PLATFORM="gdi")
        self.assertEqual(result.returncode, 1)
        self.assertIn('unknown window/canvas platform "gdi" in NEVRANE_PLATFORM (x11 or wayland)', result.stderr)

    def test_without_a_compositor_the_choice_falls_back_to_x11(self):
        # No X server either: the X11 backend's own error says which backend was tried.
        result = run_probe(WAYLAND_DISPLAY="/nonexistent/wayland-9")
        self.assertEqual(result.returncode, 1)
        self.assertIn("failed to create window/canvas window", result.stderr)


if __name__ == "__main__":
    unittest.main()
