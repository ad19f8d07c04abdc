#pragma once
// What the Wayland backend makes of pointer, wheel, touch and tablet protocol events, apart from
// any connection: plain values in, the canvas's neutral records out.
#include "canvas/platform/platform_events.h"

#include <cstdint>
#include <optional>
#include <string>

namespace nevrane {

// Linux input button codes, as wl_pointer.button and the tablet tool carry them.
inline constexpr std::uint32_t kLinuxButtonLeft = 0x110;
inline constexpr std::uint32_t kLinuxButtonRight = 0x111;
inline constexpr std::uint32_t kLinuxButtonMiddle = 0x112;

// The pointer_button_* bit of a button code; 0 for the buttons the canvas has no name for.
std::uint32_t pointer_button_of_code(std::uint32_t code);

// The mouse's bits of the pointer record: the held pointer_button_* and modifier_* bits.
std::uint32_t mouse_record_bits(std::uint32_t held_buttons, std::uint32_t modifiers);

// The xdg_toplevel resize edge of a chrome zone (chrome/hit_zone.h); none for the zones that do
// not resize.
std::optional<std::uint32_t> resize_edge_of_zone(std::uint32_t zone);

// The axis events of one wl_pointer frame.
enum class axis_source { unknown, wheel, finger, continuous, wheel_tilt };
struct axis_frame {
    axis_source source = axis_source::unknown;
    // Per axis (0 vertical, 1 horizontal): the discrete steps and the motion in surface units.
    std::int32_t discrete[2] = {0, 0};
    bool has_discrete[2] = {false, false};
    double value[2] = {0.0, 0.0};
    bool has_value[2] = {false, false};
};
// The wheel turned by the frame, in 1/120 of a notch (positive dy away from the user, positive
// dx to the right); none when the frame turned nothing. A wheel's steps count whole notches;
// finger and continuous scrolling count 10 surface units as a notch.
std::optional<wheel_input> wheel_of_axis_frame(const axis_frame& frame);

// A wl_touch down, motion or up as one contact of a touch report, at a surface position.
enum class touch_phase { down, motion, up };
pointer_input touch_contact(touch_phase phase, std::int32_t id, double x, double y);

// Linux button codes of a tablet tool's barrel buttons.
inline constexpr std::uint32_t kLinuxButtonStylus = 0x14b;
inline constexpr std::uint32_t kLinuxButtonStylus2 = 0x14c;

// The pointer_button_* bit a barrel button holds: the first is the right button, the second the
// middle one; 0 for the buttons the canvas has no name for.
std::uint32_t pen_button_of_code(std::uint32_t code);

// A tablet tool's frame: where it is, whether the tip touches, its pressure (0..65535), the
// barrel buttons held, and whether the tool left the tablet's range with this frame.
struct tablet_tool_frame {
    std::uint32_t tool_serial = 0;
    double x = 0.0;
    double y = 0.0;
    bool tip_down = false;
    bool tip_changed = false;
    std::optional<std::uint32_t> pressure;
    std::uint32_t barrel_buttons = 0;  // pointer_button_* bits
    bool left_range = false;
};
// The pen sample of the frame: down or up when the tip changed, otherwise a move, with the
// pressure scaled to 0..1000 and the held buttons. A tool leaving range ends its contact: an up
// when the tip touched before the frame, no sample otherwise.
std::optional<pointer_input> pen_sample(const tablet_tool_frame& frame);

// Pre-edit or committed text from the input method, cleaned, with its caret in bytes.
struct wayland_pending_text {
    std::string text;
    std::int32_t caret = 0;
};
// Text of an input method: invalid UTF-8, surrogates and zero bytes are taken out and the text
// is cut at the pre-edit's length limit; the caret (bytes of the text as sent, negative: none)
// is moved to the same character of the clean text, or its end.
wayland_pending_text clean_input_method_text(const char* text, std::int32_t caret);

}  // namespace nevrane
