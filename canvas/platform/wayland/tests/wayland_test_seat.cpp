// A test-side client that gives sway's seat the devices tests drive: `pointer SECONDS` keeps a
// virtual pointer (so the seat has a pointer and sway's cursor commands reach clients) for that
// long, and moves it by the lines "motion DX DY" read from standard input (sway's own cursor
// commands move the cursor without driving its interactive moves and resizes); `input-method PREEDIT COMMIT` waits for a text input to be enabled, sends the pre-edit
// with its cursor at the end, then the commit, and exits 0 (2 when no text input was enabled
// within five seconds).
#include <wayland-client.h>

#include "input-method-unstable-v2-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct globals {
    wl_seat* seat = nullptr;
    zwlr_virtual_pointer_manager_v1* pointers = nullptr;
    zwp_input_method_manager_v2* input_methods = nullptr;
};

void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
    auto* found = static_cast<globals*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && found->seat == nullptr) {
        found->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
        found->pointers = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
    } else if (std::strcmp(interface, zwp_input_method_manager_v2_interface.name) == 0) {
        found->input_methods = static_cast<zwp_input_method_manager_v2*>(
            wl_registry_bind(registry, name, &zwp_input_method_manager_v2_interface, 1));
    }
    static_cast<void>(version);
}

void GlobalRemove(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener kRegistry = {Global, GlobalRemove};

// Dispatches events for the given time.
bool Serve(wl_display* display, std::chrono::milliseconds duration, const bool* until = nullptr) {
    const auto end = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < end && (until == nullptr || !*until)) {
        wl_display_flush(display);
        pollfd fd{wl_display_get_fd(display), POLLIN, 0};
        if (poll(&fd, 1, 20) > 0 && wl_display_dispatch(display) < 0) return false;
        if (wl_display_dispatch_pending(display) < 0) return false;
    }
    return true;
}

struct input_method_state {
    bool active = false;
    std::uint32_t done_count = 0;
};

const zwp_input_method_v2_listener kInputMethod = {
    [](void* data, zwp_input_method_v2*) { static_cast<input_method_state*>(data)->active = true; },
    [](void* data, zwp_input_method_v2*) { static_cast<input_method_state*>(data)->active = false; },
    [](void*, zwp_input_method_v2*, const char*, std::uint32_t, std::uint32_t) {},
    [](void*, zwp_input_method_v2*, std::uint32_t) {},
    [](void*, zwp_input_method_v2*, std::uint32_t, std::uint32_t) {},
    [](void* data, zwp_input_method_v2*) { ++static_cast<input_method_state*>(data)->done_count; },
    [](void*, zwp_input_method_v2*) {},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s pointer SECONDS | input-method PREEDIT COMMIT\n", argv[0]);
        return 64;
    }
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "no Wayland compositor\n");
        return 1;
    }
    globals found;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistry, &found);
    wl_display_roundtrip(display);
    if (found.seat == nullptr) return 1;
    const std::string command = argv[1];
    if (command == "pointer") {
        if (found.pointers == nullptr) return 1;
        zwlr_virtual_pointer_v1* pointer =
            zwlr_virtual_pointer_manager_v1_create_virtual_pointer(found.pointers, found.seat);
        std::printf("ready\n");
        std::fflush(stdout);
        const auto end = std::chrono::steady_clock::now() +
                         std::chrono::milliseconds(static_cast<long>(std::atof(argv[2]) * 1000));
        std::uint32_t time = 1;
        bool input_open = true;
        while (std::chrono::steady_clock::now() < end) {
            wl_display_flush(display);
            pollfd fds[2] = {{wl_display_get_fd(display), POLLIN, 0}, {0, static_cast<short>(input_open ? POLLIN : 0), 0}};
            if (poll(fds, 2, 20) <= 0) continue;
            if ((fds[0].revents & POLLIN) != 0 && wl_display_dispatch(display) < 0) break;
            if ((fds[1].revents & (POLLIN | POLLHUP)) == 0) continue;
            char line[128] = {};
            if (std::fgets(line, sizeof line, stdin) == nullptr) {
                input_open = false;
                continue;
            }
            double dx = 0;
            double dy = 0;
            if (std::sscanf(line, "motion %lf %lf", &dx, &dy) == 2) {
                zwlr_virtual_pointer_v1_motion(pointer, time++, wl_fixed_from_double(dx), wl_fixed_from_double(dy));
                zwlr_virtual_pointer_v1_frame(pointer);
                wl_display_roundtrip(display);
                std::printf("done\n");
                std::fflush(stdout);
            }
        }
        zwlr_virtual_pointer_v1_destroy(pointer);
    } else if (command == "input-method" && argc >= 4) {
        if (found.input_methods == nullptr) return 1;
        input_method_state state;
        zwp_input_method_v2* method = zwp_input_method_manager_v2_get_input_method(found.input_methods, found.seat);
        zwp_input_method_v2_add_listener(method, &kInputMethod, &state);
        std::printf("ready\n");
        std::fflush(stdout);
        // Active once a text input of the focused client is enabled (and its done arrived).
        const std::uint32_t before = state.done_count;
        bool ready = false;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!ready && std::chrono::steady_clock::now() < end) {
            if (!Serve(display, std::chrono::milliseconds(20))) return 1;
            ready = state.active && state.done_count > before;
        }
        if (!ready) return 2;
        std::uint32_t serial = state.done_count;
        const auto length = static_cast<std::int32_t>(std::strlen(argv[2]));
        zwp_input_method_v2_set_preedit_string(method, argv[2], length, length);
        zwp_input_method_v2_commit(method, serial);
        wl_display_roundtrip(display);
        Serve(display, std::chrono::milliseconds(300));
        serial = state.done_count;
        zwp_input_method_v2_commit_string(method, argv[3]);
        zwp_input_method_v2_commit(method, serial);
        wl_display_roundtrip(display);
        Serve(display, std::chrono::milliseconds(100));
        zwp_input_method_v2_destroy(method);
    } else {
        return 64;
    }
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
