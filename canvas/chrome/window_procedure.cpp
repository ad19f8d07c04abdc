/*
 * Turns one window message into changes to the window's record, platform calls and an answer.
 * WindowProcedure looks up the record, hands accessibility requests over first, then asks
 * HandleAnyWindowMessage, which copes without a record, and then HandleWindowMessage, which needs
 * one; what neither answers goes to the platform's default processing. The custom chrome gets its
 * zones from HitZone, and a resize drag spans several messages: a left press on the border starts
 * it, moves continue it, and the release or a capture change ends it. The handlers set the
 * record's fields before they stamp it.
 */
#include "canvas/chrome/window_procedure.h"

#include "canvas/services/accessibility_bridge.h"
#include "canvas/window/canvas_runtime.h"
#include "canvas/input/dropped_files.h"
#include "canvas/draw/frame.h"
#include "canvas/chrome/hit_zone.h"
#include "canvas/services/integration_hooks.h"
#include "canvas/input/pointer_events.h"
#include "canvas/chrome/resize_drag.h"
#include "canvas/input/typed_text.h"

namespace nevrane {

namespace {

// The unicode-character message with this value only asks whether the window takes it.
constexpr message_wparam kNoCharacter = 0xFFFF;

// Run on focus loss and on close, so that presses counted before are not taken for new ones later.
void ClearKeyPresses(canvas_window& window) { window.key_presses.fill(0); }

message_result HandleDestroy(canvas_window& window, native_window handle) {
    // The cleanup comes first, while the record still names its window; further down the handle is
    // wiped from it. That is also why the handle is passed in separately.
    ReleasePointerLock(handle);
    ClearAccessibilityEntries(window);
    ReleaseOwnedClipboard(handle);
    Platform().unregister_session_notifications(handle);
    window.focused = false;
    window.open = false;
    window.visible = false;
    window.window = native_window::none;
    StampWindow(window, 0);
    return 0;
}

message_result HandleSize(canvas_window& window, native_window handle, message_wparam wparam, message_lparam lparam) {
    // The halves are read unsigned, so a width of 65535 stays 65535.
    const auto width = static_cast<std::int32_t>(low_half(lparam));
    const auto height = static_cast<std::int32_t>(high_half(lparam));
    // Minimizing reports 0 by 0. Storing 1 instead keeps a zero size out of the record for whoever
    // divides by it or allocates from it.
    window.client_width = width == 0 ? 1 : width;
    window.client_height = height == 0 ? 1 : height;
    // Written on each size message, so a restore or maximize clears the flag again.
    window.minimized = wparam == size_minimized;
    UpdateWindowScale(window);
    StampWindow(window, 0);
    // The new size, minimized flag and scale are in the record by now. The repaint, the pointer
    // lock and the accessible root all work from it, so moving them up would give them the old
    // values.
    RepaintBlank(window);
    PointerLockAfterSize(window, handle);
    AccessibleRootAfterSize(window);
    return 0;
}

message_result HandleKillFocus(canvas_window& window, native_window handle) {
    window.focused = false;
    ClearKeyPresses(window);
    ReleaseConfinement(handle);
    // EndComposition moves the composition revision even when nothing is being composed, so
    // without this check each focus loss would look like a change of text.
    if (window.text.composing) EndComposition(window);
    StampWindow(window, 0);
    return 0;
}

message_result HandleClose(canvas_window& window, native_window handle) {
    // Only hidden: the program notices the closed flag and destroys the window itself.
    ClearKeyPresses(window);
    ReleaseConfinement(handle);
    window.close_requested = true;
    window.open = false;
    window.visible = false;
    StampWindow(window, 0);
    // Hiding comes last: if the platform sends messages back while it hides the window, they find
    // a record that is already closed and invisible.
    Platform().show_window(handle, show_command::hide);
    return 0;
}

// Sizing cursors over the border and the arrow over the caption buttons; false leaves the
// cursor to the default processing.
bool SetChromeCursor(canvas_window& window, native_window handle, message_lparam lparam) {
    // HitTest reports the border and the caption buttons as client area, so their cursor messages
    // arrive with the client code. Another code is none of this function's business.
    if (!window.custom_chrome || low_half(lparam) != hit_test_client) return false;
    canvas_platform& platform = Platform();
    screen_point point;
    // The message carries a hit code but no coordinates, so the position has to be asked for and
    // converted from screen to client.
    if (!platform.cursor_position(point) || !platform.screen_to_client(handle, point)) return false;
    const std::uint32_t zone = HitZone(window, point.x, point.y);
    // The canvas and the draggable caption keep their usual cursor; past this line the zone is a
    // caption button or a part of the border.
    if (zone == zone_client || zone == zone_caption) return false;
    if (IsCaptionButton(zone)) {
        platform.set_cursor(cursor_shape::arrow);
    } else {
        ResizeCursor(zone);
    }
    return true;
}

// The lparam holds screen coordinates, signed because a monitor left of or above the main one has
// negative positions. Only the caption is reported as such, which lets the platform move the
// window by it. Border and buttons count as client area, so that their presses come in as ordinary
// left-button messages for LeftButtonDown.
message_result HitTest(canvas_window& window, native_window handle, message_lparam lparam) {
    screen_point point{signed_low_half(lparam), signed_high_half(lparam)};
    // If the point cannot be converted, the answer is client area, which starts no window move.
    if (!Platform().screen_to_client(handle, point)) return hit_test_client;
    return HitZone(window, point.x, point.y) == zone_caption ? hit_test_caption : hit_test_client;
}

// For button messages, whose coordinates are already relative to the client area. They are signed
// because a captured mouse can leave the window: 5 pixels past the left edge arrives as 0xFFFB and
// must be read as -5.
std::uint32_t ZoneAt(const canvas_window& window, message_lparam lparam) {
    return HitZone(window, signed_low_half(lparam), signed_high_half(lparam));
}

// Caption buttons take the mouse until the button comes up; the border starts a resize drag.
bool LeftButtonDown(canvas_window& window, native_window handle, message_lparam lparam) {
    if (!window.custom_chrome) return false;
    const std::uint32_t zone = ZoneAt(window, lparam);
    if (IsCaptionButton(zone)) {
        // With the capture held, the button-up reaches this window even if the pointer has left
        // it, and LeftButtonUp can give the capture back.
        Platform().set_capture(handle);
        return true;
    }
    // False sends the press on to the default processing; by then it is already in the pointer
    // record.
    if (zone == zone_client || zone == zone_caption) return false;
    StartResizeDrag(window, zone);
    return true;
}

// The caption buttons act on the button-up alone, wherever the press began; a resize drag that
// ends over one of them only ends the drag.
bool LeftButtonUp(canvas_window& window, native_window handle, message_lparam lparam) {
    canvas_platform& platform = Platform();
    // A running drag skips the buttons here and is ended below, so letting go of the border over
    // the close button does not close the window.
    if (window.custom_chrome && !window.resizing) {
        switch (ZoneAt(window, lparam)) {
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
                // Sent as a message and not by calling HandleClose, so the button takes the same
                // path as a close that comes from the platform.
                WindowProcedure(handle, message::close, 0, 0);
                return true;
            default:
                break;
        }
    }
    // The drag state is cleared before the capture is released, because the release can bring a
    // capture change back into WindowProcedure, which should find no drag running.
    if (window.resizing) {
        window.resizing = false;
        window.resize_zone = 0;
        platform.release_capture();
        return true;
    }
    // Reached when a press on a caption button took the capture but the release came elsewhere,
    // such as over the canvas. No button acts, but the capture must still go back or the mouse
    // would stay tied to this window.
    if (window.custom_chrome && platform.capture_window() == handle) {
        platform.release_capture();
        return true;
    }
    return false;
}

// A handler's answer, or word that the message goes on to the default processing.
struct outcome {
    // Needed beside the result because 0 is a common answer and so cannot stand for "not handled".
    bool answered;
    message_result result;
};
constexpr outcome answer(message_result result) { return {true, result}; }
constexpr outcome pass_on() { return {false, 0}; }

// Messages for a window with a record.
outcome HandleWindowMessage(canvas_window& window, native_window handle, message_id id, message_wparam wparam,
                            message_lparam lparam) {
    switch (id) {
        case message::destroy:
            return answer(HandleDestroy(window, handle));
        case message::move:
            // Signed, unlike the size: a window partly off the left edge may report -8.
            window.window_x = signed_low_half(lparam);
            window.window_y = signed_high_half(lparam);
            UpdateWindowScale(window);
            StampWindow(window, 0);
            PointerLockAfterMove(handle);
            return answer(0);
        case message::size:
            return answer(HandleSize(window, handle, wparam, lparam));
        case message::set_focus:
            window.focused = true;
            StampWindow(window, 0);
            PointerLockAfterSetFocus(window, handle);
            return answer(0);
        case message::kill_focus:
            return answer(HandleKillFocus(window, handle));
        case message::close:
            return answer(HandleClose(window, handle));
        case message::show_window:
            window.visible = wparam != 0;
            StampWindow(window, 0);
            return answer(0);
        case message::cancel_mode:
            // Recorded and still passed on, so the default processing can also drop whatever mode
            // it is in.
            RecordMouseEvent(window, event_pointer_cancelled, wparam, lparam);
            return pass_on();
        case message::set_cursor:
            // The pointer lock is asked first; otherwise a chrome cursor could appear while the
            // lock keeps the cursor hidden.
            if (PointerLockHidesCursor(handle, lparam)) return answer(1);
            return SetChromeCursor(window, handle, lparam) ? answer(1) : pass_on();
        case message::non_client_hit_test:
            // Without custom chrome the platform draws the frame and also knows best where its
            // parts are.
            if (!window.custom_chrome) return pass_on();
            return answer(HitTest(window, handle, lparam));
        case message::raw_input:
            AccumulateRawMotion(handle, lparam);
            // The motion is taken, but the message still goes on, since the classic message set
            // leaves the cleanup of raw input to the default processing.
            return pass_on();
        case message::key_down:
        case message::system_key_down:
            // Consumed: system shortcuts (close, menu on alt) have no effect on a canvas window.
            RecordKeyEvent(window, wparam, lparam, true);
            return answer(0);
        case message::key_up:
        case message::system_key_up:
            RecordKeyEvent(window, wparam, lparam, false);
            return answer(0);
        case message::character:
        case message::input_method_character:
            // These messages carry UTF-16 units, so a character beyond 0xFFFF comes as two of them
            // and AppendTypedUnit has to hold the first until the second arrives.
            AppendTypedUnit(window, static_cast<std::uint32_t>(wparam & 0xFFFFFFFFu));
            return answer(0);
        case message::unicode_character:
            // This message brings a whole code point. A high surrogate left from before would
            // otherwise pair with a low one that comes after it. The probe value 0xFFFF has been
            // answered earlier and does not get here.
            window.text.pending_high_surrogate = 0;
            AppendTypedCodePoint(window, static_cast<std::uint32_t>(wparam & 0xFFFFFFFFu));
            return answer(0);
        case message::start_composition:
            StartComposition(window);
            return answer(0);
        case message::end_composition:
            EndComposition(window);
            return answer(0);
        case message::composition:
            return HandleComposition(window, lparam) ? answer(0) : pass_on();
        case message::mouse_move:
            RecordMouseEvent(window, event_pointer_move, wparam, lparam);
            // The move is in the pointer record either way; it is kept from the default processing
            // while a drag is running.
            if (!window.resizing) return pass_on();
            ContinueResizeDrag(window);
            return answer(0);
        case message::left_button_down:
            RecordMouseEvent(window, event_pointer_down, wparam, lparam);
            return LeftButtonDown(window, handle, lparam) ? answer(0) : pass_on();
        case message::left_button_up:
            // Recorded before LeftButtonUp, which may release the capture, minimize or close the
            // window; the record should show the release as it came.
            RecordMouseEvent(window, event_pointer_up, wparam, lparam);
            return LeftButtonUp(window, handle, lparam) ? answer(0) : pass_on();
        case message::right_button_down:
            RecordMouseEvent(window, event_pointer_down, wparam, lparam);
            return pass_on();
        case message::right_button_up:
            RecordMouseEvent(window, event_pointer_up, wparam, lparam);
            return pass_on();
        case message::mouse_wheel:
            RecordMouseEvent(window, event_wheel, wparam, lparam);
            return answer(0);
        case message::capture_changed:
            // The capture now belongs elsewhere, so the button-up that normally ends a drag may
            // not arrive. The drag ends here, with no capture left to release.
            window.resizing = false;
            window.resize_zone = 0;
            RecordMouseEvent(window, event_capture_lost, wparam, lparam);
            return answer(0);
        case message::dropped_files:
            return answer(HandleDroppedFiles(window, wparam));
        case message::touch:
            return answer(HandleTouch(window, wparam, lparam));
        case message::pointer_update:
        case message::pointer_down:
        case message::pointer_up:
            return answer(HandlePointerMessage(window, id, wparam, lparam));
        case message::render_format:
        case message::render_all_formats:
        case message::destroy_clipboard:
            // All three clipboard messages share this call, which tells them apart by the id.
            RenderClipboard(handle, id, wparam);
            return answer(0);
        default:
            return pass_on();
    }
}

// Messages whose result does not depend on a record.
outcome HandleAnyWindowMessage(canvas_window* window, message_id id, message_wparam wparam, message_lparam lparam) {
    switch (id) {
        case message::query_end_session:
            // The record may be null here. It is passed on as a pointer, and the answer is the
            // same either way.
            RecordLifecycleNotification(window, lifecycle_query_end_session, wparam, lparam);
            // 1 agrees to the end of the session; 0 would object to it.
            return answer(1);
        case message::end_session:
            RecordLifecycleNotification(window, lifecycle_end_session, wparam, lparam);
            return answer(0);
        case message::activate_application:
            RecordLifecycleNotification(window, lifecycle_activate_application, wparam, lparam);
            return answer(0);
        case message::power_broadcast:
            RecordLifecycleNotification(window, lifecycle_power, wparam, lparam);
            return answer(1);
        case message::session_change:
            RecordLifecycleNotification(window, lifecycle_session_change, wparam, lparam);
            return answer(0);
        case message::erase_background:
            // 1 claims the background is already erased, which keeps the default processing from
            // painting over the canvas.
            return answer(1);
        case message::unicode_character:
            // Tested before the null check, so the probe gets its 1 for an unknown window too.
            if (wparam == kNoCharacter) return answer(1);
            return window == nullptr ? answer(0) : pass_on();
        // Without a record these are dropped, as the system would only act on them for a
        // window it no longer knows.
        case message::destroy:
        case message::key_down:
        case message::system_key_down:
        case message::key_up:
        case message::system_key_up:
        case message::character:
        case message::input_method_character:
        case message::start_composition:
        case message::end_composition:
        case message::render_format:
        case message::render_all_formats:
        case message::destroy_clipboard:
            // With a record, passing on leads to HandleWindowMessage and not yet to the default
            // processing.
            return window == nullptr ? answer(0) : pass_on();
        default:
            return pass_on();
    }
}

}  // namespace

message_result WindowProcedure(native_window handle, message_id id, message_wparam wparam, message_lparam lparam) {
    // Null is an ordinary case, for a handle that has no record. The code below has to allow for
    // it.
    canvas_window* window = FindWindowByHandle(handle);
    // Taken out before both handlers, which have no case for it; the bridge gets the record even
    // when it is null, and its result is final.
    if (id == message::get_object) return HandleAccessibilityRequest(window, handle, wparam);
    const outcome common = HandleAnyWindowMessage(window, id, wparam, lparam);
    if (common.answered) return common.result;
    if (window != nullptr) {
        const outcome own = HandleWindowMessage(*window, handle, id, wparam, lparam);
        if (own.answered) return own.result;
    } else if (id == message::mouse_wheel || id == message::capture_changed) {
        // The default processing runs for its effects, but its result is replaced by 0, the same
        // answer a window with a record gives.
        Platform().default_window_procedure(handle, id, wparam, lparam);
        return 0;
    }
    // Gets what no handler answered: messages without a case, those recorded and then passed on,
    // and those for unknown windows, such as a size.
    return Platform().default_window_procedure(handle, id, wparam, lparam);
}

}  // namespace nevrane
