#pragma once
// The runtime's window messages: every backend turns its native events into these ids and
// payloads, and the window procedure reads nothing else. The numbers and the packing of wparam
// and lparam follow the classic desktop message set, so one backend can pass its messages
// through unchanged.
#include <cstdint>

namespace nevrane {

using message_id = std::uint32_t;
using message_wparam = std::uintptr_t;
using message_lparam = std::intptr_t;
using message_result = std::intptr_t;

namespace message {
inline constexpr message_id destroy = 0x0002;
inline constexpr message_id move = 0x0003;
inline constexpr message_id size = 0x0005;
inline constexpr message_id set_focus = 0x0007;
inline constexpr message_id kill_focus = 0x0008;
inline constexpr message_id paint = 0x000F;
inline constexpr message_id close = 0x0010;
inline constexpr message_id query_end_session = 0x0011;
inline constexpr message_id quit = 0x0012;
inline constexpr message_id erase_background = 0x0014;
inline constexpr message_id end_session = 0x0016;
inline constexpr message_id show_window = 0x0018;
inline constexpr message_id activate_application = 0x001C;
inline constexpr message_id cancel_mode = 0x001F;
inline constexpr message_id set_cursor = 0x0020;
inline constexpr message_id get_object = 0x003D;
inline constexpr message_id non_client_hit_test = 0x0084;
inline constexpr message_id raw_input = 0x00FF;
inline constexpr message_id key_down = 0x0100;
inline constexpr message_id key_up = 0x0101;
inline constexpr message_id character = 0x0102;
inline constexpr message_id system_key_down = 0x0104;
inline constexpr message_id system_key_up = 0x0105;
inline constexpr message_id unicode_character = 0x0109;
inline constexpr message_id start_composition = 0x010D;
inline constexpr message_id end_composition = 0x010E;
inline constexpr message_id composition = 0x010F;
inline constexpr message_id mouse_move = 0x0200;
inline constexpr message_id left_button_down = 0x0201;
inline constexpr message_id left_button_up = 0x0202;
inline constexpr message_id right_button_down = 0x0204;
inline constexpr message_id right_button_up = 0x0205;
inline constexpr message_id middle_button_down = 0x0207;
inline constexpr message_id middle_button_up = 0x0208;
inline constexpr message_id mouse_wheel = 0x020A;
inline constexpr message_id capture_changed = 0x0215;
inline constexpr message_id power_broadcast = 0x0218;
inline constexpr message_id dropped_files = 0x0233;
inline constexpr message_id touch = 0x0240;
inline constexpr message_id pointer_update = 0x0245;
inline constexpr message_id pointer_down = 0x0246;
inline constexpr message_id pointer_up = 0x0247;
inline constexpr message_id input_method_character = 0x0286;
inline constexpr message_id session_change = 0x02B1;
inline constexpr message_id render_format = 0x0305;
inline constexpr message_id render_all_formats = 0x0306;
inline constexpr message_id destroy_clipboard = 0x0307;
}  // namespace message

// wparam of the size message.
inline constexpr message_wparam size_restored = 0;
inline constexpr message_wparam size_minimized = 1;
inline constexpr message_wparam size_maximized = 2;

// Button and modifier bits in the wparam of mouse messages.
inline constexpr message_wparam mouse_flag_left = 0x0001;
inline constexpr message_wparam mouse_flag_right = 0x0002;
inline constexpr message_wparam mouse_flag_shift = 0x0004;
inline constexpr message_wparam mouse_flag_control = 0x0008;
inline constexpr message_wparam mouse_flag_middle = 0x0010;

// One wheel notch.
inline constexpr int wheel_delta = 120;

// Two 16-bit halves in the low 32 bits of lparam: (low, high).
inline message_lparam pack_halves(int low, int high) {
    const std::uint32_t packed =
        (static_cast<std::uint32_t>(low) & 0xFFFFu) | ((static_cast<std::uint32_t>(high) & 0xFFFFu) << 16);
    return static_cast<message_lparam>(packed);
}
inline std::uint32_t low_half(message_lparam value) { return static_cast<std::uint32_t>(value) & 0xFFFFu; }
inline std::uint32_t high_half(message_lparam value) { return (static_cast<std::uint32_t>(value) >> 16) & 0xFFFFu; }
inline std::int32_t signed_low_half(message_lparam value) { return static_cast<std::int16_t>(low_half(value)); }
inline std::int32_t signed_high_half(message_lparam value) { return static_cast<std::int16_t>(high_half(value)); }

// lparam of key messages: repeat count in bits 0-15, scan code in 16-23, the key's previous
// state in bit 30 and the transition (1 = released) in bit 31.
inline message_lparam key_message_lparam(std::uint32_t scan_code, bool previously_down, bool released) {
    std::uint32_t value = 1u | ((scan_code & 0xFFu) << 16);
    if (previously_down) value |= 1u << 30;
    if (released) value |= 1u << 31;
    return static_cast<message_lparam>(value);
}

}  // namespace nevrane
