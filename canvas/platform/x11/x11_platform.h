#pragma once
// The window system layer on Xlib + GLX.
#include "canvas/platform/linux/linux_canvas_platform.h"
#include "canvas/platform/x11/x11_connection.h"
#include "canvas/platform/x11/services/x11_session_services.h"
#include "canvas/platform/x11/input/x11_drop_target.h"
#include "canvas/platform/x11/input/x11_input_method.h"
#include "canvas/platform/platform_events.h"
#include "canvas/platform/x11/input/x11_xinput.h"

#include "canvas/platform/x11/x11_libraries.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace nevrane {

// The cursor_glyph of a window showing no cursor.
inline constexpr unsigned int kBlankCursorGlyph = ~0u;

// What the backend keeps per window of its own.
struct x11_window_state {
    window_kind kind = window_kind::opaque;
    Visual* visual = nullptr;
    int depth = 0;
    Colormap colormap = 0;
    GLXFBConfig config = nullptr;  // set with the pixel format
    int format = 0;
    bool iconic = false;
    bool focused = false;
    int width = 0;
    int height = 0;
    int client_x = 0;
    int client_y = 0;
    bool position_known = false;
    GC layered_gc = nullptr;
    // The picture presented last (top row first), repainted on expose.
    std::vector<std::uint8_t> layered_pixels;
    int layered_width = 0;
    int layered_height = 0;
    unsigned int cursor_glyph = 0;  // the font cursor defined on the window
    // Without a window manager the backend maximises by itself, and remembers where to return.
    bool maximized_by_hand = false;
    screen_rect restored_rect;
    // Fullscreen: by hand without a window manager, with the hints to put back afterwards.
    bool fullscreen = false;
    bool fullscreen_by_hand = false;
    screen_rect windowed_rect;
    window_creation limits;  // the size limits and frame the window was made with
    // The input method drew a pre-edit since its last commit: the commit ends a composition.
    bool composition_seen = false;
};

// A press in the caption band. Where no window manager moves windows, the backend moves the
// window by hand until the release.
struct x11_caption_drag {
    Window window = 0;  // pressed in its caption; the release is the caption's
    bool by_hand = false;
    int start_x = 0;  // pointer on the screen at the press
    int start_y = 0;
    screen_rect start_rect;
};

// The last press in a caption band, to tell a double-click.
struct x11_caption_click {
    Window window = 0;
    Time time = 0;
    int x = 0;
    int y = 0;
};

class x11_platform : public linux_canvas_platform {
public:
    x11_platform();
    ~x11_platform() override;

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
    bool button_down(std::uint32_t button) override;
    bool read_pointer_state(native_window window, screen_point& client, std::uint32_t& buttons) override;
    void set_cursor(cursor_shape shape) override;
    void set_zone_cursor(cursor_shape shape, std::uint32_t zone) override;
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

    bool present_layered(native_window window, native_memory_surface surface, int width, int height) override;

private:
    // Opens the connection on first use; null when no server answers.
    Display* display();
    x11_window_state* state_of(Window window);
    x11_window_state* state_of(native_surface surface);
    bool glx_usable();
    bool srgb_extension();
    GLXFBConfig config_by_id(int format);
    int config_attribute(GLXFBConfig config, int attribute);
    // The first single-sampled config matching the GLX attributes whose visual has this id (any
    // visual when 0), preferring visuals of the given depth (any depth when 0).
    GLXFBConfig first_config(const std::vector<int>& attributes, VisualID required_visual, int preferred_depth);
    void choose_window_visual(window_kind kind, x11_window_state& state);
    // GLX config attributes for a classic attribute list; false when the server cannot express
    // one of them.
    bool translate_format_attributes(const int* attributes, std::vector<int>& glx);
    std::vector<int> legacy_config_attributes(const pixel_format_descriptor& descriptor);

    // Event translation.
    void handle_next_event(Display* dpy);
    void translate_event(XEvent& event);
    // Text typed by a key press or committed by the input method: characters, or the end of a
    // composition when the input method drew a pre-edit before it.
    void deliver_typed(Window window, const std::string& text);
    // Input methods, drops and XInput 2 devices, set up with the connection.
    void open_input_services();
    void attach_input_services(Window window);
    void detach_input_services(Window window);
    // An XInput 2 event; true when it was one.
    bool translate_xinput(XEvent& event);
    // A core pointer event that carries a pen's own movement (the pen's event came first, with
    // the same time): the pen sample stands for it.
    bool made_by_pen(Time time) const { return last_pen_time_ != 0 && time == last_pen_time_; }
    void translate_configure(Window window, x11_window_state& state, const XConfigureEvent& event);
    void translate_wm_state(Window window, x11_window_state& state);
    void translate_key(XKeyEvent& event, bool press);
    void translate_button(const XButtonEvent& event, bool press);
    void translate_motion(const XMotionEvent& event);
    void translate_destroyed(Window window);
    // Drops what the backend keeps of the window (and destroys it when asked).
    void forget_window(Window window, bool destroy);
    // Whether a point on the screen lies in the custom chrome's caption band of the window.
    bool in_caption(Window window, int x_root, int y_root);
    // A left press in the caption band: true when it was taken as a move, a double-click or a
    // click, and so is no button message.
    bool press_caption(const XButtonEvent& event);
    void follow_caption_drag(const XMotionEvent& event);
    void maximize_by_hand(Window window, x11_window_state& state, bool maximize);
    // The size hints of the window's limits (none while fullscreen by hand) and its frame.
    void apply_size_hints(Window window, const x11_window_state& state);
    void apply_frame_hint(Window window, bool frame);
    // The cursor of a font glyph, or the blank cursor for kBlankCursorGlyph; made once each.
    Cursor font_cursor(unsigned int glyph);
    Cursor blank_cursor();
    void define_cursor(unsigned int glyph);
    // The capture ended (it is cleared here): the canvas hears of it as a lost capture.
    void capture_lost();
    void update_client_position(Window window, x11_window_state& state, bool announce);
    void repaint_layered(Window window, x11_window_state& state);
    native_window compute_foreground();
    // Xft.dpi of the root window's resource database, 96 without one.
    std::uint32_t read_resource_dpi();
    // Whether enough time has passed to look at the connection for new events again.
    bool connection_check_due();

