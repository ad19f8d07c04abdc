// Pointer, buttons, foreground window, cursor shapes and capture on X11.
#include "canvas/platform/x11/x11_platform.h"

#include <X11/Xatom.h>
#include <X11/cursorfont.h>

#include <utility>

namespace nevrane {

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
    if (focus == None || focus == PointerRoot) return native_window::none;
    // The focus may sit in another client's window that goes away while we walk up from it.
    x11_error_trap trap(dpy);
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
    unsigned int mask = 0;
    return connection_ != nullptr && connection_->query_pointer(point.x, point.y, mask);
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

bool x11_platform::button_down(std::uint32_t button) {
    if (connection_ == nullptr) return false;
    unsigned int wanted = 0;
    switch (button) {
        case pointer_button_left:
            wanted = Button1Mask;
            break;
        case pointer_button_right:
            wanted = Button3Mask;
            break;
        case pointer_button_middle:
            wanted = Button2Mask;
            break;
        default:
            return false;
    }
    int x = 0;
    int y = 0;
    unsigned int mask = 0;
    return connection_->query_pointer(x, y, mask) && (mask & wanted) != 0;
}

namespace {

unsigned int GlyphForShape(cursor_shape shape) {
    switch (shape) {
        case cursor_shape::size_west_east:
            return XC_sb_h_double_arrow;
        case cursor_shape::size_north_south:
            return XC_sb_v_double_arrow;
        // The core cursor font has no diagonal double arrows: its corner glyphs stand in.
        case cursor_shape::size_north_west_south_east:
            return XC_bottom_right_corner;
        case cursor_shape::size_north_east_south_west:
            return XC_bottom_left_corner;
        case cursor_shape::text:
            return XC_xterm;
        case cursor_shape::hand:
            return XC_hand2;
        case cursor_shape::crosshair:
            return XC_crosshair;
        case cursor_shape::not_allowed:
            // The core font has no barred circle; its cross is the one meant to say no.
            return XC_X_cursor;
        case cursor_shape::hidden:
            return kBlankCursorGlyph;
        case cursor_shape::arrow:
            break;
    }
    return XC_left_ptr;
}

// The font glyph that shows the edge or corner a zone resizes; 0 for the other zones.
unsigned int GlyphForZone(std::uint32_t zone) {
    switch (zone) {
        case 10:
            return XC_left_side;
        case 11:
            return XC_right_side;
        case 12:
            return XC_top_side;
        case 13:
            return XC_top_left_corner;
        case 14:
            return XC_top_right_corner;
        case 15:
            return XC_bottom_side;
        case 16:
            return XC_bottom_left_corner;
        case 17:
            return XC_bottom_right_corner;
        default:
            return 0;
    }
}

}  // namespace

Cursor x11_platform::font_cursor(unsigned int glyph) {
    if (glyph == kBlankCursorGlyph) return blank_cursor();
    auto found = cursors_.find(static_cast<int>(glyph));
    if (found == cursors_.end()) {
        found = cursors_.emplace(static_cast<int>(glyph), XCreateFontCursor(connection_->display(), glyph)).first;
    }
    return found->second;
}

void x11_platform::define_cursor(unsigned int glyph) {
    if (connection_ == nullptr || connection_->display() == nullptr) return;
    Display* dpy = connection_->display();
    // The shape applies to whichever canvas window the pointer is over. Motion asks for it again
    // and again: only a change costs a request.
    bool changed = false;
    for (auto& entry : windows_) {
        if (entry.second.cursor_glyph == glyph) continue;
        XDefineCursor(dpy, entry.first, font_cursor(glyph));
        entry.second.cursor_glyph = glyph;
        changed = true;
    }
    if (changed) XFlush(dpy);
}

void x11_platform::set_cursor(cursor_shape shape) { define_cursor(GlyphForShape(shape)); }

void x11_platform::set_zone_cursor(cursor_shape shape, std::uint32_t zone) {
    const unsigned int glyph = GlyphForZone(zone);
    define_cursor(glyph != 0 ? glyph : GlyphForShape(shape));
}

void x11_platform::set_capture(native_window handle) {
    const Window window = static_cast<Window>(handle);
    if (state_of(window) == nullptr) return;
    if (capture_ != 0 && capture_ != window) capture_lost();
    // A confined pointer stays confined while captured.
    if (grab_pointer(window, confine_window_)) capture_ = window;
}

void x11_platform::release_capture() {
    if (capture_ == 0) return;
    if (confine_window_ != 0) {
        grab_pointer(confine_window_, confine_window_);
    } else {
        XUngrabPointer(connection_->display(), CurrentTime);
        XFlush(connection_->display());
    }
    capture_lost();
}

void x11_platform::capture_lost() {
    const Window previous = std::exchange(capture_, 0);
    pointer_input lost;
    lost.action = pointer_input_action::capture_lost;
    lost.id = 1;
    OnPointer(static_cast<native_window>(previous), lost);
}

native_window x11_platform::capture_window() { return static_cast<native_window>(capture_); }

}  // namespace nevrane
