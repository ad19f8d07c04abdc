// What windows opened with options ask of the Wayland backend: size limits, the title,
// fullscreen and the swap interval.
#include "canvas/platform/wayland/wayland_platform.h"

#include <algorithm>

namespace nevrane {

void wayland_platform::apply_size_limits(const wayland_window_state& state) {
    // A fullscreen window takes the output's size whatever its limits say.
    // The limits are the program's, in physical pixels: told in logical units, on their side.
    const bool limited = !state.fullscreen;
    xdg_toplevel_set_min_size(state.toplevel, limited ? wayland_logical_minimum(state.min_width, state.scale) : 0,
                              limited ? wayland_logical_minimum(state.min_height, state.scale) : 0);
    xdg_toplevel_set_max_size(state.toplevel, limited ? wayland_logical_maximum(state.max_width, state.scale) : 0,
                              limited ? wayland_logical_maximum(state.max_height, state.scale) : 0);
}

int wayland_platform::limited_side(int side, int minimum, int maximum) {
    if (maximum > 0) side = std::min(side, maximum);
    return std::max(side, minimum);
}

void wayland_platform::set_window_title(native_window window, const std::string& title) {
    const wayland_window_state* state = state_of(window);
    if (state == nullptr) return;
    xdg_toplevel_set_title(state->toplevel, title.c_str());
    wl_display_flush(display_);
}

bool wayland_platform::set_fullscreen(native_window window, bool fullscreen) {
    wayland_window_state* state = state_of(window);
    if (state == nullptr) return false;
    if (state->fullscreen == fullscreen) return true;
    state->fullscreen = fullscreen;
    if (fullscreen) {
        // Leaving fullscreen, a compositor may leave the size to the client: the window's own.
        state->windowed_width = state->width;
        state->windowed_height = state->height;
    }
    apply_size_limits(*state);
    if (fullscreen) {
        xdg_toplevel_set_fullscreen(state->toplevel, nullptr);
    } else {
        xdg_toplevel_unset_fullscreen(state->toplevel);
    }
    if (!state->mapped) show_window(window, show_command::normal);
    // The configure that follows resizes the window; the caller's pump takes it.
    wl_display_flush(display_);
    return true;
}

bool wayland_platform::set_swap_interval(native_surface surface, int interval) {
    wayland_window_state* state = state_of(surface);
    if (state == nullptr || state->egl_surface == EGL_NO_SURFACE) return false;
    // Applied by the backend's own pacing of swaps (wayland_frame_pacing.cpp), not by EGL's.
    state->swap_interval = std::max(interval, 0);
    return true;
}

}  // namespace nevrane
