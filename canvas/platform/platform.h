#pragma once
// The window system layer: every operation the canvas runtime needs from the system, one virtual
// each. The registry, frames, shapes, the chrome and the input queries are written against this
// class only; each backend (Xlib + GLX, Win32 + WGL) implements it, and unit tests install a
// double. Events travel the other way, through the neutral functions of platform_events.h.
#include "canvas/platform/accessible_object.h"
#include "canvas/platform/native_handles.h"
#include "canvas/platform/text_face.h"

#include "nevrane/canvas/window.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace nevrane {

// The separate blend function (source colour, destination colour, source alpha, destination
// alpha), as loaded from the OpenGL driver.
using blend_func_separate_fn = void (*)(unsigned, unsigned, unsigned, unsigned);

enum class window_kind {
    opaque,       // drawn with buffer swaps
    translucent,  // presented through a per-pixel-alpha layered bitmap
};

struct window_creation {
    window_kind kind = window_kind::opaque;
    std::string title;  // valid UTF-8 (empty when the caller's title was not)
    int client_width = 0;
    int client_height = 0;
    native_window owner = native_window::none;
    // Windows opened with options: without a system frame the client area is the whole window.
    bool system_frame = true;
    // The canvas draws its own caption and buttons in the client area: a system that draws
    // frames only where asked leaves them out.
    bool canvas_chrome = false;
    bool resizable = true;
    // Limits of the client size; 0 means none.
    int min_width = 0;
    int min_height = 0;
    int max_width = 0;
    int max_height = 0;
};

enum class show_command { normal, hide, minimize, maximize, restore };

enum class cursor_shape {
    arrow,
    size_west_east,
    size_north_south,
    size_north_west_south_east,
    size_north_east_south_west,
    text,
    hand,
    crosshair,
    not_allowed,
    hidden
};

struct screen_point {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

struct screen_rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

// The classic pixel-format descriptor, reduced to the fields the canvas sets or reads.
struct pixel_format_descriptor {
    static constexpr std::uint32_t draw_to_window = 0x04;
    static constexpr std::uint32_t support_opengl = 0x20;
    static constexpr std::uint32_t double_buffer = 0x01;

    std::uint16_t size = 40;
    std::uint16_t version = 1;
    std::uint32_t flags = 0;
    std::uint8_t pixel_type = 0;  // 0 = RGBA
    std::uint8_t colour_bits = 0;
    std::uint8_t red_bits = 0;
    std::uint8_t green_bits = 0;
    std::uint8_t blue_bits = 0;
    std::uint8_t alpha_bits = 0;
    std::uint8_t depth_bits = 0;
    std::uint8_t stencil_bits = 0;
    std::uint8_t layer_type = 0;  // 0 = main plane
};

// Result of the extension's format choice.
struct strict_format_choice {
    bool entry_point_present = false;
    int call_result = 0;  // 1 on success
    std::uint32_t count = 0;
    int format = 0;
};

struct current_binding {
    native_surface surface = native_surface::none;
    native_context context = native_context::none;
};

struct canvas_point {
    float x = 0.0f;
    float y = 0.0f;
};

// One vertex of a batch: position in pixels, texture coordinates, colour as the framebuffer
// takes it (linear light on an sRGB framebuffer), alpha including edge coverage.
struct batch_vertex {
    float x = 0.0f;
    float y = 0.0f;
    float u = 0.0f;
    float v = 0.0f;
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;
};

enum class texture_filter { nearest, linear };

// Operations that a window system may lack have default bodies that say so (nothing done,
// false, none or 0), so a backend implements only what its system has.
class canvas_platform {
public:
    virtual ~canvas_platform() = default;

    // --- Windows ---
    // Registers both window classes (and whatever per-process set-up the system wants, such as
    // DPI awareness).
    virtual void register_window_classes() = 0;
    // A top-level window with the given client size; none when the system refuses.
    virtual native_window create_window(const window_creation& creation) = 0;
    // Destroys the window; OnWindowDestroyed reaches the shared code before this returns.
    virtual void destroy_window(native_window window) = 0;
    virtual void show_window(native_window window, show_command command) = 0;
    virtual void update_window(native_window window) = 0;
    virtual bool window_maximized(native_window /*window*/) { return false; }
    // Outer, on screen.
    virtual bool window_rect(native_window /*window*/, screen_rect& /*rect*/) { return false; }
    // No z-order change, no activation.
    virtual bool set_window_rect(native_window /*window*/, const screen_rect& /*rect*/) { return false; }
    virtual void accept_dropped_files(native_window /*window*/) {}
    virtual void register_touch_window(native_window /*window*/) {}
    virtual void register_session_notifications(native_window /*window*/) {}
    virtual void unregister_session_notifications(native_window /*window*/) {}
    // Dark caption with the given colours (0x00BBGGRR); best effort.
    virtual void apply_caption_colours(native_window /*window*/, std::uint32_t /*caption*/, std::uint32_t /*border*/,
                                       std::uint32_t /*text*/) {}
    virtual std::uint32_t window_dpi(native_window /*window*/) { return 0; }  // 0 when unknown
    virtual native_monitor nearest_monitor(native_window /*window*/) { return native_monitor::none; }
    // Replaces the title (valid UTF-8).
    virtual void set_window_title(native_window /*window*/, const std::string& /*title*/) {}
    // Covers the window's monitor without a frame, or puts the window back where it was; false
    // when the system refused.
    virtual bool set_fullscreen(native_window /*window*/, bool /*fullscreen*/) { return false; }

