#include "canvas/platform/x11/x11_connection.h"

#include "canvas/platform/x11/x11_foreign_requests.h"
#include "canvas/window/callback_failure.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace nevrane {

namespace {

// The displays of the open connections, whose errors outside traps are reported here; errors of
// other connections in the process go on to the handler that was there before. Never destroyed:
// a connection owned by another static object closes during exit, possibly after this list
// would have been destroyed.
std::vector<Display*>& OwnDisplays() {
    static std::vector<Display*>& displays = *new std::vector<Display*>;
    return displays;
}
// The handlers in place before the first of them opened, put back when the last one closes.
XErrorHandler error_handler_before = nullptr;
XIOErrorHandler io_error_handler_before = nullptr;

// Xlib calls both handlers from inside its own C code: nothing may unwind out of them.
int ReportProtocolError(Display* display, XErrorEvent* error) noexcept {
    const auto& own = OwnDisplays();
    if (std::find(own.begin(), own.end(), display) == own.end()) {
        return error_handler_before != nullptr ? error_handler_before(display, error) : 0;
    }
    // A window another client named that is gone, or never was: expected, and not worth a line.
    bool foreign = false;
    GuardCallback([&] { foreign = x11_foreign_requests::covers(display, *error); });
    if (foreign) return 0;
    // Not fatal (a window that vanished under a query is not worth ending the program for), but
    // never silent.
    char text[160] = {};
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "window.canvas: X protocol error: %s (request %u.%u, resource 0x%lx)\n", text,
                 static_cast<unsigned>(error->request_code), static_cast<unsigned>(error->minor_code),
                 static_cast<unsigned long>(error->resourceid));
    std::fflush(stderr);
    return 0;
}

int EndOnLostConnection(Display*) noexcept {
    std::fputs("window.canvas: lost the connection to the X server\n", stderr);
    std::fflush(stderr);
    // Static destructors and the driver's exit hooks would talk to the dead connection.
    std::_Exit(1);
}

}  // namespace

x11_connection::x11_connection() {
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) return;
    if (OwnDisplays().empty()) {
        error_handler_before = XSetErrorHandler(&ReportProtocolError);
        io_error_handler_before = XSetIOErrorHandler(&EndOnLostConnection);
    }
    OwnDisplays().push_back(display_);
    x11_error_trap::claim_owner(display_);
    screen_ = DefaultScreen(display_);
    root_ = RootWindow(display_, screen_);
    auto atom = [this](const char* name) { return XInternAtom(display_, name, False); };
    atoms_.wm_protocols = atom("WM_PROTOCOLS");
    atoms_.wm_delete_window = atom("WM_DELETE_WINDOW");
    atoms_.wm_state = atom("WM_STATE");
    atoms_.net_wm_name = atom("_NET_WM_NAME");
    atoms_.utf8_string = atom("UTF8_STRING");
    atoms_.net_active_window = atom("_NET_ACTIVE_WINDOW");
    atoms_.net_supporting_wm_check = atom("_NET_SUPPORTING_WM_CHECK");
    atoms_.net_wm_state = atom("_NET_WM_STATE");
    atoms_.net_wm_state_maximized_vert = atom("_NET_WM_STATE_MAXIMIZED_VERT");
    atoms_.net_wm_state_maximized_horz = atom("_NET_WM_STATE_MAXIMIZED_HORZ");
    atoms_.net_frame_extents = atom("_NET_FRAME_EXTENTS");
    atoms_.gtk_theme_variant = atom("_GTK_THEME_VARIANT");
    atoms_.resource_manager = XA_RESOURCE_MANAGER;
    atoms_.net_supported = atom("_NET_SUPPORTED");
    atoms_.net_wm_moveresize = atom("_NET_WM_MOVERESIZE");
    atoms_.net_wm_state_fullscreen = atom("_NET_WM_STATE_FULLSCREEN");
    atoms_.motif_wm_hints = atom("_MOTIF_WM_HINTS");
    Bool supported = False;
    detectable_auto_repeat_ = XkbSetDetectableAutoRepeat(display_, True, &supported) && supported;
}

