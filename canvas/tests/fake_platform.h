#pragma once
// A window system double for the shared canvas logic: every operation is logged in order, and
// each result the logic branches on can be set by the test. Input reaches the shared code as it
// does from a backend: through the neutral functions of platform_events.h, called straight away
// or posted to wait for the message pump.
#include "canvas/window/canvas_runtime.h"
#include "canvas/platform/platform.h"
#include "canvas/platform/platform_events.h"
#include "canvas/window/pixel_format.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace nevrane {

struct fake_face_log {
    std::vector<std::string> events;
};

class fake_platform : public canvas_platform {
public:
    // Results the test may change.
    bool create_window_fails = false;
    bool acquire_surface_fails = false;
    bool probe_available = true;
    strict_format_choice strict_choice{true, 1, 1, 7};
    std::vector<int> strict_attribute_values = {1, 1, 1, format_attribute::pixel_type_rgba, 24, 8, 8, 8, 8, 24, 8, 1};
    bool attribute_query_works = true;
    int legacy_format = 3;
    bool describe_fails = false;
    bool set_format_fails = false;
    bool create_context_fails = false;
    bool make_current_fails = false;
    // make_current back to this (caller's) context fails.
    native_context unrestorable_context = native_context::none;
    current_binding binding_before_open;
    bool srgb_enable_reads_back = true;
    int srgb_texture_format = 0x8C43;
    std::uint32_t dpi = 96;
    native_monitor monitor = static_cast<native_monitor>(500);
    native_window foreground = native_window::none;
    bool cursor_known = true;
    screen_point cursor{0, 0};
    screen_point client_origin{0, 0};
    std::uint32_t buttons_down = 0;  // pointer_button_* bits held
    bool faces_usable = true;
    bool memory_surface_fails = false;
    bool bitmap_fails = false;
    bool select_fails = false;
    bool present_fails = false;
    // The platform call with this number (1-based, counting every call that can fail) throws
    // std::bad_alloc instead of answering, once.
    long throw_at_step = 0;
    // Called with each logged call before it acts; may throw.
    std::function<void(const std::string& call)> before_call;

    // What happened.
    std::vector<std::string> log;
    std::vector<window_creation> creations;
    std::vector<int> sleeps;
    // Native events waiting for the pump, each standing for the neutral calls a backend makes of
    // one native event; dispatch_next_event delivers one, oldest first.
    std::deque<std::function<void()>> pending_events;
    int delivered_events = 0;
    std::vector<std::vector<canvas_point>> quads;
    std::vector<std::vector<canvas_point>> fans;
    std::vector<std::vector<float>> colours;  // floats, or bytes as floats with a trailing marker
    std::vector<std::string> colour_forms;    // "floats" / "bytes"
    std::vector<std::vector<float>> clears;
    int projection_width = -1;
    int projection_height = -1;
    blend_func_separate_fn last_blend = nullptr;
    bool srgb_enabled = false;
    current_binding bound;
    std::map<native_window, bool> alive;
    std::map<native_bitmap, int> bitmaps;  // live bitmaps and their sizes in bytes
    int bitmaps_created = 0;
    int presents = 0;
    std::vector<std::uint8_t> back_buffer_pixel{0, 0, 0, 0};  // BGRA of every pixel read back
    fake_face_log face_log;

    // Native objects (windows, surfaces, contexts, faces) by handle number, in the order made, and
    // how often each was released.
    std::vector<std::uintptr_t> made;
    std::vector<std::uintptr_t> released;
    std::map<std::uintptr_t, int> release_count;
    long steps = 0;

    // Counts a platform call that can fail; throws when it is the chosen one.
    void step();
    // Logs a call (and counts it as a step).
    void record(std::string line);

    // Counts log lines that start with the prefix.
    int count(const std::string& prefix) const;
    bool logged(const std::string& line) const;

    // Events for the pump to deliver later.
    void post(std::function<void()> event);
    void post_key(native_window window, const key_input& key);
    void post_pointer(native_window window, const pointer_input& pointer);
    void post_text(native_window window, char32_t code_point);

    void register_window_classes() override;
    native_window create_window(const window_creation& creation) override;
    void destroy_window(native_window window) override;
    void show_window(native_window window, show_command command) override;
    void update_window(native_window window) override;
    void accept_dropped_files(native_window window) override;
    void register_touch_window(native_window window) override;
    void register_session_notifications(native_window window) override;
    void unregister_session_notifications(native_window window) override;
    void apply_caption_colours(native_window window, std::uint32_t caption, std::uint32_t border,
                               std::uint32_t text) override;
    std::uint32_t window_dpi(native_window) override;
    native_monitor nearest_monitor(native_window) override;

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
    blend_func_separate_fn load_blend_func_separate() override;

