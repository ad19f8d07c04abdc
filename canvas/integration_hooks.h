#pragma once
// Where the window procedure meets the pointer lock, the clipboard, accessibility and the
// session lifecycle. This program never starts any of them, so every hook does nothing: the
// messages keep the results the procedure gives them.
#include "canvas/canvas_window.h"
#include "canvas/window_messages.h"

#include <cstdint>

namespace nevrane {

// Lifecycle notification kinds.
inline constexpr int lifecycle_activate_application = 1;
inline constexpr int lifecycle_power = 2;
inline constexpr int lifecycle_session_change = 3;
inline constexpr int lifecycle_query_end_session = 4;
inline constexpr int lifecycle_end_session = 5;

void ReleasePointerLock(canvas_window& window);
// After size and focus changes: keeps a confined cursor inside the window.
void PointerLockUpkeep(canvas_window& window);
void ReconfineCursor(canvas_window& window);
void ReleaseCursorConfinement(canvas_window& window);
// True when the pointer lock hid the cursor, which then needs no shape.
bool PointerLockHidesCursor(canvas_window& window);
void AccumulateRawMotion(canvas_window& window, message_lparam raw_input);

void ClearAccessibilityEntries(canvas_window& window);
void ReleaseOwnedClipboard(canvas_window& window);
void RenderClipboard(canvas_window& window, message_id id, message_wparam format);

void RecordLifecycleNotification(canvas_window* window, int kind, message_wparam wparam, message_lparam lparam);

}  // namespace nevrane
