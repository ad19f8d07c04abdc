// What the Wayland backend makes of axis, touch and tablet events that no compositor here can
// produce, and of the run-time choice of the backend.
#include "canvas/platform/platform_backends.h"
#include "canvas/platform/wayland/input/wayland_input_translation.h"

#include "canvas/chrome/hit_zone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace nevrane {
namespace {

// A frame and the wheel movement expected from it, where 120 is one notch.
struct axis_case {
    const char* name;
    axis_frame frame;
    int dx;
    int dy;
};

// Index 0 is the vertical axis and index 1 the horizontal. An argument left out keeps its has_
// flag unset, so a missing value stays distinct from a reported 0.
axis_frame Frame(axis_source source, std::optional<int> discrete_vertical, std::optional<double> value_vertical,
                 std::optional<double> value_horizontal = std::nullopt) {
    axis_frame frame;
    frame.source = source;
    if (discrete_vertical) {
        frame.discrete[0] = *discrete_vertical;
        frame.has_discrete[0] = true;
    }
    if (value_vertical) {
        frame.value[0] = *value_vertical;
        frame.has_value[0] = true;
    }
    if (value_horizontal) {
        frame.value[1] = *value_horizontal;
        frame.has_value[1] = true;
    }
    return frame;
}

// The vertical sign flips, as Wayland counts down as positive and the wheel counts it as negative;
// the horizontal sign is kept. The first case also shows that steps win over distance for a wheel:
// its 15 units alone would be one and a half notches, or -180, but one step gives -120.
TEST(WaylandAxisTranslation, WheelStepsAndScrolledDistancesBecomeNotches) {
    const axis_case cases[] = {
        // One step towards the user (Wayland's positive axis) is one notch down.
        {"wheel step down", Frame(axis_source::wheel, 1, 15.0), 0, -120},
        {"two wheel steps up", Frame(axis_source::wheel, -2, -30.0), 0, 240},
        // Without steps a wheel's distance counts ten units a notch.
        {"wheel without steps", Frame(axis_source::unknown, std::nullopt, -5.0), 0, 60},
        // Fingers and continuous devices scroll by distance even when steps are present.
        {"finger", Frame(axis_source::finger, 1, 2.5), 0, -30},
        {"continuous", Frame(axis_source::continuous, std::nullopt, 20.0), 0, -240},
        {"tilt right", Frame(axis_source::wheel_tilt, std::nullopt, std::nullopt, 10.0), 120, 0},
    };
    for (const axis_case& c : cases) {
        const std::optional<wheel_input> wheel = wheel_of_axis_frame(c.frame);
        // Stops the test before an empty optional is dereferenced below.
        ASSERT_TRUE(wheel.has_value()) << c.name;
        EXPECT_EQ(wheel->dx, c.dx) << c.name;
        EXPECT_EQ(wheel->dy, c.dy) << c.name;
    }
}

TEST(WaylandAxisTranslation, FramesThatTurnNothingOrCarryNonsenseGiveNoWheel) {
    // No axis is present at all here, while the next frame has an axis whose distance is zero;
    // neither may produce a wheel event.
    EXPECT_FALSE(wheel_of_axis_frame(axis_frame{}).has_value());
    EXPECT_FALSE(wheel_of_axis_frame(Frame(axis_source::finger, std::nullopt, 0.0)).has_value());
    EXPECT_FALSE(
        wheel_of_axis_frame(Frame(axis_source::finger, std::nullopt, std::numeric_limits<double>::quiet_NaN()))
            .has_value());
    // Huge distances are held to a bound instead of overflowing.
    const std::optional<wheel_input> huge = wheel_of_axis_frame(Frame(axis_source::finger, std::nullopt, 1e300));
    ASSERT_TRUE(huge.has_value());
    // At ten units a notch 1e300 is far beyond what an int can hold, so the bound has to apply
    // before the conversion. The sign is still flipped.
    EXPECT_EQ(huge->dy, -1000000);
}

TEST(WaylandTouchTranslation, ContactsAreTouchReportsWithTheirIdsAndWholePixels) {
    const pointer_input down = touch_contact(touch_phase::down, 7, 10.75, 20.25);
    EXPECT_EQ(down.action, pointer_input_action::down);
    EXPECT_EQ(down.source, pointer_source::touch);
    EXPECT_EQ(down.id, 7);
    EXPECT_TRUE(down.touch_report);
    // Positions are rounded down to the pixel that contains them: 10.75 is in pixel 10.
    EXPECT_EQ(down.client_x, 10);
    EXPECT_EQ(down.client_y, 20);
    EXPECT_EQ(down.buttons, pointer_button_left);
    EXPECT_EQ(down.changed, pointer_button_left);

    const pointer_input moved = touch_contact(touch_phase::motion, 7, -0.5, 3.0);
    EXPECT_EQ(moved.action, pointer_input_action::move);
    // Rounding towards zero would give 0 and put a contact just left of the window inside it;
    // rounding down gives -1.
    EXPECT_EQ(moved.client_x, -1);
    // The finger is still down, but a motion changes no button.
    EXPECT_EQ(moved.changed, 0u);

    const pointer_input up = touch_contact(touch_phase::up, 7, 1.0, 1.0);
    EXPECT_EQ(up.action, pointer_input_action::up);
    EXPECT_EQ(up.buttons, 0u);
}

// One frame is reused for press, hold and lift, with tip_changed set by hand where on_tool_tip and
// on_tool_frame would set and clear it.
TEST(WaylandTabletTranslation, TheTipMakesDownAndUpAndPressureIsScaledTo1000) {
    tablet_tool_frame frame;
    frame.tool_serial = 0x12345;
    frame.x = 40.5;
    frame.y = 60.9;
    frame.tip_down = true;
    frame.tip_changed = true;
    frame.pressure = 65535;
    const pointer_input down = pen_sample(frame).value();
    EXPECT_EQ(down.action, pointer_input_action::down);
    EXPECT_EQ(down.source, pointer_source::pen);
    // The id is the low 16 bits of the serial: 0x12345 becomes 0x2345.
    EXPECT_EQ(down.id, 0x2345);
    EXPECT_EQ(down.pressure, 1000);
    EXPECT_EQ(down.client_x, 40);
    EXPECT_EQ(down.client_y, 60);
    EXPECT_EQ(down.changed, pointer_button_left);
    // The first-button bit goes with contact by the tip, next to the bits for being in range and
    // in contact.
    EXPECT_EQ(down.record_buttons, record_contact_in_range | record_contact_in_contact | record_contact_first_button);

    frame.tip_changed = false;
    frame.pressure = 32768;
    const pointer_input pressing = pen_sample(frame).value();
    // The tip is down but did not change in this frame, so the sample is a move and not another
    // down.
    EXPECT_EQ(pressing.action, pointer_input_action::move);
    // 32768 * 1000 / 65535 is just over 500, and the fraction is dropped.
    EXPECT_EQ(pressing.pressure, 500);

    frame.tip_down = false;
    frame.tip_changed = true;
    frame.pressure = 0;
    const pointer_input up = pen_sample(frame).value();
    EXPECT_EQ(up.action, pointer_input_action::up);
    EXPECT_EQ(up.pressure, 0);
    EXPECT_EQ(up.buttons, 0u);
    // A lifted pen is still near the tablet, so the in-range bit stays when the contact bits go.
    EXPECT_EQ(up.record_buttons, record_contact_in_range);

    // Out-of-range pressure is the most there is; a hovering tool that never reported pressure
    // leaves it unreported.
    frame.pressure = 0xFFFFFFFFu;
    EXPECT_EQ(pen_sample(frame)->pressure, 1000);
    tablet_tool_frame hover;
    // -1 means no pressure was reported, which is different from the 0 of the lifted pen above.
    EXPECT_EQ(pen_sample(hover)->pressure, -1);
    EXPECT_EQ(pen_sample(hover)->action, pointer_input_action::move);
}

// Codes are mapped first, then the held buttons are followed through a hover and a touch.
TEST(WaylandTabletTranslation, BarrelButtonsAreHeldButtonsOfTheSamples) {
    EXPECT_EQ(pen_button_of_code(kLinuxButtonStylus), pointer_button_right);
    EXPECT_EQ(pen_button_of_code(kLinuxButtonStylus2), pointer_button_middle);
    EXPECT_EQ(pen_button_of_code(kLinuxButtonLeft), 0u);  // a mouse button is no barrel button
    EXPECT_EQ(pen_button_of_code(0x149), 0u);            // a third barrel button has no name here

    tablet_tool_frame frame;
    frame.barrel_buttons = pointer_button_right;
    const pointer_input hovering = pen_sample(frame).value();
    EXPECT_EQ(hovering.action, pointer_input_action::move);
    EXPECT_EQ(hovering.buttons, pointer_button_right);
    // A barrel button held in the air does not count as contact, so the record has only the
    // in-range bit.
    EXPECT_EQ(hovering.record_buttons, record_contact_in_range);

    frame.tip_down = true;
    frame.tip_changed = true;
    const pointer_input down = pen_sample(frame).value();
    EXPECT_EQ(down.buttons, pointer_button_left | pointer_button_right);
    // The held set joins the tip with the barrel button, but only the tip changed in this frame.
    EXPECT_EQ(down.changed, pointer_button_left);
}

// An up is due only if a contact had begun before this frame, which is when tip_down and
// tip_changed differ. Touching (true, false) and just lifted (false, true) give one; hovering
// (false, false) and down with the leave (true, true) do not.
TEST(WaylandTabletTranslation, LeavingRangeEndsTheContact) {
    struct leave_case {
        const char* name;
        bool tip_down;
        bool tip_changed;
        bool gives_up;
    };
    const leave_case cases[] = {
        {"touching", true, false, true},
        {"lifted in the same frame", false, true, true},
        {"hovering", false, false, false},
        // A down and the leave in one frame: the contact never began.
        {"down and out at once", true, true, false},
    };
    for (const leave_case& c : cases) {
        SCOPED_TRACE(c.name);
        tablet_tool_frame frame;
        frame.x = 12.0;
        frame.y = 7.0;
        frame.tip_down = c.tip_down;
        frame.tip_changed = c.tip_changed;
        // Held on purpose: the up below must report no buttons at all, so leaving range has to
        // drop the barrel button too.
        frame.barrel_buttons = pointer_button_right;
        frame.left_range = true;
        const std::optional<pointer_input> sample = pen_sample(frame);
        ASSERT_EQ(sample.has_value(), c.gives_up);
        // The cases that expect no sample end here, after the assertion has confirmed that there
        // is none.
        if (!sample) continue;
        EXPECT_EQ(sample->action, pointer_input_action::up);
        EXPECT_EQ(sample->changed, pointer_button_left);
        EXPECT_EQ(sample->buttons, 0u);
        // Unlike an ordinary lift, even the in-range bit is gone.
        EXPECT_EQ(sample->record_buttons, 0u);
        EXPECT_EQ(sample->client_x, 12);
    }
}

// The numbers are xdg-shell's resize edges: top 1, bottom 2, left 4 and right 8. A corner is the
// sum of its two sides, so bottom right is 10 and top left is 5.
TEST(WaylandChromeTranslation, ResizeZonesNameTheirEdgesAndOtherZonesNone) {
    EXPECT_EQ(resize_edge_of_zone(zone_left), 4u);
    EXPECT_EQ(resize_edge_of_zone(zone_bottom_right), 2u | 8u);
    EXPECT_EQ(resize_edge_of_zone(zone_top_left), 1u | 4u);
    for (const std::uint32_t zone : {zone_client, zone_caption, zone_minimize, zone_maximize, zone_close}) {
        // No value, rather than an edge of 0, tells the caller that the zone does not resize.
        EXPECT_FALSE(resize_edge_of_zone(zone).has_value()) << zone;
    }
}

TEST(WaylandButtonTranslation, LinuxButtonCodesAndRecordBits) {
    EXPECT_EQ(pointer_button_of_code(kLinuxButtonLeft), pointer_button_left);
    EXPECT_EQ(pointer_button_of_code(kLinuxButtonMiddle), pointer_button_middle);
    EXPECT_EQ(pointer_button_of_code(0x113), 0u);  // a side button has no canvas name
    // Buttons and modifier keys share one set of record bits, so Control appears beside the two
    // mouse buttons.
    EXPECT_EQ(mouse_record_bits(pointer_button_left | pointer_button_middle, modifier_control),
              record_mouse_left | record_mouse_middle | record_mouse_control);
}

TEST(WaylandInputMethodText, TextIsCleanedBoundedAndTheCaretFollowsItsCharacter) {
    // The caret after "h\xC3\xA9" (byte 3) stays after the same character.
    EXPECT_EQ(clean_input_method_text("h\xC3\xA9llo", 3).text, "h\xC3\xA9llo");
    // The caret is a byte offset, not a character count: h takes one byte and the accented letter
    // two, so 3 is right behind the second character.
    EXPECT_EQ(clean_input_method_text("h\xC3\xA9llo", 3).caret, 3);
    // Invalid bytes go, and the caret moves with the characters before it.
    const wayland_pending_text invalid = clean_input_method_text("a\xFF\xFE" "bc", 4);
    EXPECT_EQ(invalid.text, "abc");
    // Byte 4 lies behind a, the two invalid bytes and b. With the invalid bytes gone only a and b
    // come before it, so the caret is 2.
    EXPECT_EQ(invalid.caret, 2);
    // No caret, or one past the text: the end.
    EXPECT_EQ(clean_input_method_text("abc", -1).caret, 3);
    EXPECT_EQ(clean_input_method_text("abc", 99).caret, 3);
    // A null string is taken as empty text, so the event handlers can pass on what they get
    // without checking it.
    EXPECT_EQ(clean_input_method_text(nullptr, 0).text, "");
    // An oversized pre-edit is cut at the limit.
    const std::string huge(100000, 'x');
    EXPECT_EQ(clean_input_method_text(huge.c_str(), 50000).text.size(), 1024u);
    // The caret at 50000 lies beyond the cut and is pulled back to the new end.
    EXPECT_EQ(clean_input_method_text(huge.c_str(), 50000).caret, 1024);
}

TEST(PlatformChoice, TheEnvironmentForcesABackendOrAsksForTheAutomaticChoice) {
    EXPECT_EQ(read_platform_request(nullptr), platform_request::automatic);
    // A variable that is set but empty counts the same as one that is not set.
    EXPECT_EQ(read_platform_request(""), platform_request::automatic);
    EXPECT_EQ(read_platform_request("x11"), platform_request::x11);
    EXPECT_EQ(read_platform_request("wayland"), platform_request::wayland);
    // Names must match exactly, case included. Anything else is reported as unknown instead of
    // falling back to automatic, so a caller can tell a misspelling from no request.
    EXPECT_EQ(read_platform_request("Wayland"), platform_request::unknown);
    EXPECT_EQ(read_platform_request("gdi"), platform_request::unknown);
}

}  // namespace
}  // namespace nevrane