    bool dispatch_next_event() override;
    void sleep_milliseconds(int milliseconds) override { sleeps.push_back(milliseconds); }

    native_window foreground_window() override { return foreground; }
    bool cursor_position(screen_point& point) override;
    bool screen_to_client(native_window window, screen_point& point) override;
    bool button_down(std::uint32_t button) override { return (buttons_down & button) != 0; }

    std::unique_ptr<text_face> create_text_face(int pixel_height, int weight) override;

    native_memory_surface create_layered_memory_surface() override;
    void delete_layered_memory_surface(native_memory_surface surface) override;
    native_bitmap create_layered_bitmap(int width, int height, void** pixels) override;
    void delete_layered_bitmap(native_bitmap bitmap) override;
    native_bitmap select_layered_bitmap(native_memory_surface surface, native_bitmap bitmap) override;
    bool present_layered(native_window window, native_memory_surface surface, int width, int height) override;

    void set_pixel_projection(int width, int height) override;
    void reset_frame_state(blend_func_separate_fn blend_func_separate) override;
    void disable_depth_test() override {}
    void clear_colour_and_stencil(float red, float green, float blue, float alpha) override;
    void clear_colour(float red, float green, float blue, float alpha) override;
    void restore_neutral_state() override;
    void read_back_buffer(int width, int height, void* bgra_pixels) override;
    void set_colour_floats(float red, float green, float blue, float alpha) override;
    void set_colour_bytes(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha) override;
    void draw_quad(const canvas_point* corners) override;
    void draw_triangle_fan(const canvas_point* points, std::size_t count) override;
    bool enable_framebuffer_srgb() override;
    void disable_framebuffer_srgb() override;
    int probe_srgb_texture_format() override;

    // Batches, textures and the scissor: drawn batches are kept whole; textures are numbers with
    // their texels.
    bool vertex_arrays = false;
    struct drawn_batch {
        std::vector<batch_vertex> vertices;
        std::uint32_t texture = 0;
        texture_filter filter = texture_filter::nearest;
    };
    std::vector<drawn_batch> batches;
    std::map<std::uint32_t, std::vector<std::uint8_t>> textures;  // live ones
    std::vector<std::uint32_t> deleted_textures;
    std::vector<std::vector<int>> scissors;  // {enabled, x, y, width, height}
    bool draws_vertex_arrays() override { return vertex_arrays; }
    void draw_triangles(const batch_vertex* vertices, std::size_t count, std::uint32_t texture,
                        texture_filter filter) override {
        batches.push_back({{vertices, vertices + count}, texture, filter});
    }
    std::uint32_t create_texture(int width, int height, bool, const std::uint8_t* rgba) override {
        const std::uint32_t name = next_texture_++;
        textures[name].assign(rgba, rgba + static_cast<std::size_t>(width) * height * 4);
        return name;
    }
    void update_texture(std::uint32_t texture, int width, int height, bool, const std::uint8_t* rgba) override {
        textures[texture].assign(rgba, rgba + static_cast<std::size_t>(width) * height * 4);
    }
    void delete_texture(std::uint32_t texture) override {
        textures.erase(texture);
        deleted_textures.push_back(texture);
    }
    void set_scissor(bool enabled, int x, int y, int width, int height) override {
        scissors.push_back({enabled ? 1 : 0, x, y, width, height});
    }

    // A new handle number, remembered as made; note_release counts its release.
    std::uintptr_t make_handle();
    void note_release(std::uintptr_t handle);

private:
    std::uint32_t next_texture_ = 1;
    std::uintptr_t next_handle_ = 1;
    std::map<native_surface, int> formats_;
    std::map<native_memory_surface, native_bitmap> selected_;
    std::vector<std::vector<std::uint8_t>> bitmap_storage_;
};

// Installs a fresh double and an empty registry for one test, and puts everything back after.
template <class double_platform>
class platform_scope {
public:
    platform_scope() {
        auto owned = std::make_unique<double_platform>();
        platform_ = owned.get();
        previous_ = install_platform(std::move(owned));
        reset_runtime_for_testing();
    }
    ~platform_scope() {
        reset_runtime_for_testing();
        install_platform(std::move(previous_));
    }
    platform_scope(const platform_scope&) = delete;
    platform_scope& operator=(const platform_scope&) = delete;
    double_platform& platform() { return *platform_; }

private:
    double_platform* platform_;
    std::unique_ptr<canvas_platform> previous_;
};

using fake_platform_scope = platform_scope<fake_platform>;

}  // namespace nevrane
