#pragma once
// Neutral input records as a backend makes them from its native events, for tests that drive
// the shared canvas through the functions of platform_events.h.
#include "canvas/platform/platform_events.h"

#include <cstdint>

namespace nevrane {

inline key_input PressedKey(key_code key, std::uint32_t modifiers = 0, bool repeat = false,
                            std::uint32_t scancode = 0) {
    return {key, scancode, true, repeat, modifiers};
}

inline key_input ReleasedKey(key_code key, std::uint32_t modifiers = 0, std::uint32_t scancode = 0) {
    return {key, scancode, false, false, modifiers};
}

// The pointer record's bits for the mouse: the buttons held and the shift and control keys.
inline std::uint32_t MouseRecordButtons(std::uint32_t buttons, std::uint32_t modifiers = 0) {
    std::uint32_t bits = 0;
    if ((buttons & pointer_button_left) != 0) bits |= record_mouse_left;
    if ((buttons & pointer_button_right) != 0) bits |= record_mouse_right;
    if ((buttons & pointer_button_middle) != 0) bits |= record_mouse_middle;
    if ((modifiers & modifier_shift) != 0) bits |= record_mouse_shift;
    if ((modifiers & modifier_control) != 0) bits |= record_mouse_control;
    return bits;
}

// A mouse sample at a client point (the mouse reports client coordinates as they are).
inline pointer_input MouseSample(pointer_input_action action, std::int32_t x, std::int32_t y, std::uint32_t buttons,
                                 std::uint32_t changed = 0, std::uint32_t modifiers = 0) {
    pointer_input input;
    input.action = action;
    input.source = pointer_source::mouse;
    input.id = 1;
    input.client_x = input.raw_x = x;
    input.client_y = input.raw_y = y;
    input.buttons = buttons;
    input.changed = changed;
    input.record_buttons = MouseRecordButtons(buttons, modifiers);
    return input;
}

inline pointer_input ButtonDown(std::uint32_t button, std::int32_t x, std::int32_t y, std::uint32_t modifiers = 0) {
    return MouseSample(pointer_input_action::down, x, y, button, button, modifiers);
}

inline pointer_input ButtonUp(std::uint32_t button, std::int32_t x, std::int32_t y) {
    return MouseSample(pointer_input_action::up, x, y, 0, button);
}

inline pointer_input MouseMove(std::int32_t x, std::int32_t y, std::uint32_t buttons = 0) {
    return MouseSample(pointer_input_action::move, x, y, buttons);
}

// The window lost the mouse capture (the system took it, or the window released it).
inline pointer_input CaptureLost() { return MouseSample(pointer_input_action::capture_lost, 0, 0, 0); }

// A touch or pen sample: its client point and the point the system reported on the screen.
inline pointer_input ContactSample(pointer_source source, pointer_input_action action, std::int64_t id,
                                   std::int32_t client_x, std::int32_t client_y, std::int32_t raw_x,
                                   std::int32_t raw_y) {
    pointer_input input;
    input.action = action;
    input.source = source;
    input.id = id;
    input.client_x = client_x;
    input.client_y = client_y;
    input.raw_x = raw_x;
    input.raw_y = raw_y;
    return input;
}

}  // namespace nevrane
