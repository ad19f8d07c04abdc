#pragma once
// The window system layer on a Wayland compositor: xdg-shell toplevels presented with EGL on a
// desktop OpenGL compatibility context, keys through xkbcommon, the pointer with the canvas's
// own chrome starting the compositor's moves and resizes. The libraries are opened at run time
// (wayland_library.h).
#include "canvas/platform/linux/linux_canvas_platform.h"
#include "canvas/platform/platform_events.h"
#include "canvas/platform/wayland/input/wayland_input_translation.h"
#include "canvas/platform/wayland/wayland_protocols.h"
#include "canvas/platform/wayland/window/wayland_scale.h"
#include "canvas/platform/x11/services/x11_session_services.h"

#include <wayland-cursor.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace nevrane {

// What the backend keeps per window. The native_window handle is a number of the backend's
// own, never reused, so an event naming a window that is gone finds nothing.
struct wayland_window_state {
    window_kind kind = window_kind::opaque;
    wl_surface* surface = nullptr;
    xdg_surface* shell_surface = nullptr;
    xdg_toplevel* toplevel = nullptr;
    zxdg_toplevel_decoration_v1* decoration = nullptr;
    // Where the compositor offers fractional scales: the scale it prefers for the surface, and
    // the viewport that shows the buffer at the logical size.
    wp_fractional_scale_v1* fractional_scale = nullptr;
    wp_viewport* viewport = nullptr;
    wl_egl_window* egl_window = nullptr;
    EGLSurface egl_surface = EGL_NO_SURFACE;
    EGLConfig config = nullptr;
    int format = 0;
    // The surface's size in logical units, as xdg-shell speaks it.
    int width = 0;
    int height = 0;
    // The client size in physical pixels, as drawn and last reported to the canvas.
    int frame_width = 0;
    int frame_height = 0;
    // The size and states of the configure being assembled, applied by xdg_surface.configure.
    int pending_width = 0;
    int pending_height = 0;
    bool pending_maximized = false;
    bool pending_activated = false;
    bool pending_fullscreen = false;
    bool configured = false;  // the first configure arrived: buffers may be attached
    bool mapped = false;      // shown: buffers are attached by each swap
    bool maximized = false;
    bool activated = false;
    bool server_side_decorations = false;
    // Fullscreen as asked for, and the (logical) size to go back to when the compositor leaves
    // it to the client.
    bool fullscreen = false;
    int windowed_width = 0;
    int windowed_height = 0;
    // Limits of the client size in physical pixels as the program asked (0: none), kept while
    // the window is not fullscreen.
    int min_width = 0;
    int min_height = 0;
    int max_width = 0;
    int max_height = 0;
    int swap_interval = 0;  // frames between swaps, paced by the frame callbacks below
    wl_callback* frame_callback = nullptr;  // asked for with the last swap, not yet called back
    // The scale drawn at, in 120ths (wayland_scale.h); the compositor's preferred fractional
    // scale (0: none told).
    std::uint32_t scale = kWaylandScaleUnit;
    std::uint32_t preferred_scale = 0;
    std::unordered_set<wl_output*> outputs;  // the outputs the surface is on
    // The caret's rectangle in physical pixels, told to the input method (height 0: not set).
    std::int32_t caret_x = 0;
    std::int32_t caret_y = 0;
    std::int32_t caret_height = 0;
    // The pointer's last position over the window, in logical units.
    double pointer_x = 0.0;
    double pointer_y = 0.0;
};

// An output and its integer scale.
struct wayland_output_state {
    std::uint32_t name = 0;  // the registry's name of the global
    std::int32_t scale = 1;
};

// A touch contact: the window it went down on and where it is.
struct wayland_contact {
    native_window window = native_window::none;
    double x = 0.0;
    double y = 0.0;
};

// A tablet tool: the window it is over and the frame its events are assembling.
struct wayland_tablet_tool {
    native_window window = native_window::none;
    tablet_tool_frame frame;
};

// The window the keyboard repeats a held key into, and when.
struct wayland_key_repeat {
    native_window window = native_window::none;
    std::uint32_t key = 0;  // Linux key code
    std::chrono::steady_clock::time_point next{};
    bool active = false;
};

class wayland_platform : public linux_canvas_platform {
public:
    // Connects to the compositor named by WAYLAND_DISPLAY; started() is false (with the reason
    // in failure()) when the libraries are missing or no compositor answers.
    wayland_platform();
    ~wayland_platform() override;
    wayland_platform(const wayland_platform&) = delete;
    wayland_platform& operator=(const wayland_platform&) = delete;

