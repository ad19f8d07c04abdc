#pragma once
// What the X11 helpers share: reading a window id argument, opening the display, and noting X
// errors instead of letting Xlib end the process.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

namespace x11_tool {

inline int g_x_error = 0;

inline int remember_x_error(Display*, XErrorEvent* event) {
    g_x_error = event->error_code;
    return 0;
}

// A decimal or 0x-prefixed window id; exits with status 2 on anything else.
inline Window window_argument(const char* tool, const char* text) {
    char* end = nullptr;
    const unsigned long id = std::strtoul(text, &end, 0);
    if (!end || *end != '\0' || id == 0) {
        std::fprintf(stderr, "%s: not a window id: %s\n", tool, text);
        std::exit(2);
    }
    return static_cast<Window>(id);
}

// The display named by DISPLAY, with X errors recorded in g_x_error; exits with status 1 without one.
inline Display* open_display(const char* tool) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "%s: cannot open the X display\n", tool);
        std::exit(1);
    }
    XSetErrorHandler(remember_x_error);
    return display;
}

}  // namespace x11_tool
