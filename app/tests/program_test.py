#!/usr/bin/env python3
"""Runs the built playground itself: the self-test and the environment cases of its entry point."""
import os
import subprocess
import sys
import unittest

BINARY = os.environ["NEVRANE_BINARY"]
# A Windows console program writes its line ends in text mode, as CR LF.
NEWLINE = b"\r\n" if os.environ.get("NEVRANE_WINDOWS") == "1" else b"\n"


def run(value, display=None):
    env = {k: v for k, v in os.environ.items() if k not in ("OVRA_EXAMPLE_TEST", "DISPLAY")}
    env_bytes = {k.encode(): v.encode() for k, v in env.items()}
    if value is not None:
        env_bytes[b"OVRA_EXAMPLE_TEST"] = value
    # No display: the interactive mode must fail to make its window, quickly and honestly.
    env_bytes[b"DISPLAY"] = display if display is not None else b":65535"
    return subprocess.run([BINARY], env=env_bytes, capture_output=True, timeout=60)


class SelfTest(unittest.TestCase):
    def test_one_runs_the_self_test(self):
        result = run(b"1")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout, b"neural-graph: pass" + NEWLINE)
        self.assertEqual(result.stderr, b"")

    def test_other_values_select_the_interactive_mode(self):
        cases = [None, b"", b"0", b"true", b" 1", b"1 ", b"1\n", b"01",
                 b"1" * 40000,            # longer than 32 767 UTF-16 units
                 b"\xff1", b"1\xc0\xaf"]  # not UTF-8
        for value in cases:
            with self.subTest(value=value[:20] if value else value):
                result = run(value)
                self.assertEqual(result.stdout, b"")
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stderr, b"window.canvas: failed to create window/canvas window" + NEWLINE)


if __name__ == "__main__":
    unittest.main(verbosity=2)
