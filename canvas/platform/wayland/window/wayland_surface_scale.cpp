// Scaled outputs on Wayland: the canvas draws in physical pixels. On an output of integer scale
// the buffer is the logical size times the scale with that buffer scale; where the compositor
// offers fractional scales, the buffer is the rounded product and a viewport shows it at the
// logical size. The scale is reported as a dpi, as on X11 and Windows.
#include "canvas/platform/wayland/wayland_platform.h"

#include <algorithm>
#include <cmath>

namespace nevrane {

namespace {

wayland_platform& Backend(void* data) { return *static_cast<wayland_platform*>(data); }

const wp_fractional_scale_v1_listener kFractionalScaleListener = {
    [](void* data, wp_fractional_scale_v1* fractional_scale, std::uint32_t scale) {
        Backend(data).on_preferred_scale(fractional_scale, scale);
    },
};

// Far beyond any display; keeps a compositor's nonsense from sizing a buffer past what EGL takes.
constexpr std::uint32_t kLargestScale = 16 * kWaylandScaleUnit;

}  // namespace

void wayland_platform::create_fractional_scale(wayland_window_state& state) {
    if (fractional_scale_manager_ == nullptr || viewporter_ == nullptr) return;
    state.fractional_scale = wp_fractional_scale_manager_v1_get_fractional_scale(fractional_scale_manager_, state.surface);
    wp_fractional_scale_v1_add_listener(state.fractional_scale, &kFractionalScaleListener, this);
    state.viewport = wp_viewporter_get_viewport(viewporter_, state.surface);
}

void wayland_platform::on_preferred_scale(wp_fractional_scale_v1* fractional_scale, std::uint32_t scale) {
    for (auto& entry : windows_) {
        if (entry.second.fractional_scale != fractional_scale) continue;
        entry.second.preferred_scale = std::clamp(scale, 1u, kLargestScale);
        announce_scale(static_cast<native_window>(entry.first), entry.second);
        return;
    }
}

std::uint32_t wayland_platform::largest_output_scale() const {
    std::uint32_t scale = kWaylandScaleUnit;
    for (const auto& output : outputs_) scale = std::max(scale, wayland_scale_of_integer(output.second.scale));
    return scale;
}

void wayland_platform::announce_scale(native_window window, wayland_window_state& state) {
    std::uint32_t scale = kWaylandScaleUnit;
    if (state.preferred_scale != 0) {
        scale = state.preferred_scale;
    } else {
        for (wl_output* output : state.outputs) {
            const auto found = outputs_.find(output);
            if (found != outputs_.end()) scale = std::max(scale, wayland_scale_of_integer(found->second.scale));
        }
    }
    if (scale == state.scale) return;
    state.scale = scale;
    // As on Windows: the new dpi first, then the client size it brings.
    OnWindowScaleChanged(window, wayland_dpi_of_scale(scale));
    if (state_of(window) == &state) apply_surface_size(window, state);
}

void wayland_platform::apply_surface_size(native_window window, wayland_window_state& state) {
    const int width = wayland_physical_length(state.width, state.scale);
    const int height = wayland_physical_length(state.height, state.scale);
    if (state.viewport != nullptr) {
        wl_surface_set_buffer_scale(state.surface, 1);
        wp_viewport_set_destination(state.viewport, state.width, state.height);
    } else if (wl_compositor_get_version(compositor_) >= WL_SURFACE_SET_BUFFER_SCALE_SINCE_VERSION) {
        wl_surface_set_buffer_scale(state.surface, static_cast<std::int32_t>(state.scale / kWaylandScaleUnit));
    }
    if (width == state.frame_width && height == state.frame_height) return;
    state.frame_width = width;
    state.frame_height = height;
    if (state.egl_window != nullptr) wl_egl_window_resize(state.egl_window, width, height, 0, 0);
    OnWindowResized(window, width, height, state.maximized ? window_size_state::maximized : window_size_state::restored);
}

std::uint32_t wayland_platform::window_dpi(native_window window) {
    const wayland_window_state* state = state_of(window);
    return state != nullptr ? wayland_dpi_of_scale(state->scale) : 0;
}

screen_point wayland_platform::pointer_pixel(const wayland_window_state& state) {
    return {static_cast<std::int32_t>(std::floor(wayland_physical_position(state.pointer_x, state.scale))),
            static_cast<std::int32_t>(std::floor(wayland_physical_position(state.pointer_y, state.scale)))};
}

}  // namespace nevrane
