#include "canvas/platform/wayland/wayland_library.h"

#include <dlfcn.h>

#include <mutex>

namespace nevrane {

namespace {

wayland_library loaded{};
const wayland_library* loaded_table = nullptr;
std::string load_failure;

// Looks up each function of one library; the first missing name is the failure.
class library_reader {
public:
    library_reader(const char* soname, std::string& failure) : soname_(soname), failure_(failure) {
        handle_ = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
        if (handle_ == nullptr && failure_.empty()) failure_ = std::string(soname) + " could not be loaded";
    }
    template <typename Function>
    void read(Function& slot, const char* name) {
        slot = nullptr;
        if (handle_ == nullptr) return;
        void* symbol = dlsym(handle_, name);
        if (symbol == nullptr && failure_.empty()) failure_ = std::string(soname_) + " lacks " + name;
        slot = reinterpret_cast<Function>(symbol);
    }

private:
    const char* soname_;
    std::string& failure_;
    void* handle_ = nullptr;  // kept open for the life of the process
};

void Load() {
    std::string failure;
    wayland_library& t = loaded;
    library_reader client("libwayland-client.so.0", failure);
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
    client.read(t.proxy_marshal_flags, "wl_proxy_marshal_flags");
    client.read(t.proxy_add_listener, "wl_proxy_add_listener");
    client.read(t.proxy_destroy, "wl_proxy_destroy");
    client.read(t.proxy_get_version, "wl_proxy_get_version");
    client.read(t.proxy_set_user_data, "wl_proxy_set_user_data");
    client.read(t.proxy_get_user_data, "wl_proxy_get_user_data");

    library_reader egl_window("libwayland-egl.so.1", failure);
    egl_window.read(t.egl_window_create, "wl_egl_window_create");
    egl_window.read(t.egl_window_destroy, "wl_egl_window_destroy");
    egl_window.read(t.egl_window_resize, "wl_egl_window_resize");

    library_reader egl("libEGL.so.1", failure);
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

    library_reader xkb("libxkbcommon.so.0", failure);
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
