/*
 * Turns the native messages of a canvas window into changes of its record. WindowProcedure looks
 * the record up by handle, writes the fields a message affects and then stamps the record, so that
 * the stamp covers the new data. Size and key messages go through helpers that keep the same
 * order. Unhandled messages go on to the platform's default procedure, and so do several handled
 * kinds when the handle has no record.
 */
#include "canvas/window_procedure.h"

#include "canvas/canvas_runtime.h"
#include "canvas/frame.h"

namespace nevrane {

namespace {

void ClearKeyPresses(canvas_window& window) { window.key_presses.fill(0); }

message_result HandleSize(canvas_window& window, message_wparam wparam, message_lparam lparam) {
    // lparam packs both sides: 0x01E00280 has 0x0280 = 640 in the low half and 0x01E0 = 480 in the
    // high half.
    const std::int32_t width = static_cast<std::int32_t>(low_half(lparam));
    const std::int32_t height = static_cast<std::int32_t>(high_half(lparam));
    window.client_width = width == 0 ? 1 : width;
    window.client_height = height == 0 ? 1 : height;
    window.minimized = wparam == size_minimized;
    UpdateWindowScale(window);
    StampWindow(window, 0);
    RepaintBlank(window);
    return 0;
}

}  // namespace

void RecordKeyEvent(canvas_window& window, message_wparam key, message_lparam lparam, bool is_down) {
    window.event_payload_first = key;
    window.event_payload_second = key;
    std::uint64_t bit = 0;
    if (key == 16) bit = modifier_shift;
    if (key == 17) bit = modifier_control;
    if (key == 18) bit = modifier_alt;
    if (is_down) {
        window.modifiers |= bit;
    } else {
        window.modifiers &= ~bit;
    }
    // Copied after the update, so pressing Shift already carries the shift bit and releasing it no
    // longer does.
    window.event_modifiers = window.modifiers;
    window.event_fixed_fields = {1, 1, 0};
    // A repeat count above 1, or the key was already down. Every release has the previous-state
    // bit set, so only a press can be a repeat: a release is always stamped as one.
    const bool repeat = is_down && (static_cast<std::uint64_t>(lparam) & 0x4000FFFEu) != 0;
    window.event_repeat = repeat ? 1 : 0;
    if (!is_down) {
        StampWindow(window, event_key_up);
        return;
    }
    // Holding a key down counts as one press, though its repeats are stamped. An lparam of 1 masks
    // to 0, a first press; 0x40000001 or a count of 2 leaves a bit set and is a repeat.
    if (repeat) {
        StampWindow(window, event_key_down);
        return;
    }
    // Keys above 255 are stamped but not counted, which bounds the index, and a counter goes no
    // higher than 255.
    if (key <= 255 && window.key_presses[key] < 255) ++window.key_presses[key];
    StampWindow(window, event_key_down);
}

message_result WindowProcedure(native_window handle, message_id id, message_wparam wparam, message_lparam lparam) {
    canvas_window* window = FindWindowByHandle(handle);
    canvas_platform& platform = Platform();
    switch (id) {
        case message::destroy:
            if (window == nullptr) return 0;
            platform.unregister_session_notifications(handle);
            window->focused = false;
            window->open = false;
            window->visible = false;
            window->window = native_window::none;
            StampWindow(*window, 0);
            return 0;
        case message::move:
            if (window == nullptr) break;
            // Positions are read as signed halves, unlike sizes: a low half of 0xFFF8 is x = -8.
            window->window_x = signed_low_half(lparam);
            window->window_y = signed_high_half(lparam);
            UpdateWindowScale(*window);
            StampWindow(*window, 0);
            return 0;
        case message::size:
            if (window == nullptr) break;
            return HandleSize(*window, wparam, lparam);
        case message::set_focus:
            if (window == nullptr) break;
            window->focused = true;
            StampWindow(*window, 0);
            return 0;
        case message::kill_focus:
            if (window == nullptr) break;
            window->focused = false;
            ClearKeyPresses(*window);
            StampWindow(*window, 0);
            return 0;
        case message::close:
            if (window == nullptr) break;
            // Only hidden: the program notices the closed flag and destroys the window itself.
            ClearKeyPresses(*window);
            window->close_requested = true;
            window->open = false;
            window->visible = false;
            StampWindow(*window, 0);
            platform.show_window(handle, show_command::hide);
            return 0;
        case message::erase_background:
            // Answering 1 says the background is already erased, so the system does not fill it
            // over the canvas's pixels.
            return 1;
        case message::show_window:
            if (window == nullptr) break;
            window->visible = wparam != 0;
            StampWindow(*window, 0);
            return 0;
        case message::key_down:
        case message::system_key_down:
            // Key combinations with Alt arrive as system keys; they are recorded like the others
            // and do not reach the default procedure.
            if (window != nullptr) RecordKeyEvent(*window, wparam, lparam, true);
            return 0;
        case message::key_up:
        case message::system_key_up:
            if (window != nullptr) RecordKeyEvent(*window, wparam, lparam, false);
            return 0;
        default:
            break;
    }
    return platform.default_window_procedure(handle, id, wparam, lparam);
}

}  // namespace nevrane
