/*
 * Decides which pointer samples and cursor requests the window's custom chrome handles itself. A
 * left press over the border starts a resize drag, mouse motion continues it, and the release or a
 * lost capture ends it; a press over a caption button just captures the mouse, and the release
 * does the button's work. The drag lives in the window's resizing and resize_zone fields, which
 * the motion, release and capture-lost paths share. Cursor requests go to pointer lock, chrome and
 * program in that order, and the first true answer ends the search.
 */
#include "canvas/chrome/chrome_pointer.h"

#include "canvas/chrome/hit_zone.h"
#include "canvas/chrome/resize_drag.h"
#include "canvas/input/program_cursor.h"
#include "canvas/services/pointer_lock.h"
#include "canvas/window/event_target.h"

namespace nevrane {

namespace {

bool IsLeftMouse(const pointer_input& input) {
    return input.source == pointer_source::mouse && input.changed == pointer_button_left;
}

// Caption buttons take the mouse until the button comes up; the border starts a resize drag.
bool LeftButtonDown(canvas_window& window, const pointer_input& input) {
    if (!window.custom_chrome) return false;
    const std::uint32_t zone = HitZone(window, input.client_x, input.client_y);
    if (IsCaptionButton(zone)) {
        Platform().set_capture(window.window);
        return true;
    }
    // A caption press is reported as not taken, like one in the client area; the zones left after
    // this line are all borders.
    if (zone == zone_client || zone == zone_caption) return false;
    StartResizeDrag(window, zone);
    // Taken even when StartResizeDrag could not read the cursor or the window rectangle and no
    // drag began.
    return true;
}

// The caption buttons act on the button-up alone, wherever the press began; a resize drag that
// ends over one of them only ends the drag.
bool LeftButtonUp(canvas_window& window, const pointer_input& input) {
    canvas_platform& platform = Platform();
    const native_window handle = window.window;
    if (window.custom_chrome && !window.resizing) {
        switch (HitZone(window, input.client_x, input.client_y)) {
            case zone_minimize:
                platform.release_capture();
                platform.show_window(handle, show_command::minimize);
                return true;
            case zone_maximize:
                platform.release_capture();
                platform.show_window(
                    handle, platform.window_maximized(handle) ? show_command::restore : show_command::maximize);
                return true;
            case zone_close:
                platform.release_capture();
                OnWindowCloseRequested(handle);
                return true;
            default:
                break;
        }
    }
    // Stands outside the custom_chrome test, so a drag still ends if the chrome was switched off
    // while it ran. The fields are cleared before the capture is released, so a capture-lost event
    // raised by the release finds no drag.
    if (window.resizing) {
        window.resizing = false;
        window.resize_zone = 0;
        platform.release_capture();
        return true;
    }
    // A press on a caption button that ends elsewhere comes here: its capture is dropped and the
    // release is reported as taken.
    if (window.custom_chrome && platform.capture_window() == handle) {
        platform.release_capture();
        return true;
    }
    return false;
}

// Sizing cursors over the border and the arrow over the caption buttons; false leaves the
// cursor to the system's default.
// The pointer's client point is the backend's when it knows it, else asked of the system.
bool SetChromeCursor(canvas_window& window, std::optional<screen_point> client) {
    if (!window.custom_chrome) return false;
    canvas_platform& platform = Platform();
    screen_point point;
    if (client) {
        point = *client;
    } else if (!platform.cursor_position(point) || !platform.screen_to_client(window.window, point)) {
        return false;
    }
    const std::uint32_t zone = HitZone(window, point.x, point.y);
    if (zone == zone_client || zone == zone_caption) return false;
    if (IsCaptionButton(zone)) {
        platform.set_cursor(cursor_shape::arrow);
    } else {
        ResizeCursor(zone);
    }
    return true;
}

}  // namespace

bool ChromeTakesPointer(canvas_window& window, const pointer_input& input) {
    switch (input.action) {
        case pointer_input_action::move:
            // Motion counts only during a drag. ContinueResizeDrag asks the platform for the
            // screen position and does not use the sample's client point.
            if (input.source != pointer_source::mouse || !window.resizing) return false;
            ContinueResizeDrag(window);
            return true;
        case pointer_input_action::down:
            return IsLeftMouse(input) && LeftButtonDown(window, input);
        case pointer_input_action::up:
            return IsLeftMouse(input) && LeftButtonUp(window, input);
        // Only the drag state is reset; the false result leaves the event to the caller.
        case pointer_input_action::capture_lost:
            window.resizing = false;
            window.resize_zone = 0;
            return false;
        case pointer_input_action::cancel:
            break;
    }
    return false;
}

// For a window without custom chrome the answer is empty, which differs from zone_client, a point
// that the chrome looked at and left alone.
std::optional<std::uint32_t> CustomChromeZone(native_window handle, std::int32_t client_x,
                                              std::int32_t client_y) noexcept {
    return WithWindow(handle, std::optional<std::uint32_t>{},
                      [&](canvas_window& window) -> std::optional<std::uint32_t> {
                          if (!window.custom_chrome) return std::nullopt;
                          return HitZone(window, client_x, client_y);
                      });
}

bool OnCursorRequest(native_window handle) noexcept {
    return WithWindow(handle, false, [&](canvas_window& window) {
        return PointerLockHidesCursor(handle) || SetChromeCursor(window, std::nullopt) || ShowProgramCursor(window);
    });
}

bool OnCursorRequest(native_window handle, std::int32_t client_x, std::int32_t client_y) noexcept {
    return WithWindow(handle, false, [&](canvas_window& window) {
        return PointerLockHidesCursor(handle) || SetChromeCursor(window, screen_point{client_x, client_y}) ||
               ShowProgramCursor(window);
    });
}

}  // namespace nevrane