    // --- Drawable, pixel format and context ---
    virtual native_surface acquire_surface(native_window window) = 0;
    // Systems whose drawable lives and dies with its window have nothing to release.
    virtual void release_surface(native_window /*window*/, native_surface /*surface*/) {}
    virtual current_binding current() = 0;
    // Makes the format-choice extension reachable (it may change the current context); false
    // when that is impossible. end_format_probe undoes what begin did.
    virtual bool begin_format_probe() { return false; }
    virtual void end_format_probe() {}
    // Attribute lists are name/value pairs ending in 0, with the names of format_attribute
    // (window/pixel_format.h).
    virtual strict_format_choice choose_strict_format(native_surface /*surface*/, const int* /*attributes*/) {
        return {};
    }
    // False when the query is unavailable or fails; otherwise values[i] answers names[i].
    virtual bool query_format_attributes(native_surface /*surface*/, int /*format*/, const int* /*names*/,
                                         int /*count*/, int* /*values*/) {
        return false;
    }
    virtual int choose_legacy_format(native_surface surface, const pixel_format_descriptor& descriptor) = 0;
    virtual bool describe_format(native_surface surface, int format, pixel_format_descriptor& descriptor) = 0;
    virtual bool set_format(native_surface surface, int format, const pixel_format_descriptor& descriptor) = 0;
    virtual int current_format(native_surface surface) = 0;
    virtual native_context create_context(native_surface surface) = 0;
    // make_current(none, none) leaves no context current.
    virtual bool make_current(native_surface surface, native_context context) = 0;
    virtual void delete_context(native_context context) = 0;
    virtual void swap_buffers(native_surface surface) = 0;
    // Frames between swaps of the current context's drawable (0 swaps at once); false when the
    // driver offers no control.
    virtual bool set_swap_interval(native_surface /*surface*/, int /*interval*/) { return false; }
    virtual blend_func_separate_fn load_blend_func_separate() { return nullptr; }

    // --- Event queue ---
    // Takes one waiting native event of the calling thread without waiting and delivers what it
    // means through the functions of platform_events.h; false when nothing was waiting.
    virtual bool dispatch_next_event() = 0;
    // One slice of the frame-pacing wait; resumes after signals.
    virtual void sleep_milliseconds(int milliseconds) = 0;

    // --- Input ---
    virtual native_window foreground_window() = 0;
    virtual bool cursor_position(screen_point& point) = 0;
    virtual bool screen_to_client(native_window window, screen_point& point) = 0;
    // Whether the mouse button (pointer_button_left, _right or _middle) is held now.
    virtual bool button_down(std::uint32_t button) = 0;
    // The pointer in the window's client coordinates and the pointer_button_* bits held, read
    // together so that they belong to one moment; false when the system cannot tell. The default
    // asks cursor_position, screen_to_client and button_down in turn; a system that answers
    // all of it in one request overrides this.
    virtual bool read_pointer_state(native_window window, screen_point& client, std::uint32_t& buttons);
    virtual void set_cursor(cursor_shape /*shape*/) {}
    // The cursor over a resize zone of the custom chrome (the zone numbers of canvas/hit_zone.h).
    // Systems whose cursors tell an edge or corner apart (not just its axis) override this.
    virtual void set_zone_cursor(cursor_shape shape, std::uint32_t zone) {
        static_cast<void>(zone);
        set_cursor(shape);
    }
    virtual void set_capture(native_window /*window*/) {}
    virtual void release_capture() {}
    virtual native_window capture_window() { return native_window::none; }

