#pragma once
// XInput 2 touch and pen events turned into the canvas's neutral pointer samples.
#include "canvas/platform/platform_events.h"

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

// A touch begin, update or end: one contact of a touch report (down, moved, up) with the
// touch's id, at the event window's position and the root position (whole pixels).
std::optional<pointer_input> translate_touch_event(const XIDeviceEvent& event);

// Motion and presses and releases of the first button (the tip) of a pen device: pen samples
// with the pressure scaled to 0..1000 when the pen reports one.
std::optional<pointer_input> translate_pen_event(const XIDeviceEvent& event, x11_pressure_valuator& pressure);

// The valuator's value in the event, when the event carries it.
std::optional<double> valuator_value(const XIValuatorState& valuators, int number);

// A pressure value scaled from the valuator's range to 0..1024; none for an empty range.
std::optional<std::uint32_t> scaled_pressure(double value, const x11_pressure_valuator& range);

}  // namespace nevrane
