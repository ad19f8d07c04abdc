// Connecting to the compositor and binding its globals.
#include "canvas/platform/wayland/wayland_platform.h"

#include "canvas/platform/freetype/freetype_text_face.h"

#include <algorithm>
#include <cstring>

namespace nevrane {

namespace {

// The listeners below are registered with the platform's own address as data, so the object must
// not move while connected.
wayland_platform& Backend(void* data) { return *static_cast<wayland_platform*>(data); }

// libwayland keeps the pointer to a listener table instead of copying it, so these tables need
// static lifetime.
const wl_registry_listener kRegistryListener = {
    [](void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
        Backend(data).on_global(registry, name, interface, version);
    },
    [](void* data, wl_registry*, std::uint32_t name) { Backend(data).on_global_remove(name); },
};

const xdg_wm_base_listener kWmBaseListener = {
    [](void* data, xdg_wm_base*, std::uint32_t serial) { Backend(data).on_ping(serial); },
};

// Events without interest still get an empty function: libwayland aborts when an event arrives for
// a null entry.
const wl_seat_listener kSeatListener = {
    [](void* data, wl_seat*, std::uint32_t capabilities) { Backend(data).on_seat_capabilities(capabilities); },
    [](void*, wl_seat*, const char*) {},
};

// Outputs are bound at version 2 at most, so the last two entries, name and description from
// version 4, are not called.
const wl_output_listener kOutputListener = {
    [](void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, const char*,
       const char*, std::int32_t) {},
    [](void*, wl_output*, std::uint32_t, std::int32_t, std::int32_t, std::int32_t) {},
    [](void*, wl_output*) {},
    [](void* data, wl_output* output, std::int32_t scale) { Backend(data).on_output_scale(output, scale); },
    [](void*, wl_output*, const char*) {},
    [](void*, wl_output*, const char*) {},
};

template <typename Proxy>
Proxy* Bind(wl_registry* registry, std::uint32_t name, const wl_interface* interface, std::uint32_t offered,
            std::uint32_t wanted) {
    // Asking for more than the compositor offers is a protocol error, and asking for more than the
    // listeners know could bring events they have no entry for. A seat offered at 9 and wanted at
    // 7 is bound at 7; one offered at 5 is bound at 5.
    return static_cast<Proxy*>(wl_registry_bind(registry, name, interface, std::min(offered, wanted)));
}

}  // namespace

wayland_platform::wayland_platform() {
    // Until this succeeds the Wayland function pointers may be null, so nothing before it may call
    // them.
    if (!load_wayland_library(failure_)) return;
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        failure_ = "no Wayland compositor answers";
        return;
    }
    // A non-null display_ is what started() reports, so each failure path has to leave it null.
    display_ = display;
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &kRegistryListener, this);
    // The globals, then the seat's capabilities and the outputs' scales they announce.
    wl_display_roundtrip(display_);
    // The first roundtrip runs on_global, which only sends the bind requests; the bound objects
    // answer in the second. An output of scale 2 is still recorded with scale 1 after the first
    // and gets its 2 here.
    wl_display_roundtrip(display_);
    // Only these two globals are required. The others may stay null, so code using them has to
    // check.
    if (compositor_ == nullptr || wm_base_ == nullptr) {
        failure_ = "the Wayland compositor offers no xdg-shell windows";
        wl_display_disconnect(display_);
        // Also makes the destructor return at once, as the connection is already closed.
        display_ = nullptr;
    }
}

