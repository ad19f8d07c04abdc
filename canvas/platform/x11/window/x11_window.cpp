// Creating, showing and measuring windows on X11.
#include "canvas/platform/x11/x11_platform.h"

#include <X11/Xatom.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace nevrane {

namespace {

constexpr const char* kOpaqueClass = "ovra_window_input_canvas_window";
constexpr const char* kTranslucentClass = "ovra_window_input_canvas_translucent_window";

// The server delivers these events only if they are selected: the structure mask brings size
// changes and destruction, the property mask changes such as a new maximised state.
constexpr long kEventMask = StructureNotifyMask | FocusChangeMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                            ButtonReleaseMask | PointerMotionMask | ExposureMask | PropertyChangeMask;

// The length is counted in bytes without a terminator. An empty text leaves an empty property in
// place and does not remove it.
void SetUtf8Property(Display* dpy, Window window, Atom property, Atom type, const std::string& text) {
    XChangeProperty(dpy, window, property, type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
}

// The four frame extents (left, right, top, bottom) a window manager put around the window.
bool FrameExtents(Display* dpy, Window window, Atom property, long extents[4]) {
    // Anything but four items leaves extents untouched, so callers zero it first and then measure
    // the window as if it had no frame.
    const auto items = read_item_property(dpy, window, property, XA_CARDINAL, 4);
    if (!items || items->size() != 4) return false;
    for (int i = 0; i < 4; ++i) extents[i] = static_cast<long>((*items)[static_cast<std::size_t>(i)]);
    return true;
}

}  // namespace

// Makes the window unmapped; show_window() puts it on screen. The visual is chosen first because
// colormap, depth and window all depend on it. Returns none if there is no display or the server
// refuses the colormap or window.
native_window x11_platform::create_window(const window_creation& creation) {
    Display* dpy = display();
    if (dpy == nullptr) return native_window::none;
    x11_window_state state;
    state.kind = creation.kind;
    choose_window_visual(creation.kind, state);

    XSetWindowAttributes attributes{};
    unsigned long mask = CWEventMask | CWBorderPixel | CWColormap | CWCursor;
    attributes.event_mask = kEventMask;
    // The class cursor, instead of whatever the root window shows.
    attributes.cursor = font_cursor(XC_left_ptr);
    state.cursor_glyph = XC_left_ptr;
    // The border pixel must be given: a window whose depth differs from its parent's cannot
    // inherit the parent's border, and the server would reject it.
    attributes.border_pixel = 0;
    // The colormap and the window succeed or fail together; the trap covers both.
    x11_error_trap trap(dpy);
    state.colormap = XCreateColormap(dpy, connection_->root(), state.visual, AllocNone);
    attributes.colormap = state.colormap;
    if (creation.kind == window_kind::opaque) {
        // The class background, RGB(10, 11, 13), until the first frame arrives.
        mask |= CWBackPixel;
        // The packed value holds 10, 11 and 13 as 8-bit channels, which fits only depths of 24 and
        // more; lower depths use pixel 0.
        attributes.background_pixel = state.depth >= 24 ? 0x0A0B0Du : 0;
    } else {
        mask |= CWBackPixel;
        attributes.background_pixel = 0;  // fully transparent
    }
    // X rejects windows of zero width or height, so an empty client area becomes one pixel.
    const int width = std::max(creation.client_width, 1);
    const int height = std::max(creation.client_height, 1);
    const Window window =
        XCreateWindow(dpy, connection_->root(), 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                      state.depth, InputOutput, state.visual, mask, &attributes);
    // XCreateWindow hands out an id before the server has judged the request, so a nonzero window
    // does not prove success and the trap must be asked.
    if (!trap.succeeded() || window == 0) {
        if (window != 0) XDestroyWindow(dpy, window);
        XFreeColormap(dpy, state.colormap);
        return native_window::none;
    }
    state.width = width;
    state.height = height;

    const x11_atoms& atoms = connection_->atoms();
    SetUtf8Property(dpy, window, atoms.net_wm_name, atoms.utf8_string, creation.title);
    SetUtf8Property(dpy, window, XA_WM_NAME, atoms.utf8_string, creation.title);
    // Window managers and scripts find canvas windows by their class.
    std::string class_name = creation.kind == window_kind::translucent ? kTranslucentClass : kOpaqueClass;
    // The hint takes mutable character pointers, hence the string copy of the constant. The same
    // text serves as instance name and class name.
    XClassHint class_hint{class_name.data(), class_name.data()};
    XSetClassHint(dpy, window, &class_hint);
    XWMHints wm_hints{};
    wm_hints.flags = InputHint | StateHint;
    wm_hints.input = True;
    wm_hints.initial_state = NormalState;
    XSetWMHints(dpy, window, &wm_hints);
    // With this protocol the window manager asks for a close by message; without it, it may simply
    // cut the connection.
    Atom protocols[] = {atoms.wm_delete_window};
    XSetWMProtocols(dpy, window, protocols, 1);
    if (creation.owner != native_window::none) XSetTransientForHint(dpy, window, static_cast<Window>(creation.owner));
    state.limits = creation;
    apply_size_hints(window, state);
    apply_frame_hint(window, creation.system_frame);
    // The map gets a copy, so the record has to be complete by now and later changes to the local
    // one are lost. Input services are attached once the window is on record.
    windows_.emplace(window, state);
    attach_input_services(window);
    return static_cast<native_window>(window);
}

// The destruction callback runs while the window and its record still exist, so it can still query
// them.
void x11_platform::destroy_window(native_window handle) {
    const Window window = static_cast<Window>(handle);
    x11_window_state* state = state_of(window);
    Display* dpy = connection_ ? connection_->display() : nullptr;
    if (state == nullptr || dpy == nullptr) return;
    OnWindowDestroyed(handle);
    // The callback may itself have destroyed the window, and forget_window() must not run without
    // a record.
    if (state_of(window) == nullptr) return;
    if (capture_ == window) release_capture();
    forget_window(window, true);
}

// Handles a window the server has already destroyed. Passing false keeps forget_window() from
// destroying it a second time, which would raise an X error.
void x11_platform::translate_destroyed(Window window) {
    // The server already ended any grab of the window.
    if (capture_ == window) capture_lost();
    OnWindowDestroyed(static_cast<native_window>(window));
    if (state_of(window) != nullptr) forget_window(window, false);
}

// Drops everything kept for a window. It uses the record unchecked, so callers must have looked it
// up just before. The graphics context and colormap are separate server resources and are freed
// even when the window is already gone.
void x11_platform::forget_window(Window window, bool destroy) {
    x11_window_state* state = state_of(window);
    Display* dpy = connection_->display();
    // Window ids can be reused, and a new window with this id would otherwise look already bound
    // to make_current().
    if (bound_drawable_ == window) bound_known_ = false;
    detach_input_services(window);
    if (state->layered_gc != nullptr) XFreeGC(dpy, state->layered_gc);
    if (destroy) XDestroyWindow(dpy, window);
    if (state->colormap != 0) XFreeColormap(dpy, state->colormap);
    // The record ends here and state dangles, so the steps below use only the window id.
    windows_.erase(window);
    if (caption_drag_.window == window) caption_drag_ = {};
    if (last_caption_click_.window == window) last_caption_click_ = {};
    forget_service_window(window);
    foreground_valid_ = false;
    // A destroyed window is gone for every client once this returns, as on other systems.
    if (destroy) {
        XSync(dpy, False);
    } else {
        XFlush(dpy);
    }
}

void x11_platform::show_window(native_window handle, show_command command) {
    const Window window = static_cast<Window>(handle);
    x11_window_state* state = state_of(window);
    if (state == nullptr) return;
    Display* dpy = connection_->display();
    const x11_atoms& atoms = connection_->atoms();
    switch (command) {
        case show_command::normal:
            XMapRaised(dpy, window);
            break;
        case show_command::hide:
            // Withdrawing also tells the window manager, so a minimised window, which is already
            // unmapped, disappears from its lists too.
            XWithdrawWindow(dpy, window, connection_->screen());
            break;
        case show_command::minimize:
            XIconifyWindow(dpy, window, connection_->screen());
            break;
        case show_command::maximize:
        case show_command::restore: {
            const bool maximize = command == show_command::maximize;
            if (connection_->window_manager_running()) {
                // Action 1 adds both maximised states, 0 removes them; the request is the application's.
                const long action = maximize ? 1 : 0;
                connection_->send_to_window_manager(window, atoms.net_wm_state,
                                                    {action, static_cast<long>(atoms.net_wm_state_maximized_vert),
                                                     static_cast<long>(atoms.net_wm_state_maximized_horz), 1});
            } else {
                // Nobody acts on the state request when no window manager runs, so the size is
                // changed directly.
                maximize_by_hand(window, *state, maximize);
            }
            // Mapping also brings back a window that was minimised.
            XMapRaised(dpy, window);
            break;
        }
    }
    XFlush(dpy);
}

void x11_platform::update_window(native_window handle) {
    // Lets the server act on the map, so the pump that follows sees its events.
    if (state_of(static_cast<Window>(handle)) != nullptr) XSync(connection_->display(), False);
}

// The flag is checked first because no window manager keeps the state property of a window
// maximised by hand. Otherwise both directions must be present: a window stretched only vertically
// is not maximised, and a missing property counts as an empty list.
bool x11_platform::window_maximized(native_window handle) {
    const Window window = static_cast<Window>(handle);
    const x11_window_state* own = state_of(window);
    if (own == nullptr) return false;
    if (own->maximized_by_hand) return true;
    const x11_atoms& atoms = connection_->atoms();
    const auto states = read_item_property(connection_->display(), window, atoms.net_wm_state, XA_ATOM, 64);
    bool vertical = false;
    bool horizontal = false;
    for (const unsigned long state : states.value_or(std::vector<unsigned long>{})) {
        vertical = vertical || state == atoms.net_wm_state_maximized_vert;
        horizontal = horizontal || state == atoms.net_wm_state_maximized_horz;
    }
    return vertical && horizontal;
}

// Gives the outer rectangle, frame included, in root coordinates. With the client area at (105,
// 130), size 800 by 600, and extents 5, 5, 30, 5 the result is (100, 100) to (910, 735).
bool x11_platform::window_rect(native_window handle, screen_rect& rect) {
    const Window window = static_cast<Window>(handle);
    x11_window_state* state = state_of(window);
    if (state == nullptr) return false;
    Display* dpy = connection_->display();
    XWindowAttributes attributes{};
    int x = 0;
    int y = 0;
    if (!XGetWindowAttributes(dpy, window, &attributes) || !connection_->client_origin(window, x, y)) return false;
    long extents[4] = {0, 0, 0, 0};
    FrameExtents(dpy, window, connection_->atoms().net_frame_extents, extents);
    rect.left = x - static_cast<std::int32_t>(extents[0]);
    rect.top = y - static_cast<std::int32_t>(extents[2]);
    rect.right = x + attributes.width + static_cast<std::int32_t>(extents[1]);
    rect.bottom = y + attributes.height + static_cast<std::int32_t>(extents[3]);
    return true;
}

// The reverse of window_rect(): the rectangle (100, 100) to (910, 735) with extents 5, 5, 30, 5
// asks for a client area of 800 by 600. It returns true once the request is sent, so a
// window_rect() right after may still show the old place.
bool x11_platform::set_window_rect(native_window handle, const screen_rect& rect) {
    const Window window = static_cast<Window>(handle);
    if (state_of(window) == nullptr) return false;
    Display* dpy = connection_->display();
    long extents[4] = {0, 0, 0, 0};
    FrameExtents(dpy, window, connection_->atoms().net_frame_extents, extents);
    const int width = rect.right - rect.left - static_cast<int>(extents[0] + extents[1]);
    const int height = rect.bottom - rect.top - static_cast<int>(extents[2] + extents[3]);
    // A rectangle too small for the frame leaves no client area, and a negative size would turn
    // into a huge unsigned one.
    if (width < 1 || height < 1) return false;
    // With the default gravity a window manager puts the frame's corner at the given position.
    XMoveResizeWindow(dpy, window, rect.left, rect.top, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XFlush(dpy);
    return true;
}

void x11_platform::apply_caption_colours(native_window handle, std::uint32_t, std::uint32_t, std::uint32_t) {
    // Toolkit-aware window managers draw a dark frame for this hint; the colours stay theirs.
    const Window window = static_cast<Window>(handle);
    if (state_of(window) == nullptr) return;
    const x11_atoms& atoms = connection_->atoms();
    SetUtf8Property(connection_->display(), window, atoms.gtk_theme_variant, atoms.utf8_string, "dark");
}

// All windows share one value, read on first use; 0 means the handle is unknown.
std::uint32_t x11_platform::window_dpi(native_window handle) {
    if (state_of(static_cast<Window>(handle)) == nullptr) return 0;
    // The database can be megabytes: it is parsed again only after the root window says it changed.
    if (!resource_dpi_) resource_dpi_ = read_resource_dpi();
    return *resource_dpi_;
}

// Takes Xft.dpi from the root window's resource text, rounded to a whole number: 143.6 gives 144.
// A missing, unreadable or out-of-range entry gives 96.
std::uint32_t x11_platform::read_resource_dpi() {
    const std::string resources = read_text_property(connection_->display(), connection_->root(),
                                                     connection_->atoms().resource_manager, XA_STRING, 1 << 22)
                                      .value_or("");
    std::uint32_t dpi = 96;
    if (!resources.empty()) {
        XrmInitialize();
        XrmDatabase database = XrmGetStringDatabase(resources.c_str());
        char* value_type = nullptr;
        XrmValue value{};
        // The value points into the database, so it has to be parsed before the database is
        // destroyed.
        if (database != nullptr && XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &value_type, &value) &&
            value.addr != nullptr) {
            char* end = nullptr;
            const double parsed = std::strtod(value.addr, &end);
            // An end equal to the start means no number was found. The other tests refuse
            // infinity, NaN and values outside 1 to 10000, so the rounded result fits its type.
            if (end != value.addr && std::isfinite(parsed) && parsed >= 1.0 && parsed <= 10000.0) {
                dpi = static_cast<std::uint32_t>(std::lround(parsed));
            }
        }
        if (database != nullptr) XrmDestroyDatabase(database);
    }
    return dpi;
}

// Names a monitor by its atom, or by a stand-alone number for the whole screen when RandR is
// missing, lists no monitors or leaves the chosen one unnamed.
native_monitor x11_platform::nearest_monitor(native_window handle) {
    const Window window = static_cast<Window>(handle);
    x11_window_state* state = state_of(window);
    if (state == nullptr) return native_monitor::none;
    Display* dpy = connection_->display();
    // Apart from every atom, which the monitors are named by.
    const auto screen_monitor =
        static_cast<native_monitor>((std::uintptr_t{1} << 40) | static_cast<std::uintptr_t>(connection_->screen()));
    int event_base = 0;
    int error_base = 0;
    if (!XRRQueryExtension(dpy, &event_base, &error_base)) return screen_monitor;
    int count = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(dpy, connection_->root(), True, &count);
    if (monitors == nullptr || count <= 0) {
        if (monitors != nullptr) XRRFreeMonitors(monitors);
        return screen_monitor;
    }
    int x = 0;
    int y = 0;
    connection_->client_origin(window, x, y);
    const long left = x;
    const long top = y;
    const long right = left + state->width;
    const long bottom = top + state->height;
    // The monitor with the largest overlap, else the one whose centre is closest.
    int best = 0;
    // Starting at -1 makes the first monitor win the first round, so best_distance holds a real
    // value before it is compared.
    long best_overlap = -1;
    double best_distance = 0.0;
    for (int i = 0; i < count; ++i) {
        const XRRMonitorInfo& m = monitors[i];
        const long overlap_w = std::min<long>(right, m.x + m.width) - std::max<long>(left, m.x);
        const long overlap_h = std::min<long>(bottom, m.y + m.height) - std::max<long>(top, m.y);
        const long overlap = overlap_w > 0 && overlap_h > 0 ? overlap_w * overlap_h : 0;
        const double dx = (m.x + m.width / 2.0) - (left + right) / 2.0;
        const double dy = (m.y + m.height / 2.0) - (top + bottom) / 2.0;
        const double distance = dx * dx + dy * dy;
        // With two 1920-wide monitors side by side, a window from x 1800 to 2200 overlaps them by
        // 120 and 280 columns and goes to the second. Distance counts only while no overlap has
        // been found, and equal overlaps keep the earlier monitor. Squared distances are enough
        // for comparing.
        if (overlap > best_overlap || (overlap == best_overlap && overlap == 0 && distance < best_distance)) {
            best = i;
            best_overlap = overlap;
            best_distance = distance;
        }
    }
    // The name is copied before the list it sits in is freed.
    const Atom name = monitors[best].name;
    XRRFreeMonitors(monitors);
    return name != 0 ? static_cast<native_monitor>(name) : screen_monitor;
}

}  // namespace nevrane
