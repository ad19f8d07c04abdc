#include "canvas/platform/wayland/wayland_library.h"

#include "canvas/platform/loading/runtime_library.h"
#include "canvas/platform/opengl/gl_functions.h"
#include "nevrane/runtime/runtime_error.h"

#include <mutex>

namespace nevrane {

namespace {

wayland_library loaded{};
const wayland_library* loaded_table = nullptr;
std::string load_failure;

// Looks up each function of one library; the first missing name is the failure. The backend
// tells a missing library apart from an unusable one only by the text: it then tries X11.
class library_reader {
public:
    // The library lives for the rest of the process: the pointers read from it stay in use.
    library_reader(const runtime_library& library, std::string& failure) : library_(library), failure_(failure) {
        if (!library_.loaded() && failure_.empty()) failure_ = library_.name() + " could not be loaded";
    }
    template <typename Function>
    void read(Function& slot, const char* name) {
        slot = reinterpret_cast<Function>(library_.symbol(name));
        if (library_.loaded() && slot == nullptr && failure_.empty()) failure_ = library_.name() + " lacks " + name;
    }

private:
    const runtime_library& library_;
    std::string& failure_;
};

// The OpenGL functions of an EGL context come from the window-system-neutral OpenGL library;
// EGL's lookup finds what a driver adds.
void* GlFunction(const char* name) {
    static const runtime_library opengl{"libOpenGL.so.0"};
    if (void* address = opengl.symbol(name)) return address;
    const auto lookup = loaded.egl_get_proc_address;
    return lookup != nullptr ? reinterpret_cast<void*>(lookup(name)) : nullptr;
}

void Load() {
    std::string failure;
    wayland_library& t = loaded;
    static const runtime_library client_library{"libwayland-client.so.0"};
    library_reader client(client_library, failure);
    client.read(t.display_connect, "wl_display_connect");
    client.read(t.display_disconnect, "wl_display_disconnect");
    client.read(t.display_get_fd, "wl_display_get_fd");
    client.read(t.display_dispatch_pending, "wl_display_dispatch_pending");
    client.read(t.display_flush, "wl_display_flush");
    client.read(t.display_roundtrip, "wl_display_roundtrip");
    client.read(t.display_prepare_read, "wl_display_prepare_read");
    client.read(t.display_read_events, "wl_display_read_events");
    client.read(t.display_cancel_read, "wl_display_cancel_read");
    client.read(t.display_get_error, "wl_display_get_error");
    client.read(t.display_create_queue, "wl_display_create_queue");
    client.read(t.display_prepare_read_queue, "wl_display_prepare_read_queue");
    client.read(t.display_dispatch_queue_pending, "wl_display_dispatch_queue_pending");
    client.read(t.event_queue_destroy, "wl_event_queue_destroy");
    client.read(t.proxy_set_queue, "wl_proxy_set_queue");
    client.read(t.proxy_marshal_flags, "wl_proxy_marshal_flags");
    client.read(t.proxy_add_listener, "wl_proxy_add_listener");
    client.read(t.proxy_destroy, "wl_proxy_destroy");
    client.read(t.proxy_get_version, "wl_proxy_get_version");
    client.read(t.proxy_set_user_data, "wl_proxy_set_user_data");
    client.read(t.proxy_get_user_data, "wl_proxy_get_user_data");

    static const runtime_library egl_window_library{"libwayland-egl.so.1"};
    library_reader egl_window(egl_window_library, failure);
    egl_window.read(t.egl_window_create, "wl_egl_window_create");
    egl_window.read(t.egl_window_destroy, "wl_egl_window_destroy");
    egl_window.read(t.egl_window_resize, "wl_egl_window_resize");

    static const runtime_library egl_library{"libEGL.so.1"};
    library_reader egl(egl_library, failure);
    egl.read(t.egl_get_proc_address, "eglGetProcAddress");
    egl.read(t.egl_get_error, "eglGetError");
    egl.read(t.egl_initialize, "eglInitialize");
    egl.read(t.egl_terminate, "eglTerminate");
    egl.read(t.egl_query_string, "eglQueryString");
    egl.read(t.egl_bind_api, "eglBindAPI");
    egl.read(t.egl_choose_config, "eglChooseConfig");
    egl.read(t.egl_get_config_attrib, "eglGetConfigAttrib");
    egl.read(t.egl_create_window_surface, "eglCreateWindowSurface");
    egl.read(t.egl_destroy_surface, "eglDestroySurface");
    egl.read(t.egl_create_context, "eglCreateContext");
    egl.read(t.egl_destroy_context, "eglDestroyContext");
    egl.read(t.egl_make_current, "eglMakeCurrent");
    egl.read(t.egl_get_current_context, "eglGetCurrentContext");
    egl.read(t.egl_get_current_surface, "eglGetCurrentSurface");
    egl.read(t.egl_swap_buffers, "eglSwapBuffers");
    egl.read(t.egl_swap_interval, "eglSwapInterval");
    if (t.egl_get_proc_address != nullptr) {
        t.egl_get_platform_display =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(t.egl_get_proc_address("eglGetPlatformDisplayEXT"));
        if (t.egl_get_platform_display == nullptr && failure.empty()) failure = "EGL has no platform displays";
    }

    static const runtime_library xkb_library{"libxkbcommon.so.0"};
    library_reader xkb(xkb_library, failure);
    xkb.read(t.xkb_context_new, "xkb_context_new");
    xkb.read(t.xkb_context_unref, "xkb_context_unref");
    xkb.read(t.xkb_keymap_new_from_string, "xkb_keymap_new_from_string");
    xkb.read(t.xkb_keymap_unref, "xkb_keymap_unref");
    xkb.read(t.xkb_keymap_key_repeats, "xkb_keymap_key_repeats");
    xkb.read(t.xkb_keymap_key_get_syms_by_level, "xkb_keymap_key_get_syms_by_level");
    xkb.read(t.xkb_state_new, "xkb_state_new");
    xkb.read(t.xkb_state_unref, "xkb_state_unref");
    xkb.read(t.xkb_state_update_mask, "xkb_state_update_mask");
    xkb.read(t.xkb_state_key_get_one_sym, "xkb_state_key_get_one_sym");
    xkb.read(t.xkb_state_key_get_utf8, "xkb_state_key_get_utf8");
    xkb.read(t.xkb_state_mod_name_is_active, "xkb_state_mod_name_is_active");
    xkb.read(t.xkb_compose_table_new_from_locale, "xkb_compose_table_new_from_locale");
    xkb.read(t.xkb_compose_table_unref, "xkb_compose_table_unref");
    xkb.read(t.xkb_compose_state_new, "xkb_compose_state_new");
    xkb.read(t.xkb_compose_state_unref, "xkb_compose_state_unref");
    xkb.read(t.xkb_compose_state_feed, "xkb_compose_state_feed");
    xkb.read(t.xkb_compose_state_reset, "xkb_compose_state_reset");
    xkb.read(t.xkb_compose_state_get_status, "xkb_compose_state_get_status");
    xkb.read(t.xkb_compose_state_get_utf8, "xkb_compose_state_get_utf8");

    if (failure.empty()) {
        try {
            load_gl_functions(GlFunction, "libOpenGL.so.0");
        } catch (const kelm_runtime_exception& error) {
            failure = error.what();
        }
    }

    load_failure = failure;
    if (failure.empty()) loaded_table = &loaded;
}

}  // namespace

const wayland_library* load_wayland_library(std::string& why) {
    static std::once_flag once;
    std::call_once(once, Load);
    if (loaded_table == nullptr) why = load_failure;
    return loaded_table;
}

const wayland_library& wayland_functions() { return loaded; }

}  // namespace nevrane
