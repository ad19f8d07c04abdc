// x11_xdnd_source <window id> <type> <data file>: drags data of one type onto a window as an XDND
// source (version 5) would: enter, position over the window's middle, drop, then hand the data
// over when asked. Prints "status <accepted 0|1>" for the target's answer to the position and
// "finished <accepted 0|1>" when the target ends the drop; exits 0 then, 1 without an answer.
#include "tools/x11_tool_support.h"

#include <X11/Xatom.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>

namespace {

Atom Intern(Display* display, const char* name) { return XInternAtom(display, name, False); }

// With an empty event mask the server delivers the event to the client that created the target
// window. The flush sends it at once instead of leaving it in Xlib's buffer.
void Send(Display* display, Window target, Atom type, long l0, long l1, long l2, long l3, long l4) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = target;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = l0;
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    XSendEvent(display, target, False, NoEventMask, &event);
    XFlush(display);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: x11_xdnd_source <window id> <type> <data file>\n");
        return 2;
    }
    const Window target = x11_tool::window_argument("x11_xdnd_source", argv[1]);
    std::ifstream file(argv[3], std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Display* display = x11_tool::open_display("x11_xdnd_source");
    const Window root = DefaultRootWindow(display);
    // Never mapped: it serves as the selection owner and as the source id carried in each message.
    const Window source = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
    const Atom type = Intern(display, argv[2]);
    const Atom selection = Intern(display, "XdndSelection");
    // Ownership comes before the first message, so a target that asks for the data early already
    // finds an owner.
    XSetSelectionOwner(display, selection, source, CurrentTime);

    XWindowAttributes attributes{};
    XGetWindowAttributes(display, target, &attributes);
    int x = 0;
    int y = 0;
    Window child = 0;
    // XdndPosition carries root coordinates: a 400x300 target whose origin is at (100, 50) on the
    // root gives (300, 200).
    XTranslateCoordinates(display, target, root, attributes.width / 2, attributes.height / 2, &x, &y, &child);

    // The top byte of the second value is the protocol version. Its clear low bit says the types
    // fit in the three slots that follow, of which one is used.
    Send(display, target, Intern(display, "XdndEnter"), static_cast<long>(source), 5L << 24, static_cast<long>(type), 0,
         0);
    // x goes in the upper 16 bits and y in the lower: (300, 200) becomes 19661000.
    Send(display, target, Intern(display, "XdndPosition"), static_cast<long>(source), 0, (x << 16) | y, CurrentTime,
         static_cast<long>(Intern(display, "XdndActionCopy")));
    const Atom status = Intern(display, "XdndStatus");
    const Atom finished = Intern(display, "XdndFinished");
    bool dropped = false;
    // One limit covers the whole exchange; events that arrive do not extend it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        // XNextEvent would block on an empty queue and keep the deadline from being checked, so
        // the loop sleeps 5 ms and looks again.
        if (XPending(display) == 0) {
            struct timespec pause {
                0, 5000000
            };
            nanosleep(&pause, nullptr);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        // Only the first status leads to a drop; dropped keeps later ones from sending a second.
        if (event.type == ClientMessage && event.xclient.message_type == status && !dropped) {
            std::printf("status %ld\n", event.xclient.data.l[1] & 1);
            std::fflush(stdout);
            dropped = true;
            Send(display, target, Intern(display, "XdndDrop"), static_cast<long>(source), 0, CurrentTime, 0, 0);
        } else if (event.type == ClientMessage && event.xclient.message_type == finished) {
            std::printf("finished %ld\n", event.xclient.data.l[1] & 1);
            return 0;
        } else if (event.type == SelectionRequest) {
            // Requests are answered at any point in the loop, before or after the drop, and as
            // often as the target asks.
            const XSelectionRequestEvent& request = event.xselectionrequest;
            XEvent reply{};
            reply.xselection.type = SelectionNotify;
            reply.xselection.requestor = request.requestor;
            reply.xselection.selection = request.selection;
            reply.xselection.target = request.target;
            reply.xselection.time = request.time;
            // A zero property tells the requestor that the conversion was refused; it stays so for
            // any type other than the one offered.
            reply.xselection.property = 0;
            if (request.target == type) {
                // The data must be in the property before the notify is sent, since the requestor
                // reads it on that event. Format 8 makes the length a count of bytes.
                XChangeProperty(display, request.requestor, request.property, type, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
                reply.xselection.property = request.property;
            }
            XSendEvent(display, request.requestor, False, NoEventMask, &reply);
            XFlush(display);
        }
    }
    // Also reached when a status came but no XdndFinished followed in time.
    std::fprintf(stderr, "x11_xdnd_source: no answer from the target\n");
    return 1;
}
