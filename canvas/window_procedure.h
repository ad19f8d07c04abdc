#pragma once
// The procedure every canvas window's messages go through: it keeps the window record's size,
// focus, open/visible/close flags, key counters and event stamps.
#include "canvas/canvas_window.h"
#include "canvas/window_messages.h"

namespace nevrane {

message_result WindowProcedure(native_window handle, message_id id, message_wparam wparam, message_lparam lparam);

void RecordKeyEvent(canvas_window& window, message_wparam key, message_lparam lparam, bool is_down);

}  // namespace nevrane
