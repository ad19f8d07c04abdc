#pragma once
// Key messages into the window record: press counters, modifier bits and the key payload.
#include "canvas/window/canvas_window.h"
#include "canvas/chrome/window_messages.h"

namespace nevrane {

// Counts a fresh press of the key (auto-repeats are not counted), keeps shift, control and alt in
// the modifier bits and stamps the window.
void RecordKeyEvent(canvas_window& window, message_wparam key, message_lparam lparam, bool is_down);

}  // namespace nevrane
