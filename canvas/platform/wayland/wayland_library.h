#pragma once
// The Wayland client, EGL and xkbcommon libraries, opened with dlopen when the Wayland backend
// starts: a program that never opens a window maps none of them, and a machine without them
// still runs it. Inside namespace nevrane each function the backend calls is a pointer of the
// same name, filled by load_wayland_library, so the calls keep their usual spelling. The
// generated protocol code reaches libwayland-client through these pointers too
// (wayland_protocols.h routes its calls here).
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <wayland-client-core.h>
#include <wayland-cursor.h>
#include <wayland-egl-core.h>
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <string>

// clang-format off
#define NEVRANE_WAYLAND_CLIENT_FUNCTIONS(F) \
    F(wl_display_cancel_read) F(wl_display_connect) F(wl_display_create_queue) F(wl_display_disconnect) \
    F(wl_display_dispatch_pending) F(wl_display_dispatch_queue_pending) F(wl_display_flush) \
    F(wl_display_get_error) F(wl_display_get_fd) F(wl_display_prepare_read) F(wl_display_prepare_read_queue) \
    F(wl_display_read_events) F(wl_display_roundtrip) F(wl_event_queue_destroy) F(wl_proxy_add_listener) \
    F(wl_proxy_destroy) F(wl_proxy_get_user_data) F(wl_proxy_get_version) F(wl_proxy_marshal_flags) \
    F(wl_proxy_set_queue) F(wl_proxy_set_user_data)
#define NEVRANE_WAYLAND_EGL_FUNCTIONS(F) F(wl_egl_window_create) F(wl_egl_window_destroy) F(wl_egl_window_resize)
#define NEVRANE_EGL_FUNCTIONS(F) \
    F(eglBindAPI) F(eglChooseConfig) F(eglCreateContext) F(eglCreateWindowSurface) F(eglDestroyContext) \
    F(eglDestroySurface) F(eglGetConfigAttrib) F(eglGetCurrentContext) F(eglGetCurrentSurface) F(eglGetError) \
    F(eglGetProcAddress) F(eglInitialize) F(eglMakeCurrent) F(eglQueryString) F(eglSwapBuffers) \
    F(eglSwapInterval) F(eglTerminate)
#define NEVRANE_XKBCOMMON_FUNCTIONS(F) \
    F(xkb_compose_state_feed) F(xkb_compose_state_get_status) F(xkb_compose_state_get_utf8) \
    F(xkb_compose_state_new) F(xkb_compose_state_reset) F(xkb_compose_state_unref) \
    F(xkb_compose_table_new_from_locale) F(xkb_compose_table_unref) F(xkb_context_new) F(xkb_context_unref) \
    F(xkb_keymap_key_get_syms_by_level) F(xkb_keymap_key_repeats) F(xkb_keymap_new_from_string) \
    F(xkb_keymap_unref) F(xkb_state_key_get_one_sym) F(xkb_state_key_get_utf8) F(xkb_state_mod_name_is_active) \
    F(xkb_state_new) F(xkb_state_unref) F(xkb_state_update_mask)
// Cursor images: optional, a machine without the library shows the compositor's own cursor.
#define NEVRANE_WAYLAND_CURSOR_FUNCTIONS(F) \
    F(wl_cursor_image_get_buffer) F(wl_cursor_theme_destroy) F(wl_cursor_theme_get_cursor) F(wl_cursor_theme_load)
// clang-format on

namespace nevrane {

#define NEVRANE_DECLARE_WAYLAND_FUNCTION(name) extern decltype(&::name) name;
NEVRANE_WAYLAND_CLIENT_FUNCTIONS(NEVRANE_DECLARE_WAYLAND_FUNCTION)
NEVRANE_WAYLAND_EGL_FUNCTIONS(NEVRANE_DECLARE_WAYLAND_FUNCTION)
NEVRANE_EGL_FUNCTIONS(NEVRANE_DECLARE_WAYLAND_FUNCTION)
NEVRANE_XKBCOMMON_FUNCTIONS(NEVRANE_DECLARE_WAYLAND_FUNCTION)
NEVRANE_WAYLAND_CURSOR_FUNCTIONS(NEVRANE_DECLARE_WAYLAND_FUNCTION)
#undef NEVRANE_DECLARE_WAYLAND_FUNCTION
// EGL_EXT_platform_base, found through eglGetProcAddress.
extern PFNEGLGETPLATFORMDISPLAYEXTPROC eglGetPlatformDisplayEXT;

// Opens the libraries on the first call and fills every pointer above but the cursor's, and the
// OpenGL functions (gl_functions.h), once per process; false when one of them or one of its
// functions is missing, with the reason in `why` ("LIBRARY could not be loaded", "LIBRARY lacks
// FUNCTION"): the backend then tries X11.
bool load_wayland_library(std::string& why);

// Opens libwayland-cursor and fills its pointers above, once per process; false when it or one
// of its functions is missing.
bool load_wayland_cursor_library();

}  // namespace nevrane
