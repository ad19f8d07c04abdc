// A test-side client that gives sway's seat the devices tests drive: `pointer SECONDS` keeps a
// virtual pointer (so the seat has a pointer and sway's cursor commands reach clients) for that
// long, and moves it by the lines "motion DX DY" read from standard input (sway's own cursor
// commands move the cursor without driving its interactive moves and resizes); `input-method PREEDIT COMMIT` waits for a text input to be enabled, sends the pre-edit
// with its cursor at the end, then the commit, and exits 0 (2 when no text input was enabled
// within five seconds); `drag TYPE FILE` shows a window, starts a drag of the file's bytes as
// TYPE when it is pressed, prints "dragging", and once the drag ends prints "accepted 0|1" (a
// target took the type) and "finished 0|1" (the target finished the drop).
#include <wayland-client.h>

#include "input-method-unstable-v2-client-protocol.h"
#include "xdg-shell-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Filled by Global while main waits in its first roundtrip, then only read. A pointer still null
// afterwards means the compositor did not announce that interface, so each command checks the ones
// it needs before using them.
struct globals {
    wl_seat* seat = nullptr;
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    xdg_wm_base* wm_base = nullptr;
    wl_data_device_manager* data = nullptr;
    zwlr_virtual_pointer_manager_v1* pointers = nullptr;
    zwp_input_method_manager_v2* input_methods = nullptr;
};

// Runs once for each global the compositor announces and binds those the commands use, storing the
// proxies in the globals passed as listener data. Interfaces that match no branch are ignored.
void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
    auto* found = static_cast<globals*>(data);
    // With several seats the first one announced is kept; the null check stops a later seat from
    // replacing it.
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && found->seat == nullptr) {
        found->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 5));
    } else if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
        found->compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
        found->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
        found->wm_base = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
    } else if (std::strcmp(interface, wl_data_device_manager_interface.name) == 0) {
        // Version 3 brings wl_data_source_set_actions and the drag's finished event, and Drag
        // relies on both.
        found->data =
            static_cast<wl_data_device_manager*>(wl_registry_bind(registry, name, &wl_data_device_manager_interface, 3));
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
    // The deadline is looked at between polls, so a call can run over by about one 20 ms poll.
    // Reaching the deadline and `until` turning true both return true; false means the connection
    // failed.
    const auto end = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < end && (until == nullptr || !*until)) {
        // Requests are only queued on the client side, so they are flushed before waiting;
        // otherwise the compositor might never see the request whose answer is awaited.
        wl_display_flush(display);
        pollfd fd{wl_display_get_fd(display), POLLIN, 0};
        if (poll(&fd, 1, 20) > 0 && wl_display_dispatch(display) < 0) return false;
        // Handles events that are already queued, for which the socket would not become readable
        // again. It never blocks.
        if (wl_display_dispatch_pending(display) < 0) return false;
    }
    return true;
}

// done_count is more than a statistic: the protocol wants the number of done events received so
// far as the serial of each input method commit.
struct input_method_state {
    bool active = false;
    std::uint32_t done_count = 0;
};

// The entries follow the protocol's event order: activate, deactivate, surrounding text, change
// cause, content type, done, unavailable. Activation is only announced state until the done event
// that follows it, which is why main looks at both fields.
const zwp_input_method_v2_listener kInputMethod = {
    [](void* data, zwp_input_method_v2*) { static_cast<input_method_state*>(data)->active = true; },
    [](void* data, zwp_input_method_v2*) { static_cast<input_method_state*>(data)->active = false; },
    [](void*, zwp_input_method_v2*, const char*, std::uint32_t, std::uint32_t) {},
    [](void*, zwp_input_method_v2*, std::uint32_t) {},
    [](void*, zwp_input_method_v2*, std::uint32_t, std::uint32_t) {},
    [](void* data, zwp_input_method_v2*) { ++static_cast<input_method_state*>(data)->done_count; },
    [](void*, zwp_input_method_v2*) {},
};

