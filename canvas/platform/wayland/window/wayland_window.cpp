// Toplevel windows on Wayland: made, configured, shown, minimised and destroyed.
#include "canvas/platform/wayland/wayland_platform.h"

#include <algorithm>

namespace nevrane {

namespace {

// Compositors and scripts find canvas windows by their class, as on X11.
constexpr const char* kOpaqueClass = "ovra_window_input_canvas_window";
constexpr const char* kTranslucentClass = "ovra_window_input_canvas_translucent_window";

// How long a new window waits for the compositor's first configure.
constexpr int kConfigureRoundtrips = 50;

// The data pointer is the platform object passed to each add_listener call, not a window's state.
// The handlers find the window again through windows_, so an event for a window already forgotten
// finds nothing and is dropped.
wayland_platform& Backend(void* data) { return *static_cast<wayland_platform*>(data); }

const wl_surface_listener kSurfaceListener = {
    [](void* data, wl_surface* surface, wl_output* output) { Backend(data).on_surface_output(surface, output, true); },
    [](void* data, wl_surface* surface, wl_output* output) { Backend(data).on_surface_output(surface, output, false); },
};

const xdg_surface_listener kShellSurfaceListener = {
    [](void* data, xdg_surface* surface, std::uint32_t serial) { Backend(data).on_surface_configure(surface, serial); },
};

// The handlers are matched by position to the events configure, close, configure_bounds and
// wm_capabilities. The last two need no reaction but still have empty handlers, because libwayland
// aborts when an event arrives for a null one.
const xdg_toplevel_listener kToplevelListener = {
    [](void* data, xdg_toplevel* toplevel, std::int32_t width, std::int32_t height, wl_array* states) {
        Backend(data).on_toplevel_configure(toplevel, width, height, states);
    },
    [](void* data, xdg_toplevel* toplevel) { Backend(data).on_toplevel_close(toplevel); },
    [](void*, xdg_toplevel*, std::int32_t, std::int32_t) {},
    [](void*, xdg_toplevel*, wl_array*) {},
};

const zxdg_toplevel_decoration_v1_listener kDecorationListener = {
    [](void* data, zxdg_toplevel_decoration_v1* decoration, std::uint32_t mode) {
        Backend(data).on_decoration_mode(decoration, mode);
    },
};

}  // namespace

// Null for none and for a handle whose window is gone. The pointer is good only until the entry is
// erased, and a call into the program may do that, so code that goes on using the state after such
// a call looks it up again first.
wayland_window_state* wayland_platform::state_of(native_window window) {
    const auto found = windows_.find(static_cast<std::uintptr_t>(window));
    return found == windows_.end() ? nullptr : &found->second;
}

native_window wayland_platform::window_of(wl_surface* surface) const {
    if (surface == nullptr) return native_window::none;
    for (const auto& entry : windows_) {
        if (entry.second.surface == surface) return static_cast<native_window>(entry.first);
    }
    return native_window::none;
}

// One lookup serves the toplevel, shell surface and decoration events by comparing addresses
// alone. Null is refused first, since a window without a decoration object holds null there and
// would match it.
native_window wayland_platform::window_of_toplevel(const void* object) const {
    if (object == nullptr) return native_window::none;
    for (const auto& entry : windows_) {
        const wayland_window_state& state = entry.second;
        if (state.toplevel == object || state.shell_surface == object || state.decoration == object) {
            return static_cast<native_window>(entry.first);
        }
    }
    return native_window::none;
}

// Builds the state in a local, creates the protocol objects, stores the state in windows_, and
// only then commits and waits for the first configure. The listeners search windows_, so the entry
// has to exist before any event is dispatched. Returns none without a connection or when no
// configure comes.
native_window wayland_platform::create_window(const window_creation& creation) {
    if (display_ == nullptr) return native_window::none;
    wayland_window_state state;
    state.kind = creation.kind;
    // The program asks in physical pixels. Until the compositor says which outputs the window is
    // on, the largest output scale is the guess (the only one with one output); a wrong guess is
    // corrected, with its resize, when the window enters its output.
    state.scale = largest_output_scale();
    // The size goes to logical units and back, so the frame holds a size the scale can show: 801
    // pixels at scale 240 give 401 logical units and a frame of 802. A requested side of zero or
    // less counts as 1.
    state.width = wayland_logical_length(std::max(creation.client_width, 1), state.scale);
    state.height = wayland_logical_length(std::max(creation.client_height, 1), state.scale);
    state.frame_width = wayland_physical_length(state.width, state.scale);
    state.frame_height = wayland_physical_length(state.height, state.scale);
    // The limits stay in physical pixels and are converted with the scale of the moment at each
    // configure, so they still hold after a change of scale.
    state.min_width = creation.min_width;
    state.min_height = creation.min_height;
    state.max_width = creation.max_width;
    state.max_height = creation.max_height;
    // Each object is made from the one before it: surface, shell surface, toplevel. forget_window
    // destroys them in the opposite order.
    state.surface = wl_compositor_create_surface(compositor_);
    wl_surface_add_listener(state.surface, &kSurfaceListener, this);
    state.shell_surface = xdg_wm_base_get_xdg_surface(wm_base_, state.surface);
    xdg_surface_add_listener(state.shell_surface, &kShellSurfaceListener, this);
    state.toplevel = xdg_surface_get_toplevel(state.shell_surface);
    xdg_toplevel_add_listener(state.toplevel, &kToplevelListener, this);
    xdg_toplevel_set_title(state.toplevel, creation.title.c_str());
    xdg_toplevel_set_app_id(state.toplevel,
                            creation.kind == window_kind::translucent ? kTranslucentClass : kOpaqueClass);
    if (creation.owner != native_window::none) {
        if (const wayland_window_state* owner = state_of(creation.owner)) {
            xdg_toplevel_set_parent(state.toplevel, owner->toplevel);
        }
    }
    apply_size_limits(state);
    // Comes before apply_surface_size, which chooses between a viewport and an integer buffer
    // scale by whether this call made a viewport.
    create_fractional_scale(state);
    if (decoration_manager_ != nullptr) {
        // A window with the canvas's caption or with no frame at all asks to draw its own; one
        // with the system's frame asks the compositor for it. The compositor decides, and may
        // insist on its own.
        const bool own = creation.canvas_chrome || !creation.system_frame;
        state.decoration = zxdg_decoration_manager_v1_get_toplevel_decoration(decoration_manager_, state.toplevel);
        zxdg_toplevel_decoration_v1_add_listener(state.decoration, &kDecorationListener, this);
        zxdg_toplevel_decoration_v1_set_mode(state.decoration, own ? ZXDG_TOPLEVEL_DECORATION_V1_MODE_CLIENT_SIDE
                                                                   : ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
    }
    const std::uintptr_t id = next_window_++;
    // The map holds a copy. From here on only `stored` may be used, because configure events
    // change the entry in the map and the local would never see `configured` become true.
    auto& stored = windows_.emplace(id, state).first->second;
    // The frame size was computed above from the same lengths and scale, so this sets the buffer
    // scale or the viewport but reports no resize for a window the caller doesn't know yet.
    apply_surface_size(static_cast<native_window>(id), stored);
    // A commit without a buffer asks for the first configure; xdg-shell forbids attaching a buffer
    // before that configure is acknowledged.
    wl_surface_commit(stored.surface);
    if (!await_configure(stored)) {
        // Torn down without OnWindowDestroyed, as the caller never received this handle.
        forget_window(static_cast<native_window>(id));
        return native_window::none;
    }
    return static_cast<native_window>(id);
}

// Counts round trips rather than time, and makes none if the window is already configured. A round
// trip dispatches the events of every object on the main queue, so handlers for other windows, and
// the program's callbacks, can run in here.
bool wayland_platform::await_configure(wayland_window_state& state) {
    for (int i = 0; i < kConfigureRoundtrips && !state.configured; ++i) {
        if (wl_display_roundtrip(display_) < 0) connection_lost();
    }
    return state.configured;
}

// Only records what the compositor proposes. The xdg_surface configure that ends the sequence
// applies it in on_surface_configure.
void wayland_platform::on_toplevel_configure(xdg_toplevel* toplevel, std::int32_t width, std::int32_t height,
                                             wl_array* states) {
    wayland_window_state* state = state_of(window_of_toplevel(toplevel));
    if (state == nullptr) return;
    state->pending_width = width;
    state->pending_height = height;
    // The array lists only the states that hold, so one missing from it must read as false, not
    // keep its earlier value.
    state->pending_maximized = false;
    state->pending_activated = false;
    state->pending_fullscreen = false;
    // The array's size is in bytes: 8 bytes are two states.
    const std::size_t count = states != nullptr ? states->size / sizeof(std::uint32_t) : 0;
    const auto* values = count != 0 ? static_cast<const std::uint32_t*>(states->data) : nullptr;
    for (std::size_t i = 0; i < count; ++i) {
        if (values[i] == XDG_TOPLEVEL_STATE_MAXIMIZED) state->pending_maximized = true;
        if (values[i] == XDG_TOPLEVEL_STATE_ACTIVATED) state->pending_activated = true;
        if (values[i] == XDG_TOPLEVEL_STATE_FULLSCREEN) state->pending_fullscreen = true;
    }
}

// Applies the recorded proposal in a fixed order: acknowledge, settle the size, resize, then
// report focus and activation. The size comes from the compositor if it is positive, otherwise
// from the one saved before fullscreen, otherwise from the current one.
void wayland_platform::on_surface_configure(xdg_surface* shell_surface, std::uint32_t serial) {
    const native_window window = window_of_toplevel(shell_surface);
    wayland_window_state* state = state_of(window);
    if (state == nullptr) return;
    xdg_surface_ack_configure(shell_surface, serial);
    state->configured = true;
    state->maximized = state->pending_maximized;
    // A zero size leaves the size to the client: the canvas keeps the one it has, or goes back
    // to the one it had before fullscreen.
    const bool windowed = !state->pending_fullscreen && !state->fullscreen;
    const bool back_from_fullscreen = windowed && state->windowed_width > 0;
    // With a proposed width of 0, a current width of 1920 and a saved one of 800, a window back
    // from fullscreen becomes 800 wide; with nothing saved it stays at 1920. The height is chosen
    // separately in the same way.
    int width = state->pending_width > 0 ? state->pending_width
                : back_from_fullscreen   ? state->windowed_width
                                         : state->width;
    int height = state->pending_height > 0 ? state->pending_height
                 : back_from_fullscreen    ? state->windowed_height
                                           : state->height;
    // The saved size is used once. Left in place, it would undo a later resize at the next
    // configure that proposes zero.
    if (windowed) state->windowed_width = state->windowed_height = 0;
    // Outside maximised and fullscreen the size is the client's to choose: it keeps its limits
    // even where the compositor (a tiling one) offers a size beyond them.
    if (!state->pending_fullscreen && !state->pending_maximized) {
        // A minimum of 800 pixels at scale 180 becomes 533 logical units, because 533 × 1.5 =
        // 799.5 rounds to 800. A limit of 0 stays 0, meaning none.
        width = limited_side(width, wayland_logical_minimum(state->min_width, state->scale),
                             wayland_logical_maximum(state->max_width, state->scale));
        height = limited_side(height, wayland_logical_minimum(state->min_height, state->scale),
                              wayland_logical_maximum(state->max_height, state->scale));
    }
    state->width = width;
    state->height = height;
    apply_surface_size(window, *state);
    // The resize may have run program code that destroyed the window. Only the pointers are
    // compared, so a dead state is not read.
    if (state_of(window) != state) return;
    if (state->pending_activated != state->activated) {
        // Stored before the callback, so that the scan of windows_ below counts this window's new
        // state. Nothing after the callback reads `state`, which may be gone by then.
        state->activated = state->pending_activated;
        OnWindowFocus(window, state->activated);
        // Activation is the application's when any of its toplevels is active.
        bool any_active = false;
        for (const auto& entry : windows_) any_active = any_active || entry.second.activated;
        if (any_active != application_active_) {
            // When focus moves from window A to B and B's configure comes first, one window is
            // active throughout and nothing is reported. If A's comes first, the program sees
            // deactivated and then activated.
            application_active_ = any_active;
            OnLifecycle(window, any_active ? lifecycle_kind::activated : lifecycle_kind::deactivated);
        }
    }
}

// A request only: nothing is torn down here, and the window lives on until destroy_window is
// called.
void wayland_platform::on_toplevel_close(xdg_toplevel* toplevel) {
    const native_window window = window_of_toplevel(toplevel);
    if (window != native_window::none) OnWindowCloseRequested(window);
}

void wayland_platform::on_decoration_mode(zxdg_toplevel_decoration_v1* decoration, std::uint32_t mode) {
    wayland_window_state* state = state_of(window_of_toplevel(decoration));
    if (state == nullptr) return;
    state->server_side_decorations = mode == ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE;
}

// Keeps the set of outputs the window is on, from which announce_scale takes the largest scale
// unless the compositor has sent a preferred one. A window across outputs of scale 1 and 2 reports
// 192 dpi, and 96 once it has left the second.
void wayland_platform::on_surface_output(wl_surface* surface, wl_output* output, bool entered) {
    const native_window window = window_of(surface);
    wayland_window_state* state = state_of(window);
    if (state == nullptr || outputs_.count(output) == 0) return;
    if (entered) {
        state->outputs.insert(output);
    } else {
        state->outputs.erase(output);
    }
    announce_scale(window, *state);
}

void wayland_platform::destroy_window(native_window window) {
    if (state_of(window) == nullptr) return;
    // Called while the window still exists, so the program can use the handle one last time. It
    // may also destroy the window itself, hence the second lookup.
    OnWindowDestroyed(window);
    if (state_of(window) == nullptr) return;
    forget_window(window);
    wl_display_flush(display_);
}

// Releases all that belongs to the window without telling the program: first the input roles that
// need its state, then the EGL objects, then the Wayland objects, and last the members that still
// name its handle.
void wayland_platform::forget_window(native_window window) {
    wayland_window_state* state = state_of(window);
    if (state == nullptr) return;
    forget_clipboard_window(window);
    if (lock_window_ == window) unclip_cursor();
    std::erase_if(contacts_, [window](const auto& entry) { return entry.second.window == window; });
    if (raw_window_ == window) unregister_raw_mouse();
    drop_windows_.erase(window);
    if (drag_window_ == window) drag_window_ = native_window::none;
    if (state->egl_surface != EGL_NO_SURFACE) {
        // EGL puts off destroying a surface that is current, which would leave it alive after its
        // wl_egl_window is gone. Unbinding first makes the destruction take effect now; the
        // context is no longer current afterwards.
        if (eglGetCurrentSurface(EGL_DRAW) == state->egl_surface) {
            eglMakeCurrent(egl_display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        }
        eglDestroySurface(egl_display_, state->egl_surface);
    }
    if (state->egl_window != nullptr) wl_egl_window_destroy(state->egl_window);
    // A hidden window may still have a callback outstanding. Once the proxy is destroyed,
    // on_frame_done is not called for it.
    if (state->frame_callback != nullptr) wl_callback_destroy(state->frame_callback);
    // The decoration has to go before its toplevel, the toplevel before its shell surface, and
    // that before the wl_surface; the protocols treat the wrong order as an error.
    if (state->decoration != nullptr) zxdg_toplevel_decoration_v1_destroy(state->decoration);
    if (state->viewport != nullptr) wp_viewport_destroy(state->viewport);
    if (state->fractional_scale != nullptr) wp_fractional_scale_v1_destroy(state->fractional_scale);
    xdg_toplevel_destroy(state->toplevel);
    xdg_surface_destroy(state->shell_surface);
    wl_surface_destroy(state->surface);
    // `state` dangles from here on, so the lines below compare only the handle.
    windows_.erase(static_cast<std::uintptr_t>(window));
    if (keyboard_window_ == window) {
        keyboard_window_ = native_window::none;
        repeat_.active = false;
    }
    if (pointer_window_ == window) pointer_window_ = native_window::none;
    if (text_input_window_ == window) {
        text_input_window_ = native_window::none;
        composing_ = false;
    }
    if (capture_ == window) capture_ = native_window::none;
    if (last_caption_window_ == window) last_caption_window_ = native_window::none;
    if (session_window_ == window) unregister_session_notifications(window);
}

// A surface appears with its first buffer, not by a request, so `mapped` records what the program
// asked for. Showing a shown window or hiding a hidden one changes nothing and sends no second
// OnWindowShown.
void wayland_platform::show_window(native_window window, show_command command) {
    wayland_window_state* state = state_of(window);
    if (state == nullptr) return;
    switch (command) {
        case show_command::normal:
        case show_command::restore:
            // Only restore leaves the maximised state; normal shows the window as it is. The flag
            // itself changes when the compositor's configure arrives.
            if (command == show_command::restore && state->maximized) xdg_toplevel_unset_maximized(state->toplevel);
            if (!state->mapped) {
                // A surface unmapped by a null buffer starts over with an empty commit and waits
                // for its configure; the next swap maps it.
                if (!state->configured) {
                    wl_surface_commit(state->surface);
                    await_configure(*state);
                }
                // Set before the callback, so a show_window called from inside it finds the window
                // already shown.
                state->mapped = true;
                OnWindowShown(window, true);
            }
            break;
        case show_command::hide:
            if (state->mapped) {
                wl_surface_attach(state->surface, nullptr, 0, 0);
                wl_surface_commit(state->surface);
                state->mapped = false;
                // Unmapping discards the configure the surface had. Clearing the flag makes the
                // next show, or present_layered, do the empty commit and wait again before a
                // buffer is attached.
                state->configured = false;
                OnWindowShown(window, false);
            }
            break;
        case show_command::minimize:
            // Wayland never tells a client that it is minimised: the canvas keeps drawing.
            xdg_toplevel_set_minimized(state->toplevel);
            break;
        case show_command::maximize:
            // Asked before the window is shown, so the configure that a hidden surface waits for
            // can already carry the maximised state.
            xdg_toplevel_set_maximized(state->toplevel);
            if (!state->mapped) show_window(window, show_command::normal);
            break;
    }
    wl_display_flush(display_);
}

void wayland_platform::update_window(native_window window) {
    // Lets the compositor act on what was asked, so the pump that follows sees its answers.
    if (state_of(window) != nullptr && wl_display_roundtrip(display_) < 0) connection_lost();
}

// Tells what the last configure said, not what was last asked: just after show_window with
// maximize it is still false until the answer is dispatched.
bool wayland_platform::window_maximized(native_window window) {
    const wayland_window_state* state = state_of(window);
    return state != nullptr && state->maximized;
}

bool wayland_platform::window_rect(native_window window, screen_rect& rect) {
    // A Wayland client never learns where its window is: the rectangle is the client area at
    // the surface's own origin.
    const wayland_window_state* state = state_of(window);
    if (state == nullptr) return false;
    rect = {0, 0, state->frame_width, state->frame_height};
    return true;
}

native_window wayland_platform::foreground_window() {
    // The compositor's active toplevel is in front, keyboard or not (a seat may have none).
    if (keyboard_window_ != native_window::none) return keyboard_window_;
    // Without keyboard focus, the first window whose last configure marked it activated is taken.
    for (const auto& entry : windows_) {
        if (entry.second.activated) return static_cast<native_window>(entry.first);
    }
    return native_window::none;
}

// False, with `point` untouched, while the pointer is over none of the windows. Fractions are
// rounded down: 10.5 logical at scale 180 is 15.75, so pixel 15.
bool wayland_platform::cursor_position(screen_point& point) {
    const wayland_window_state* state = state_of(pointer_window_);
    if (state == nullptr) return false;
    point = pointer_pixel(*state);
    return true;
}

bool wayland_platform::screen_to_client(native_window window, screen_point& point) {
    // Positions are the surface's own: the pointer's window is the only frame there is.
    static_cast<void>(point);
    // The point is left unchanged because cursor_position already gives it in the pixels of the
    // pointer's window. For any other window no conversion exists, so the answer is false.
    return state_of(window) != nullptr && window == pointer_window_;
}

// One services object serves all windows, and its events go to a single one: the first to
// register. Later calls for other windows change nothing while that one holds the role.
void wayland_platform::register_session_notifications(native_window window) {
    if (state_of(window) == nullptr) return;
    if (session_window_ == native_window::none) session_window_ = window;
    if (session_services_) return;
    // The handler reads session_window_ when an event comes, so the role can pass to another
    // window without a new object. Events that come while no window holds the role are dropped.
    session_services_ = std::make_unique<x11_session_services>([this](lifecycle_kind kind) {
        if (state_of(session_window_) != nullptr) OnLifecycle(session_window_, kind);
    });
}

// Passes the role to the first other window found in windows_, or to none when this was the last.
// The window is skipped explicitly because it may still be in the map; only forget_window erases
// it beforehand.
void wayland_platform::unregister_session_notifications(native_window window) {
    if (window != session_window_) return;
    session_window_ = native_window::none;
    for (const auto& entry : windows_) {
        if (static_cast<native_window>(entry.first) != window) {
            session_window_ = static_cast<native_window>(entry.first);
            break;
        }
    }
}

}  // namespace nevrane
