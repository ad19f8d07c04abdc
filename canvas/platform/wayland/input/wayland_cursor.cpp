// Cursor images on Wayland: the client sets the pointer's image itself, from the cursor theme
// that libwayland-cursor (opened at run time, like the other libraries) reads.
#include "canvas/platform/wayland/wayland_platform.h"

namespace nevrane {

namespace {

// The theme's names for the shapes, as the X cursor font names them.
const char* CursorName(cursor_shape shape) {
    switch (shape) {
        case cursor_shape::size_west_east:
            return "sb_h_double_arrow";
        case cursor_shape::size_north_south:
            return "sb_v_double_arrow";
        case cursor_shape::size_north_west_south_east:
            return "bottom_right_corner";
        case cursor_shape::size_north_east_south_west:
            return "bottom_left_corner";
        case cursor_shape::text:
            return "xterm";
        case cursor_shape::hand:
            return "hand2";
        case cursor_shape::crosshair:
            return "crosshair";
        case cursor_shape::not_allowed:
            return "not-allowed";
        case cursor_shape::arrow:
        case cursor_shape::hidden:
            break;
    }
    return "left_ptr";
}

}  // namespace

void wayland_platform::set_cursor(cursor_shape shape) {
    if (pointer_ == nullptr || state_of(pointer_window_) == nullptr) return;
    if (shape == cursor_shape::hidden) {
        hide_cursor(pointer_window_);
        return;
    }
    // Every motion asks again: the image is sent only when it changes.
    if (shown_cursor_ == shape && shown_cursor_serial_ == pointer_serial_) return;
    if (!load_wayland_cursor_library() || shm_ == nullptr || compositor_ == nullptr) return;
    if (cursor_theme_ == nullptr) cursor_theme_ = wl_cursor_theme_load(nullptr, 24, shm_);
    if (cursor_theme_ == nullptr) return;
    wl_cursor* cursor = wl_cursor_theme_get_cursor(cursor_theme_, CursorName(shape));
    if (cursor == nullptr) cursor = wl_cursor_theme_get_cursor(cursor_theme_, "left_ptr");
    if (cursor == nullptr || cursor->image_count == 0) return;
    wl_cursor_image* image = cursor->images[0];
    wl_buffer* buffer = wl_cursor_image_get_buffer(image);
    if (buffer == nullptr) return;
    if (cursor_surface_ == nullptr) cursor_surface_ = wl_compositor_create_surface(compositor_);
    wl_surface_attach(cursor_surface_, buffer, 0, 0);
    wl_surface_damage(cursor_surface_, 0, 0, static_cast<std::int32_t>(image->width),
                      static_cast<std::int32_t>(image->height));
    wl_surface_commit(cursor_surface_);
    wl_pointer_set_cursor(pointer_, pointer_serial_, cursor_surface_, static_cast<std::int32_t>(image->hotspot_x),
                          static_cast<std::int32_t>(image->hotspot_y));
    shown_cursor_ = shape;
    shown_cursor_serial_ = pointer_serial_;
}

void wayland_platform::hide_cursor(native_window window) {
    if (pointer_ == nullptr || window != pointer_window_) return;
    wl_pointer_set_cursor(pointer_, pointer_serial_, nullptr, 0, 0);
    shown_cursor_.reset();
}

}  // namespace nevrane