// The drag source's side: its window, its pointer and the state of the drag.
struct drag_state {
    globals* found = nullptr;
    wl_surface* surface = nullptr;
    wl_data_device* device = nullptr;
    wl_data_source* source = nullptr;
    std::string type;
    std::string data;
    bool configured = false;
    bool started = false;
    bool accepted = false;
    bool ended = false;
    bool finished = false;
};

// Answers the compositor's pings, so that the window is not taken for one that hangs.
const xdg_wm_base_listener kWmBase = {
    [](void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); },
};

// The configure event has to be acknowledged before the commit that attaches the first buffer.
// `configured` releases the loop in Drag that waits for this.
const xdg_surface_listener kShellSurface = {
    [](void* data, xdg_surface* surface, std::uint32_t serial) {
        xdg_surface_ack_configure(surface, serial);
        static_cast<drag_state*>(data)->configured = true;
    },
};

const xdg_toplevel_listener kToplevel = {
    [](void*, xdg_toplevel*, std::int32_t, std::int32_t, wl_array*) {},
    [](void*, xdg_toplevel*) {},
    [](void*, xdg_toplevel*, std::int32_t, std::int32_t) {},
    [](void*, xdg_toplevel*, wl_array*) {},
};

// The entries are target, send, cancelled, drop performed, finished and action. The target event
// comes again as the drag moves on, with a null type when the type is not taken, so `accepted`
// holds the latest answer rather than whether one was ever positive.
const wl_data_source_listener kSource = {
    [](void* data, wl_data_source*, const char* type) { static_cast<drag_state*>(data)->accepted = type != nullptr; },
    [](void* data, wl_data_source*, const char*, std::int32_t fd) {
        const std::string& bytes = static_cast<drag_state*>(data)->data;
        std::size_t written = 0;
        // A pipe may take fewer bytes than offered, so writing goes on from where the last write
        // stopped. Since main ignores SIGPIPE, a reader that has gone away shows up as a failed
        // write and ends the loop.
        while (written < bytes.size()) {
            const ssize_t put = write(fd, bytes.data() + written, bytes.size() - written);
            if (put <= 0) break;
            written += static_cast<std::size_t>(put);
        }
        // The descriptor belongs to this side once the event arrives, and closing it is how the
        // reader learns that the data is complete.
        close(fd);
    },
    [](void* data, wl_data_source*) { static_cast<drag_state*>(data)->ended = true; },
    [](void*, wl_data_source*) {},
    [](void* data, wl_data_source*) {
        auto* state = static_cast<drag_state*>(data);
        state->finished = true;
        state->ended = true;
    },
    [](void*, wl_data_source*, std::uint32_t) {},
};

