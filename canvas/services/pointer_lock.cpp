/*
 * Ties the mouse to one window's client area and adds up its raw motion while it is held there.
 * Runtime() holds the shared state: which window has the lock, whether the lock is requested and
 * whether the cursor is confined right now. A request can outlast confinement: minimizing ends the
 * confinement, and a later size or focus event tries to engage it again until ReleasePointerLock
 * drops the request. OnRawMotion adds to the sums, and TakeRawMotion reads and clears them.
 */
#include "canvas/services/pointer_lock.h"

#include "nevrane/canvas/canvas.h"
#include "canvas/window/canvas_runtime.h"
#include "canvas/platform/platform.h"
#include "canvas/platform/platform_events.h"
#include "canvas/window/callback_failure.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace nevrane {

namespace {

// With no lock, lock_window is none, so without the first test a none handle would count as the
// locking window.
bool IsLockingWindow(native_window handle) { return handle != native_window::none && handle == Runtime().lock_window; }

void ResetRawMotion() {
    canvas_runtime& runtime = Runtime();
    runtime.raw_motion.store(0);
    runtime.raw_motion_companion = 0;
}

std::int32_t ClampedSum(std::int32_t sum, std::int32_t delta) {
    // Added in 64 bits because a signed 32-bit sum could overflow. 2147483647 plus 5 stays at
    // 2147483647.
    const std::int64_t wide = static_cast<std::int64_t>(sum) + delta;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(wide, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

std::uint64_t PackSums(std::int32_t x, std::int32_t y) {
    // x fills the low half and y the high half, so both can change in one atomic step. The cast
    // through uint32 keeps a negative x from spreading sign bits into y: x = -1, y = 2 packs to
    // 0x00000002FFFFFFFF.
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) |
           (static_cast<std::uint64_t>(static_cast<std::uint32_t>(y)) << 32);
}

raw_motion_sums UnpackSums(std::uint64_t packed) {
    return {static_cast<std::int32_t>(static_cast<std::uint32_t>(packed & 0xFFFFFFFFu)),
            static_cast<std::int32_t>(static_cast<std::uint32_t>(packed >> 32))};
}

// Whether the cursor lies inside the window's client area.
bool CursorInClient(native_window handle) {
    canvas_platform& platform = Platform();
    screen_rect area;
    screen_point cursor;
    if (!platform.client_rect_on_screen(handle, area) || !platform.cursor_position(cursor)) return false;
    // Right and bottom lie outside: with left 0 and right 800, x 799 is in and 800 is not.
    return cursor.x >= area.left && cursor.x < area.right && cursor.y >= area.top && cursor.y < area.bottom;
}

}  // namespace

void AddRawMotion(std::int32_t dx, std::int32_t dy) {
    std::atomic<std::uint64_t>& sums = Runtime().raw_motion;
    std::uint64_t seen = sums.load();
    for (;;) {
        const raw_motion_sums now = UnpackSums(seen);
        const std::uint64_t next = PackSums(ClampedSum(now.dx, dx), ClampedSum(now.dy, dy));
        // A failed exchange loads the current value into seen, and the loop adds the motion to
        // that, so a concurrent change is not overwritten.
        if (sums.compare_exchange_weak(seen, next)) return;
    }
}

void ReleaseConfinement(native_window handle) {
    if (!IsLockingWindow(handle)) return;
    // lock_window and lock_requested stay set, so EngageConfinement can confine the cursor again
    // later.
    Runtime().cursor_confined = false;
    ResetRawMotion();
    canvas_platform& platform = Platform();
    platform.unclip_cursor();
    platform.set_cursor(cursor_shape::arrow);
}

void ReleasePointerLock(native_window handle) {
    if (!IsLockingWindow(handle)) return;
    // Comes before lock_window is cleared, since ReleaseConfinement ignores a window that does not
    // hold the lock.
    ReleaseConfinement(handle);
    canvas_runtime& runtime = Runtime();
    if (runtime.raw_input_registered) {
        Platform().unregister_raw_mouse();
        runtime.raw_input_registered = false;
    }
    runtime.lock_requested = false;
    runtime.lock_window = native_window::none;
    runtime.cursor_visible = true;
}

bool ConfineToClient(native_window handle) {
    if (handle == native_window::none) return false;
    canvas_platform& platform = Platform();
    screen_rect area;
    if (!platform.client_rect_on_screen(handle, area)) return false;
    if (area.right <= area.left || area.bottom <= area.top) return false;
    return platform.clip_cursor(handle, area);
}

void EngageConfinement(native_window handle) {
    canvas_runtime& runtime = Runtime();
    if (IsLockingWindow(handle) && runtime.lock_requested && Platform().foreground_window() == handle &&
        ConfineToClient(handle)) {
        // Set before UpdateLockedCursor, which reads it to decide on hiding.
        runtime.cursor_confined = true;
        ResetRawMotion();
        UpdateLockedCursor(handle);
        return;
    }
    runtime.cursor_confined = false;
}

void UpdateLockedCursor(native_window handle) {
    if (!IsLockingWindow(handle)) return;
    canvas_platform& platform = Platform();
    if (platform.foreground_window() != handle || !CursorInClient(handle)) return;
    const canvas_runtime& runtime = Runtime();
    if (runtime.cursor_confined || !runtime.cursor_visible) {
        platform.hide_cursor(handle);
    } else {
        platform.set_cursor(cursor_shape::arrow);
    }
}

void PointerLockAfterMove(native_window handle) {
    // The clip area is in screen coordinates, so it must be set again when the window moves.
    if (IsLockingWindow(handle) && Runtime().cursor_confined) ConfineToClient(handle);
}

void PointerLockAfterSize(const canvas_window& window, native_window handle) {
    if (!IsLockingWindow(handle)) return;
    if (window.minimized) {
        ReleaseConfinement(handle);
    } else if (window.focused && Runtime().lock_requested) {
        EngageConfinement(handle);
    }
}

void PointerLockAfterSetFocus(const canvas_window& window, native_window handle) {
    if (!IsLockingWindow(handle)) return;
    if (!Runtime().lock_requested || window.minimized) {
        UpdateLockedCursor(handle);
    } else {
        EngageConfinement(handle);
    }
}

bool PointerLockHidesCursor(native_window handle) {
    const canvas_runtime& runtime = Runtime();
    if (!IsLockingWindow(handle) || (!runtime.cursor_confined && runtime.cursor_visible)) return false;
    Platform().hide_cursor(handle);
    return true;
}

void OnRawMotion(native_window handle, std::int32_t dx, std::int32_t dy) noexcept {
    GuardCallback([&] {
        canvas_runtime& runtime = Runtime();
        if (!runtime.cursor_confined || !IsLockingWindow(handle)) return;
        AddRawMotion(dx, dy);
        ++runtime.raw_motion_companion;
    });
}

}  // namespace nevrane

