#pragma once
// One canvas window: its native objects, colour flags, layered output, text faces, size and
// state flags, event stamps and key counters. Owned by the registry.
#include "canvas/input/input_records.h"
#include "canvas/input/key_codes.h"
#include "canvas/platform/native_handles.h"
#include "canvas/platform/platform.h"
#include "canvas/platform/text_face.h"
#include "nevrane/canvas/events.h"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

namespace nevrane {

// Pixel heights and weights of the ten faces, in record order.
struct text_face_style {
    int pixel_height;
    int weight;
};
inline constexpr std::array<text_face_style, 10> kTextFaceStyles = {{
    {12, 400},
    {12, 700},
    {13, 400},
    {13, 700},
    {15, 400},
    {15, 700},
    {20, 400},
    {20, 700},
    {28, 400},
    {28, 700},
}};

struct layered_output {
    native_memory_surface memory_surface = native_memory_surface::none;
    native_bitmap bitmap = native_bitmap::none;
    native_bitmap previous_bitmap = native_bitmap::none;
    void* pixels = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int64_t byte_size = 0;
    bool layered_presented = false;
};

struct canvas_window {
    std::int32_t id = 0;
    native_window window = native_window::none;
    native_surface surface = native_surface::none;
    native_context context = native_context::none;

    bool strict_srgb_format = false;
    bool srgb_framebuffer = false;
    bool translucent = false;
    blend_func_separate_fn blend_func_separate = nullptr;

    layered_output layered;

    std::array<std::unique_ptr<text_face>, kTextFaceStyles.size()> faces;

    std::int32_t client_width = 0;
    std::int32_t client_height = 0;
    std::int32_t window_x = 0;
    std::int32_t window_y = 0;

    bool open = false;
    bool visible = false;
    bool focused = false;
    bool minimized = false;
    bool close_requested = false;

    std::int32_t parent_id = 0;
    std::int32_t scale_percent = 100;
    std::int32_t monitor_index = 1;

    // Event stamps.
    std::uint64_t last_change_sequence = 0;
    std::uint64_t last_event_kind = 0;
    std::uint64_t last_input_sequence = 0;
    std::uint64_t last_stamp_sequence = 0;

    // Payload of the last key (or drop) event.
    std::uint64_t event_payload_first = 0;
    std::uint64_t event_payload_second = 0;
    std::uint64_t event_modifiers = 0;
    std::uint64_t event_repeat = 0;
    std::array<std::uint64_t, 3> event_fixed_fields{};

    pointer_event_record pointer;
    std::uint64_t pointer_sequence = 0;  // the stamp of the last pointer event; 0 before any
    std::uint64_t pointer_kind = 0;      // its event kind
    pointer_down_snapshot pointer_down;
    std::uint64_t touch_count = 0;

    std::uint64_t modifiers = 0;                            // modifier_* bits held now
    std::array<std::uint8_t, kKeyCodeCount> key_presses{};  // fresh presses not yet taken, by key code
    std::array<bool, kKeyCodeCount> keys_held{};

    // Every event for the program, oldest first (NextEvent), and how many overflow dropped.
    std::deque<canvas_event> events;
    std::uint64_t dropped_events = 0;
    std::uint32_t queued_buttons = 0;  // the buttons held as the last queued pointer event said

    text_input_state text;
    std::string dropped_file;         // UTF-8 path of the last single dropped file
    std::uint64_t dropped_count = 0;  // files in the last drop
    std::uint64_t drop_sequence = 0;  // the stamp of the last drop; 0 before any

    // Custom chrome.
    bool caption_buttons = false;
    bool custom_chrome = false;
    bool resizing = false;
    std::uint32_t resize_zone = 0;
    screen_point drag_start_cursor;
    screen_rect drag_start_rect;
    std::int32_t drag_frame_width = 0;  // the outer rectangle's width beyond the client area
    std::int32_t drag_frame_height = 0;
    // Windows opened with options: a press in a chrome zone (and its release) never reaches the
    // event queue; chrome_buttons holds the buttons whose press was the chrome's.
    bool chrome_keeps_presses = false;
    std::uint32_t chrome_buttons = 0;

    // Size limits of the client area (0 = none) and whether the user may resize at all.
    bool resizable = true;
    std::int32_t min_width = 0;
    std::int32_t min_height = 0;
    std::int32_t max_width = 0;
    std::int32_t max_height = 0;
    bool fullscreen = false;

    // The cursor the program asked for over the client area; unset keeps the system's own.
    bool cursor_chosen = false;
    cursor_shape cursor = cursor_shape::arrow;
};

}  // namespace nevrane