    // --- Pointer lock (optional: a system without it keeps every lock request unengaged) ---
    // The window's client area in screen coordinates; false when it is not known.
    virtual bool client_rect_on_screen(native_window window, screen_rect& area) {
        static_cast<void>(window);
        static_cast<void>(area);
        return false;
    }
    // Keeps the cursor inside the area (the window's client area on the screen) until
    // unclip_cursor; false when the system refuses.
    virtual bool clip_cursor(native_window window, const screen_rect& area) {
        static_cast<void>(window);
        static_cast<void>(area);
        return false;
    }
    virtual void unclip_cursor() {}
    // No cursor image while the pointer is over the window.
    virtual void hide_cursor(native_window window) { static_cast<void>(window); }
    // Starts raw (unaccelerated, relative) mouse reports for the window (delivered as OnRawMotion).
    virtual bool register_raw_mouse(native_window window) {
        static_cast<void>(window);
        return false;
    }
    virtual void unregister_raw_mouse() {}

    // --- Clipboard (optional: without it no text is ever offered) ---
    // A block holding the UTF-8 text until the clipboard takes it; none when it cannot be made.
    virtual native_text_block create_text_block(const std::string& utf8) {
        static_cast<void>(utf8);
        return native_text_block::none;
    }
    virtual void free_text_block(native_text_block block) { static_cast<void>(block); }
    // Makes the window the clipboard's owner with Unicode text that is rendered only when some
    // program asks for it (OnClipboardRenderRequest); false when the clipboard refused.
    virtual bool offer_clipboard_text(native_window owner) {
        static_cast<void>(owner);
        return false;
    }
    virtual native_window clipboard_owner() { return native_window::none; }
    virtual bool open_clipboard(native_window window) {
        static_cast<void>(window);
        return false;
    }
    virtual void close_clipboard() {}
    // Hands the block to the clipboard as the Unicode text asked for; on success the block is
    // the system's.
    virtual bool set_clipboard_text(native_text_block block) {
        static_cast<void>(block);
        return false;
    }
    // The clipboard's Unicode text as UTF-8, asked for on behalf of the window, waiting at most
    // `timeout_ms` for the owner; the program's own offer is rendered and read back.
    virtual clipboard_text read_clipboard_text(native_window window, int timeout_ms) {
        static_cast<void>(window);
        static_cast<void>(timeout_ms);
        return {false, {}, "no clipboard"};
    }

    // --- Input method ---
    // Puts the composition window at one point and the candidate window at another (client
    // coordinates); the candidate window keeps out of the caret's rectangle.
    virtual void place_input_method_windows(native_window window, screen_point composition, screen_point candidate) {
        static_cast<void>(window);
        static_cast<void>(composition);
        static_cast<void>(candidate);
    }

    // --- Text ---
    // Called with the window's context current; never null.
    virtual std::unique_ptr<text_face> create_text_face(int pixel_height, int weight) = 0;

    // --- Layered output (none by default: translucent windows then present nothing) ---
    virtual native_memory_surface create_layered_memory_surface() { return native_memory_surface::none; }
    virtual void delete_layered_memory_surface(native_memory_surface /*surface*/) {}
    // Width x height pixels of 4 bytes (blue, green, red, alpha), bottom row first.
    virtual native_bitmap create_layered_bitmap(int /*width*/, int /*height*/, void** /*pixels*/) {
        return native_bitmap::none;
    }
    virtual void delete_layered_bitmap(native_bitmap /*bitmap*/) {}
    // Selects the bitmap into the memory surface; returns the one selected before, none on failure.
    virtual native_bitmap select_layered_bitmap(native_memory_surface /*surface*/, native_bitmap /*bitmap*/) {
        return native_bitmap::none;
    }
    // Shows the memory surface's width x height premultiplied pixels as the window's content.
    virtual bool present_layered(native_window /*window*/, native_memory_surface /*surface*/, int /*width*/,
                                 int /*height*/) {
        return false;
    }

    // --- OpenGL, on the current context ---
    // Viewport (0, 0, width, height) and top-left-origin pixel projection.
    virtual void set_pixel_projection(int width, int height) = 0;
    // Depth, scissor and stencil tests off, full masks, blending on (separate alpha factors
    // when given the entry point).
    virtual void reset_frame_state(blend_func_separate_fn blend_func_separate) = 0;
    virtual void disable_depth_test() = 0;
    virtual void clear_colour_and_stencil(float red, float green, float blue, float alpha) = 0;
    virtual void clear_colour(float red, float green, float blue, float alpha) = 0;
    // Scissor and stencil tests off, full masks, then a flush.
    virtual void restore_neutral_state() = 0;
    virtual void read_back_buffer(int width, int height, void* bgra_pixels) = 0;
    virtual void set_colour_floats(float red, float green, float blue, float alpha) = 0;
    virtual void set_colour_bytes(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha) = 0;
    virtual void draw_quad(const canvas_point* corners) = 0;  // four corners
    virtual void draw_triangle_fan(const canvas_point* points, std::size_t count) = 0;
    // Turns framebuffer sRGB conversion on; answers whether it reads back as enabled.
    virtual bool enable_framebuffer_srgb() = 0;
    virtual void disable_framebuffer_srgb() = 0;
    // Uploads one sRGB8-alpha8 texel and answers the internal format the driver reports; 0 when
    // no texture name could be made.
    virtual int probe_srgb_texture_format() = 0;

