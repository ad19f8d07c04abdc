/*
 * Turns XInput 2 touch and pen events into pointer_input samples, and gives nullopt for event
 * types it does not handle. Both translators take the action and buttons from the event type, then
 * share Place for the coordinates. The pen path also looks its pressure up among the event's
 * packed valuators and stores the reading in the caller's x11_pressure_valuator, so the same
 * object has to come back with each later event of that pen.
 */
#include "canvas/platform/x11/input/x11_xinput.h"

#include <algorithm>
#include <cmath>

namespace nevrane {

namespace {

// A bit past the mask's end, or a negative one, counts as clear; bit 10 is bit 2 of byte 1.
bool MaskHas(const unsigned char* mask, int mask_len, int bit) {
    return bit >= 0 && bit / 8 < mask_len && mask != nullptr && (mask[bit / 8] & (1 << (bit % 8))) != 0;
}

// Floors rather than truncates, so -0.5 becomes -1 and not 0; the clamp keeps huge values within
// what the cast can hold.
int WholePixel(double value) { return static_cast<int>(std::clamp(std::floor(value), -32768.0, 32767.0)); }

void Place(pointer_input& input, const XIDeviceEvent& event) {
    input.client_x = WholePixel(event.event_x);
    input.client_y = WholePixel(event.event_y);
    input.raw_x = WholePixel(event.root_x);
    input.raw_y = WholePixel(event.root_y);
}

// The pen's 0..1024 pressure on the canvas's 0..1000 scale.
std::int32_t PenPressure(std::uint32_t pressure) {
    const std::uint64_t scaled = static_cast<std::uint64_t>(pressure) * 1000u;
    // 512 gives 512000 >> 10 = 500; from 1024 up the result stays at 1000.
    return scaled > 1023999u ? 1000 : static_cast<std::int32_t>(scaled >> 10);
}

}  // namespace

std::optional<double> valuator_value(const XIValuatorState& valuators, int number) {
    if (!MaskHas(valuators.mask, valuators.mask_len, number) || valuators.values == nullptr) return std::nullopt;
    // Values are packed: one for each bit set below this one.
    int index = 0;
    // With bits 0, 2 and 3 set, valuator 3 is at values[2].
    for (int bit = 0; bit < number; ++bit) index += MaskHas(valuators.mask, valuators.mask_len, bit) ? 1 : 0;
    return valuators.values[index];
}

std::optional<std::uint32_t> scaled_pressure(double value, const x11_pressure_valuator& range) {
    // Written as a negation so that a NaN bound is turned away along with an empty range, before
    // the division.
    if (!(range.max > range.min) || std::isnan(value)) return std::nullopt;
    const double fraction = std::clamp((value - range.min) / (range.max - range.min), 0.0, 1.0);
    return static_cast<std::uint32_t>(std::lround(fraction * 1024.0));
}

std::optional<pointer_input> translate_touch_event(const XIDeviceEvent& event) {
    pointer_input input;
    switch (event.evtype) {
        case XI_TouchBegin:
            input.action = pointer_input_action::down;
            input.record_buttons = 1;  // the contact's down bit
            input.buttons = pointer_button_left;
            input.changed = pointer_button_left;
            break;
        case XI_TouchUpdate:
            input.action = pointer_input_action::move;
            input.buttons = pointer_button_left;
            break;
        case XI_TouchEnd:
            input.action = pointer_input_action::up;
            input.changed = pointer_button_left;
            break;
        default:
            return std::nullopt;
    }
    input.source = pointer_source::touch;
    input.id = static_cast<std::uint32_t>(event.detail);
    input.touch_report = true;
    Place(input, event);
    return input;
}

std::optional<pointer_input> translate_pen_event(const XIDeviceEvent& event, x11_pressure_valuator& pressure) {
    bool pressed = MaskHas(event.buttons.mask, event.buttons.mask_len, 1);
    pointer_input input;
    switch (event.evtype) {
        case XI_Motion:
            input.action = pointer_input_action::move;
            break;
        case XI_ButtonPress:
        case XI_ButtonRelease:
            // Only the tip (the first button) touches down or lifts.
            if (event.detail != 1) return std::nullopt;
            // The event's button mask holds the state before the press or release, so the event
            // type decides here.
            pressed = event.evtype == XI_ButtonPress;
            input.action = pressed ? pointer_input_action::down : pointer_input_action::up;
            input.changed = pointer_button_left;
            break;
        default:
            return std::nullopt;
    }
    input.source = pointer_source::pen;
    // The source id names the physical device even when the event comes through a master pointer.
    input.id = static_cast<std::uint32_t>(event.sourceid) & 0xFFFFu;
    input.record_buttons = record_contact_in_range;
    if (pressed) {
        input.record_buttons |= record_contact_in_contact | record_contact_first_button;
        input.buttons = pointer_button_left;
    }
    Place(input, event);
    // An event without this valuator leaves the earlier reading in place; a number of -1 matches
    // no mask bit.
    if (const std::optional<double> value = valuator_value(event.valuators, pressure.number)) pressure.last = value;
    if (pressure.last) {
        if (const std::optional<std::uint32_t> scaled = scaled_pressure(*pressure.last, pressure)) {
            input.pressure = PenPressure(*scaled);
        }
    }
    return input;
}

}  // namespace nevrane