wayland_platform::~wayland_platform() {
    // Without a connection there is nothing to release, and the library's functions may not even
    // be loaded. The loop that follows ends only because forget_window removes the entry it is
    // given.
    if (display_ == nullptr) return;
    while (!windows_.empty()) forget_window(static_cast<native_window>(windows_.begin()->first));
    // A queue must outlive the proxies assigned to it, so the windows with their frame callbacks
    // go first.
    if (frame_queue_ != nullptr) wl_event_queue_destroy(frame_queue_);
    if (egl_display_ != EGL_NO_DISPLAY) {
        // A context that is still current is only marked for deletion by eglDestroyContext, so it
        // is released first.
        eglMakeCurrent(egl_display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        for (EGLContext context : contexts_) eglDestroyContext(egl_display_, context);
        eglTerminate(egl_display_);
    }
    release_keyboard_state();
    if (xkb_ != nullptr) xkb_context_unref(xkb_);
    // From here on, objects go before the managers and devices they were made from.
    if (locked_pointer_ != nullptr) zwp_locked_pointer_v1_destroy(locked_pointer_);
    if (relative_pointer_ != nullptr) zwp_relative_pointer_v1_destroy(relative_pointer_);
    if (pointer_constraints_ != nullptr) zwp_pointer_constraints_v1_destroy(pointer_constraints_);
    if (relative_pointer_manager_ != nullptr) zwp_relative_pointer_manager_v1_destroy(relative_pointer_manager_);
    if (cursor_surface_ != nullptr) wl_surface_destroy(cursor_surface_);
    // A theme can exist only if the optional cursor library was loaded, so its destroy function is
    // filled here.
    if (cursor_theme_ != nullptr) wl_cursor_theme_destroy(cursor_theme_);
    for (wl_buffer* buffer : layered_buffers_) wl_buffer_destroy(buffer);
    if (shm_ != nullptr) wl_shm_destroy(shm_);
    for (auto& offer : offer_types_) wl_data_offer_destroy(offer.first);
    if (clipboard_source_ != nullptr) wl_data_source_destroy(clipboard_source_);
    if (data_device_ != nullptr) wl_data_device_destroy(data_device_);
    if (data_device_manager_ != nullptr) wl_data_device_manager_destroy(data_device_manager_);
    if (text_input_ != nullptr) zwp_text_input_v3_destroy(text_input_);
    if (text_input_manager_ != nullptr) zwp_text_input_manager_v3_destroy(text_input_manager_);
    forget_tablets();
    if (tablet_manager_ != nullptr) zwp_tablet_manager_v2_destroy(tablet_manager_);
    if (touch_ != nullptr) wl_touch_destroy(touch_);
    if (keyboard_ != nullptr) wl_keyboard_destroy(keyboard_);
    if (pointer_ != nullptr) wl_pointer_destroy(pointer_);
    if (seat_ != nullptr) wl_seat_destroy(seat_);
    for (auto& output : outputs_) wl_output_destroy(output.first);
    if (decoration_manager_ != nullptr) zxdg_decoration_manager_v1_destroy(decoration_manager_);
    if (fractional_scale_manager_ != nullptr) wp_fractional_scale_manager_v1_destroy(fractional_scale_manager_);
    if (viewporter_ != nullptr) wp_viewporter_destroy(viewporter_);
    // Destroying the shell while one of its surfaces lives is a protocol error; the windows were
    // forgotten above.
    if (wm_base_ != nullptr) xdg_wm_base_destroy(wm_base_);
    if (compositor_ != nullptr) wl_compositor_destroy(compositor_);
    if (registry_ != nullptr) wl_registry_destroy(registry_);
    // Destroy requests are only buffered until now; the flush sends them before the socket closes.
    wl_display_flush(display_);
    wl_display_disconnect(display_);
}

// Globals arrive in no fixed order, during the constructor's first roundtrip or whenever one
// appears later. Except for outputs, the null checks keep the first global of each interface and
// ignore further ones. Objects needing two globals are attempted from both branches, so the create
// functions must cope with the other one still being null.
void wayland_platform::on_global(wl_registry* registry, std::uint32_t name, const char* interface,
                                 std::uint32_t version) {
    if (std::strcmp(interface, wl_compositor_interface.name) == 0 && compositor_ == nullptr) {
        // Surfaces inherit this version: setting a buffer scale needs 3, damage in buffer
        // coordinates needs 4.
        compositor_ = Bind<wl_compositor>(registry, name, &wl_compositor_interface, version, 4);
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0 && wm_base_ == nullptr) {
        wm_base_ = Bind<xdg_wm_base>(registry, name, &xdg_wm_base_interface, version, 2);
        xdg_wm_base_add_listener(wm_base_, &kWmBaseListener, this);
    } else if (std::strcmp(interface, zxdg_decoration_manager_v1_interface.name) == 0 &&
               decoration_manager_ == nullptr) {
        decoration_manager_ =
            Bind<zxdg_decoration_manager_v1>(registry, name, &zxdg_decoration_manager_v1_interface, version, 1);
    } else if (std::strcmp(interface, zwp_text_input_manager_v3_interface.name) == 0 &&
               text_input_manager_ == nullptr) {
        text_input_manager_ =
            Bind<zwp_text_input_manager_v3>(registry, name, &zwp_text_input_manager_v3_interface, version, 1);
        create_text_input();
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0 && shm_ == nullptr) {
        shm_ = Bind<wl_shm>(registry, name, &wl_shm_interface, version, 1);
    } else if (std::strcmp(interface, zwp_pointer_constraints_v1_interface.name) == 0 &&
               pointer_constraints_ == nullptr) {
        pointer_constraints_ =
            Bind<zwp_pointer_constraints_v1>(registry, name, &zwp_pointer_constraints_v1_interface, version, 1);
    } else if (std::strcmp(interface, zwp_relative_pointer_manager_v1_interface.name) == 0 &&
               relative_pointer_manager_ == nullptr) {
        relative_pointer_manager_ = Bind<zwp_relative_pointer_manager_v1>(
            registry, name, &zwp_relative_pointer_manager_v1_interface, version, 1);
    } else if (std::strcmp(interface, wl_data_device_manager_interface.name) == 0 &&
               data_device_manager_ == nullptr) {
        // Version 3 brings drag-and-drop actions and the drop's finish.
        data_device_manager_ =
            Bind<wl_data_device_manager>(registry, name, &wl_data_device_manager_interface, version, 3);
        create_data_device();
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && seat_ == nullptr) {
        // The first seat is the user's; version 5 brings pointer frames and axis sources.
        seat_ = Bind<wl_seat>(registry, name, &wl_seat_interface, version, 7);
        // A removal event carries only this number, so it is kept to recognise the seat in
        // on_global_remove.
        seat_name_ = name;
        wl_seat_add_listener(seat_, &kSeatListener, this);
        // When a seat returns after a removal the managers are already bound, so these calls are
        // what renews its devices.
        create_text_input();
        create_data_device();
        create_tablet_seat();
    } else if (std::strcmp(interface, zwp_tablet_manager_v2_interface.name) == 0 && tablet_manager_ == nullptr) {
        tablet_manager_ = Bind<zwp_tablet_manager_v2>(registry, name, &zwp_tablet_manager_v2_interface, version, 1);
        create_tablet_seat();
    } else if (std::strcmp(interface, wp_fractional_scale_manager_v1_interface.name) == 0 &&
               fractional_scale_manager_ == nullptr) {
        fractional_scale_manager_ = Bind<wp_fractional_scale_manager_v1>(
            registry, name, &wp_fractional_scale_manager_v1_interface, version, 1);
    } else if (std::strcmp(interface, wp_viewporter_interface.name) == 0 && viewporter_ == nullptr) {
        viewporter_ = Bind<wp_viewporter>(registry, name, &wp_viewporter_interface, version, 1);
    } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
        auto* output = Bind<wl_output>(registry, name, &wl_output_interface, version, 2);
        // Scale 1 holds until the output reports its own; an output bound at version 1 never does.
        outputs_[output] = {name, 1};
        wl_output_add_listener(output, &kOutputListener, this);
    }
}

