#pragma once
// The canvas's pointer button bits of an X key-and-button state mask (the state of pointer
// events and of XQueryPointer). X numbers the middle button 2 and the right one 3.
#include "nevrane/canvas/events.h"

#include <X11/X.h>

#include <cstdint>

namespace nevrane {

inline std::uint32_t PointerButtonsOfState(unsigned int state) {
    std::uint32_t buttons = 0;
    if ((state & Button1Mask) != 0) buttons |= pointer_button_left;
    if ((state & Button3Mask) != 0) buttons |= pointer_button_right;
    if ((state & Button2Mask) != 0) buttons |= pointer_button_middle;
    return buttons;
}

}  // namespace nevrane