    std::unique_ptr<x11_connection> connection_;
    std::unordered_map<Window, x11_window_state> windows_;
    std::unordered_set<GLXContext> contexts_;
    Display* remembered_display_ = nullptr;  // of the caller's context during a format choice
    // What this backend last made current: asking GLX costs a system call per question, and
    // every drawing call makes its window current. Refreshed by current().
    bool bound_known_ = false;
    GLXDrawable bound_drawable_ = 0;
    GLXContext bound_context_ = nullptr;
    std::unique_ptr<x11_input_method> input_method_;
    std::unique_ptr<x11_drop_target> drop_target_;
    int xinput_opcode_ = -1;
    std::unordered_map<int, x11_pressure_valuator> pen_devices_;  // by device id
    Time last_pen_time_ = 0;
    std::vector<bool> keys_down_ = std::vector<bool>(256, false);
    native_window foreground_cache_ = native_window::none;
    bool foreground_valid_ = false;
    std::optional<std::uint32_t> resource_dpi_;  // forgotten when the root's resources change
    Window capture_ = 0;
    std::chrono::steady_clock::time_point last_connection_check_{};
    std::unordered_map<int, Cursor> cursors_;
    x11_caption_drag caption_drag_;
    x11_caption_click last_caption_click_;

    // Pointer lock: the pointer grab that keeps the cursor in a window, and raw motion.
    bool grab_pointer(Window window, Window confine_to);
    // Raw motion and the other events the backend serves itself; true when the event is taken.
    bool translate_service_event(XEvent& event);
    void translate_raw_motion(XGenericEventCookie& cookie);
    // The window is going: the services stop using it.
    void forget_service_window(Window window);
    Window confine_window_ = 0;
    Window raw_window_ = 0;
    Cursor blank_cursor_ = 0;
    struct raw_event_identity {
        unsigned long serial = 0;
        Time time = 0;
        int device = 0;
        int source = 0;
        double dx = 0;
        double dy = 0;
        bool operator==(const raw_event_identity&) const = default;
    };
    raw_event_identity last_raw_event_;
    bool last_raw_was_copy_ = false;

    // Clipboard: a hidden window of the backend owns CLIPBOARD for the window that offers text,
    // asks that window to render the text on the first request, and keeps the rendered text
    // after the window is gone (handing it to a clipboard manager when one runs).
    struct clipboard_atoms {
        Atom clipboard, targets, timestamp, multiple, atom_pair, incr, text, string, plain_utf8, plain, manager,
            save_targets, time_marker;
    };
    // A text sent in pieces. Every transfer shares the one copy of the text it sends.
    struct incremental_transfer {
        Window requestor = 0;
        Atom property = 0;
        Atom type = 0;
        std::shared_ptr<const std::string> data;
        std::size_t offset = 0;
        std::chrono::steady_clock::time_point last_step;
        long added_mask = 0;  // the events the transfer selected on the requestor, and removes
    };
    Window clipboard_window();
    Time server_time();
    bool translate_clipboard_event(XEvent& event);
    void answer_selection_request(const XSelectionRequestEvent& request);
    // Writes the target's data as the property; false when the target cannot be given.
    bool convert_selection(Window requestor, Atom property, Atom target);
    bool convert_multiple(Window requestor, Atom property);
    bool write_selection_property(Window requestor, Atom property, Atom type, std::shared_ptr<const std::string> data);
    void continue_transfer(const XPropertyEvent& event);
    // Ends the transfer, taking back the events it selected on its requestor.
    void end_transfer(std::vector<incremental_transfer>::iterator transfer);
    // Whether the window is one the backend made on its connection.
    bool own_window(Window window) const;
    void forget_clipboard_window(Window window);
    // Serves a running clipboard manager until it has saved the text or a second has passed.
    void hand_clipboard_to_manager();
    // Transfers and drops whose other side stopped answering end here; called as the queue is
    // pumped.
    void expire_stalled_transfers();
    clipboard_atoms clipboard_atoms_{};
    std::unordered_map<std::uintptr_t, std::string> text_blocks_;
    std::uintptr_t next_text_block_ = 1;
    Window clipboard_window_ = 0;
    Window clipboard_offer_window_ = 0;
    bool clipboard_owned_ = false;
    Time clipboard_time_ = CurrentTime;
    bool clipboard_rendered_ = false;
    std::shared_ptr<const std::string> clipboard_text_;
    std::shared_ptr<const std::string> clipboard_latin1_;  // made on the first STRING request
    std::vector<incremental_transfer> transfers_;

    // Lifecycle: activation follows the focus of the program's windows; the login manager and
    // the session manager speak to the first window that asked for session notifications.
    void note_application_focus(Window window, bool focused);
    std::unique_ptr<x11_session_services> session_services_;
    Window session_window_ = 0;
    bool application_active_ = false;
};

}  // namespace nevrane
