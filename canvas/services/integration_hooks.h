#pragma once
// Where the window's own events meet the pointer lock, the clipboard, accessibility and the
// session lifecycle.
#include "canvas/window/canvas_window.h"
#include "canvas/services/clipboard_offer.h"
#include "canvas/services/lifecycle_record.h"
#include "canvas/services/pointer_lock.h"

#include <cstdint>

namespace nevrane {

void ClearAccessibilityEntries(canvas_window& window);

}  // namespace nevrane
