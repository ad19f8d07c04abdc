#pragma once
// Where the window procedure meets the pointer lock, the clipboard, accessibility and the
// session lifecycle. The accessibility hook does nothing yet: its messages keep the results the
// procedure gives them.
#include "canvas/canvas_window.h"
#include "canvas/clipboard_offer.h"
#include "canvas/lifecycle_record.h"
#include "canvas/pointer_lock.h"
#include "canvas/window_messages.h"

#include <cstdint>

namespace nevrane {

void ClearAccessibilityEntries(canvas_window& window);

}  // namespace nevrane
