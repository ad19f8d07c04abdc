#pragma once
// Keyboard codes: X keysyms to the canvas's key codes.
#include "canvas/input/key_codes.h"

namespace nevrane {

// The key code of an unshifted keysym, or key_code::none for keys the canvas does not name.
key_code key_for_keysym(unsigned long keysym);

}  // namespace nevrane
