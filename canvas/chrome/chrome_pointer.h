#pragma once
// The custom chrome's share of the left mouse button: caption buttons act on release, the border
// starts, follows and ends a resize drag.
#include "canvas/platform/platform_events.h"
#include "canvas/window/canvas_window.h"

namespace nevrane {

// True when the chrome took the sample (the backend then hands it to nothing else).
bool ChromeTakesPointer(canvas_window& window, const pointer_input& input);

}  // namespace nevrane
