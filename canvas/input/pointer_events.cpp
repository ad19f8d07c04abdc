#include "canvas/input/pointer_events.h"

#include "canvas/window/canvas_runtime.h"

#include <vector>

namespace nevrane {

namespace {

// A mouse message the system made up from touch or pen contact; the contact arrives itself.
bool SynthesisedFromTouchOrPen() {
    return (Platform().message_extra_information() & synthesised_pointer_mask) == synthesised_pointer_signature;
}

void TakePointerDownSnapshot(canvas_window& window) {
    const pointer_event_record& record = window.pointer;
    window.pointer_down = {window.last_input_sequence,
                           record.id,
                           record.type,
                           record.pressure,
                           record.client_x,
                           record.client_y,
                           record.raw_x,
                           record.raw_y,
                           record.in_contact};
}

std::uint64_t PointerMessageKind(message_id id) {
    if (id == message::pointer_down) return event_pointer_down;
    if (id == message::pointer_up) return event_pointer_up;
    return event_pointer_move;
}

// The system's pen pressure runs 0..1024.
std::int64_t ScaledPenPressure(std::uint32_t pressure) {
    const std::uint64_t scaled = static_cast<std::uint64_t>(pressure) * 1000u;
    return scaled > 1023999u ? 1000 : static_cast<std::int64_t>(scaled >> 10);
}

}  // namespace

void RecordPointerEvent(canvas_window& window, std::uint64_t kind, std::int64_t id, std::int64_t type,
                        message_wparam wparam, message_lparam lparam, std::int64_t pressure, bool is_pointer_message) {
    if (type == pointer_type_mouse && kind <= event_wheel && SynthesisedFromTouchOrPen()) return;
    canvas_platform& platform = Platform();
    pointer_event_record& record = window.pointer;
    record.id = id;
    record.type = type;
    record.buttons = is_pointer_message ? static_cast<std::int64_t>((wparam >> 16) & 0x1F)
                                        : static_cast<std::int64_t>(wparam & 0xFFFF);
    record.pressure = pressure != pressure_unset ? pressure : (kind == event_pointer_down ? 1000 : 0);
    record.reserved = 0;
    record.wheel = kind == event_wheel ? static_cast<std::int16_t>((wparam >> 16) & 0xFFFF) : 0;
    record.raw_x = signed_low_half(lparam);
    record.raw_y = signed_high_half(lparam);
    screen_point client{signed_low_half(lparam), signed_high_half(lparam)};
    if (is_pointer_message) platform.screen_to_client(window.window, client);
    record.client_x = client.x;
    record.client_y = client.y;
    if (kind == event_capture_lost || kind == event_pointer_cancelled) {
        record.in_contact = 0;
    } else if (kind == event_pointer_down) {
        record.in_contact = 1;
    } else {
        record.in_contact = window.window != native_window::none && platform.capture_window() == window.window;
    }
    record.capture_lost = kind == event_capture_lost;
    record.cancelled = kind == event_pointer_cancelled;
    StampWindow(window, kind);
    window.pointer_sequence = window.last_input_sequence;
    window.pointer_kind = kind;
    if (kind == event_pointer_down) TakePointerDownSnapshot(window);
}

void RecordMouseEvent(canvas_window& window, std::uint64_t kind, message_wparam wparam, message_lparam lparam) {
    RecordPointerEvent(window, kind, 1, pointer_type_mouse, wparam, lparam, pressure_unset, false);
}

message_result HandleTouch(canvas_window& window, message_wparam wparam, message_lparam touch) {
    canvas_platform& platform = Platform();
    const std::size_t count = wparam & 0xFFFF;
    std::vector<touch_contact> contacts(count);
    if (count == 0 || !platform.read_touch_contacts(touch, contacts.data(), count)) {
        platform.close_touch_data(touch);
        return 0;
    }
    for (const touch_contact& contact : contacts) {
        ++window.touch_count;
        const std::int32_t screen_x = contact.x_hundredths / 100;
        const std::int32_t screen_y = contact.y_hundredths / 100;
        screen_point client{screen_x, screen_y};
        platform.screen_to_client(window.window, client);
        const std::uint64_t kind = (contact.flags & touch_contact_down) != 0 ? event_pointer_down
                                   : (contact.flags & touch_contact_up) != 0 ? event_pointer_up
                                                                             : event_pointer_move;
        pointer_event_record& record = window.pointer;
        record = {};
        record.id = contact.id;
        record.type = pointer_type_touch;
        record.buttons = (contact.flags >> 1) & 1;
        record.pressure = kind == event_pointer_down ? 1000 : 0;
        record.client_x = client.x;
        record.client_y = client.y;
        record.raw_x = screen_x;
        record.raw_y = screen_y;
        record.in_contact = kind == event_pointer_down;
        StampWindow(window, kind);
        window.pointer_sequence = window.last_input_sequence;
        window.pointer_kind = kind;
        window.pointer_kind = kind;
        if (kind == event_pointer_down) TakePointerDownSnapshot(window);
    }
    platform.close_touch_data(touch);
    return 0;
}

message_result HandlePointerMessage(canvas_window& window, message_id id, message_wparam wparam,
                                    message_lparam lparam) {
    canvas_platform& platform = Platform();
    const auto pointer_id = static_cast<std::uint32_t>(wparam & 0xFFFF);
    pointer_device device = pointer_device::other;
    if (!platform.pointer_device_of(pointer_id, device)) return 0;
    const std::uint64_t kind = PointerMessageKind(id);
    const std::int64_t contact_pressure = kind == event_pointer_down ? 1000 : 0;
    switch (device) {
        case pointer_device::mouse:
            RecordPointerEvent(window, kind, pointer_id, pointer_type_mouse, wparam, lparam, contact_pressure, true);
            break;
        case pointer_device::touch:
            RecordPointerEvent(window, kind, pointer_id, pointer_type_touch, wparam, lparam, contact_pressure, true);
            break;
        case pointer_device::pen: {
            pen_sample pen;
            const std::int64_t pressure = platform.read_pen(pointer_id, pen) && pen.has_pressure
                                              ? ScaledPenPressure(pen.pressure)
                                              : contact_pressure;
            RecordPointerEvent(window, kind, pointer_id, pointer_type_pen, wparam, lparam, pressure, true);
            break;
        }
        case pointer_device::other:
            break;
    }
    return 0;
}

}  // namespace nevrane
