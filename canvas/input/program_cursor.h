#pragma once
// The cursor a program chose for its window's client area.
#include "canvas/window/canvas_window.h"

namespace nevrane {

// Shows the window's chosen cursor; false when the program chose none (the system's stays).
bool ShowProgramCursor(const canvas_window& window);

}  // namespace nevrane
