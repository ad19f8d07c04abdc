/*
 * Turns mouse and pointer messages into the one pointer record kept in each canvas_window.
 * RecordMouseEvent supplies the fixed mouse values and passes on to RecordPointerEvent, which
 * decodes the message, works out contact from the event kind or the platform's capture, and stamps
 * the window. A press is also copied into a separate record that later moves and releases leave
 * alone.
 */
#include "canvas/pointer_events.h"

#include "canvas/canvas_runtime.h"

namespace nevrane {

namespace {

// Mouse messages that a system synthesises from touch or pen carry a marker in their extra
// information; no backend reports that information yet, so no mouse event is skipped for it.
bool SynthesisedFromTouchOrPen() { return false; }

}  // namespace

void RecordPointerEvent(canvas_window& window, std::uint64_t kind, std::int64_t id, std::int64_t type,
                        message_wparam wparam, message_lparam lparam, std::int64_t pressure,
                        bool is_pointer_message) {
    // The range test relies on the mouse kinds being numbered up to event_wheel.
    if (type == pointer_type_mouse && kind <= event_wheel && SynthesisedFromTouchOrPen()) return;
    canvas_platform& platform = Platform();
    pointer_event_record& record = window.pointer;
    record.id = id;
    record.type = type;
    // Pointer messages hold their flags in the high half, mouse messages in the low: a pointer
    // wparam of 0x00110001 gives 0x11.
    record.buttons = is_pointer_message ? static_cast<std::int64_t>((wparam >> 16) & 0x1F)
                                        : static_cast<std::int64_t>(wparam & 0xFFFF);
    // Without a reported pressure a press counts as 1000 and any other kind as 0.
    record.pressure = pressure != pressure_unset ? pressure : (kind == event_pointer_down ? 1000 : 0);
    record.reserved = 0;
    // The cast keeps the sign: a high half of 0xFF88 becomes -120.
    record.wheel = kind == event_wheel ? static_cast<std::int16_t>((wparam >> 16) & 0xFFFF) : 0;
    record.raw_x = signed_low_half(lparam);
    record.raw_y = signed_high_half(lparam);
    screen_point client{signed_low_half(lparam), signed_high_half(lparam)};
    // Pointer messages carry screen coordinates and mouse messages client ones; raw_x and raw_y
    // keep the message's own values either way.
    if (is_pointer_message) platform.screen_to_client(window.window, client);
    record.client_x = client.x;
    record.client_y = client.y;
    if (kind == event_capture_lost || kind == event_pointer_cancelled) {
        record.in_contact = 0;
    } else if (kind == event_pointer_down) {
        record.in_contact = 1;
    } else {
        // The test for none keeps a window without a handle from matching a platform that reports
        // no capture.
        record.in_contact = window.window != native_window::none && platform.capture_window() == window.window;
    }
    record.capture_lost = kind == event_capture_lost;
    record.cancelled = kind == event_pointer_cancelled;
    StampWindow(window, kind);
    if (kind != event_pointer_down) return;
    // Copied after StampWindow, so it takes the sequence number as it stands after the stamp.
    window.pointer_down = {window.last_input_sequence, record.id,       record.type,
                           record.pressure,            record.client_x, record.client_y,
                           record.raw_x,               record.raw_y,    record.in_contact};
}

void RecordMouseEvent(canvas_window& window, std::uint64_t kind, message_wparam wparam, message_lparam lparam) {
    RecordPointerEvent(window, kind, 1, pointer_type_mouse, wparam, lparam, pressure_unset, false);
}

bool HandleTouch(canvas_window&, message_wparam, message_lparam) { return false; }

bool HandlePointerMessage(canvas_window&, message_id, message_wparam, message_lparam) { return false; }

bool HandleDroppedFiles(canvas_window&, message_wparam) { return false; }

}  // namespace nevrane
