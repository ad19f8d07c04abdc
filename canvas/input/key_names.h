#pragma once
// The names programs give keys and mouse buttons (KeyPressed, KeyDown, MouseDown, and the key
// events of the event queue), matched case-insensitively.
#include "canvas/input/key_codes.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace nevrane {

// The key a name stands for: its canonical name or an alias ("return", "esc", "ctrl"); none for
// any other name.
key_code KeyForName(const std::string& name);

// The key's one canonical name, lower case ("a", "7", "enter", "kpadd", "leftbracket"); empty for
// key_code::none and key_code::count.
std::string_view KeyName(key_code key);

// What a key event calls its key: the canonical name, or "code:<scancode>" for a key without one.
std::string KeyEventName(key_code key, std::uint32_t scancode);

// The pointer_button_* bit of a button name ("left", "primary", "l", "right", "secondary", "r",
// "middle", "m"); 0 for no button.
std::uint32_t MouseButtonForName(const std::string& name);

}  // namespace nevrane
