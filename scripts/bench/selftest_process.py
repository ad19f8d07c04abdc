#!/usr/bin/env python3
"""Times the self-test as a whole process, beside a trivial C++ program's start-up.

Wall time is what a user waits; the processor time (user + system, from the kernel's account of
each child) shows the same work on a machine whose other load stretches the wall time.

Usage: scripts/bench/selftest_process.py <path to nevrane> [runs]
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time


def run_once(command, env):
    """(wall seconds, processor seconds) of one run."""
    start = time.perf_counter()
    with open(os.devnull, "wb") as devnull:
        process = subprocess.Popen(command, env=env, stdout=devnull, stderr=devnull)
        _, status, usage = os.wait4(process.pid, 0)
    wall = time.perf_counter() - start
    process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode != 0:
        raise subprocess.CalledProcessError(process.returncode, command)
    return wall, usage.ru_utime + usage.ru_stime


def measure(command, env, runs):
    samples = [run_once(command, env) for _ in range(runs)]
    walls = [wall for wall, _ in samples]
    cpus = [cpu for _, cpu in samples]
    return statistics.median(walls), min(walls), statistics.median(cpus)


def main():
    binary = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 50
    with tempfile.TemporaryDirectory() as scratch:
        source = os.path.join(scratch, "trivial.cpp")
        trivial = os.path.join(scratch, "trivial")
        with open(source, "w") as f:
            f.write('#include <iostream>\nint main() { std::cout << "hello\\n"; return 0; }\n')
        subprocess.run(["g++", "-O2", "-std=c++20", source, "-o", trivial], check=True)
        env = dict(os.environ, OVRA_EXAMPLE_TEST="1")
        trivial_median, trivial_min, trivial_cpu = measure([trivial], env, runs)
        selftest_median, selftest_min, selftest_cpu = measure([binary], env, runs)
    print(f"trivial C++ program: median {trivial_median * 1000:.2f} ms, min {trivial_min * 1000:.2f} ms, "
          f"processor {trivial_cpu * 1000:.2f} ms ({runs} runs)")
    print(f"nevrane self-test:   median {selftest_median * 1000:.2f} ms, min {selftest_min * 1000:.2f} ms, "
          f"processor {selftest_cpu * 1000:.2f} ms ({runs} runs)")
    print(f"ratio of medians: {selftest_median / trivial_median:.2f}x, of minima: {selftest_min / trivial_min:.2f}x "
          f"(goal: at most 1.3x)")


if __name__ == "__main__":
    main()
