/*
 * Translates between names and key codes, and maps mouse button names to button constants. The
 * position of a name in kNames is its key_code value, so the table and the enum must change
 * together and in the same order. KeyForName folds case, searches that table and then the aliases;
 * KeyName indexes the table directly.
 */
#include "canvas/input/key_names.h"

#include "nevrane/canvas/events.h"

#include <array>

namespace nevrane {

namespace {

std::string LowerAscii(const std::string& text) {
    std::string lower = text;
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

// Canonical names in key-code order, from key_code::a on.
constexpr std::array<std::string_view, kKeyCodeCount> kNames = {
    "",
    "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
    "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10", "f11", "f12",
    "f13", "f14", "f15", "f16", "f17", "f18", "f19", "f20", "f21", "f22", "f23", "f24",
    "space", "enter", "tab", "escape", "backspace", "delete", "insert",
    "home", "end", "pageup", "pagedown", "left", "right", "up", "down",
    "shift", "control", "alt", "super", "capslock", "numlock", "scrolllock", "menu", "printscreen", "pause",
    "kp0", "kp1", "kp2", "kp3", "kp4", "kp5", "kp6", "kp7", "kp8", "kp9",
    "kpadd", "kpsubtract", "kpmultiply", "kpdivide", "kpdecimal",
    "minus", "equals", "leftbracket", "rightbracket", "backslash", "semicolon", "apostrophe", "grave",
    "comma", "period", "slash",
};

// Accepted on input only: return yields key_code::enter, whose KeyName is enter.
struct alias {
    std::string_view name;
    key_code key;
};
constexpr std::array<alias, 4> kAliases = {{
    {"return", key_code::enter},
    {"esc", key_code::escape},
    {"ctrl", key_code::control},
    {"del", key_code::delete_key},
}};

}  // namespace

key_code KeyForName(const std::string& name) {
    const std::string key = LowerAscii(name);
    // Entry 0 is the empty name of key_code::none, so empty input stops here and the search starts
    // at 1. The name 0 matches at index 27, after the 26 letters.
    if (key.empty()) return key_code::none;
    for (std::size_t code = 1; code < kNames.size(); ++code) {
        if (kNames[code] == key) return static_cast<key_code>(code);
    }
    for (const alias& entry : kAliases) {
        if (entry.name == key) return entry.key;
    }
    return key_code::none;
}

std::string_view KeyName(key_code key) {
    const auto index = static_cast<std::size_t>(key);
    // The bound covers values outside the table, such as key_code::count, which give an empty
    // name.
    return index < kNames.size() ? kNames[index] : std::string_view{};
}

// The whole word must match, so an unlisted name falls through to 0.
std::uint32_t MouseButtonForName(const std::string& name) {
    const std::string button = LowerAscii(name);
    if (button == "left" || button == "primary" || button == "l") return pointer_button_left;
    if (button == "right" || button == "secondary" || button == "r") return pointer_button_right;
    if (button == "middle" || button == "m") return pointer_button_middle;
    return 0;
}

}  // namespace nevrane