    bool started() const { return display_ != nullptr; }
    const std::string& failure() const { return failure_; }

    void register_window_classes() override {}
    native_window create_window(const window_creation& creation) override;
    void destroy_window(native_window window) override;
    void show_window(native_window window, show_command command) override;
    void update_window(native_window window) override;
    bool window_maximized(native_window window) override;
    bool window_rect(native_window window, screen_rect& rect) override;
    void register_session_notifications(native_window window) override;
    void unregister_session_notifications(native_window window) override;
    std::uint32_t window_dpi(native_window window) override;
    void set_window_title(native_window window, const std::string& title) override;
    bool set_fullscreen(native_window window, bool fullscreen) override;

    native_surface acquire_surface(native_window window) override;
    current_binding current() override;
    bool begin_format_probe() override;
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
    bool button_down(std::uint32_t button) override { return (held_buttons_ & button) != 0; }
    void set_cursor(cursor_shape shape) override;
    void set_capture(native_window window) override { capture_ = window; }
    void release_capture() override { capture_ = native_window::none; }
    native_window capture_window() override { return capture_; }

    std::unique_ptr<text_face> create_text_face(int pixel_height, int weight) override;

    void place_input_method_windows(native_window window, screen_point composition, screen_point candidate) override;
    void accept_dropped_files(native_window window) override;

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
    bool set_clipboard_text(native_text_block block) override;
    clipboard_text read_clipboard_text(native_window window, int timeout_ms) override;

    bool present_layered(native_window window, native_memory_surface surface, int width, int height) override;

    // Protocol events, called from the listeners (public so the C callbacks reach them).
    void on_global(wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version);
    void on_global_remove(std::uint32_t name);
    void on_ping(std::uint32_t serial);
    void on_seat_capabilities(std::uint32_t capabilities);
    void on_output_scale(wl_output* output, std::int32_t scale);
    void on_preferred_scale(wp_fractional_scale_v1* fractional_scale, std::uint32_t scale);
    void on_surface_output(wl_surface* surface, wl_output* output, bool entered);
    void on_toplevel_configure(xdg_toplevel* toplevel, std::int32_t width, std::int32_t height, wl_array* states);
    void on_toplevel_close(xdg_toplevel* toplevel);
    void on_surface_configure(xdg_surface* shell_surface, std::uint32_t serial);
    void on_decoration_mode(zxdg_toplevel_decoration_v1* decoration, std::uint32_t mode);
    void on_frame_done(wl_callback* callback);

    void on_keymap(std::uint32_t format, int fd, std::uint32_t size);
    void on_keyboard_enter(std::uint32_t serial, wl_surface* surface);
    void on_keyboard_leave(wl_surface* surface);
    void on_key(std::uint32_t serial, std::uint32_t key, std::uint32_t state);
    void on_modifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked, std::uint32_t group);
    void on_repeat_info(std::int32_t rate, std::int32_t delay);

    void on_pointer_enter(std::uint32_t serial, wl_surface* surface, double x, double y);
    void on_pointer_leave(wl_surface* surface);
    void on_pointer_motion(double x, double y);
    void on_pointer_button(std::uint32_t serial, std::uint32_t time, std::uint32_t button, std::uint32_t state);
    void on_axis(std::uint32_t axis, double value);
    void on_axis_source(std::uint32_t source);
    void on_axis_discrete(std::uint32_t axis, std::int32_t discrete);
    void on_pointer_frame();

    void on_relative_motion(double dx, double dy);

    void on_touch_down(std::uint32_t serial, wl_surface* surface, std::int32_t id, double x, double y);
    void on_touch_motion(std::int32_t id, double x, double y);
    void on_touch_up(std::int32_t id);
    void on_touch_cancel();

    void on_tablet_added(zwp_tablet_v2* tablet);
    void on_tablet_removed(zwp_tablet_v2* tablet);
    void on_tool_added(zwp_tablet_tool_v2* tool);
    void on_tool_removed(zwp_tablet_tool_v2* tool);
    void on_tool_proximity(zwp_tablet_tool_v2* tool, wl_surface* surface, bool entered);
    void on_tool_tip(zwp_tablet_tool_v2* tool, std::uint32_t serial, bool down);
    void on_tool_motion(zwp_tablet_tool_v2* tool, double x, double y);
    void on_tool_pressure(zwp_tablet_tool_v2* tool, std::uint32_t pressure);
    void on_tool_button(zwp_tablet_tool_v2* tool, std::uint32_t serial, std::uint32_t button, bool pressed);
    void on_tool_frame(zwp_tablet_tool_v2* tool);

    void on_data_offer(wl_data_offer* offer);
    void on_offer_type(wl_data_offer* offer, const char* type);
    void on_drag_enter(std::uint32_t serial, wl_surface* surface, wl_data_offer* offer);
    void on_drag_leave();
    void on_drop();
    void on_selection_offer(wl_data_offer* offer);
    void on_source_send(wl_data_source* source, int fd);
    void on_source_cancelled(wl_data_source* source);

    void on_text_input_focus(wl_surface* surface, bool entered);
    void on_preedit(const char* text, std::int32_t caret);
    void on_commit_string(const char* text);
    void on_text_input_done();

    void on_layered_buffer_release(wl_buffer* buffer);

