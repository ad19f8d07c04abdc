#pragma once
// Keyboard codes: X keysyms to the runtime's virtual-key codes.

namespace nevrane {

// The virtual-key code of an unshifted keysym, or 0 for keys the runtime does not name.
int virtual_key_for_keysym(unsigned long keysym);

}  // namespace nevrane
