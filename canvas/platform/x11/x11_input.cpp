// Pointer, buttons, foreground window, cursor shapes and capture on X11.
#include "canvas/platform/x11/x11_platform.h"

#include <X11/Xatom.h>
#include <X11/cursorfont.h>

namespace nevrane {

native_window x11_platform::compute_foreground() {
    Display* dpy = connection_->display();
    const x11_atoms& atoms = connection_->atoms();
    if (connection_->window_manager_running()) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long remaining = 0;
        unsigned char* data = nullptr;
        Window active = 0;
        if (XGetWindowProperty(dpy, connection_->root(), atoms.net_active_window, 0, 1, False, XA_WINDOW, &type,
                               &format, &count, &remaining, &data) == Success &&
            type == XA_WINDOW && format == 32 && count == 1 && data != nullptr) {
            active = static_cast<Window>(reinterpret_cast<const unsigned long*>(data)[0]);
        }
        if (data != nullptr) XFree(data);
        if (type == XA_WINDOW) return static_cast<native_window>(active);
    }
    // No window manager naming it: the top-level window holding the keyboard focus.
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(dpy, &focus, &revert);
    if (focus == None || focus == PointerRoot) return native_window::none;
    for (Window at = focus; at != 0;) {
        if (state_of(at) != nullptr) return static_cast<native_window>(at);
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(dpy, at, &root, &parent, &children, &count)) break;
        if (children != nullptr) XFree(children);
        if (parent == root) return static_cast<native_window>(at);
        at = parent;
    }
    return static_cast<native_window>(focus);
}

native_window x11_platform::foreground_window() {
    if (connection_ == nullptr || connection_->display() == nullptr) return native_window::none;
    // Kept until a focus event or a change of the active-window property says otherwise.
    if (!foreground_valid_) {
        foreground_cache_ = compute_foreground();
        foreground_valid_ = true;
    }
    return foreground_cache_;
}

bool x11_platform::cursor_position(screen_point& point) {
    if (connection_ == nullptr || connection_->display() == nullptr) return false;
    Window root = 0;
    Window child = 0;
    int root_x = 0;
    int root_y = 0;
    int x = 0;
    int y = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(connection_->display(), connection_->root(), &root, &child, &root_x, &root_y, &x, &y, &mask)) {
        return false;
    }
    point = {root_x, root_y};
    return true;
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
    point = {x, y};
    return true;
}

bool x11_platform::button_down(int virtual_key) {
    if (connection_ == nullptr || connection_->display() == nullptr) return false;
    unsigned int wanted = 0;
    switch (virtual_key) {
        case 1: wanted = Button1Mask; break;
        case 2: wanted = Button3Mask; break;
        case 4: wanted = Button2Mask; break;
        default: return false;
    }
    Window root = 0;
    Window child = 0;
    int root_x = 0;
    int root_y = 0;
    int x = 0;
    int y = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(connection_->display(), connection_->root(), &root, &child, &root_x, &root_y, &x, &y, &mask)) {
        return false;
    }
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
    auto found = cursors_.find(static_cast<int>(glyph));
    if (found == cursors_.end()) found = cursors_.emplace(static_cast<int>(glyph), XCreateFontCursor(dpy, glyph)).first;
    // The shape applies to whichever canvas window the pointer is over.
    for (const auto& entry : windows_) XDefineCursor(dpy, entry.first, found->second);
    XFlush(dpy);
}

void x11_platform::set_capture(native_window handle) {
    const Window window = static_cast<Window>(handle);
    if (state_of(window) == nullptr) return;
    const unsigned int mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    if (XGrabPointer(connection_->display(), window, True, mask, GrabModeAsync, GrabModeAsync, None, None,
                     CurrentTime) == GrabSuccess) {
        capture_ = window;
    }
}

void x11_platform::release_capture() {
    if (capture_ == 0) return;
    XUngrabPointer(connection_->display(), CurrentTime);
    XFlush(connection_->display());
    capture_ = 0;
}

native_window x11_platform::capture_window() { return static_cast<native_window>(capture_); }

}  // namespace nevrane
