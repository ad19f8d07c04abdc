#pragma once
// The pointer lock: one window at a time keeps the cursor inside its client area, hides it and
// sums the raw mouse motion, while it has the focus. The state lives in canvas_runtime.
#include "canvas/window/canvas_window.h"
#include "canvas/platform/native_handles.h"

#include <cstdint>

namespace nevrane {

// Drops the confinement of the locking window (the lock stays requested).
void ReleaseConfinement(native_window handle);
// Ends the lock of the locking window altogether.
void ReleasePointerLock(native_window handle);
// Clips the cursor to the window's client area; false for no window or an empty area.
bool ConfineToClient(native_window handle);
// Confines the locking window's cursor when a lock is requested and the window is in front.
void EngageConfinement(native_window handle);
// Hides the cursor over the locking window while confined or hidden, else shows the arrow.
void UpdateLockedCursor(native_window handle);

// Window procedure steps.
void PointerLockAfterMove(native_window handle);
void PointerLockAfterSize(const canvas_window& window, native_window handle);
void PointerLockAfterSetFocus(const canvas_window& window, native_window handle);
// True when the cursor over the client area is hidden (confined or hidden by the lock).
bool PointerLockHidesCursor(native_window handle);

// Adds (dx, dy) to the packed sums, each kept within the signed 32-bit range.
void AddRawMotion(std::int32_t dx, std::int32_t dy);

}  // namespace nevrane
