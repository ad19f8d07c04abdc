// Asks for an X window to be closed the way a user does: x11_request_close <window id>.
// With a window manager running, it asks the manager (_NET_CLOSE_WINDOW), which then sends the
// window its delete request; without one, it sends that request (WM_DELETE_WINDOW) itself.
#include "tools/x11_tool_support.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>

namespace {

bool window_manager_running(Display* display) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                          &format, &count, &remaining, &data);
    const bool running = status == Success && type == XA_WINDOW && count == 1;
    if (data) XFree(data);
    return running;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <window id>\n", argv[0]);
        return 2;
    }
    const Window window = x11_tool::window_argument("x11_request_close", argv[1]);
    Display* display = x11_tool::open_display("x11_request_close");
    const Window root = DefaultRootWindow(display);

    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.format = 32;
    if (window_manager_running(display)) {
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display, "_NET_CLOSE_WINDOW", False);
        event.xclient.data.l[0] = CurrentTime;
        event.xclient.data.l[1] = 2;  // source: a pager or other direct user action
        XSendEvent(display, root, False, SubstructureNotifyMask | SubstructureRedirectMask, &event);
    } else {
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, window, False, NoEventMask, &event);
    }
    XSync(display, False);
    XCloseDisplay(display);
    if (x11_tool::g_x_error) {
        std::fprintf(stderr, "x11_request_close: no window 0x%lx\n", window);
        return 1;
    }
    return 0;
}