const wl_pointer_listener kPointer = {
    [](void*, wl_pointer*, std::uint32_t, wl_surface*, wl_fixed_t, wl_fixed_t) {},
    [](void*, wl_pointer*, std::uint32_t, wl_surface*) {},
    [](void*, wl_pointer*, std::uint32_t, wl_fixed_t, wl_fixed_t) {},
    [](void* data, wl_pointer*, std::uint32_t serial, std::uint32_t, std::uint32_t, std::uint32_t pressed) {
        auto* state = static_cast<drag_state*>(data);
        // Releases are skipped, and so are further presses: one run starts at most one drag.
        if (pressed == 0 || state->started) return;
        state->started = true;
        state->source = wl_data_device_manager_create_data_source(state->found->data);
        wl_data_source_add_listener(state->source, &kSource, state);
        // The type and the actions are set before start_drag, because the protocol does not allow
        // the actions to be set once the drag has begun.
        wl_data_source_offer(state->source, state->type.c_str());
        wl_data_source_set_actions(state->source, WL_DATA_DEVICE_MANAGER_DND_ACTION_COPY);
        // The serial must be that of the press just received, as the compositor ties the drag to
        // the button still held. The null surface means that the drag has no icon.
        wl_data_device_start_drag(state->device, state->source, state->surface, nullptr, serial);
        std::printf("dragging\n");
        // Standard output to a pipe is fully buffered, so without the flush a script waiting for
        // this line would not see it in time.
        std::fflush(stdout);
    },
    [](void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {},
    [](void*, wl_pointer*) {},
    [](void*, wl_pointer*, std::uint32_t) {},
    [](void*, wl_pointer*, std::uint32_t, std::uint32_t) {},
    [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},
    [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},
};

// A white buffer of the given size, from shared memory.
wl_buffer* WhiteBuffer(wl_shm* shm, int width, int height) {
    // Four bytes per XRGB8888 pixel: the 200 x 200 window has a stride of 800 bytes and a size of
    // 160000.
    const int stride = width * 4;
    const int size = stride * height;
    const int fd = memfd_create("drag-source", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, size) != 0) return nullptr;
    void* pixels = mmap(nullptr, static_cast<std::size_t>(size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) return nullptr;
    // All bits set is white in XRGB8888, whose fourth byte is ignored. The mapping is shared, so
    // the pixels stay in the memory file after munmap.
    std::memset(pixels, 0xFF, static_cast<std::size_t>(size));
    munmap(pixels, static_cast<std::size_t>(size));
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, size);
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's memory alive, and libwayland duplicated the descriptor when the
    // pool request was made, so both can be let go here. The caller gets the buffer.
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

// Returns 0 once the drag has ended in either way, 1 when a needed global is absent or the
// connection fails while waiting for the end, and 2 when no drag ended in time.
int Drag(wl_display* display, globals& found, const char* type, const char* path) {
    if (found.compositor == nullptr || found.shm == nullptr || found.wm_base == nullptr || found.data == nullptr) return 1;
    drag_state state;
    state.found = &found;
    state.type = type;
    // The whole file is read up front, since the send handler writes from memory. If it cannot be
    // opened the data stays empty and the drag is still offered.
    if (FILE* file = std::fopen(path, "rb")) {
        char buffer[65536];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) state.data.append(buffer, got);
        std::fclose(file);
    }
    xdg_wm_base_add_listener(found.wm_base, &kWmBase, nullptr);
    state.surface = wl_compositor_create_surface(found.compositor);
    xdg_surface* shell = xdg_wm_base_get_xdg_surface(found.wm_base, state.surface);
    xdg_surface_add_listener(shell, &kShellSurface, &state);
    xdg_toplevel* toplevel = xdg_surface_get_toplevel(shell);
    xdg_toplevel_add_listener(toplevel, &kToplevel, &state);
    xdg_toplevel_set_title(toplevel, "drag source");
    // This commit has no buffer on purpose: it asks for the first configure event, and attaching a
    // buffer before that event is a protocol error.
    wl_surface_commit(state.surface);
    while (!state.configured && wl_display_dispatch(display) >= 0) {
    }
    wl_buffer* buffer = WhiteBuffer(found.shm, 200, 200);
    wl_surface_attach(state.surface, buffer, 0, 0);
    wl_surface_damage(state.surface, 0, 0, 200, 200);
    wl_surface_commit(state.surface);
    // The device has to exist before the pointer listener is added, because the button handler
    // starts the drag on it.
    state.device = wl_data_device_manager_get_data_device(found.data, found.seat);
    wl_pointer* pointer = wl_seat_get_pointer(found.seat);
    wl_pointer_add_listener(pointer, &kPointer, &state);
    // Once the roundtrip returns, the compositor has handled the requests above, so "ready" is not
    // printed before it knows of the window's content and the pointer.
    wl_display_roundtrip(display);
    std::printf("ready\n");
    std::fflush(stdout);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!state.ended && std::chrono::steady_clock::now() < end) {
        // Short slices let the loop notice `ended` soon after the event instead of sleeping
        // through the rest of the 20 seconds.
        if (!Serve(display, std::chrono::milliseconds(20))) return 1;
    }
    std::printf("accepted %d\nfinished %d\n", state.accepted ? 1 : 0, state.finished ? 1 : 0);
    std::fflush(stdout);
    return state.ended ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s pointer SECONDS | input-method PREEDIT COMMIT | drag TYPE FILE\n", argv[0]);
        return 64;
    }
    // A drop target may stop reading what the drag offers.
    signal(SIGPIPE, SIG_IGN);
    // A null name makes libwayland take the display from the environment.
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "no Wayland compositor\n");
        return 1;
    }
    globals found;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistry, &found);
    // The globals are announced in answer to the registry request, so this roundtrip has to finish
    // before any field of `found` is tested.
    wl_display_roundtrip(display);
    if (found.seat == nullptr) return 1;
    const std::string command = argv[1];
    if (command == "pointer") {
        if (found.pointers == nullptr) return 1;
        zwlr_virtual_pointer_v1* pointer =
            zwlr_virtual_pointer_manager_v1_create_virtual_pointer(found.pointers, found.seat);
        std::printf("ready\n");
        std::fflush(stdout);
        // Fractions of a second count: "1.5" gives 1500 ms. Text that is not a number gives 0,
        // which ends the command at once.
        const auto end = std::chrono::steady_clock::now() +
                         std::chrono::milliseconds(static_cast<long>(std::atof(argv[2]) * 1000));
        // The timestamps need not be real time; a counter is enough to keep them increasing from
        // one motion to the next.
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
                // The end of standard input does not end the command: the virtual pointer has to
                // stay on the seat until the deadline.
                input_open = false;
                continue;
            }
            double dx = 0;
            double dy = 0;
            if (std::sscanf(line, "motion %lf %lf", &dx, &dy) == 2) {
                // Distances are relative and sent as 24.8 fixed point, so 10.5 travels as 2688.
                // The frame request closes the group of pointer events that belong together.
                zwlr_virtual_pointer_v1_motion(pointer, time++, wl_fixed_from_double(dx), wl_fixed_from_double(dy));
                zwlr_virtual_pointer_v1_frame(pointer);
                // "done" is printed only after the compositor has processed the motion, so a
                // script can wait for it before checking the result. Lines of another form get no
                // answer.
                wl_display_roundtrip(display);
                std::printf("done\n");
                std::fflush(stdout);
            }
        }
        zwlr_virtual_pointer_v1_destroy(pointer);
    } else if (command == "drag" && argc >= 4) {
        // The connection is closed right here, without the final roundtrip below, which could
        // dispatch events to listeners whose state went away with Drag's stack.
        const int status = Drag(display, found, argv[2], argv[3]);
        wl_display_disconnect(display);
        return status;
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
        // The cursor positions are byte offsets into the UTF-8 text, not characters: "né" has
        // length 3. Equal begin and end place a plain cursor there.
        const auto length = static_cast<std::int32_t>(std::strlen(argv[2]));
        zwp_input_method_v2_set_preedit_string(method, argv[2], length, length);
        // The pre-edit text is pending until this commit applies it.
        zwp_input_method_v2_commit(method, serial);
        wl_display_roundtrip(display);
        Serve(display, std::chrono::milliseconds(300));
        // The client may have answered the pre-edit with new state during the 300 ms, each time
        // raising the count, so the serial is read again rather than reused.
        serial = state.done_count;
        zwp_input_method_v2_commit_string(method, argv[3]);
        zwp_input_method_v2_commit(method, serial);
        wl_display_roundtrip(display);
        Serve(display, std::chrono::milliseconds(100));
        // Must come before the roundtrip at the end of main: `state` goes out of scope with this
        // block, and a destroyed proxy no longer calls its listener.
        zwp_input_method_v2_destroy(method);
    } else {
        // Reached for an unknown command, and for drag or input-method with only one argument,
        // which the count check at the top lets through.
        return 64;
    }
    // Lets the compositor process the last requests, such as the destroy of the pointer or input
    // method, before the connection closes.
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