namespace nevrane {

bool RequestPointerLock() {
    const canvas_window& window = RequireOpenWindow("RequestPointerLock");
    canvas_runtime& runtime = Runtime();
    const native_window handle = window.window;
    if (runtime.lock_window != handle) ReleasePointerLock(runtime.lock_window);
    runtime.lock_window = handle;
    runtime.lock_requested = true;
    runtime.cursor_visible = false;
    if (!runtime.raw_input_registered) runtime.raw_input_registered = Platform().register_raw_mouse(handle);
    // EngageConfinement tests lock_window and lock_requested, so both are set above. A cursor
    // already confined is left alone, which keeps motion not yet taken.
    if (!runtime.cursor_confined && window.focused && !window.minimized) EngageConfinement(handle);
    // A false result does not cancel the request; a later focus or size event can still engage it.
    return runtime.cursor_confined;
}

void ReleasePointerLock() { ReleasePointerLock(Runtime().lock_window); }

raw_motion_sums TakeRawMotion() {
    canvas_runtime& runtime = Runtime();
    runtime.raw_motion_companion = 0;
    // One exchange reads and zeroes both sums, so motion arriving meanwhile counts for the next
    // call. After (3, -1) and (2, 4) this gives (5, 3).
    return UnpackSums(runtime.raw_motion.exchange(0));
}

}  // namespace nevrane
