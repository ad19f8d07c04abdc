// Reading CLIPBOARD's text on X11: a conversion to UTF8_STRING into a property of the backend's
// hidden window, waited for with a bound, in pieces (INCR) when the owner sends it that way.
#include "canvas/platform/x11/x11_platform.h"
#include "canvas/services/clipboard_offer.h"
#include "nevrane/runtime/unicode_text.h"

#include <X11/Xatom.h>
#include <poll.h>

#include <chrono>
#include <string>

namespace nevrane {

namespace {

using read_clock = std::chrono::steady_clock;

// The property the owner writes the text to.
constexpr const char* kReadProperty = "NEVRANE_CLIPBOARD_READ";

struct awaited {
    Window window = 0;
    Atom selection = 0;  // SelectionNotify for this selection, or
    Atom property = 0;   // a new value of this property
};

Bool IsAwaited(Display*, XEvent* event, XPointer argument) {
    const auto* wanted = reinterpret_cast<const awaited*>(argument);
    if (wanted->selection != 0) {
        return event->type == SelectionNotify && event->xselection.requestor == wanted->window &&
               event->xselection.selection == wanted->selection;
    }
    return event->type == PropertyNotify && event->xproperty.window == wanted->window &&
           event->xproperty.atom == wanted->property && event->xproperty.state == PropertyNewValue;
}

// Waits for the event until the deadline, leaving every other event queued for the pump.
bool WaitFor(Display* dpy, const awaited& wanted, read_clock::time_point deadline, XEvent& event) {
    for (;;) {
        if (XCheckIfEvent(dpy, &event, &IsAwaited, reinterpret_cast<XPointer>(const_cast<awaited*>(&wanted)))) {
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - read_clock::now());
        if (left.count() <= 0) return false;
        pollfd connection{ConnectionNumber(dpy), POLLIN, 0};
        poll(&connection, 1, static_cast<int>(left.count()));
        // Reads what arrived into Xlib's queue without handing it anywhere.
        XEventsQueued(dpy, QueuedAfterReading);
    }
}

struct property_value {
    bool present = false;
    Atom type = None;
    int format = 0;
    std::string bytes;
};

// The whole property, deleted as it is read (which asks an incremental owner for the next piece).
property_value TakeProperty(Display* dpy, Window window, Atom property) {
    property_value value;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy, window, property, 0, 0x1FFFFFFF, True, AnyPropertyType, &type, &format, &count,
                           &remaining, &data) != Success) {
        return value;
    }
    value.present = type != None;
    value.type = type;
    value.format = format;
    if (data != nullptr && format == 8) value.bytes.assign(reinterpret_cast<const char*>(data), count);
    if (data != nullptr) XFree(data);
    return value;
}

clipboard_text Empty(const char* reason) { return {false, {}, reason}; }

clipboard_text Checked(std::string text) {
    if (!utf8_to_utf16(text).has_value()) return Empty("invalid text");
    return {true, std::move(text), {}};
}

}  // namespace

clipboard_text x11_platform::read_clipboard_text(native_window handle, int timeout_ms) {
    if (state_of(static_cast<Window>(handle)) == nullptr) return Empty("no window");
    const Window own = clipboard_window();
    if (own == 0) return Empty("no clipboard");
    Display* dpy = connection_->display();
    const Atom clipboard = clipboard_atoms_.clipboard;
    const Window owner = XGetSelectionOwner(dpy, clipboard);
    if (owner == None) return Empty("no owner");
    if (owner == own && clipboard_owned_) {
        // The program's own offer: rendered now if it was not yet, as another program would make it.
        if (!clipboard_rendered_ && clipboard_offer_window_ != 0) {
            OnClipboardRenderRequest(static_cast<native_window>(clipboard_offer_window_));
        }
        if (!clipboard_rendered_ || !clipboard_text_) return Empty("no text");
        return Checked(*clipboard_text_);
    }

    const Atom property = XInternAtom(dpy, kReadProperty, False);
    const Atom utf8 = connection_->atoms().utf8_string;
    XDeleteProperty(dpy, own, property);
    XConvertSelection(dpy, clipboard, utf8, property, own, CurrentTime);
    XFlush(dpy);
    const auto patience = std::chrono::milliseconds(timeout_ms);
    XEvent event;
    if (!WaitFor(dpy, {own, clipboard, 0}, read_clock::now() + patience, event)) return Empty("timed out");
    if (event.xselection.property == None) return Empty("no text");

    property_value first = TakeProperty(dpy, own, property);
    if (!first.present) return Empty("no text");
    if (first.type != clipboard_atoms_.incr) {
        if (first.format != 8 || first.type != utf8) return Empty("not text");
        return Checked(std::move(first.bytes));
    }
    // In pieces: each one arrives as a new value once the previous was deleted, and an empty piece
    // ends the text. The bound applies to each piece, so a large text may take longer as a whole
    // while an owner that stops sending is given up on.
    std::string text;
    for (;;) {
        if (!WaitFor(dpy, {own, 0, property}, read_clock::now() + patience, event)) return Empty("timed out");
        property_value piece = TakeProperty(dpy, own, property);
        if (!piece.present) continue;
        if (piece.format != 8 || piece.type != utf8) return Empty("not text");
        if (piece.bytes.empty()) break;
        text += piece.bytes;
    }
    return Checked(std::move(text));
}

}  // namespace nevrane
