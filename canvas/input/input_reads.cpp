// The program's reads of the pointer, text, composition and drop records.
#include "nevrane/canvas/canvas.h"
#include "canvas/window/canvas_runtime.h"
#include "canvas/input/typed_text.h"

namespace nevrane {

namespace {

// Pumping first lets messages already waiting reach the records before a caller reads them. A null
// result makes the reads below answer with default values.
canvas_window* PumpedCurrentWindow() {
    PumpMessages();
    return CurrentWindow();
}

}  // namespace

// A consuming read: the text and its count of dropped characters leave together, and both start
// again from empty.
typed_text_read ReadTypedText() {
    canvas_window* window = PumpedCurrentWindow();
    if (window == nullptr) return {};
    text_input_state& text = window->text;
    typed_text_read read{std::move(text.typed), text.typed_dropped};
    // A moved-from string holds an unspecified value, so it is cleared before more text is
    // collected.
    text.typed.clear();
    text.typed_dropped = 0;
    return read;
}

// Copies without consuming, so repeated reads give the same composition until an event changes it.
composition_read Composition() {
    const canvas_window* window = PumpedCurrentWindow();
    if (window == nullptr) return {};
    const text_input_state& text = window->text;
    return {text.composing, text.composition, text.composition_revision};
}

pointer_event LastPointerEvent() {
    const canvas_window* window = PumpedCurrentWindow();
    // Sequence 0 means no pointer event has been stamped on this window yet.
    if (window == nullptr || window->pointer_sequence == 0) return {};
    const pointer_event_record& p = window->pointer;
    return {window->pointer_sequence,
            window->pointer_kind,
            p.id,
            p.type,
            p.buttons,
            p.pressure,
            p.wheel,
            p.client_x,
            p.client_y,
            p.raw_x,
            p.raw_y,
            p.in_contact != 0,
            p.capture_lost != 0,
            p.cancelled != 0};
}

// Later moves and releases leave this snapshot alone, so the press position can still be read
// after the pointer has gone on.
pointer_down_event PointerDownSnapshot() {
    const canvas_window* window = PumpedCurrentWindow();
    if (window == nullptr) return {};
    const pointer_down_snapshot& d = window->pointer_down;
    return {d.input_sequence, d.id, d.type, d.pressure, d.client_x, d.client_y, d.raw_x, d.raw_y, d.in_contact != 0};
}

std::uint64_t TouchCount() {
    const canvas_window* window = PumpedCurrentWindow();
    return window == nullptr ? 0 : window->touch_count;
}

file_drop LastFileDrop() {
    const canvas_window* window = PumpedCurrentWindow();
    if (window == nullptr) return {};
    return {window->drop_sequence, window->dropped_count, window->dropped_file};
}

void SetCaretRect(std::int32_t x, std::int32_t y, std::int32_t height) {
    canvas_window* window = PumpedCurrentWindow();
    if (window == nullptr) return;
    window->text.caret_x = x;
    window->text.caret_y = y;
    window->text.caret_height = height;
    // Called at once, so the new caret values are passed on without waiting for another event.
    PlaceImeWindows(*window);
}

}  // namespace nevrane
