#include "canvas/platform/x11/input/x11_xinput.h"

#include <algorithm>
#include <cmath>

namespace nevrane {

namespace {

bool MaskHas(const unsigned char* mask, int mask_len, int bit) {
    return bit >= 0 && bit / 8 < mask_len && mask != nullptr && (mask[bit / 8] & (1 << (bit % 8))) != 0;
}

std::int32_t Hundredths(double value) {
    const double scaled = std::round(value * 100.0);
    if (!(scaled > -2147483648.0)) return INT32_MIN;
    if (scaled > 2147483647.0) return INT32_MAX;
    return static_cast<std::int32_t>(scaled);
}

int WholePixel(double value) { return static_cast<int>(std::clamp(std::floor(value), -32768.0, 32767.0)); }

}  // namespace

std::optional<double> valuator_value(const XIValuatorState& valuators, int number) {
    if (!MaskHas(valuators.mask, valuators.mask_len, number) || valuators.values == nullptr) return std::nullopt;
    // Values are packed: one for each bit set below this one.
    int index = 0;
    for (int bit = 0; bit < number; ++bit) index += MaskHas(valuators.mask, valuators.mask_len, bit) ? 1 : 0;
    return valuators.values[index];
}

std::optional<std::uint32_t> scaled_pressure(double value, const x11_pressure_valuator& range) {
    if (!(range.max > range.min) || std::isnan(value)) return std::nullopt;
    const double fraction = std::clamp((value - range.min) / (range.max - range.min), 0.0, 1.0);
    return static_cast<std::uint32_t>(std::lround(fraction * 1024.0));
}

std::optional<x11_translated_input> translate_touch_event(const XIDeviceEvent& event) {
    std::uint32_t flags = 0;
    switch (event.evtype) {
        case XI_TouchBegin:
            flags = touch_contact_down;
            break;
        case XI_TouchUpdate:
            flags = touch_contact_moved;
            break;
        case XI_TouchEnd:
            flags = touch_contact_up;
            break;
        default:
            return std::nullopt;
    }
    x11_translated_input input;
    input.id = message::touch;
    input.wparam = 1;
    input.lparam = x11_touch_data_token;
    input.data.touches.push_back(
        {Hundredths(event.root_x), Hundredths(event.root_y), static_cast<std::uint32_t>(event.detail), flags});
    return input;
}

std::optional<x11_translated_input> translate_pen_event(const XIDeviceEvent& event, x11_pressure_valuator& pressure) {
    bool pressed = MaskHas(event.buttons.mask, event.buttons.mask_len, 1);
    x11_translated_input input;
    switch (event.evtype) {
        case XI_Motion:
            input.id = message::pointer_update;
            break;
        case XI_ButtonPress:
        case XI_ButtonRelease:
            // Only the tip (the first button) touches down or lifts.
            if (event.detail != 1) return std::nullopt;
            pressed = event.evtype == XI_ButtonPress;
            input.id = pressed ? message::pointer_down : message::pointer_up;
            break;
        default:
            return std::nullopt;
    }
    const auto pointer_id = static_cast<std::uint32_t>(event.sourceid) & 0xFFFFu;
    std::uint32_t flags = pointer_flag_in_range;
    if (pressed) flags |= pointer_flag_in_contact | pointer_flag_first_button;
    input.wparam = pointer_id | (static_cast<message_wparam>(flags) << 16);
    input.lparam = pack_halves(WholePixel(event.root_x), WholePixel(event.root_y));
    input.data.pointer_known = true;
    input.data.pointer_id = pointer_id;
    input.data.device = pointer_device::pen;
    if (const std::optional<double> value = valuator_value(event.valuators, pressure.number)) pressure.last = value;
    if (pressure.last) {
        if (const std::optional<std::uint32_t> scaled = scaled_pressure(*pressure.last, pressure)) {
            input.data.pen = {true, *scaled};
        }
    }
    return input;
}

}  // namespace nevrane
