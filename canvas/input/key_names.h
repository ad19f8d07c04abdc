#pragma once
// The names of the canvas's key codes, as KeyPressed and KeyDown accept them (any case) and as
// key events carry them (lower case).
#include "canvas/input/key_codes.h"

#include <string>
#include <string_view>

namespace nevrane {

// The key a name stands for; key_code::none for a name the canvas does not know.
key_code KeyForName(const std::string& name);
// The key's one lower-case name; empty for key_code::none.
std::string_view KeyName(key_code key);
// pointer_button_left, _right or _middle; 0 for no button.
std::uint32_t MouseButtonForName(const std::string& name);

}  // namespace nevrane
