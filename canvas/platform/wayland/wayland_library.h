#pragma once
// The Wayland client, EGL and xkbcommon libraries, opened with dlopen when the Wayland backend
// starts: a program that never opens a window maps none of them, and a machine without them
// still runs it. The generated protocol code reaches libwayland-client through this table too
// (wayland_protocols.h routes its calls here).
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <wayland-client-core.h>
#include <wayland-egl-core.h>
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <string>

namespace nevrane {

struct wayland_library {
    // libwayland-client
    decltype(&::wl_display_connect) display_connect;
    decltype(&::wl_display_disconnect) display_disconnect;
    decltype(&::wl_display_get_fd) display_get_fd;
    decltype(&::wl_display_dispatch_pending) display_dispatch_pending;
    decltype(&::wl_display_flush) display_flush;
    decltype(&::wl_display_roundtrip) display_roundtrip;
    decltype(&::wl_display_prepare_read) display_prepare_read;
    decltype(&::wl_display_read_events) display_read_events;
    decltype(&::wl_display_cancel_read) display_cancel_read;
    decltype(&::wl_display_get_error) display_get_error;
    decltype(&::wl_display_create_queue) display_create_queue;
    decltype(&::wl_display_prepare_read_queue) display_prepare_read_queue;
    decltype(&::wl_display_dispatch_queue_pending) display_dispatch_queue_pending;
    decltype(&::wl_event_queue_destroy) event_queue_destroy;
    decltype(&::wl_proxy_set_queue) proxy_set_queue;
    decltype(&::wl_proxy_marshal_flags) proxy_marshal_flags;
    decltype(&::wl_proxy_add_listener) proxy_add_listener;
    decltype(&::wl_proxy_destroy) proxy_destroy;
    decltype(&::wl_proxy_get_version) proxy_get_version;
    decltype(&::wl_proxy_set_user_data) proxy_set_user_data;
    decltype(&::wl_proxy_get_user_data) proxy_get_user_data;

    // libwayland-egl
    decltype(&::wl_egl_window_create) egl_window_create;
    decltype(&::wl_egl_window_destroy) egl_window_destroy;
    decltype(&::wl_egl_window_resize) egl_window_resize;

    // libEGL
    decltype(&::eglGetProcAddress) egl_get_proc_address;
    decltype(&::eglGetError) egl_get_error;
    decltype(&::eglInitialize) egl_initialize;
    decltype(&::eglTerminate) egl_terminate;
    decltype(&::eglQueryString) egl_query_string;
    decltype(&::eglBindAPI) egl_bind_api;
    decltype(&::eglChooseConfig) egl_choose_config;
    decltype(&::eglGetConfigAttrib) egl_get_config_attrib;
    decltype(&::eglCreateWindowSurface) egl_create_window_surface;
    decltype(&::eglDestroySurface) egl_destroy_surface;
    decltype(&::eglCreateContext) egl_create_context;
    decltype(&::eglDestroyContext) egl_destroy_context;
    decltype(&::eglMakeCurrent) egl_make_current;
    decltype(&::eglGetCurrentContext) egl_get_current_context;
    decltype(&::eglGetCurrentSurface) egl_get_current_surface;
    decltype(&::eglSwapBuffers) egl_swap_buffers;
    decltype(&::eglSwapInterval) egl_swap_interval;
    PFNEGLGETPLATFORMDISPLAYEXTPROC egl_get_platform_display;  // EGL_EXT_platform_base

    // libxkbcommon
    decltype(&::xkb_context_new) xkb_context_new;
    decltype(&::xkb_context_unref) xkb_context_unref;
    decltype(&::xkb_keymap_new_from_string) xkb_keymap_new_from_string;
    decltype(&::xkb_keymap_unref) xkb_keymap_unref;
    decltype(&::xkb_keymap_key_repeats) xkb_keymap_key_repeats;
    decltype(&::xkb_keymap_key_get_syms_by_level) xkb_keymap_key_get_syms_by_level;
    decltype(&::xkb_state_new) xkb_state_new;
    decltype(&::xkb_state_unref) xkb_state_unref;
    decltype(&::xkb_state_update_mask) xkb_state_update_mask;
    decltype(&::xkb_state_key_get_one_sym) xkb_state_key_get_one_sym;
    decltype(&::xkb_state_key_get_utf8) xkb_state_key_get_utf8;
    decltype(&::xkb_state_mod_name_is_active) xkb_state_mod_name_is_active;
    decltype(&::xkb_compose_table_new_from_locale) xkb_compose_table_new_from_locale;
    decltype(&::xkb_compose_table_unref) xkb_compose_table_unref;
    decltype(&::xkb_compose_state_new) xkb_compose_state_new;
    decltype(&::xkb_compose_state_unref) xkb_compose_state_unref;
    decltype(&::xkb_compose_state_feed) xkb_compose_state_feed;
    decltype(&::xkb_compose_state_reset) xkb_compose_state_reset;
    decltype(&::xkb_compose_state_get_status) xkb_compose_state_get_status;
    decltype(&::xkb_compose_state_get_utf8) xkb_compose_state_get_utf8;
};

// Opens the libraries on the first call and keeps them for the life of the process; null when
// one of them or one of its functions is missing, with the reason in `why`.
const wayland_library* load_wayland_library(std::string& why);

// The loaded table; only valid after load_wayland_library succeeded.
const wayland_library& wayland_functions();

}  // namespace nevrane
