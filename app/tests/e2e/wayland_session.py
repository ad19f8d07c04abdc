"""Programs with a window on the private headless sway that scripts/with_wayland.sh started
(WAYLAND_DISPLAY and SWAYSOCK name it): the window found through sway's IPC, keys typed with
wtype, the pointer moved and clicked with sway's own cursor commands."""
import json
import os
import subprocess
import tempfile
import time

import png_pixels

from x11_session import PrintingWindow, wait_until


def swaymsg(*arguments, check=True):
    return subprocess.run(["swaymsg", *arguments], check=check, capture_output=True, text=True, timeout=20)


def sway_views():
    """Every view of sway's tree (the nodes that hold a client's surface)."""
    tree = json.loads(swaymsg("-t", "get_tree", "-r").stdout)
    found = []

    def walk(node):
        if node.get("pid") is not None and node.get("type") in ("con", "floating_con"):
            found.append(node)
        for child in node.get("nodes", []) + node.get("floating_nodes", []):
            walk(child)

    walk(tree)
    return found


def wtype(*arguments):
    """Types through a virtual keyboard of its own. The seat has a keyboard only while one
    exists: the first pause lets the window take the new keyboard before the first key, the last
    one lets a frame read the keys before the keyboard (and with it the focus) goes."""
    subprocess.run(["wtype", "-s", "300", *arguments, "-s", "200"], check=True, timeout=20)


class VirtualPointer:
    """A virtual pointer on the seat while it lives: without one sway's seat has no pointer and
    its cursor commands reach no client. Made by the test seat helper (NEVRANE_WAYLAND_TEST_SEAT)."""

    def __init__(self, seconds=600):
        self.process = subprocess.Popen([os.environ["NEVRANE_WAYLAND_TEST_SEAT"], "pointer", str(seconds)],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        if self.process.stdout.readline().strip() != "ready":
            raise AssertionError("the virtual pointer did not start")
        wait_until(lambda: any(seat["capabilities"] & 1
                               for seat in json.loads(swaymsg("-t", "get_seats", "-r").stdout)), 5)

    def motion(self, dx, dy):
        """Moves the pointer as a device does (sway's interactive moves follow this motion)."""
        self.process.stdin.write("motion %s %s\n" % (dx, dy))
        self.process.stdin.flush()
        if self.process.stdout.readline().strip() != "done":
            raise AssertionError("the virtual pointer did not move")

    def stop(self):
        self.process.terminate()
        self.process.wait()
        self.process.stdout.close()
        self.process.stdin.close()


class WaylandWindow(PrintingWindow):
    """A program with one window under sway whose standard output is read line by line."""

    def __init__(self, command, title, env=None):
        environment = dict(os.environ, LC_ALL="C.UTF-8")
        environment.update(env or {})
        super().__init__(None, command, title, environment)

    def _find_window(self):
        for view in sway_views():
            if view.get("name") == self.title and view.get("visible"):
                return view["id"]
        return None

    def xdotool(self, *arguments):
        # The one request PrintingWindow makes: the window's focus.
        swaymsg("[con_id=%s]" % self.id, "focus")
        wait_until(lambda: self.view().get("focused"), 5)

    def view(self):
        for view in sway_views():
            if view["id"] == self.id:
                return view
        return {}

    def client_origin(self):
        """Where the client area's top-left pixel is in sway's layout."""
        view = self.view()
        return view["rect"]["x"] + view["window_rect"]["x"], view["rect"]["y"] + view["window_rect"]["y"]

    def client_size(self):
        rect = self.view()["window_rect"]
        return rect["width"], rect["height"]

    def move(self, x, y):
        left, top = self.client_origin()
        swaymsg("seat", "seat0", "cursor", "set", str(left + x), str(top + y))

    def press(self, button="button1"):
        swaymsg("seat", "seat0", "cursor", "press", button)

    def release(self, button="button1"):
        swaymsg("seat", "seat0", "cursor", "release", button)

    def click(self, x, y, button="button1", hold=0.15):
        """A click held like a person's, so that a program polling the button once a frame sees it."""
        self.move(x, y)
        self.press(button)
        time.sleep(hold)
        self.release(button)

    def capture(self):
        """The client area's pixels, read from the compositor with grim."""
        left, top = self.client_origin()
        width, height = self.client_size()
        with tempfile.NamedTemporaryFile(suffix=".png") as shot:
            subprocess.run(["grim", "-g", "%d,%d %dx%d" % (left, top, width, height), shot.name], check=True,
                           timeout=20)
            return png_pixels.read(shot.name)

    def key(self, name):
        wtype("-k", name)


def drag_onto(window, kind, data, scratch):
    """Drags data of the given type from a test source window onto the window's middle; answers
    the source's report: ["accepted 0|1", "finished 0|1"]. sway 1.7 moves a drag's focus only
    when its own cursor command moves the cursor."""
    path = os.path.join(scratch, "drag-data")
    with open(path, "wb") as out:
        out.write(data)
    source = subprocess.Popen([os.environ["NEVRANE_WAYLAND_TEST_SEAT"], "drag", kind, path], stdout=subprocess.PIPE,
                              text=True)
    try:
        if source.stdout.readline().strip() != "ready":
            raise AssertionError("the drag source did not start")
        # The source floats below the window's left end, away from it.
        wait_until(lambda: any(view.get("name") == "drag source" for view in sway_views()), 5)
        swaymsg('[title="drag source"]', "floating", "enable")
        swaymsg('[title="drag source"]', "move", "position", "0", "600")
        wait_until(lambda: any(view.get("name") == "drag source" and view["rect"]["y"] == 600
                               for view in sway_views()), 5)
        time.sleep(0.2)
        swaymsg("seat", "seat0", "cursor", "set", "50", "700")
        time.sleep(0.3)
        swaymsg("seat", "seat0", "cursor", "press", "button1")
        if source.stdout.readline().strip() != "dragging":
            raise AssertionError("the drag did not start")
        left, top = window.client_origin()
        width, height = window.client_size()
        for step in (0, 10):
            time.sleep(0.2)
            swaymsg("seat", "seat0", "cursor", "set", str(left + width // 2 + step), str(top + height // 2 + step))
        time.sleep(0.2)
        swaymsg("seat", "seat0", "cursor", "release", "button1")
        return source.communicate(timeout=30)[0].split()
    finally:
        if source.poll() is None:
            source.kill()
            source.wait()
