#!/usr/bin/env python3
"""CPU use of the playground while it runs paced at its normal frame rate, from /proc/<pid>/stat.

Usage: app/benchmarks/paced_cpu.py <path to nevrane> [seconds]   (needs an X display: run it
under scripts/with_display.sh when none is set)."""
import os
import subprocess
import sys
import time


def cpu_seconds(pid):
    """User plus system time of the whole process (all threads), in seconds."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def main():
    binary = sys.argv[1]
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 10.0
    env = {k: v for k, v in os.environ.items() if k != "OVRA_EXAMPLE_TEST"}
    process = subprocess.Popen([binary], env=env, stderr=subprocess.PIPE)
    try:
        time.sleep(2.0)  # window creation and the first frames are not the steady state
        if process.poll() is not None:
            sys.exit("the playground ended early: %r" % process.stderr.read())
        start_cpu, start = cpu_seconds(process.pid), time.monotonic()
        time.sleep(seconds)
        used, elapsed = cpu_seconds(process.pid) - start_cpu, time.monotonic() - start
    finally:
        process.kill()
        process.wait()
    print("playground paced: %.2f s of CPU in %.1f s = %.0f%% of one core (%d cores here)"
          % (used, elapsed, 100.0 * used / elapsed, os.cpu_count()))


if __name__ == "__main__":
    main()
