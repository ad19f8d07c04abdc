"""Runs built examples the way the tests meet them: each as `<program> --frames 5` on one private
X server. A program still running after a few seconds gets an Escape key press (the way every
canvas example ends); it must then end within a minute. Every program must end with status 0,
and where the example's folder under <sources> holds expected_output.txt, its standard output
must equal that file.

Usage: run_examples.py <examples source folder> <program>...
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "app", "tests", "e2e"))
from x11_session import PrivateDisplay  # noqa: E402


def check(display, sources, program):
    name = os.path.splitext(os.path.basename(program))[0]
    process = subprocess.Popen([program, "--frames", "5"], env=display.env, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, text=True)
    try:
        stdout, stderr = process.communicate(timeout=8)
    except subprocess.TimeoutExpired:
        subprocess.run(["xdotool", "key", "Escape"], env=display.env, check=True)
        try:
            stdout, stderr = process.communicate(timeout=60)
        except subprocess.TimeoutExpired:
            process.kill()
            stdout, stderr = process.communicate()
            stderr += "\n(still running a minute after Escape: killed)"
    completed = subprocess.CompletedProcess(process.args, process.returncode, stdout, stderr)
    problems = []
    if completed.returncode != 0:
        problems.append("status %d, standard error:\n%s" % (completed.returncode, completed.stderr))
    expected_file = os.path.join(sources, name, "expected_output.txt")
    if os.path.exists(expected_file):
        with open(expected_file) as expected:
            if completed.stdout != expected.read():
                problems.append("standard output differs from %s:\n%s" % (expected_file, completed.stdout))
    print("%s: %s" % (name, "ok" if not problems else "FAILED"))
    for problem in problems:
        print("  " + problem)
    return not problems


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    sources, programs = sys.argv[1], sys.argv[2:]
    display = PrivateDisplay("none")
    try:
        results = [check(display, sources, program) for program in programs]
    finally:
        display.stop()
    sys.exit(0 if all(results) else 1)


if __name__ == "__main__":
    main()