x11_connection::~x11_connection() {
    if (display_ == nullptr) return;
    XCloseDisplay(display_);
    x11_error_trap::forget_owner(display_);
    std::erase(OwnDisplays(), display_);
    // The handlers go back to what they were, unless someone replaced ours meanwhile.
    if (OwnDisplays().empty()) {
        const XErrorHandler current = XSetErrorHandler(error_handler_before);
        if (current != &ReportProtocolError) XSetErrorHandler(current);
        const XIOErrorHandler current_io = XSetIOErrorHandler(io_error_handler_before);
        if (current_io != &EndOnLostConnection) XSetIOErrorHandler(current_io);
    }
}

namespace {

// Fetches a property of one type and format; calls take(data, count) when it is there.
template <typename Take>
bool ReadProperty(Display* display, Window window, Atom property, Atom type, int wanted_format, long length,
                  Take take) {
    Atom actual_type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const bool found = XGetWindowProperty(display, window, property, 0, length, False, type, &actual_type, &format,
                                          &count, &remaining, &data) == Success &&
                       actual_type == type && format == wanted_format && data != nullptr;
    if (found) take(data, count);
    if (data != nullptr) XFree(data);
    return found;
}

// The window a property names, or 0.
Window WindowProperty(Display* display, Window window, Atom property) {
    const auto items = read_item_property(display, window, property, XA_WINDOW, 1);
    return items && items->size() == 1 ? static_cast<Window>((*items)[0]) : 0;
}

}  // namespace

std::optional<std::vector<unsigned long>> read_item_property(Display* display, Window window, Atom property, Atom type,
                                                             long max_items) {
    std::vector<unsigned long> items;
    const bool found = ReadProperty(display, window, property, type, 32, max_items,
                                    [&](const unsigned char* data, unsigned long count) {
                                        const auto* values = reinterpret_cast<const unsigned long*>(data);
                                        items.assign(values, values + count);
                                    });
    if (!found) return std::nullopt;
    return items;
}

std::optional<std::string> read_text_property(Display* display, Window window, Atom property, Atom type,
                                              long max_bytes) {
    std::string text;
    // The length is counted in 32-bit units.
    const bool found = ReadProperty(display, window, property, type, 8, (max_bytes + 3) / 4,
                                    [&](const unsigned char* data, unsigned long count) {
                                        text.assign(reinterpret_cast<const char*>(data), count);
                                    });
    if (!found) return std::nullopt;
    return text;
}

bool x11_connection::window_manager_running() const {
    if (display_ == nullptr) return false;
    // The check window must name itself, or the property is a leftover of a manager that quit.
    const Window check = WindowProperty(display_, root_, atoms_.net_supporting_wm_check);
    if (check == 0) return false;
    x11_error_trap trap(display_);
    const Window self = WindowProperty(display_, check, atoms_.net_supporting_wm_check);
    return trap.succeeded() && self == check;
}

bool x11_connection::window_manager_supports(Atom hint) const {
    if (!window_manager_running()) return false;
    const auto hints = read_item_property(display_, root_, atoms_.net_supported, XA_ATOM, 4096);
    if (!hints) return false;
    for (const unsigned long supported : *hints) {
        if (supported == hint) return true;
    }
    return false;
}

bool x11_connection::client_origin(Window window, int& x, int& y) const {
    Window child = 0;
    return XTranslateCoordinates(display_, window, root_, 0, 0, &x, &y, &child) != False;
}

bool x11_connection::query_pointer(int& x, int& y, unsigned int& mask) const {
    if (display_ == nullptr) return false;
    Window root = 0;
    Window child = 0;
    int window_x = 0;
    int window_y = 0;
    return XQueryPointer(display_, root_, &root, &child, &x, &y, &window_x, &window_y, &mask) != False;
}

void send_client_message(Display* display, Window destination, Window window, Atom type,
                         std::initializer_list<long> items, long event_mask) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    std::copy_n(items.begin(), std::min<std::size_t>(items.size(), 5), event.xclient.data.l);
    XSendEvent(display, destination, False, event_mask, &event);
}

void x11_connection::send_to_window_manager(Window window, Atom type, std::initializer_list<long> items) const {
    send_client_message(display_, root_, window, type, items, SubstructureRedirectMask | SubstructureNotifyMask);
}

}  // namespace nevrane
