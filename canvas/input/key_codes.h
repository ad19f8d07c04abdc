#pragma once
// The canvas's own key codes: one per key of a common keyboard, whatever the window system.
// Backends translate their native key identities into these; the press counters, the held-key
// table and the key names are indexed by them.
#include <cstdint>

namespace nevrane {

enum class key_code : std::uint8_t {
    none = 0,
    // Letters and the digit row.
    a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, q, r, s, t, u, v, w, x, y, z,
    digit_0, digit_1, digit_2, digit_3, digit_4, digit_5, digit_6, digit_7, digit_8, digit_9,
    // Function keys.
    f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
    f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24,
    // Editing and navigation.
    space, enter, tab, escape, backspace, delete_key, insert,
    home, end, page_up, page_down, left, right, up, down,
    // Modifiers and locks (left and right keys share one code).
    shift, control, alt, super, caps_lock, num_lock, scroll_lock, menu, print_screen, pause,
    // Keypad.
    keypad_0, keypad_1, keypad_2, keypad_3, keypad_4, keypad_5, keypad_6, keypad_7, keypad_8, keypad_9,
    keypad_add, keypad_subtract, keypad_multiply, keypad_divide, keypad_decimal,
    // Punctuation of the main block, named after the US layout.
    minus, equals, left_bracket, right_bracket, backslash, semicolon, apostrophe, grave, comma, period, slash,
    count  // not a key: the number of codes
};

inline constexpr std::size_t kKeyCodeCount = static_cast<std::size_t>(key_code::count);

}  // namespace nevrane
