// nevrane_clipboard_manager <delay ms> <seconds>: a clipboard manager of the freedesktop kind
// that is slow to act. It owns CLIPBOARD_MANAGER and prints "ready"; asked to save the
// clipboard (SAVE_TARGETS), it waits the delay before fetching the text as UTF8_STRING, prints
// "saved <text>", answers the request and from then on owns CLIPBOARD and serves the text
// itself. Ends after the given number of seconds.
#include "tools/x11_tool_support.h"

#include <X11/Xatom.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

namespace {

// Holds the state of one save: answer starts the fetch, the server's SelectionNotify brings the
// result to take, and take sends the reply that answer left open.
struct manager {
    Display* display;
    Window window;
    Atom clipboard, manager_selection, save_targets, utf8, targets, saved;
    // Kept from the SAVE_TARGETS request until the fetch ends, because the final reply must repeat
    // its requestor, target, property and time.
    XSelectionRequestEvent save_request{};
    // Empty until a first save succeeds; until then requests for CLIPBOARD are refused.
    std::optional<std::string> text;
    std::chrono::milliseconds delay;

    // Tells the requestor how its request ended. A property of None means refusal; otherwise the
    // data must already be in that property, as the requestor may read it as soon as the notice
    // arrives.
    void reply(const XSelectionRequestEvent& request, Atom property) {
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        reply.xselection.property = property;
        reply.xselection.time = request.time;
        XSendEvent(display, request.requestor, False, NoEventMask, &reply);
        XFlush(display);
    }

    void answer(const XSelectionRequestEvent& request) {
        if (request.selection == manager_selection && request.target == save_targets) {
            save_request = request;
            // The program has begun to go by now: the fetch comes late on purpose.
            std::this_thread::sleep_for(delay);
            // Asks the current clipboard owner to put its text into the saved property of our
            // window. The call does not wait: the outcome comes back through the event loop as a
            // SelectionNotify.
            XConvertSelection(display, clipboard, utf8, saved, window, CurrentTime);
            XFlush(display);
            return;
        }
        if (request.selection == clipboard && text && request.target == utf8) {
            XChangeProperty(display, request.requestor, request.property, utf8, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(text->data()), static_cast<int>(text->size()));
            reply(request, request.property);
            return;
        }
        // Offers UTF8_STRING as the single available format. Xlib takes format 32 data as an array
        // of longs, which is the size of Atom, so the address of the member can be passed
        // directly.
        if (request.selection == clipboard && text && request.target == targets) {
            XChangeProperty(display, request.requestor, request.property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&utf8), 1);
            reply(request, request.property);
            return;
        }
        // Any other selection or target, or a clipboard request before text is held, still gets an
        // answer, so the requestor is not left waiting.
        reply(request, None);
    }

    void take(const XSelectionEvent& event) {
        // The owner could not or would not deliver the text, so the waiting save request is
        // refused in turn.
        if (event.property == None) {
            std::printf("refused\n");
            std::fflush(stdout);
            reply(save_request, None);
            return;
        }
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long remaining = 0;
        unsigned char* data = nullptr;
        // The length is counted in 32-bit units, so up to 4 MiB is read. Passing True deletes the
        // property once it has been read completely.
        XGetWindowProperty(display, window, saved, 0, 1 << 20, True, AnyPropertyType, &type, &format, &count,
                           &remaining, &data);
        // Stored before ownership is claimed, so the text is there when the first request for it
        // comes in.
        text = std::string(data != nullptr ? reinterpret_cast<const char*>(data) : "", count);
        if (data != nullptr) XFree(data);
        XSetSelectionOwner(display, clipboard, window, CurrentTime);
        std::printf("saved %s\n", text->c_str());
        std::fflush(stdout);
        // Sent on the same connection after the ownership change, so the server has handled that
        // change before the requestor hears that the save is done.
        reply(save_request, save_request.property);
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: nevrane_clipboard_manager <delay ms> <seconds>\n");
        return 2;
    }
    Display* display = x11_tool::open_display("nevrane_clipboard_manager");
    // A 1 by 1 window that is never mapped; it serves only as selection owner and as the place
    // where fetched data arrives.
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    auto atom = [display](const char* name) { return XInternAtom(display, name, False); };
    // Aggregate initialisation goes by position, so the atoms must stay in the order in which the
    // members are declared.
    manager served{display,
                   window,
                   atom("CLIPBOARD"),
                   atom("CLIPBOARD_MANAGER"),
                   atom("SAVE_TARGETS"),
                   atom("UTF8_STRING"),
                   atom("TARGETS"),
                   atom("NEVRANE_SAVED"),
                   {},
                   std::nullopt,
                   std::chrono::milliseconds(std::strtol(argv[1], nullptr, 10))};
    XSetSelectionOwner(display, served.manager_selection, window, CurrentTime);
    // Waits until the server has processed the ownership request, so whoever reads "ready" can
    // already find the manager.
    XSync(display, False);
    std::printf("ready\n");
    // Standard output is usually block-buffered when it goes to a pipe, so without the flush a
    // waiting reader would not see the line.
    std::fflush(stdout);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(std::strtol(argv[2], nullptr, 10));
    while (std::chrono::steady_clock::now() < end) {
        // XNextEvent blocks when nothing is queued, which would hold the program past its end
        // time; polling every 5 ms lets the deadline be checked.
        if (XPending(display) == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == SelectionRequest) served.answer(event.xselectionrequest);
        // Only the result of our own fetch from CLIPBOARD is passed on to take.
        if (event.type == SelectionNotify && event.xselection.selection == served.clipboard) {
            served.take(event.xselection);
        }
    }
    XCloseDisplay(display);
    return 0;
}
