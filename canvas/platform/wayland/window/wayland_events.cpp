// The event queue on Wayland: the connection is read without blocking, its events dispatched to
// the listeners, which call the canvas's neutral events in order; held keys repeat here.
#include "canvas/platform/wayland/wayland_platform.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace nevrane {

void wayland_platform::connection_lost() {
    std::fputs("window.canvas: lost the connection to the Wayland compositor\n", stderr);
    std::fflush(stderr);
    // Static destructors and the driver's exit hooks would talk to the dead connection.
    std::_Exit(1);
}

void wayland_platform::dispatch_pending() {
    if (wl_display_dispatch_pending(display_) < 0) connection_lost();
}

void wayland_platform::read_connection(int timeout_milliseconds) {
    // Events already queued are dispatched first: prepare_read refuses while there are any.
    while (wl_display_prepare_read(display_) != 0) dispatch_pending();
    if (wl_display_flush(display_) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(display_);
        connection_lost();
    }
    pollfd connection{wl_display_get_fd(display_), POLLIN, 0};
    if (poll(&connection, 1, timeout_milliseconds) > 0 && (connection.revents & (POLLIN | POLLERR | POLLHUP)) != 0) {
        if (wl_display_read_events(display_) < 0) connection_lost();
    } else {
        wl_display_cancel_read(display_);
    }
    dispatch_pending();
}

bool wayland_platform::dispatch_next_event() {
    if (display_ == nullptr) return false;
    if (session_services_) session_services_->poll();
    run_key_repeat();
    // Every drawing call pumps; reading the socket for each of a thousand calls per frame would
    // cost more than the drawing.
    constexpr auto kInterval = std::chrono::microseconds(500);
    const auto now = std::chrono::steady_clock::now();
    if (now - last_connection_check_ < kInterval) return false;
    last_connection_check_ = now;
    const int dispatched = wl_display_dispatch_pending(display_);
    if (dispatched < 0) connection_lost();
    if (dispatched > 0) return true;
    read_connection(0);
    return false;
}

void wayland_platform::sleep_milliseconds(int milliseconds) {
    if (milliseconds <= 0) return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    if (display_ == nullptr) {
        timespec request{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
        timespec remaining{};
        while (nanosleep(&request, &remaining) != 0 && errno == EINTR) request = remaining;
        return;
    }
    // The wait serves the connection: each event is handled as it arrives, and a held key
    // repeats on time.
    for (;;) {
        if (session_services_) session_services_->poll();
        run_key_repeat();
        const auto now = std::chrono::steady_clock::now();
        auto wake = deadline;
        if (repeat_.active) wake = std::min(wake, repeat_.next);
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(wake - now);
        if (now >= deadline) {
            read_connection(0);
            return;
        }
        read_connection(static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
    }
}

}  // namespace nevrane
