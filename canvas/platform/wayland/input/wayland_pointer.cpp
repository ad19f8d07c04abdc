// The seat's keyboard and pointer on Wayland: pointer frames into pointer samples, the axis into
// wheel notches, and the custom chrome's zones into the compositor's moves and resizes.
#include "canvas/platform/wayland/wayland_platform.h"

#include "canvas/chrome/hit_zone.h"

namespace nevrane {

namespace {

// Two caption presses this close in time are a double-click (X11 uses the same).
constexpr std::uint32_t kDoubleClickMilliseconds = 400;

// The data pointer is the `this` given to the add_listener calls below, so the backend must
// outlive the devices it listens to.
wayland_platform& Backend(void* data) { return *static_cast<wayland_platform*>(data); }

// The entries stand in the order of the protocol's events. The array of keys already held on entry
// is ignored, and on_keyboard_enter starts with an empty set, so the first press seen of such a
// key is not a repeat.
const wl_keyboard_listener kKeyboardListener = {
    [](void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd, std::uint32_t size) {
        Backend(data).on_keymap(format, fd, size);
    },
    [](void* data, wl_keyboard*, std::uint32_t serial, wl_surface* surface, wl_array*) {
        Backend(data).on_keyboard_enter(serial, surface);
    },
    [](void* data, wl_keyboard*, std::uint32_t, wl_surface* surface) { Backend(data).on_keyboard_leave(surface); },
    [](void* data, wl_keyboard*, std::uint32_t serial, std::uint32_t, std::uint32_t key, std::uint32_t state) {
        Backend(data).on_key(serial, key, state);
    },
    [](void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
       std::uint32_t group) { Backend(data).on_modifiers(depressed, latched, locked, group); },
    [](void* data, wl_keyboard*, std::int32_t rate, std::int32_t delay) { Backend(data).on_repeat_info(rate, delay); },
};

// Coordinates and axis values arrive as 24.8 fixed point and are converted here, so the handlers
// see doubles. The empty entries, for axis stop and high-resolution steps, must stay: libwayland
// aborts on an event whose listener entry is null.
const wl_pointer_listener kPointerListener = {
    [](void* data, wl_pointer*, std::uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
        Backend(data).on_pointer_enter(serial, surface, wl_fixed_to_double(x), wl_fixed_to_double(y));
    },
    [](void* data, wl_pointer*, std::uint32_t, wl_surface* surface) { Backend(data).on_pointer_leave(surface); },
    [](void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
        Backend(data).on_pointer_motion(wl_fixed_to_double(x), wl_fixed_to_double(y));
    },
    [](void* data, wl_pointer*, std::uint32_t serial, std::uint32_t time, std::uint32_t button, std::uint32_t state) {
        Backend(data).on_pointer_button(serial, time, button, state);
    },
    [](void* data, wl_pointer*, std::uint32_t, std::uint32_t axis, wl_fixed_t value) {
        Backend(data).on_axis(axis, wl_fixed_to_double(value));
    },
    [](void* data, wl_pointer*) { Backend(data).on_pointer_frame(); },
    [](void* data, wl_pointer*, std::uint32_t source) { Backend(data).on_axis_source(source); },
    [](void*, wl_pointer*, std::uint32_t, std::uint32_t) {},
    [](void* data, wl_pointer*, std::uint32_t axis, std::int32_t discrete) { Backend(data).on_axis_discrete(axis, discrete); },
    [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},
};

}  // namespace

// The event carries the full set of capabilities, so each device is compared with the object
// already held. A repeated event with the same set neither creates nor destroys a keyboard or
// pointer.
void wayland_platform::on_seat_capabilities(std::uint32_t capabilities) {
    // Devices come and go with the seat's capabilities (a virtual keyboard appears, the last
    // mouse is unplugged): each comes back as a new object.
    const bool keyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
    const bool pointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
    if (keyboard && keyboard_ == nullptr && seat_ != nullptr) {
        keyboard_ = wl_seat_get_keyboard(seat_);
        wl_keyboard_add_listener(keyboard_, &kKeyboardListener, this);
    } else if (!keyboard && keyboard_ != nullptr) {
        wl_keyboard_destroy(keyboard_);
        keyboard_ = nullptr;
        // A destroyed keyboard delivers no leave or key release, so what those events would have
        // cleared is cleared here.
        keyboard_window_ = native_window::none;
        repeat_.active = false;
        keys_down_.clear();
    }
    if (pointer && pointer_ == nullptr && seat_ != nullptr) {
        pointer_ = wl_seat_get_pointer(seat_);
        wl_pointer_add_listener(pointer_, &kPointerListener, this);
        pointer_devices_changed();
    } else if (!pointer && pointer_ != nullptr) {
        wl_pointer_destroy(pointer_);
        pointer_ = nullptr;
        // As with the keyboard, no leave or button release can follow, and a button left in
        // held_buttons_ would show as pressed in later samples.
        pointer_window_ = native_window::none;
        held_buttons_ = 0;
        pointer_devices_changed();
    }
    update_touch((capabilities & WL_SEAT_CAPABILITY_TOUCH) != 0);
}

void wayland_platform::on_pointer_enter(std::uint32_t serial, wl_surface* surface, double x, double y) {
    // Setting a cursor image in the protocol takes the serial of an enter event, so it is stored
    // before any cursor is chosen below.
    pointer_serial_ = serial;
    pointer_window_ = window_of(surface);
    wayland_window_state* state = state_of(pointer_window_);
    if (state == nullptr) return;
    // The image is the client's to set on every entry.
    shown_cursor_.reset();
    if (!OnCursorRequest(pointer_window_)) set_cursor(cursor_shape::arrow);
    // Entering at a point is the pointer's move to it, as a motion into the window is on X11.
    on_pointer_motion(x, y);
}

void wayland_platform::on_pointer_leave(wl_surface* surface) {
    // The comparison keeps a leave for one surface from clearing the window the pointer has since
    // entered.
    if (window_of(surface) == pointer_window_) pointer_window_ = native_window::none;
    // The buttons released elsewhere are never reported to this client.
    held_buttons_ = 0;
    // A move or resize can take the pointer away before its release is reported. Were the flag
    // kept, the next ordinary left release would be swallowed in deliver_pointer_button.
    chrome_press_ = false;
}

void wayland_platform::on_pointer_motion(double x, double y) {
    wayland_window_state* state = state_of(pointer_window_);
    if (state == nullptr) return;
    // Button and axis events carry no position, so the last one is kept with the window, and it
    // must be stored before pointer_pixel is asked below.
    state->pointer_x = x;
    state->pointer_y = y;
    // While a window holds the capture, motion leaves the cursor as it is.
    if (capture_ == native_window::none && !OnCursorRequest(pointer_window_)) set_cursor(cursor_shape::arrow);
    const screen_point at = pointer_pixel(*state);
    pointer_input input;
    input.action = pointer_input_action::move;
    input.client_x = input.raw_x = at.x;
    input.client_y = input.raw_y = at.y;
    input.buttons = held_buttons_;
    input.record_buttons = mouse_record_bits(held_buttons_, modifiers());
    OnPointer(pointer_window_, input);
}

void wayland_platform::on_pointer_button(std::uint32_t serial, std::uint32_t time, std::uint32_t button,
                                         std::uint32_t state) {
    const bool press = state == WL_POINTER_BUTTON_STATE_PRESSED;
    // Presses and releases both renew the serial, which is shared with the keyboard handlers, but
    // events over no known window do not.
    if (state_of(pointer_window_) != nullptr) input_serial_ = serial;
    deliver_pointer_button(pointer_window_, serial, time, button, press);
}

// Updates the held buttons, then offers a left press to the custom chrome before the program. A
// press on the caption or a resizing edge goes to the compositor or changes the window's state,
// and neither it nor its release reaches OnPointer.
void wayland_platform::deliver_pointer_button(native_window window, std::uint32_t serial, std::uint32_t time,
                                              std::uint32_t button, bool press) {
    const std::uint32_t changed = pointer_button_of_code(button);
    wayland_window_state* state = state_of(window);
    if (changed == 0 || state == nullptr) return;
    const std::uint32_t before = held_buttons_;
    // Updated ahead of the chrome's early returns, so a swallowed release still clears its bit.
    // With left and right held, releasing left leaves right.
    held_buttons_ = press ? before | changed : before & ~changed;
    // In physical pixels, like the chrome's zones and the program's own.
    const std::int32_t x = pointer_pixel(*state).x;
    const std::int32_t y = pointer_pixel(*state).y;
    if (changed == pointer_button_left) {
        if (!press && chrome_press_) {
            // The release of a press the compositor took for a move or resize.
            chrome_press_ = false;
            return;
        }
        // Zones are looked up for presses alone; a release over the caption after a press in the
        // content goes to the program as usual.
        const std::optional<std::uint32_t> zone = press ? CustomChromeZone(window, x, y) : std::nullopt;
        if (zone == zone_caption && seat_ != nullptr) {
            // The subtraction is unsigned, so it stays right when the millisecond clock wraps: a
            // press at 100 following one 50 ms before the wrap is 150 ms apart.
            const bool double_click = last_caption_window_ == window && time - last_caption_time_ <= kDoubleClickMilliseconds;
            // Forgetting the window after a double-click keeps a third press from pairing with the
            // second: of presses at 1000, 1300 and 1500, the second toggles the window and the
            // third starts a move.
            last_caption_window_ = double_click ? native_window::none : window;
            last_caption_time_ = time;
            if (double_click) {
                show_window(window, state->maximized ? show_command::restore : show_command::maximize);
            } else {
                // The compositor accepts a move or resize for the serial of the press that starts
                // it, so this event's own serial is passed.
                xdg_toplevel_move(state->toplevel, seat_, serial);
            }
            chrome_press_ = true;
            return;
        }
        if (zone && seat_ != nullptr) {
            // A zone that has no edge falls through, and the press is delivered to the program
            // like one in the content.
            if (const std::optional<std::uint32_t> edge = resize_edge_of_zone(*zone)) {
                xdg_toplevel_resize(state->toplevel, seat_, serial, *edge);
                chrome_press_ = true;
                return;
            }
        }
    }
    pointer_input input;
    input.action = press ? pointer_input_action::down : pointer_input_action::up;
    input.client_x = input.raw_x = x;
    input.client_y = input.raw_y = y;
    input.changed = changed;
    // These are the buttons after the change: a lone left press has it in both changed and
    // buttons, its release in changed alone.
    input.buttons = held_buttons_;
    input.record_buttons = mouse_record_bits(held_buttons_, modifiers());
    OnPointer(window, input);
}

void wayland_platform::on_axis(std::uint32_t axis, double value) {
    if (axis > WL_POINTER_AXIS_HORIZONTAL_SCROLL) return;
    // Added up rather than replaced, as several axis events may fall within one frame. The check
    // above keeps the index within the two axes of axis_frame.
    axis_.value[axis] += value;
    axis_.has_value[axis] = true;
    axis_pending_ = true;
    // Before version 5 there are no frames: each event is its own.
    if (pointer_ != nullptr && wl_pointer_get_version(pointer_) < WL_POINTER_FRAME_SINCE_VERSION) on_pointer_frame();
}

// The source decides later, in wheel_of_axis_frame, whether steps or surface units count. It does
// not mark the frame as pending, since a source by itself turns nothing.
void wayland_platform::on_axis_source(std::uint32_t source) {
    switch (source) {
        case WL_POINTER_AXIS_SOURCE_WHEEL:
            axis_.source = axis_source::wheel;
            break;
        case WL_POINTER_AXIS_SOURCE_FINGER:
            axis_.source = axis_source::finger;
            break;
        case WL_POINTER_AXIS_SOURCE_CONTINUOUS:
            axis_.source = axis_source::continuous;
            break;
        case WL_POINTER_AXIS_SOURCE_WHEEL_TILT:
            axis_.source = axis_source::wheel_tilt;
            break;
        default:
            axis_.source = axis_source::unknown;
            break;
    }
}

void wayland_platform::on_axis_discrete(std::uint32_t axis, std::int32_t discrete) {
    if (axis > WL_POINTER_AXIS_HORIZONTAL_SCROLL) return;
    // A wheel click usually brings both a step and a motion. Both are stored, and the step wins
    // when the frame is translated, so one click gives 120 and is not counted twice.
    axis_.discrete[axis] += discrete;
    axis_.has_discrete[axis] = true;
    axis_pending_ = true;
}

void wayland_platform::on_pointer_frame() {
    // Frames also close groups of motion, button and enter events, which were already delivered as
    // they came; those have no scrolling to report.
    if (!axis_pending_) return;
    const axis_frame frame = axis_;
    // Cleared before the checks that may return, so scrolling over no known window, or too small
    // to round to a unit, is not added to the next frame.
    axis_ = {};
    axis_pending_ = false;
    const wayland_window_state* state = state_of(pointer_window_);
    if (state == nullptr) return;
    std::optional<wheel_input> wheel = wheel_of_axis_frame(frame);
    if (!wheel) return;
    wheel->screen_x = pointer_pixel(*state).x;
    wheel->screen_y = pointer_pixel(*state).y;
    wheel->record_buttons = mouse_record_bits(held_buttons_, modifiers());
    OnWheel(pointer_window_, *wheel);
}

}  // namespace nevrane