private:
    wayland_window_state* state_of(native_window window);
    wayland_window_state* state_of(native_surface surface) { return state_of(static_cast<native_window>(surface)); }
    // The window of a surface the compositor names; none for surfaces that are gone.
    native_window window_of(wl_surface* surface) const;
    native_window window_of_toplevel(const void* toplevel) const;
    void forget_window(native_window window);
    // Waits for the window's first configure (bounded); false when the connection failed.
    bool await_configure(wayland_window_state& state);
    // The window's scale: the compositor's preferred fractional one where it tells one, else
    // the largest integer scale of its outputs (1 on none). A change is reported as a change of
    // dpi and resizes the buffer.
    void announce_scale(native_window window, wayland_window_state& state);
    // The largest integer scale of the outputs, in 120ths: the guess for a window not yet shown.
    std::uint32_t largest_output_scale() const;
    // Asks for the fractional scale and a viewport where the compositor offers both.
    void create_fractional_scale(wayland_window_state& state);
    // Sizes the buffer for the window's logical size and scale (buffer scale or viewport), and
    // reports a new client size.
    void apply_surface_size(native_window window, wayland_window_state& state);
    // The pointer's position over the window in physical pixels, rounded down.
    static screen_point pointer_pixel(const wayland_window_state& state);
    // Tells the input method the caret's rectangle, in logical units.
    void send_caret_rectangle(const wayland_window_state& state);
    // Tells the compositor the window's size limits (none while fullscreen).
    void apply_size_limits(const wayland_window_state& state);
    // A side within a window's limits (0: no limit).
    static int limited_side(int side, int minimum, int maximum);

    // EGL.
    bool egl_usable();
    bool colourspace_extension() const { return colourspace_extension_; }
    EGLConfig config_by_id(int format);
    int config_attribute(EGLConfig config, EGLint attribute);
    // The first single-sampled config whose channel sizes are exactly the ones asked for.
    EGLConfig first_config(const std::vector<EGLint>& attributes);
    bool translate_format_attributes(const int* attributes, std::vector<EGLint>& egl);
    // Sets the current buffer's alpha to 1, leaving colours and OpenGL state as they were.
    void fill_opaque_alpha();
    // Swap pacing: waits (bounded) for the frame callback the window's last swap asked for, and
    // asks for the next one; windows with a swap interval of 0 neither wait nor ask.
    void await_frame(native_window window);
    void request_frame(wayland_window_state& state);

    // Events: reads what the connection has, dispatches it; a lost connection ends the process
    // as on X11.
    void read_connection(int timeout_milliseconds);
    void dispatch_pending();
    [[noreturn]] void connection_lost();
    void deliver_key(native_window window, std::uint32_t key, bool down, bool repeat);
    void release_keyboard_state();
    void run_key_repeat();
    std::uint32_t modifiers() const;
    void create_text_input();
    void update_touch(bool available);
    // The seat's tablets, once both the seat and the tablet manager are bound; forgetting them
    // ends the tools' contacts.
    void create_tablet_seat();
    void forget_tablets();
    // The pointer object changed: the lock and the relative motion are made anew on the new one.
    void pointer_devices_changed();
    void create_data_device();
    void forget_offer(wl_data_offer* offer);
    void forget_clipboard_window(native_window window);
    void deliver_pointer_button(native_window window, std::uint32_t serial, std::uint32_t time,
                                std::uint32_t button, bool press);

    std::string failure_;
    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    xdg_wm_base* wm_base_ = nullptr;
    zxdg_decoration_manager_v1* decoration_manager_ = nullptr;
    wp_fractional_scale_manager_v1* fractional_scale_manager_ = nullptr;
    wp_viewporter* viewporter_ = nullptr;
    wl_seat* seat_ = nullptr;
    std::uint32_t seat_name_ = 0;
    wl_keyboard* keyboard_ = nullptr;
    wl_pointer* pointer_ = nullptr;
    std::unordered_map<wl_output*, wayland_output_state> outputs_;

    std::unordered_map<std::uintptr_t, wayland_window_state> windows_;
    std::uintptr_t next_window_ = 1;

    EGLDisplay egl_display_ = EGL_NO_DISPLAY;
    bool egl_tried_ = false;
    bool colourspace_extension_ = false;
    bool present_opaque_extension_ = false;
    std::unordered_set<EGLContext> contexts_;
    wl_event_queue* frame_queue_ = nullptr;  // the frame callbacks' own queue

    // Keyboard.
    xkb_context* xkb_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* key_state_ = nullptr;
    xkb_compose_table* compose_table_ = nullptr;
    xkb_compose_state* compose_state_ = nullptr;
    native_window keyboard_window_ = native_window::none;
    std::unordered_set<std::uint32_t> keys_down_;
    std::int32_t repeat_rate_ = 25;
    std::int32_t repeat_delay_ = 600;
    wayland_key_repeat repeat_;

    // Pointer.
    native_window pointer_window_ = native_window::none;
    std::uint32_t pointer_serial_ = 0;
    std::uint32_t held_buttons_ = 0;
    native_window capture_ = native_window::none;
    axis_frame axis_;
    bool axis_pending_ = false;
    // A left press the chrome turned into a move or resize: its release is the chrome's too.
    bool chrome_press_ = false;
    std::uint32_t last_caption_time_ = 0;
    native_window last_caption_window_ = native_window::none;

    // Touch.
    wl_touch* touch_ = nullptr;
    std::unordered_map<std::int32_t, wayland_contact> contacts_;

    // Tablets and their tools (pens).
    zwp_tablet_manager_v2* tablet_manager_ = nullptr;
    zwp_tablet_seat_v2* tablet_seat_ = nullptr;
    std::unordered_set<zwp_tablet_v2*> tablets_;
    std::unordered_map<zwp_tablet_tool_v2*, wayland_tablet_tool> tools_;
    std::uint32_t next_tool_serial_ = 1;

    // Cursor images.
    wl_shm* shm_ = nullptr;
    wl_cursor_theme* cursor_theme_ = nullptr;
    wl_surface* cursor_surface_ = nullptr;
    std::optional<cursor_shape> shown_cursor_;  // none while hidden or unknown
    std::uint32_t shown_cursor_serial_ = 0;

    // Pointer lock and relative motion.
    zwp_pointer_constraints_v1* pointer_constraints_ = nullptr;
    zwp_relative_pointer_manager_v1* relative_pointer_manager_ = nullptr;
    zwp_locked_pointer_v1* locked_pointer_ = nullptr;
    zwp_relative_pointer_v1* relative_pointer_ = nullptr;
    native_window lock_window_ = native_window::none;
    native_window raw_window_ = native_window::none;
    double raw_remainder_x_ = 0.0;
    double raw_remainder_y_ = 0.0;

    // Drops and the clipboard offer.
    wl_data_device_manager* data_device_manager_ = nullptr;
    wl_data_device* data_device_ = nullptr;
    std::unordered_map<wl_data_offer*, std::unordered_set<std::string>> offer_types_;
    wl_data_offer* drag_offer_ = nullptr;
    wl_data_offer* selection_offer_ = nullptr;  // the clipboard's current content, when another client's
    native_window drag_window_ = native_window::none;
    std::unordered_set<native_window> drop_windows_;
    std::uint32_t input_serial_ = 0;  // of the latest key, button or keyboard focus
    std::unordered_map<std::uintptr_t, std::string> text_blocks_;
    std::uintptr_t next_text_block_ = 1;
    wl_data_source* clipboard_source_ = nullptr;
    native_window clipboard_window_ = native_window::none;
    std::optional<std::string> clipboard_text_;

    // Input method.
    zwp_text_input_manager_v3* text_input_manager_ = nullptr;
    zwp_text_input_v3* text_input_ = nullptr;
    native_window text_input_window_ = native_window::none;
    bool composing_ = false;
    std::optional<wayland_pending_text> pending_preedit_;
    std::optional<std::string> pending_commit_;

    // Layered output: the buffers the compositor has not released yet.
    std::unordered_set<wl_buffer*> layered_buffers_;

    // Lifecycle.
    std::unique_ptr<x11_session_services> session_services_;
    native_window session_window_ = native_window::none;
    bool application_active_ = false;
    std::chrono::steady_clock::time_point last_connection_check_{};
};

}  // namespace nevrane
