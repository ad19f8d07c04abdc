// What becomes of the window's own events: position, size, visibility, focus, close requests,
// destruction and resolution.
#include "canvas/draw/frame.h"
#include "canvas/input/event_queue.h"
#include "canvas/input/typed_text.h"
#include "canvas/platform/platform_events.h"
#include "canvas/services/accessibility_bridge.h"
#include "canvas/services/integration_hooks.h"
#include "canvas/window/event_target.h"

namespace nevrane {

namespace {

// Keys released while the window is not in front never reach it: forget what was held.
void ForgetKeys(canvas_window& window) {
    window.key_presses.fill(0);
    window.keys_held.fill(false);
    window.modifiers = 0;
}

}  // namespace

void OnWindowMoved(native_window handle, std::int32_t x, std::int32_t y) noexcept {
    WithWindow(handle, [&](canvas_window& window) {
        window.window_x = x;
        window.window_y = y;
        // A move can carry the window onto a monitor with a different resolution, so the scale is
        // worked out again.
        UpdateWindowScale(window);
        StampWindow(window, 0);
        PointerLockAfterMove(handle);
    });
}

void OnWindowResized(native_window handle, std::int32_t width, std::int32_t height, window_size_state state) noexcept {
    WithWindow(handle, [&](canvas_window& window) {
        // A minimised window reports an empty client area; the record never holds 0.
        const std::int32_t new_width = width <= 0 ? 1 : width;
        const std::int32_t new_height = height <= 0 ? 1 : height;
        // Compared before the fields are overwritten, and with the raised sizes: a second report
        // of 0 by 0 against a stored 1 by 1 is no change.
        const bool changed = new_width != window.client_width || new_height != window.client_height;
        window.client_width = new_width;
        window.client_height = new_height;
        window.minimized = state == window_size_state::minimized;
        UpdateWindowScale(window);
        StampWindow(window, 0);
        // This call and the next two take the record, so its new size has to be stored first.
        RepaintBlank(window);
        PointerLockAfterSize(window, handle);
        AccessibleRootAfterSize(window);
        // Minimising from 640 by 480 stores 1 by 1 but queues nothing. Restoring to 640 by 480
        // then differs from 1 by 1 and does queue a resize, even though the size before minimising
        // was the same.
        if (changed && !window.minimized) QueueEvent(window, event::resize{new_width, new_height});
    });
}

void OnWindowShown(native_window handle, bool visible) noexcept {
    WithWindow(handle, [&](canvas_window& window) {
        window.visible = visible;
        StampWindow(window, 0);
    });
}

void OnWindowFocus(native_window handle, bool focused) noexcept {
    WithWindow(handle, [&](canvas_window& window) {
        window.focused = focused;
        if (focused) {
            StampWindow(window, 0);
            PointerLockAfterSetFocus(window, handle);
        } else {
            ForgetKeys(window);
            ReleaseConfinement(handle);
            if (window.text.composing) EndComposition(window);
            StampWindow(window, 0);
        }
        // Queued last, when the focus flag and the key state already match the event.
        QueueEvent(window, event::focus{focused});
    });
}

void OnWindowCloseRequested(native_window handle) noexcept {
    WithWindow(handle, [&](canvas_window& window) {
        // Only hidden: the program notices the closed flag and destroys the window itself.
        window.key_presses.fill(0);
        ReleaseConfinement(handle);
        window.close_requested = true;
        window.open = false;
        window.visible = false;
        StampWindow(window, 0);
        QueueEvent(window, event::close{});
        // Called last: should hiding make the platform send further window events at once, they
        // find a record already marked closed and invisible.
        Platform().show_window(handle, show_command::hide);
    });
}

void OnWindowDestroyed(native_window handle) noexcept {
    WithWindow(handle, [&](canvas_window& window) {
        // The clean-up that goes by the native window runs before the record drops its handle
        // below. No close event is queued here; that belongs to the close request.
        ReleasePointerLock(handle);
        ClearAccessibilityEntries(window);
        ReleaseOwnedClipboard(handle);
        Platform().unregister_session_notifications(handle);
        window.focused = false;
        window.open = false;
        window.visible = false;
        window.window = native_window::none;
        StampWindow(window, 0);
    });
}

void OnWindowScaleChanged(native_window handle, std::uint32_t dpi) noexcept {
    WithWindow(handle, [&](canvas_window& window) {
        // 0 stands for an unknown resolution and keeps the previous percentage; the record is
        // stamped either way.
        if (dpi != 0) window.scale_percent = ScalePercentForDpi(dpi);
        StampWindow(window, 0);
    });
}

}  // namespace nevrane
