#!/usr/bin/env python3
"""The end of the session under Wine: `wineboot --end-session` asks the running program whether
the session may end and then tells it that it ends; both land in the lifecycle record.

Environment: NEVRANE_WINE_LIFECYCLE_PROBE (the probe built for Windows), WINEPREFIX, an X display.
Wine's output goes to files: its background processes would keep pipes open."""
import os
import subprocess
import sys
import tempfile
import time
import unittest

PROBE = os.environ["NEVRANE_WINE_LIFECYCLE_PROBE"]


def wait_for(predicate, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if predicate():
            return True
        time.sleep(0.05)
    return predicate()


class EndOfSession(unittest.TestCase):
    def test_query_and_end_of_session_are_recorded(self):
        with tempfile.TemporaryDirectory() as scratch:
            record = os.path.join(scratch, "record.txt")
            log = open(os.path.join(scratch, "probe.log"), "w")
            probe = subprocess.Popen(["wine", PROBE, record], stdout=log, stderr=log, stdin=subprocess.DEVNULL)
            try:

                def lines():
                    if not os.path.exists(record):
                        return []
                    with open(record) as text:
                        return text.read().splitlines()

                self.assertTrue(wait_for(lambda: "ready" in lines(), 30), "the probe never opened its window")
                with open(os.path.join(scratch, "wineboot.log"), "w") as boot_log:
                    subprocess.run(["wineboot", "--end-session"], stdout=boot_log, stderr=boot_log,
                                   stdin=subprocess.DEVNULL, timeout=60)
                def notes():
                    return [line.split()[1:] for line in lines() if line.startswith("lifecycle")]

                wait_for(lambda: any(note[0] == "5" for note in notes()), 10)
                seen = notes()
                # The query (kind 4, flag 0) comes first; Wine may end the process as soon as the
                # end (kind 5, the session ends, flag 0) was handled, before the probe writes it.
                self.assertTrue(any(note[:3] in (["4", "0", "0"], ["5", "1", "0"]) for note in seen), seen)
                for index, note in enumerate(seen):
                    if note[0] == "4":
                        self.assertEqual(note[:3], ["4", "0", "0"])
                    if note[0] == "5":
                        self.assertEqual(note[:3], ["5", "1", "0"])
                        self.assertEqual(index, len(seen) - 1)
            finally:
                if probe.poll() is None:
                    probe.kill()
                probe.wait(timeout=30)
                log.close()


if __name__ == "__main__":
    sys.exit(unittest.main())
