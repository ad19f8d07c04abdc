#!/usr/bin/env python3
"""Programs that open no window neither need nor load the window system's libraries.

Checks the playground's self-test and the store and provider examples: no window-system library
among their executables' NEEDED entries, none loaded while they run (the dynamic loader's own
report), and, where a private mount namespace can be made, a run with those libraries made
unreadable. There the playground's interactive mode fails with the canvas's error naming the
first library it could not load.

Environment: NEVRANE_BINARY (the playground), NEVRANE_WINDOWLESS_EXAMPLES (paths separated by
the system's path separator, each run without arguments).
"""
import os
import re
import shutil
import subprocess
import unittest

# Xlib and its extensions and helpers, XCB, the session-management libraries, GLX and the
# libGL that carries it, EGL, Wayland, xkbcommon and the D-Bus client.
WINDOW_SYSTEM = re.compile(r"^lib(X[A-Za-z0-9-]*|xcb[a-z0-9-]*|SM|ICE|GL|GLX|GLX_[a-z]+|EGL|EGL_[a-z]+|"
                           r"wayland-[a-z]+|xkbcommon[a-z-]*|dbus-1)\.so")


def playground():
    return os.environ["NEVRANE_BINARY"]


def windowless_runs():
    """(label, command, extra environment) of every window-less program."""
    runs = [("self-test", [playground()], {"OVRA_EXAMPLE_TEST": "1"})]
    for path in filter(None, os.environ.get("NEVRANE_WINDOWLESS_EXAMPLES", "").split(os.pathsep)):
        runs.append((os.path.basename(path), [path], {}))
    return runs


def run(command, extra, **kwargs):
    env = dict(os.environ, **extra)
    return subprocess.run(command, env=env, capture_output=True, text=True, timeout=60, **kwargs)


def needed_entries(path):
    dynamic = subprocess.run(["readelf", "-d", path], capture_output=True, text=True, check=True).stdout
    return re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", dynamic)


def loaded_libraries(command, extra):
    """Every shared object the dynamic loader opened during the run (at start or later)."""
    result = run(command, dict(extra, LD_DEBUG="files"))
    if result.returncode != 0:
        raise AssertionError(f"{command} ended with {result.returncode}: {result.stderr[-2000:]}")
    return set(re.findall(r"file=(\S+) \[0\];", result.stderr))


def window_system_library_files():
    """The files of every window-system library the loader's cache knows."""
    cache = subprocess.run(["/sbin/ldconfig", "-p"], capture_output=True, text=True, check=True).stdout
    files = set()
    for soname, path in re.findall(r"^\s*(\S+) \([^)]*x86-64[^)]*\) => (\S+)$", cache, re.MULTILINE):
        if WINDOW_SYSTEM.match(soname) and os.path.exists(path):
            files.add(os.path.realpath(path))
    return sorted(files)


def can_hide_files():
    if shutil.which("unshare") is None:
        return False
    return subprocess.run(["unshare", "-m", "true"], capture_output=True).returncode == 0


def run_with_files_hidden(files, command, extra):
    """Runs the command in a private mount namespace where every file is an empty one."""
    script = "".join(f'mount --bind /dev/null "{path}" && ' for path in files) + 'exec "$@"'
    return run(["unshare", "-m", "sh", "-c", script, "sh"] + command, extra)


class WindowlessProgramsTest(unittest.TestCase):
    def test_no_window_system_library_is_needed_at_start(self):
        for label, command, _ in windowless_runs():
            with self.subTest(program=label):
                needed = needed_entries(command[0])
                self.assertTrue(needed, "readelf found no NEEDED entries: is the program dynamic?")
                self.assertEqual([name for name in needed if WINDOW_SYSTEM.match(name)], [])

    def test_no_window_system_library_is_loaded_while_running(self):
        for label, command, extra in windowless_runs():
            with self.subTest(program=label):
                loaded = loaded_libraries(command, extra)
                self.assertIn("libc.so.6", loaded)  # the report is read at all
                self.assertEqual(sorted(name for name in loaded if WINDOW_SYSTEM.match(os.path.basename(name))), [])

    def test_opening_a_window_loads_them(self):
        # The control of the checks above: without a display the window fails after the
        # platform started, which is when the libraries are loaded.
        env = {"OVRA_EXAMPLE_TEST": "0", "DISPLAY": "", "WAYLAND_DISPLAY": "", "LD_DEBUG": "files"}
        result = run([playground()], env)
        self.assertEqual(result.returncode, 1, result.stderr[-2000:])
        loaded = {os.path.basename(name) for name in re.findall(r"file=(\S+) \[0\];", result.stderr)}
        self.assertLessEqual({"libX11.so.6", "libGL.so.1"}, loaded)

    def test_programs_without_a_window_run_with_the_libraries_unreadable(self):
        if not can_hide_files():
            self.skipTest("no private mount namespace here (needs CAP_SYS_ADMIN)")
        files = window_system_library_files()
        for label, command, extra in windowless_runs():
            with self.subTest(program=label):
                result = run_with_files_hidden(files, command, extra)
                self.assertEqual(result.returncode, 0, result.stderr[-2000:])
        # The playground's window cannot open: the canvas names the library instead of the
        # loader ending the program.
        result = run_with_files_hidden(files, [playground()], {"OVRA_EXAMPLE_TEST": "0"})
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertRegex(result.stderr, r"^window\.canvas: failed to load window/canvas system library libX11\.so\.6: ")


if __name__ == "__main__":
    unittest.main(verbosity=2)
