// Pointer, buttons, foreground window, cursor shapes and capture on X11.
#include "canvas/platform/x11/x11_platform.h"

#include <X11/Xatom.h>
#include <X11/cursorfont.h>

namespace nevrane {

// The window manager's active-window property decides first. If it is present but empty the answer
// is window 0, with no look at the focus; the focus counts only without a window manager or when
// the property cannot be read.
native_window x11_platform::compute_foreground() {
    Display* dpy = connection_->display();
    const x11_atoms& atoms = connection_->atoms();
    if (connection_->window_manager_running()) {
        const auto active = read_item_property(dpy, connection_->root(), atoms.net_active_window, XA_WINDOW, 1);
        if (active) return static_cast<native_window>(active->empty() ? 0 : (*active)[0]);
    }
    // No window manager naming it: the top-level window holding the keyboard focus.
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(dpy, &focus, &revert);
    // None and PointerRoot are reserved values, not windows, so the climb below must not start
    // from them.
    if (focus == None || focus == PointerRoot) return native_window::none;
    // The focus may sit on a nested child, so climb to a window the backend knows or to a direct
    // child of the root. With root > A > B > C and the focus on C this gives A, or B if B is in
    // windows_.
    for (Window at = focus; at != 0;) {
        if (state_of(at) != nullptr) return static_cast<native_window>(at);
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(dpy, at, &root, &parent, &children, &count)) break;
        // Xlib allocates this list even though only the parent is wanted.
        if (children != nullptr) XFree(children);
        if (parent == root) return static_cast<native_window>(at);
        at = parent;
    }
    // Reached when a tree query fails: the original focus window is returned, not the ancestor
    // reached so far.
    return static_cast<native_window>(focus);
}

native_window x11_platform::foreground_window() {
    // Tests connection_ instead of calling display(), which would open a connection just to answer
    // a query.
    if (connection_ == nullptr || connection_->display() == nullptr) return native_window::none;
    // Kept until a focus event or a change of the active-window property says otherwise.
    if (!foreground_valid_) {
        foreground_cache_ = compute_foreground();
        foreground_valid_ = true;
    }
    return foreground_cache_;
}

namespace {
// The pointer on the screen and the button and modifier state.
bool QueryPointer(Display* display, Window root, screen_point& point, unsigned int& mask) {
    Window root_return = 0;
    Window child = 0;
    int x = 0;
    int y = 0;
    if (!XQueryPointer(display, root, &root_return, &child, &point.x, &point.y, &x, &y, &mask)) return false;
    return true;
}
}  // namespace

bool x11_platform::cursor_position(screen_point& point) {
    if (connection_ == nullptr || connection_->display() == nullptr) return false;
    unsigned int mask = 0;
    return QueryPointer(connection_->display(), connection_->root(), point, mask);
}

bool x11_platform::screen_to_client(native_window handle, screen_point& point) {
    const Window window = static_cast<Window>(handle);
    if (state_of(window) == nullptr) return false;
    int x = 0;
    int y = 0;
    Window child = 0;
    if (!XTranslateCoordinates(connection_->display(), connection_->root(), window, point.x, point.y, &x, &y, &child)) {
        return false;
    }
    // Written only on success, so a failed call leaves the caller's point alone. With the client
    // origin at (100, 50) on the screen, (130, 70) becomes (30, 20).
    point = {x, y};
    return true;
}

bool x11_platform::button_down(int virtual_key) {
    if (connection_ == nullptr || connection_->display() == nullptr) return false;
    unsigned int wanted = 0;
    // X numbers the middle button 2 and the right button 3, so key 2 tests Button3Mask and key 4
    // tests Button2Mask.
    switch (virtual_key) {
        case 1: wanted = Button1Mask; break;
        case 2: wanted = Button3Mask; break;
        case 4: wanted = Button2Mask; break;
        default: return false;
    }
    screen_point point;
    unsigned int mask = 0;
    if (!QueryPointer(connection_->display(), connection_->root(), point, mask)) return false;
    return (mask & wanted) != 0;
}

void x11_platform::set_cursor(cursor_shape shape) {
    if (connection_ == nullptr || connection_->display() == nullptr) return;
    Display* dpy = connection_->display();
    unsigned int glyph = XC_left_ptr;
    switch (shape) {
        case cursor_shape::arrow: glyph = XC_left_ptr; break;
        case cursor_shape::size_west_east: glyph = XC_sb_h_double_arrow; break;
        case cursor_shape::size_north_south: glyph = XC_sb_v_double_arrow; break;
        case cursor_shape::size_north_west_south_east: glyph = XC_bottom_right_corner; break;
        case cursor_shape::size_north_east_south_west: glyph = XC_bottom_left_corner; break;
    }
    // A glyph's cursor is created on first use and kept; the destructor frees it.
    auto found = cursors_.find(static_cast<int>(glyph));
    if (found == cursors_.end()) found = cursors_.emplace(static_cast<int>(glyph), XCreateFontCursor(dpy, glyph)).first;
    // The shape applies to whichever canvas window the pointer is over.
    for (const auto& entry : windows_) XDefineCursor(dpy, entry.first, found->second);
    // Xlib only buffers the requests above, so without a flush the new shape could wait for later
    // traffic.
    XFlush(dpy);
}

void x11_platform::set_capture(native_window handle) {
    const Window window = static_cast<Window>(handle);
    if (state_of(window) == nullptr) return;
    const unsigned int mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    // Passing True for owner_events lets this client's other windows still get their own pointer
    // events; the rest are reported to the grabbing window. A refused grab leaves capture_ as it
    // was.
    if (XGrabPointer(connection_->display(), window, True, mask, GrabModeAsync, GrabModeAsync, None, None,
                     CurrentTime) == GrabSuccess) {
        capture_ = window;
    }
}

void x11_platform::release_capture() {
    if (capture_ == 0) return;
    XUngrabPointer(connection_->display(), CurrentTime);
    // The ungrab has no reply to wait for; unflushed, the server could go on holding the pointer.
    XFlush(connection_->display());
    capture_ = 0;
}

native_window x11_platform::capture_window() { return static_cast<native_window>(capture_); }

}  // namespace nevrane
