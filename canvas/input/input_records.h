#pragma once
// What the window procedure keeps of pointer, typed-text, composition and drop input, for
// programs that poll it. Filled by pointer_events.cpp and typed_text.cpp.
#include <cstdint>
#include <string>

namespace nevrane {

// Pointer types.
inline constexpr std::int64_t pointer_type_mouse = 1;
inline constexpr std::int64_t pointer_type_touch = 2;
inline constexpr std::int64_t pointer_type_pen = 3;

// The last mouse, touch or pen event.
struct pointer_event_record {
    std::int64_t id = 0;
    std::int64_t type = 0;
    std::int64_t buttons = 0;
    std::int64_t pressure = 0;  // 0..1000
    std::int64_t reserved = 0;
    std::int64_t wheel = 0;
    std::int64_t client_x = 0;
    std::int64_t client_y = 0;
    std::int64_t raw_x = 0;
    std::int64_t raw_y = 0;
    std::int64_t in_contact = 0;
    std::int64_t capture_lost = 0;
    std::int64_t cancelled = 0;
};

// Taken at every pointer-down.
struct pointer_down_snapshot {
    std::uint64_t input_sequence = 0;
    std::int64_t id = 0;
    std::int64_t type = 0;
    std::int64_t pressure = 0;
    std::int64_t client_x = 0;
    std::int64_t client_y = 0;
    std::int64_t raw_x = 0;
    std::int64_t raw_y = 0;
    std::int64_t in_contact = 0;
};

// The typed text keeps at most this many UTF-8 bytes.
inline constexpr std::size_t kTypedTextLimit = 512;

struct text_input_state {
    std::string typed;  // UTF-8
    std::uint64_t typed_revision = 0;
    // Characters left out because the text was full; the reader learns of them with the text.
    std::uint64_t typed_dropped = 0;
    std::string composition;  // UTF-8
    std::uint64_t composition_revision = 0;
    bool composing = false;
    // Where input-method windows go; unset while x or y is negative or height is 0.
    std::int32_t caret_x = -1;
    std::int32_t caret_y = -1;
    std::int32_t caret_height = 0;
};

}  // namespace nevrane
