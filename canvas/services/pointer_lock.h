#pragma once
// The pointer lock: one window at a time keeps the cursor inside its client area, hides it and
// sums the raw mouse motion, while it has the focus. The state lives in canvas_runtime.
#include "canvas/window/canvas_window.h"
#include "canvas/platform/native_handles.h"
#include "canvas/chrome/window_messages.h"

#include <cstdint>

namespace nevrane {

// Layout of a raw mouse report as read by read_raw_input: a 24-byte header, then the mouse data.
inline constexpr std::uint32_t kRawInputReportBytes = 48;
inline constexpr std::uint32_t kRawInputTypeOffset = 0;
inline constexpr std::uint32_t kRawMouseFlagsOffset = 24;
inline constexpr std::uint32_t kRawMouseLastXOffset = 36;
inline constexpr std::uint32_t kRawMouseLastYOffset = 40;
inline constexpr std::uint32_t kRawInputTypeMouse = 0;
inline constexpr std::uint16_t kRawMouseMoveAbsolute = 0x0001;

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
// True when the set-cursor message (hit-test code in lparam's low half) is answered by hiding
// the cursor.
bool PointerLockHidesCursor(native_window handle, message_lparam lparam);
// Adds the relative motion of a raw mouse report to the sums while confined.
void AccumulateRawMotion(native_window handle, message_lparam raw_input);

// Adds (dx, dy) to the packed sums, each kept within the signed 32-bit range.
void AddRawMotion(std::int32_t dx, std::int32_t dy);

}  // namespace nevrane
