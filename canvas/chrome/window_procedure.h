#pragma once
// The procedure every canvas window's messages go through: it keeps the window record's size,
// focus, open/visible/close flags, key counters, pointer and text input and event stamps, and
// runs the custom chrome (caption band, caption buttons, resize border).
#include "canvas/window/canvas_window.h"
#include "canvas/input/key_events.h"
#include "canvas/chrome/window_messages.h"

namespace nevrane {

// Results of the non-client hit test.
inline constexpr message_result hit_test_client = 1;
inline constexpr message_result hit_test_caption = 2;

message_result WindowProcedure(native_window handle, message_id id, message_wparam wparam, message_lparam lparam);

}  // namespace nevrane
