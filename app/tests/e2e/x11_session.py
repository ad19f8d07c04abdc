"""A private X server for one test run, with or without a window manager, and the xdotool,
capture and close helpers the end-to-end tests drive windows with."""
import os
import queue
import random
import signal
import subprocess
import threading
import time

import png_pixels


def wait_until(predicate, timeout, interval=0.05):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value or time.monotonic() > deadline:
            return value
        time.sleep(interval)


class PrivateDisplay:
    """Xvfb of our own; openbox on it when window_manager is "openbox"."""

    def __init__(self, window_manager):
        self.window_manager = window_manager
        self.processes = [self._start_server()]
        if window_manager == "openbox":
            self.processes.append(subprocess.Popen(["openbox", "--sm-disable"], env=self.env,
                                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
            if not wait_until(self._manager_running, 30):
                self.stop()
                raise RuntimeError("openbox did not start")

    def _start_server(self):
        """Xvfb on a free display number, checked to be ours through its lock file: servers of
        other tests may start on this machine at the same moment."""
        numbers = random.Random(os.urandom(8))
        for _ in range(20):
            number = numbers.randrange(200, 1000)
            if os.path.exists("/tmp/.X%d-lock" % number) or os.path.exists("/tmp/.X11-unix/X%d" % number):
                continue
            # No reset when the last client leaves: a client connecting then would be refused.
            server = subprocess.Popen(["Xvfb", ":%d" % number, "-screen", "0", "1280x800x24", "-nolisten", "tcp",
                                       "-noreset"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.env = dict(os.environ, DISPLAY=":%d" % number)
            wait_until(lambda: server.poll() is not None or (self._locked_by(number, server.pid) and self._answers()),
                       20)
            if server.poll() is None and self._locked_by(number, server.pid):
                return server
            server.kill()
            server.wait()
        raise RuntimeError("no private Xvfb could be started")

    @staticmethod
    def _locked_by(number, pid):
        try:
            with open("/tmp/.X%d-lock" % number) as lock:
                return int(lock.read().strip()) == pid
        except (OSError, ValueError):
            return False

    def _answers(self):
        return subprocess.run(["xdpyinfo"], env=self.env, capture_output=True).returncode == 0

    def _manager_running(self):
        result = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env,
                                capture_output=True, text=True)
        return "window id" in result.stdout

    def run(self, *command, check=True, timeout=20):
        return subprocess.run(list(command), env=self.env, capture_output=True, text=True, check=check,
                              timeout=timeout)

    def stop(self):
        for process in reversed(self.processes):
            process.terminate()
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        self.processes = []


class Window:
    """A program with one window on a private display: input through xdotool, pixels through the
    capture tool."""

    def __init__(self, display, command, title, tools, scratch):
        self.display = display
        self.tools = tools
        self.scratch = scratch
        self.process = subprocess.Popen(command, env=display.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.id = None
        deadline = time.monotonic() + 20
        while self.id is None and time.monotonic() < deadline and self.process.poll() is None:
            found = display.run("xdotool", "search", "--onlyvisible", "--name", "^%s$" % title,
                                check=False)
            if found.returncode == 0 and found.stdout.split():
                self.id = found.stdout.split()[0]
            else:
                time.sleep(0.05)
        if self.id is None:
            self.finish(timeout=1)
            raise AssertionError("no window titled %r appeared (stderr: %r)" % (title, self.stderr))
        self.captures = 0

    def capture(self):
        self.captures += 1
        path = os.path.join(self.scratch, "capture-%s-%d.png" % (self.id, self.captures))
        self.display.run(self.tools["capture"], self.id, path)
        return png_pixels.read(path)

    def xdotool(self, *arguments):
        self.display.run("xdotool", *arguments)

    def move(self, x, y):
        # No --sync: it waits for a motion that never comes when the pointer is already there.
        # xdotool's closing round trip means the server has moved the pointer when it returns.
        self.xdotool("mousemove", "--window", self.id, str(x), str(y))

    def click(self, x, y, hold=0.15):
        """The program polls the button once a frame: a click held like a person's is seen."""
        self.move(x, y)
        self.xdotool("mousedown", "1")
        time.sleep(hold)
        self.xdotool("mouseup", "1")

    def key(self, name):
        self.xdotool("key", name)

    def focus(self):
        if self.display.window_manager == "openbox":
            self.xdotool("windowactivate", "--sync", self.id)
        else:
            self.xdotool("windowfocus", "--sync", self.id)

    def request_close(self):
        # The window may already be gone when a request of a burst is sent.
        self.display.run(self.tools["request_close"], self.id, check=False)

    def pause(self):
        self.process.send_signal(signal.SIGSTOP)

    def resume(self):
        self.process.send_signal(signal.SIGCONT)

    def finish(self, timeout=10):
        """Waits for the program to end (killing it after timeout); returns its status."""
        try:
            out, err = self.process.communicate(timeout=timeout)
            self.status = self.process.returncode
        except subprocess.TimeoutExpired:
            self.process.kill()
            out, err = self.process.communicate()
            self.status = None
        self.stdout, self.stderr = out, err
        return self.status


class PrintingWindow:
    """A program with one window on a private display whose standard output is read line by line
    as it comes, and matched against the lines a test expects."""

    def __init__(self, display, command, title, env=None):
        self.display = display
        self.process = subprocess.Popen(command, env=env or display.env, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE)
        self.lines = queue.Queue()
        self.seen = []
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        self.title = title
        self.id = wait_until(self._find_window, 20)
        if not self.id:
            self.process.kill()
            raise AssertionError("no %r window (stderr: %r)" % (title, self.process.stderr.read()))
        self.xdotool("windowfocus", "--sync", self.id)

    def _read(self):
        for raw in self.process.stdout:
            self.lines.put(raw.decode("utf-8").rstrip("\n"))

    def _find_window(self):
        found = self.display.run("xdotool", "search", "--onlyvisible", "--name", "^%s$" % self.title, check=False)
        return found.stdout.split()[0] if found.returncode == 0 and found.stdout.split() else None

    def xdotool(self, *arguments):
        self.display.run("xdotool", *arguments)

    def expect(self, wanted, timeout=5):
        """Waits for a line that satisfies wanted (a text or a predicate); answers it. Lines
        passed over are kept in `seen` for later expectations."""
        match = wanted if callable(wanted) else (lambda line: line == wanted)
        for line in self.seen:
            if match(line):
                self.seen.remove(line)
                return line
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            try:
                line = self.lines.get(timeout=0.05)
            except queue.Empty:
                continue
            if match(line):
                return line
            self.seen.append(line)
        raise AssertionError("no line %r; seen %r" % (wanted, self.seen))

    def printed(self):
        """Once the program has ended: every line it printed that no expectation took, in order."""
        self.reader.join(timeout=5)
        return self.seen + list(self.lines.queue)

    def finish(self, timeout=10):
        """Waits for the program to end (killing it after timeout); answers its status, or None
        when it had to be killed."""
        try:
            self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            return None
        return self.process.returncode

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.process.stdout.close()
        self.process.stderr.close()
