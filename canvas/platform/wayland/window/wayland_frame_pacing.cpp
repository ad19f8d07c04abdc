// Swap pacing on Wayland. EGL's own swap interval stays 0: with 1, eglSwapBuffers waits for the
// compositor's frame callback, which a compositor sends only while it shows the window, so the
// program of a hidden window (another workspace, minimised) would stop inside the swap. The
// backend asks for the callback itself with each swap and waits for it before the next one, for
// a bounded time.
#include "canvas/platform/wayland/wayland_platform.h"

#include <poll.h>

#include <cerrno>

namespace nevrane {

namespace {

// Longer than the refresh of slow outputs (30 Hz: 33 ms) and a busy compositor's late callback,
// so a shown window stays paced by the compositor; short enough that a hidden window's loop still
// runs about 20 times a second (its timers, input and animations carry on).
constexpr auto kFrameWait = std::chrono::milliseconds(50);

const wl_callback_listener kFrameListener = {
    [](void* data, wl_callback* callback, std::uint32_t) {
        static_cast<wayland_platform*>(data)->on_frame_done(callback);
    },
};

}  // namespace

void wayland_platform::on_frame_done(wl_callback* callback) {
    for (auto& entry : windows_) {
        if (entry.second.frame_callback == callback) entry.second.frame_callback = nullptr;
    }
    wl_callback_destroy(callback);
}

void wayland_platform::request_frame(wayland_window_state& state) {
    // A callback still outstanding (the window is hidden) serves for this swap too: asking again
    // would pile up callbacks the compositor keeps until it shows the window.
    if (state.swap_interval <= 0 || state.frame_callback != nullptr) return;
    if (frame_queue_ == nullptr) frame_queue_ = wl_display_create_queue(display_);
    if (frame_queue_ == nullptr) return;
    state.frame_callback = wl_surface_frame(state.surface);
    // On a queue of its own, before the request leaves: waiting for it dispatches no other event,
    // so nothing reaches the program from inside a swap.
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(state.frame_callback), frame_queue_);
    wl_callback_add_listener(state.frame_callback, &kFrameListener, this);
}

void wayland_platform::await_frame(native_window window) {
    const auto deadline = std::chrono::steady_clock::now() + kFrameWait;
    for (;;) {
        const wayland_window_state* state = state_of(window);
        if (state == nullptr || state->frame_callback == nullptr) return;
        while (wl_display_prepare_read_queue(display_, frame_queue_) != 0) {
            if (wl_display_dispatch_queue_pending(display_, frame_queue_) < 0) connection_lost();
        }
        if (state->frame_callback == nullptr) {
            wl_display_cancel_read(display_);
            return;
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            wl_display_cancel_read(display_);
            return;
        }
        if (wl_display_flush(display_) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(display_);
            connection_lost();
        }
        // Events of other objects read here wait in the main queue for the next pump.
        pollfd connection{wl_display_get_fd(display_), POLLIN, 0};
        if (poll(&connection, 1, static_cast<int>(left.count())) > 0 &&
            (connection.revents & (POLLIN | POLLERR | POLLHUP)) != 0) {
            if (wl_display_read_events(display_) < 0) connection_lost();
        } else {
            wl_display_cancel_read(display_);
        }
        if (wl_display_dispatch_queue_pending(display_, frame_queue_) < 0) connection_lost();
    }
}

}  // namespace nevrane
