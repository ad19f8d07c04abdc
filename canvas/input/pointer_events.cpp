/*
 * Turns neutral pointer and wheel input into the window's polled record, the down snapshot and
 * queued events. OnPointer records first, then decides whether the program's queue gets the event,
 * and lets ChromeTakesPointer give the return value on each path. Two button masks carry state
 * between calls: chrome_buttons holds presses kept from the queue, queued_buttons the buttons of
 * the last queued event. Made-up input goes straight to the chrome and touches neither record nor
 * queue here.
 */
#include "canvas/input/pointer_events.h"

#include "canvas/chrome/chrome_pointer.h"
#include "canvas/chrome/hit_zone.h"
#include "canvas/input/event_queue.h"
#include "canvas/window/event_target.h"

namespace nevrane {

namespace {

std::uint64_t RecordKind(pointer_input_action action) {
    switch (action) {
        case pointer_input_action::down:
            return event_pointer_down;
        case pointer_input_action::up:
            return event_pointer_up;
        case pointer_input_action::cancel:
            return event_pointer_cancelled;
        case pointer_input_action::capture_lost:
            return event_capture_lost;
        case pointer_input_action::move:
            break;
    }
    return event_pointer_move;
}

std::int64_t RecordType(pointer_source source) {
    switch (source) {
        case pointer_source::touch:
            return pointer_type_touch;
        case pointer_source::pen:
            return pointer_type_pen;
        case pointer_source::mouse:
            break;
    }
    return pointer_type_mouse;
}

bool HoldsCapture(const canvas_window& window) {
    return window.window != native_window::none && Platform().capture_window() == window.window;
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

// StampWindow goes first because the sequence copied here, and again into the down snapshot, is
// read from last_input_sequence after it.
void Stamp(canvas_window& window, std::uint64_t kind) {
    StampWindow(window, kind);
    window.pointer_sequence = window.last_input_sequence;
    window.pointer_kind = kind;
    if (kind == event_pointer_down) TakePointerDownSnapshot(window);
}

void RecordPointer(canvas_window& window, const pointer_input& input) {
    const std::uint64_t kind = RecordKind(input.action);
    pointer_event_record& record = window.pointer;
    // Cleared first, so a wheel value or flag from the previous event does not linger.
    record = {};
    record.id = input.id;
    record.type = RecordType(input.source);
    record.buttons = input.record_buttons;
    // Negative pressure stands for no reading: a down then counts as full, 1000, and other kinds
    // as 0.
    record.pressure = input.pressure >= 0 ? input.pressure : (kind == event_pointer_down ? 1000 : 0);
    record.client_x = input.client_x;
    record.client_y = input.client_y;
    record.raw_x = input.raw_x;
    record.raw_y = input.raw_y;
    if (input.touch_report) {
        ++window.touch_count;
        // On this path contact is true for a down alone; a move or release records 0.
        record.in_contact = kind == event_pointer_down;
    } else if (kind == event_capture_lost || kind == event_pointer_cancelled) {
        record.in_contact = 0;
    } else {
        // A move counts as contact while this window holds the capture, as during a drag.
        record.in_contact = kind == event_pointer_down || HoldsCapture(window);
    }
    record.capture_lost = kind == event_capture_lost;
    record.cancelled = kind == event_pointer_cancelled;
    Stamp(window, kind);
}

pointer_action QueuedAction(pointer_input_action action) {
    switch (action) {
        case pointer_input_action::down:
            return pointer_action::down;
        case pointer_input_action::up:
            return pointer_action::up;
        case pointer_input_action::cancel:
        case pointer_input_action::capture_lost:
            return pointer_action::cancel;
        case pointer_input_action::move:
            break;
    }
    return pointer_action::move;
}

// Windows opened with the canvas's chrome keep every press in a chrome zone, and its release,
// away from the event queue, whatever the backend does with the press.
bool ChromeKeepsFromQueue(canvas_window& window, const pointer_input& input) {
    if (!window.chrome_keeps_presses || input.source != pointer_source::mouse) return false;
    if (input.action == pointer_input_action::down) {
        // The zone is tested at the press only; the button bit set below then marks the release to
        // withhold.
        if (HitZone(window, input.client_x, input.client_y) == zone_client) return false;
        window.chrome_buttons |= input.changed;
        return true;
    }
    // Matched by button, not position: a press with changed 1 in the caption sets bit 1, and its
    // release over the client area is still withheld and clears that bit.
    if (input.action == pointer_input_action::up && (window.chrome_buttons & input.changed) != 0) {
        window.chrome_buttons &= ~input.changed;
        return true;
    }
    // After a lost capture the release may not come, so the bits are dropped lest a later release
    // be swallowed.
    if (input.action == pointer_input_action::capture_lost) window.chrome_buttons = 0;
    return false;
}

}  // namespace

bool OnPointer(native_window handle, const pointer_input& input) noexcept {
    return WithWindow(handle, false, [&](canvas_window& window) {
        if (input.made_up) return ChromeTakesPointer(window, input);
        // Recorded before the chrome check, so LastPointerEvent also sees presses the queue does
        // not get.
        RecordPointer(window, input);
        if (ChromeKeepsFromQueue(window, input)) return ChromeTakesPointer(window, input);
        // A lost capture cancels only a contact the program saw begin and not end.
        const bool lost_nothing = input.action == pointer_input_action::capture_lost && window.queued_buttons == 0;
        if (lost_nothing) return ChromeTakesPointer(window, input);
        // A press queued with buttons 1 makes a following capture loss queue a cancel and reset
        // this to 0; a second loss then queues nothing.
        window.queued_buttons = input.action == pointer_input_action::capture_lost ? 0 : input.buttons;
        event::pointer queued;
        queued.action = QueuedAction(input.action);
        queued.source = input.source;
        queued.id = input.id;
        queued.x = input.client_x;
        queued.y = input.client_y;
        // Taken from the record, so a press without a reading carries 1000 here too.
        queued.pressure = static_cast<std::int32_t>(window.pointer.pressure);
        queued.buttons = input.buttons;
        queued.changed = input.changed;
        QueueEvent(window, queued);
        return ChromeTakesPointer(window, input);
    });
}

void OnWheel(native_window handle, const wheel_input& wheel) noexcept {
    WithWindow(handle, [&](canvas_window& window) {
        pointer_event_record& record = window.pointer;
        record = {};
        record.id = 1;
        record.type = pointer_type_mouse;
        record.buttons = wheel.record_buttons;
        // The record keeps only dy; the queued event carries dx as well.
        record.wheel = wheel.dy;
        // The wheel reports where the pointer was on the screen; kept as it came.
        record.client_x = record.raw_x = wheel.screen_x;
        record.client_y = record.raw_y = wheel.screen_y;
        record.in_contact = HoldsCapture(window);
        Stamp(window, event_wheel);
        QueueEvent(window, event::wheel{wheel.dx, wheel.dy});
    });
}

}  // namespace nevrane
