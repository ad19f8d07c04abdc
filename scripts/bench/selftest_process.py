#!/usr/bin/env python3
"""Times the self-test as a whole process, beside a trivial C++ program's start-up.

Usage: scripts/bench/selftest_process.py <path to nevrane> [runs]
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time


def median_seconds(command, env, runs):
    samples = []
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        samples.append(time.perf_counter() - start)
    return statistics.median(samples), min(samples)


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
        trivial_median, trivial_min = median_seconds([trivial], env, runs)
        selftest_median, selftest_min = median_seconds([binary], env, runs)
    print(f"trivial C++ program: median {trivial_median * 1000:.2f} ms, min {trivial_min * 1000:.2f} ms ({runs} runs)")
    print(f"nevrane self-test:   median {selftest_median * 1000:.2f} ms, min {selftest_min * 1000:.2f} ms ({runs} runs)")
    print(f"ratio of medians: {selftest_median / trivial_median:.2f}x (goal: at most 2x)")


if __name__ == "__main__":
    main()
