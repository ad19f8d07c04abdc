#pragma once
// XInput 2 touch and pen events turned into the runtime's touch and pointer messages.
#include "canvas/platform/x11/x11_message_data.h"
#include "canvas/chrome/window_messages.h"

#include <X11/extensions/XInput2.h>

#include <optional>

namespace nevrane {

// The pressure valuator of a pen device and its range.
struct x11_pressure_valuator {
    int number = -1;
    double min = 0.0;
    double max = 0.0;
    // The last value seen: events carry only the valuators that changed.
    std::optional<double> last;
};

// One runtime message and the data it carries.
struct x11_translated_input {
    message_id id = 0;
    message_wparam wparam = 0;
    message_lparam lparam = 0;
    x11_message_data data;
};

// A touch begin, update or end: one touch message with one contact (down, moved, up) at the
// root position in hundredths of a pixel, with the touch's id.
std::optional<x11_translated_input> translate_touch_event(const XIDeviceEvent& event);

// Motion and presses and releases of the first button of a pen device: pointer update, down and
// up messages for the pen with its pressure scaled to the system range 0..1024.
std::optional<x11_translated_input> translate_pen_event(const XIDeviceEvent& event, x11_pressure_valuator& pressure);

// The valuator's value in the event, when the event carries it.
std::optional<double> valuator_value(const XIValuatorState& valuators, int number);

// A pressure value scaled from the valuator's range to 0..1024; none for an empty range.
std::optional<std::uint32_t> scaled_pressure(double value, const x11_pressure_valuator& range);

}  // namespace nevrane
