#pragma once
// Files dropped on a canvas window.
#include "canvas/window/canvas_window.h"
#include "canvas/chrome/window_messages.h"

namespace nevrane {

// Paths longer than this many UTF-16 units are not taken.
inline constexpr std::uint32_t kMaxDroppedPathUnits = 32767;

// The dropped-files message: records the number of files and, when exactly one was dropped,
// its path as UTF-8; always finishes the drop. Answers the message's result, 0.
message_result HandleDroppedFiles(canvas_window& window, message_wparam drop);

}  // namespace nevrane
