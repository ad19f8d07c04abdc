// x11_xtest_input <window id> <action>...: sends input through the XTest extension, as real
// devices would, all on one connection and as fast as the server takes it, then waits until the
// server has handled every request. Actions:
//   move <x> <y>     the pointer to (x, y) of the window's client area
//   key <keysym>     a press and a release of the key that types the keysym ("a", "Return", ...)
// Exits 0 when all were sent, 1 without the XTest extension or on an X error, 2 on a bad
// argument.
#include "tools/x11_tool_support.h"

#include <X11/extensions/XTest.h>

#include <cstring>
#include <string>

namespace {

[[noreturn]] void Usage(const std::string& problem) {
    std::fprintf(stderr, "x11_xtest_input: %s\nusage: x11_xtest_input <window id> (move <x> <y> | key <keysym>)...\n",
                 problem.c_str());
    std::exit(2);
}

int Coordinate(const char* text) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0') Usage(std::string("not a coordinate: ") + text);
    return static_cast<int>(value);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) Usage("nothing to send");
    const Window target = x11_tool::window_argument("x11_xtest_input", argv[1]);
    Display* display = x11_tool::open_display("x11_xtest_input");
    int event_base = 0;
    int error_base = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(display, &event_base, &error_base, &major, &minor)) {
        std::fprintf(stderr, "x11_xtest_input: the X server has no XTest extension\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    for (int i = 2; i < argc;) {
        if (std::strcmp(argv[i], "move") == 0 && i + 2 < argc) {
            int x = 0;
            int y = 0;
            Window child = 0;
            XTranslateCoordinates(display, target, root, Coordinate(argv[i + 1]), Coordinate(argv[i + 2]), &x, &y,
                                  &child);
            XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
            i += 3;
        } else if (std::strcmp(argv[i], "key") == 0 && i + 1 < argc) {
            const KeySym keysym = XStringToKeysym(argv[i + 1]);
            const KeyCode code = keysym == NoSymbol ? 0 : XKeysymToKeycode(display, keysym);
            if (code == 0) Usage(std::string("no key types ") + argv[i + 1]);
            XTestFakeKeyEvent(display, code, True, CurrentTime);
            XTestFakeKeyEvent(display, code, False, CurrentTime);
            i += 2;
        } else {
            Usage(std::string("not an action: ") + argv[i]);
        }
    }
    XSync(display, False);
    const int error = x11_tool::g_x_error;
    XCloseDisplay(display);
    if (error != 0) {
        std::fprintf(stderr, "x11_xtest_input: X error %d\n", error);
        return 1;
    }
    return 0;
}