// Only outputs and the bound seat are handled; the removal of another global is ignored.
void wayland_platform::on_global_remove(std::uint32_t name) {
    for (auto it = outputs_.begin(); it != outputs_.end(); ++it) {
        if (it->second.name != name) continue;
        // Saved because erasing the entry invalidates the iterator, while the proxy is still
        // needed to find the windows on it.
        wl_output* output = it->first;
        outputs_.erase(it);
        for (auto& entry : windows_) {
            // The erase count is 1 only for windows that were on this output, so only their scale
            // is worked out again. The output has already left outputs_ and the window's set by
            // then, so it no longer counts.
            if (entry.second.outputs.erase(output) != 0) {
                announce_scale(static_cast<native_window>(entry.first), entry.second);
            }
        }
        wl_output_destroy(output);
        return;
    }
    if (seat_ != nullptr && name == seat_name_) {
        // The seat is gone: so are its devices, and whatever they held.
        on_seat_capabilities(0);
        forget_tablets();
        if (data_device_ != nullptr) {
            // No leave or selection event will come once the device is destroyed, so both handlers
            // are run by hand while it still exists.
            on_drag_leave();
            on_selection_offer(nullptr);
            wl_data_device_destroy(data_device_);
            data_device_ = nullptr;
        }
        if (text_input_ != nullptr) {
            // Ends the input method's focus by hand for the same reason, before its object goes.
            on_text_input_focus(nullptr, false);
            zwp_text_input_v3_destroy(text_input_);
            text_input_ = nullptr;
        }
        // Destroyed after the devices above; the null that follows lets on_global bind the next
        // seat announced.
        wl_seat_destroy(seat_);
        seat_ = nullptr;
    }
}

// A compositor may treat a client that leaves pings unanswered as hung, so events must be
// dispatched regularly.
void wayland_platform::on_ping(std::uint32_t serial) { xdg_wm_base_pong(wm_base_, serial); }

void wayland_platform::on_output_scale(wl_output* output, std::int32_t scale) {
    const auto found = outputs_.find(output);
    if (found == outputs_.end()) return;
    // Keeps the scale usable as a factor: 0 becomes 1 and 20 becomes 16.
    found->second.scale = std::clamp(scale, 1, 16);
    for (auto& entry : windows_) {
        // Windows on other outputs keep their scale. During the constructor there are no windows
        // yet, so the value is only stored.
        if (entry.second.outputs.count(output) != 0) announce_scale(static_cast<native_window>(entry.first), entry.second);
    }
}

std::unique_ptr<text_face> wayland_platform::create_text_face(int pixel_height, int weight) {
    // Wayland offers no fonts of its own, so text is rasterised in the client; the caller owns the
    // face.
    return create_freetype_text_face(pixel_height, weight);
}

}  // namespace nevrane
