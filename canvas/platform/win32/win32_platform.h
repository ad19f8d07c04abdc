#pragma once
// The window system layer on Win32, GDI and WGL. The backend's window procedure
// (win32_window_procedure.h) turns the system's messages into the shared canvas's neutral calls.
#include "canvas/platform/opengl/opengl_canvas_platform.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// The runtime has a FindWindow of its own; the system's macro would rename it.
#undef FindWindow

#include <unordered_map>

namespace nevrane {

inline HWND AsHwnd(native_window window) { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window)); }
inline native_window AsNativeWindow(HWND window) {
    return static_cast<native_window>(reinterpret_cast<std::uintptr_t>(window));
}
inline HDC AsHdc(native_surface surface) { return reinterpret_cast<HDC>(static_cast<std::uintptr_t>(surface)); }
inline native_surface AsNativeSurface(HDC dc) {
    return static_cast<native_surface>(reinterpret_cast<std::uintptr_t>(dc));
}
inline HGLRC AsHglrc(native_context context) { return reinterpret_cast<HGLRC>(static_cast<std::uintptr_t>(context)); }
inline native_context AsNativeContext(HGLRC context) {
    return static_cast<native_context>(reinterpret_cast<std::uintptr_t>(context));
}

// Class names of the canvas windows.
inline constexpr const wchar_t* kOpaqueWindowClass = L"ovra_window_input_canvas_window";
inline constexpr const wchar_t* kTranslucentWindowClass = L"ovra_window_input_canvas_translucent_window";

// An entry point from wglGetProcAddress, as the function type it has; null when absent (drivers
// answer small numbers or all bits set for "absent" instead of null).
void* LoadGlEntryPointAddress(const char* name);
template <typename Function>
Function LoadGlEntryPoint(const char* name) {
    return reinterpret_cast<Function>(LoadGlEntryPointAddress(name));
}

// An entry point of a loaded system library, as the function type it has; null when the library
// or the entry point is missing. Calls newer than the oldest declared system are loaded this way.
template <typename Function>
Function LoadByName(HMODULE module, const char* name) {
    if (module == nullptr) return nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// An optional system library, by its file name, from the system folder only: a file of the same
// name in the program's folder, the current folder or on the path is never loaded in its place.
// Null when the system has no such library.
HMODULE LoadSystemLibrary(const wchar_t* name);

class win32_platform : public opengl_canvas_platform {
public:
    win32_platform();
    ~win32_platform() override;

    void register_window_classes() override;
    native_window create_window(const window_creation& creation) override;
    void destroy_window(native_window window) override;
    void show_window(native_window window, show_command command) override;
    void update_window(native_window window) override;
    bool window_maximized(native_window window) override;
    bool window_rect(native_window window, screen_rect& rect) override;
    bool set_window_rect(native_window window, const screen_rect& rect) override;
    void accept_dropped_files(native_window window) override;
    void register_touch_window(native_window window) override;
    void register_session_notifications(native_window window) override;
    void unregister_session_notifications(native_window window) override;
    void apply_caption_colours(native_window window, std::uint32_t caption, std::uint32_t border,
                               std::uint32_t text) override;
    std::uint32_t window_dpi(native_window window) override;
    native_monitor nearest_monitor(native_window window) override;
    void set_window_title(native_window window, const std::string& title) override;
    bool set_fullscreen(native_window window, bool fullscreen) override;

    native_surface acquire_surface(native_window window) override;
    void release_surface(native_window window, native_surface surface) override;
    current_binding current() override;
    bool begin_format_probe() override;
    void end_format_probe() override;
    strict_format_choice choose_strict_format(native_surface surface, const int* attributes) override;
    bool query_format_attributes(native_surface surface, int format, const int* names, int count, int* values) override;
    int choose_legacy_format(native_surface surface, const pixel_format_descriptor& descriptor) override;
    bool describe_format(native_surface surface, int format, pixel_format_descriptor& descriptor) override;
    bool set_format(native_surface surface, int format, const pixel_format_descriptor& descriptor) override;
    int current_format(native_surface surface) override;
    native_context create_context(native_surface surface) override;
    bool make_current(native_surface surface, native_context context) override;
    void delete_context(native_context context) override;
    void swap_buffers(native_surface surface) override;
    bool set_swap_interval(native_surface surface, int interval) override;
    blend_func_separate_fn load_blend_func_separate() override;

    bool dispatch_next_event() override;
    void sleep_milliseconds(int milliseconds) override;

    native_window foreground_window() override;
    bool cursor_position(screen_point& point) override;
    bool screen_to_client(native_window window, screen_point& point) override;
    bool button_down(std::uint32_t button) override;
    void set_cursor(cursor_shape shape) override;
    void set_capture(native_window window) override;
    void release_capture() override;
    native_window capture_window() override;

    std::unique_ptr<text_face> create_text_face(int pixel_height, int weight) override;

    bool client_rect_on_screen(native_window window, screen_rect& area) override;
    bool clip_cursor(native_window window, const screen_rect& area) override;
    void unclip_cursor() override;
    void hide_cursor(native_window window) override;
    bool register_raw_mouse(native_window window) override;
    void unregister_raw_mouse() override;

    native_text_block create_text_block(const std::string& utf8) override;
    void free_text_block(native_text_block block) override;
    bool offer_clipboard_text(native_window owner) override;
    native_window clipboard_owner() override;
    bool open_clipboard(native_window window) override;
    void close_clipboard() override;
    bool set_clipboard_text(native_text_block block) override;
    clipboard_text read_clipboard_text(native_window window, int timeout_ms) override;

    void place_input_method_windows(native_window window, screen_point composition, screen_point candidate) override;

    native_memory_surface create_layered_memory_surface() override;
    void delete_layered_memory_surface(native_memory_surface surface) override;
    native_bitmap create_layered_bitmap(int width, int height, void** pixels) override;
    void delete_layered_bitmap(native_bitmap bitmap) override;
    native_bitmap select_layered_bitmap(native_memory_surface surface, native_bitmap bitmap) override;
    bool present_layered(native_window window, native_memory_surface surface, int width, int height) override;

    // Accessibility through UI Automation providers, handed out by the window procedure.
    native_accessible create_accessible(native_window window, const accessible_description& what) override;
    void update_accessible(native_accessible object, const accessible_description& what) override;
    void release_accessible(native_accessible object) override;
    bool load_accessibility_entry_points() override;
    bool take_accessible_invocation(accessible_invocation& invocation) override;

private:
    // Where a fullscreen window returns to: its style and outer rectangle before.
    struct windowed_placement {
        LONG_PTR style = 0;
        RECT rect{};
    };
    std::unordered_map<HWND, windowed_placement> fullscreen_;

    // The 1 x 1 window and context that make the format-choice extension reachable.
    HWND probe_window_ = nullptr;
    HDC probe_dc_ = nullptr;
    HGLRC probe_context_ = nullptr;
};

// Per-process set-up before the first window: per-monitor DPI awareness (version 2) where the
// system offers it. Answers whether it was applied.
bool MakeProcessPerMonitorDpiAware();

}  // namespace nevrane
