/*
 * Turns values carried by Wayland input events into the canvas's own records, holding no state
 * between calls. Button codes become bits that the mouse, touch and pen records share, so a finger
 * or a pen tip reports itself as the left button. Scroll frames are reduced to 1/120 notches per
 * axis, and positions are floored to whole pixels. Input method text is decoded and encoded again,
 * and its caret is recounted against the result.
 */
#include "canvas/platform/wayland/input/wayland_input_translation.h"

#include "canvas/chrome/hit_zone.h"
#include "canvas/platform/x11/input/preedit_text.h"
#include "nevrane/runtime/unicode_text.h"

#include <algorithm>
#include <cmath>

namespace nevrane {

namespace {

// xdg_toplevel.resize_edge values.
constexpr std::uint32_t kEdgeTop = 1;
constexpr std::uint32_t kEdgeBottom = 2;
constexpr std::uint32_t kEdgeLeft = 4;
constexpr std::uint32_t kEdgeRight = 8;

constexpr int kNotch = 120;
// Surface units of finger or continuous scrolling that make one notch (the usual ten pixels).
constexpr double kUnitsPerNotch = 10.0;

// The arguments are evaluated before append runs, so encode_utf8 has filled the buffer by the time
// it is read. Four bytes hold the longest UTF-8 sequence.
std::string Utf8Of(const std::u32string& characters) {
    std::string text;
    for (const char32_t c : characters) {
        char bytes[4];
        text.append(bytes, encode_utf8(c, bytes));
    }
    return text;
}

// Floor keeps pixels equally wide across zero: -0.5 becomes -1, where a bare cast would give 0.
std::int32_t WholePixel(double value) { return static_cast<std::int32_t>(std::floor(value)); }

// Wayland's axes grow downwards and to the right; the canvas's wheel grows away from the user.
std::int32_t NotchesOf(const axis_frame& frame, int axis) {
    // Steps and motion describe the same turn, so one of them is used and never their sum. An
    // unknown source that sent steps is counted by its steps; a wheel without them falls through
    // to the motion.
    if (frame.has_discrete[axis] && frame.source != axis_source::finger && frame.source != axis_source::continuous) {
        return frame.discrete[axis] * kNotch;
    }
    if (!frame.has_value[axis] || !std::isfinite(frame.value[axis])) return 0;
    // With 5 units, 5 / 10 * 120 gives 60, half a notch. The clamp keeps the result within what
    // lround and the 32-bit cast can hold; NaN and infinity were turned away above.
    const double notches = std::clamp(frame.value[axis] / kUnitsPerNotch * kNotch, -1e6, 1e6);
    return static_cast<std::int32_t>(std::lround(notches));
}

}  // namespace

std::uint32_t pointer_button_of_code(std::uint32_t code) {
    switch (code) {
        case kLinuxButtonLeft:
            return pointer_button_left;
        case kLinuxButtonRight:
            return pointer_button_right;
        case kLinuxButtonMiddle:
            return pointer_button_middle;
        default:
            return 0;
    }
}

// Alt has no bit here, so a held alt is dropped from the record.
std::uint32_t mouse_record_bits(std::uint32_t held_buttons, std::uint32_t modifiers) {
    std::uint32_t bits = 0;
    if ((held_buttons & pointer_button_left) != 0) bits |= record_mouse_left;
    if ((held_buttons & pointer_button_right) != 0) bits |= record_mouse_right;
    if ((held_buttons & pointer_button_middle) != 0) bits |= record_mouse_middle;
    if ((modifiers & modifier_shift) != 0) bits |= record_mouse_shift;
    if ((modifiers & modifier_control) != 0) bits |= record_mouse_control;
    return bits;
}

// Edges combine as bits: the top left corner is 1 | 4 = 5, the bottom right 2 | 8 = 10. An empty
// result lets the caller treat the press as an ordinary one.
std::optional<std::uint32_t> resize_edge_of_zone(std::uint32_t zone) {
    switch (zone) {
        case zone_left:
            return kEdgeLeft;
        case zone_right:
            return kEdgeRight;
        case zone_top:
            return kEdgeTop;
        case zone_bottom:
            return kEdgeBottom;
        case zone_top_left:
            return kEdgeTop | kEdgeLeft;
        case zone_top_right:
            return kEdgeTop | kEdgeRight;
        case zone_bottom_left:
            return kEdgeBottom | kEdgeLeft;
        case zone_bottom_right:
            return kEdgeBottom | kEdgeRight;
        default:
            return std::nullopt;
    }
}

std::optional<wheel_input> wheel_of_axis_frame(const axis_frame& frame) {
    wheel_input wheel;
    // The vertical axis is negated and the horizontal is not: one wheel step down (discrete 1)
    // gives dy -120, one step right gives dx 120.
    wheel.dy = -NotchesOf(frame, 0);
    wheel.dx = NotchesOf(frame, 1);
    if (wheel.dx == 0 && wheel.dy == 0) return std::nullopt;
    return wheel;
}

// A contact acts as a held left button: buttons has it on down and motion, changed has it on down
// and up. An up leaves buttons alone, since the finger no longer holds anything.
pointer_input touch_contact(touch_phase phase, std::int32_t id, double x, double y) {
    pointer_input input;
    input.source = pointer_source::touch;
    input.id = id;
    input.touch_report = true;
    switch (phase) {
        case touch_phase::down:
            input.action = pointer_input_action::down;
            input.record_buttons = 1;  // the contact's down bit
            input.buttons = pointer_button_left;
            input.changed = pointer_button_left;
            break;
        case touch_phase::motion:
            input.action = pointer_input_action::move;
            input.buttons = pointer_button_left;
            break;
        case touch_phase::up:
            input.action = pointer_input_action::up;
            input.changed = pointer_button_left;
            break;
    }
    // The surface is the only frame of reference a Wayland client has.
    input.client_x = input.raw_x = WholePixel(x);
    input.client_y = input.raw_y = WholePixel(y);
    return input;
}

std::uint32_t pen_button_of_code(std::uint32_t code) {
    switch (code) {
        case kLinuxButtonStylus:
            return pointer_button_right;
        case kLinuxButtonStylus2:
            return pointer_button_middle;
        default:
            return 0;
    }
}

std::optional<pointer_input> pen_sample(const tablet_tool_frame& frame) {
    // The frame carries the tip's state after the change, so a changed tip had the opposite state
    // before. With tip_changed and tip_down both set, the pen was up and this sample becomes a
    // down.
    const bool touched_before = frame.tip_changed ? !frame.tip_down : frame.tip_down;
    // Leaving range lifts the tip, whatever the frame said about it.
    const bool touching = frame.tip_down && !frame.left_range;
    if (frame.left_range && !touched_before) return std::nullopt;
    pointer_input input;
    input.source = pointer_source::pen;
    input.id = frame.tool_serial & 0xFFFFu;
    input.action = touching == touched_before ? pointer_input_action::move
                   : touching                 ? pointer_input_action::down
                                              : pointer_input_action::up;
    // Only the tip sets changed. A barrel button pressed while the tip stays as it was arrives as
    // a move whose buttons differ.
    if (touching != touched_before) input.changed = pointer_button_left;
    input.record_buttons = frame.left_range ? 0 : record_contact_in_range;
    if (touching) {
        input.record_buttons |= record_contact_in_contact | record_contact_first_button;
        input.buttons = pointer_button_left;
    }
    if (!frame.left_range) input.buttons |= frame.barrel_buttons;
    input.client_x = input.raw_x = WholePixel(frame.x);
    input.client_y = input.raw_y = WholePixel(frame.y);
    if (frame.pressure) {
        // Capped first, then scaled with the fraction cut off: 32768 gives 500, and 65535 or more
        // gives 1000. Without a reading the record's pressure is not touched.
        const std::uint64_t scaled = std::min<std::uint64_t>(*frame.pressure, 65535u) * 1000u / 65535u;
        input.pressure = static_cast<std::int32_t>(scaled);
    }
    return input;
}

// Text from the input method, with what is not text taken out and its length bounded.
wayland_pending_text clean_input_method_text(const char* text, std::int32_t caret) {
    wayland_pending_text clean;
    const std::string_view raw = text != nullptr ? std::string_view(text) : std::string_view();
    clean.text = Utf8Of(code_points_from_utf8(raw, preedit_text::kMaxCharacters));
    // The caret counts bytes of the text as sent; it is placed after the characters before it.
    if (caret < 0 || static_cast<std::size_t>(caret) >= raw.size()) {
        clean.caret = static_cast<std::int32_t>(clean.text.size());
    } else {
        // Cleaning the bytes before the caret by the same rules gives its new offset. For 'a', an
        // invalid byte and 'b' with caret 2, the prefix cleans to "a" and the caret becomes 1 in
        // "ab". The minimum below keeps it inside the text.
        const std::string before = Utf8Of(code_points_from_utf8(raw.substr(0, static_cast<std::size_t>(caret)),
                                                                preedit_text::kMaxCharacters));
        clean.caret = static_cast<std::int32_t>(std::min(before.size(), clean.text.size()));
    }
    return clean;
}

}  // namespace nevrane