    // --- OpenGL batches, textures, scissor and read-back (part two of the drawing operations) ---
    // A system without them keeps these bodies: batches draw nothing and textures are never made.

    // True when draw_triangles draws (OpenGL 1.1 vertex arrays).
    virtual bool draws_vertex_arrays() { return false; }
    // Triangles (three vertices each) in one call; texture 0 draws untextured, any other is
    // sampled with the filter and multiplied by the vertex colour.
    virtual void draw_triangles(const batch_vertex* vertices, std::size_t count, std::uint32_t texture,
                                texture_filter filter) {
        static_cast<void>(vertices);
        static_cast<void>(count);
        static_cast<void>(texture);
        static_cast<void>(filter);
    }
    // A width x height texture of RGBA texels (top row first, 4 bytes each, stored as sRGB or as
    // plain bytes); 0 when none could be made.
    virtual std::uint32_t create_texture(int width, int height, bool srgb, const std::uint8_t* rgba) {
        static_cast<void>(width);
        static_cast<void>(height);
        static_cast<void>(srgb);
        static_cast<void>(rgba);
        return 0;
    }
    // Replaces every texel of a texture made by create_texture with the same size and storage.
    virtual void update_texture(std::uint32_t texture, int width, int height, bool srgb, const std::uint8_t* rgba) {
        static_cast<void>(texture);
        static_cast<void>(width);
        static_cast<void>(height);
        static_cast<void>(srgb);
        static_cast<void>(rgba);
    }
    virtual void delete_texture(std::uint32_t texture) { static_cast<void>(texture); }
    // A width x height texture of coverage, one byte a texel, all 0 at first: drawn, it is the
    // vertex colour with the vertex alpha times the coverage. 0 when none could be made.
    virtual std::uint32_t create_coverage_texture(int width, int height) {
        static_cast<void>(width);
        static_cast<void>(height);
        return 0;
    }
    // Replaces a width x height rectangle of a coverage texture at (x, y), top row first.
    virtual void update_coverage_texture(std::uint32_t texture, int x, int y, int width, int height,
                                         const std::uint8_t* coverage) {
        static_cast<void>(texture);
        static_cast<void>(x);
        static_cast<void>(y);
        static_cast<void>(width);
        static_cast<void>(height);
        static_cast<void>(coverage);
    }
    // Limits drawing to the rectangle (window coordinates, origin bottom-left); off when disabled.
    virtual void set_scissor(bool enabled, int x, int y, int width, int height) {
        static_cast<void>(enabled);
        static_cast<void>(x);
        static_cast<void>(y);
        static_cast<void>(width);
        static_cast<void>(height);
    }
    // The transform applied to whatever is drawn through the immediate calls (text): x' = a x +
    // c y + e, y' = b x + d y + f, with m = {a, b, c, d, e, f}.
    virtual void set_model_transform(const float* m) { static_cast<void>(m); }

    // --- Accessibility (optional: a system without a bridge keeps these bodies) ---
    // The object clients see for a root or an element of this window; none when the system has
    // no bridge or no client can be reached.
    virtual native_accessible create_accessible(native_window /*window*/, const accessible_description& /*what*/) {
        return native_accessible::none;
    }
    // New texts, role or bounds of an object, announced to clients.
    virtual void update_accessible(native_accessible /*object*/, const accessible_description& /*what*/) {}
    // Withdraws the object: a client that still holds it finds it gone, never the window.
    virtual void release_accessible(native_accessible /*object*/) {}
    // Looks up the system's accessibility entry points (on the first request a root serves);
    // true when a root's object can be handed to a client.
    virtual bool load_accessibility_entry_points() { return false; }
    // One invocation a client asked for since the last call; false when there is none.
    virtual bool take_accessible_invocation(accessible_invocation& /*invocation*/) { return false; }
    // Serves pending accessibility requests without waiting; called by every message pump.
    virtual void service_accessibility() {}
};

// The process's platform: the installed one, or the native backend made on first use.
canvas_platform& Platform();

// Replaces the platform (tests install a double); returns the previous one.
std::unique_ptr<canvas_platform> install_platform(std::unique_ptr<canvas_platform> platform);

// True exactly once per installed platform (an atomic exchange): the caller then registers the
// window classes.
bool claim_window_class_registration();
// The next claim succeeds again (a new platform registers its classes anew).
void reset_window_class_registration();

// The backend of this system, defined by exactly one backend source.
std::unique_ptr<canvas_platform> create_native_platform();

}  // namespace nevrane
