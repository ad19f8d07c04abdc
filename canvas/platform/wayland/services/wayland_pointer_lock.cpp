// The pointer lock on Wayland: pointer-constraints locks the pointer where it is (the cursor
// stays inside the window by never moving) and relative-pointer reports the unaccelerated motion,
// summed exactly: fractions of a pixel are carried to the next event.
#include "canvas/platform/wayland/wayland_platform.h"

#include <cmath>
#include <utility>

namespace nevrane {

namespace {

wayland_platform& Backend(void* data) { return *static_cast<wayland_platform*>(data); }

const zwp_relative_pointer_v1_listener kRelativeListener = {
    [](void* data, zwp_relative_pointer_v1*, std::uint32_t, std::uint32_t, wl_fixed_t, wl_fixed_t, wl_fixed_t dx,
       wl_fixed_t dy) { Backend(data).on_relative_motion(wl_fixed_to_double(dx), wl_fixed_to_double(dy)); },
};

}  // namespace

bool wayland_platform::client_rect_on_screen(native_window window, screen_rect& area) {
    // The surface's own coordinates, the ones cursor_position answers in.
    return window_rect(window, area);
}

bool wayland_platform::clip_cursor(native_window window, const screen_rect&) {
    const wayland_window_state* state = state_of(window);
    if (state == nullptr || pointer_constraints_ == nullptr || pointer_ == nullptr) return false;
    if (locked_pointer_ != nullptr && lock_window_ == window) return true;
    unclip_cursor();
    locked_pointer_ = zwp_pointer_constraints_v1_lock_pointer(pointer_constraints_, state->surface, pointer_, nullptr,
                                                              ZWP_POINTER_CONSTRAINTS_V1_LIFETIME_PERSISTENT);
    lock_window_ = window;
    return true;
}

void wayland_platform::unclip_cursor() {
    if (locked_pointer_ != nullptr) zwp_locked_pointer_v1_destroy(locked_pointer_);
    locked_pointer_ = nullptr;
    lock_window_ = native_window::none;
}

bool wayland_platform::register_raw_mouse(native_window window) {
    if (state_of(window) == nullptr || relative_pointer_manager_ == nullptr) return false;
    raw_window_ = window;
    raw_remainder_x_ = 0.0;
    raw_remainder_y_ = 0.0;
    if (relative_pointer_ == nullptr && pointer_ != nullptr) {
        relative_pointer_ = zwp_relative_pointer_manager_v1_get_relative_pointer(relative_pointer_manager_, pointer_);
        zwp_relative_pointer_v1_add_listener(relative_pointer_, &kRelativeListener, this);
    }
    return true;
}

void wayland_platform::unregister_raw_mouse() {
    if (relative_pointer_ != nullptr) zwp_relative_pointer_v1_destroy(relative_pointer_);
    relative_pointer_ = nullptr;
    raw_window_ = native_window::none;
}

void wayland_platform::on_relative_motion(double dx, double dy) {
    if (state_of(raw_window_) == nullptr || !std::isfinite(dx) || !std::isfinite(dy)) return;
    // Whole pixels go out; what is left of a pixel waits for the next motion.
    raw_remainder_x_ += dx;
    raw_remainder_y_ += dy;
    const double whole_x = std::trunc(raw_remainder_x_);
    const double whole_y = std::trunc(raw_remainder_y_);
    raw_remainder_x_ -= whole_x;
    raw_remainder_y_ -= whole_y;
    if (whole_x == 0.0 && whole_y == 0.0) return;
    OnRawMotion(raw_window_, static_cast<std::int32_t>(whole_x), static_cast<std::int32_t>(whole_y));
}

void wayland_platform::pointer_devices_changed() {
    // The lock and the relative motion belong to the pointer object: a new one needs them anew.
    if (locked_pointer_ != nullptr) zwp_locked_pointer_v1_destroy(locked_pointer_);
    locked_pointer_ = nullptr;
    const native_window locked = std::exchange(lock_window_, native_window::none);
    if (relative_pointer_ != nullptr) zwp_relative_pointer_v1_destroy(relative_pointer_);
    relative_pointer_ = nullptr;
    if (pointer_ == nullptr) return;
    if (raw_window_ != native_window::none) register_raw_mouse(raw_window_);
    if (locked != native_window::none) clip_cursor(locked, {});
}

}  // namespace nevrane
