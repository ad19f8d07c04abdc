#pragma once
// Mouse, touch, pen and drop input recorded in the window record.
#include "canvas/window/canvas_window.h"
#include "canvas/chrome/window_messages.h"

#include <cstdint>

namespace nevrane {

// Pressure argument meaning "not given": 1000 for a down event, 0 for the others.
inline constexpr std::int64_t pressure_unset = -1;

// Records one pointer event of the given kind (the event kinds of canvas_runtime.h) and stamps
// the window; a down event also fills the pointer-down snapshot. Mouse messages carry client
// coordinates in lparam (the wheel: screen coordinates, stored as they are); pointer messages
// carry screen coordinates and their buttons in the high half of wparam.
void RecordPointerEvent(canvas_window& window, std::uint64_t kind, std::int64_t id, std::int64_t type,
                        message_wparam wparam, message_lparam lparam, std::int64_t pressure, bool is_pointer_message);

// Shorthand for the mouse messages: pointer 1, a mouse, no pressure given.
void RecordMouseEvent(canvas_window& window, std::uint64_t kind, message_wparam wparam, message_lparam lparam);

// The touch message: reads its contacts through the platform, records each as a touch pointer
// event (kinds 201 down, 202 up, 200 otherwise) and counts it, then lets the system release the
// data. Answers the message's result, 0.
message_result HandleTouch(canvas_window& window, message_wparam wparam, message_lparam touch);
// Pointer update, down and up messages from mouse, touch and pen devices; a pen's pressure is
// scaled from the system's 0..1024 to 0..1000. Answers 0.
message_result HandlePointerMessage(canvas_window& window, message_id id, message_wparam wparam, message_lparam lparam);

}  // namespace nevrane
