#pragma once
// Where the window procedure meets the pointer lock, the clipboard, accessibility and the
// session lifecycle. The accessibility hook does nothing yet: its messages keep the results the
// procedure gives them.
#include "canvas/window/canvas_window.h"
#include "canvas/services/clipboard_offer.h"
#include "canvas/services/lifecycle_record.h"
#include "canvas/services/pointer_lock.h"
#include "canvas/chrome/window_messages.h"

#include <cstdint>

namespace nevrane {

void ClearAccessibilityEntries(canvas_window& window);

}  // namespace nevrane
