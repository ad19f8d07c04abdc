// Keys into the window record (press counters, repeats, modifiers, the key payload) and the
// program's key events.
#include "nevrane/canvas/canvas.h"
#include "nevrane/canvas/events.h"
#include "canvas/window/canvas_runtime.h"
#include "canvas/tests/fake_platform.h"
#include "canvas/tests/one_window_test.h"

#include <gtest/gtest.h>

#include <variant>

namespace nevrane {
namespace {

// The per-key arrays are indexed, and the two payload fields compared, by the key code's number,
// which this conversion supplies.
std::size_t Index(key_code key) { return static_cast<std::size_t>(key); }

using KeyEventsTest = OneWindowTest<fake_platform>;

TEST_F(KeyEventsTest, FreshKeyDownsAreCountedAndRepeatsAreNot) {
    OnKey(handle, PressedKey(key_code::r, 0, false, 19));
    // One fresh press, ten repeats and a release must leave the counter at 1, so the repeat flag
    // alone decides what is counted.
    for (int i = 0; i < 10; ++i) OnKey(handle, PressedKey(key_code::r, 0, true, 19));
    OnKey(handle, ReleasedKey(key_code::r, 0, 19));
    EXPECT_EQ(window->key_presses[Index(key_code::r)], 1);
    EXPECT_EQ(window->last_event_kind, event_key_up);
    EXPECT_FALSE(window->keys_held[Index(key_code::r)]);

    // The release in between makes this a second fresh press. The count goes from 1 to 2 because a
    // release clears the held flag but not the counter.
    OnKey(handle, PressedKey(key_code::r));
    EXPECT_EQ(window->key_presses[Index(key_code::r)], 2);
    EXPECT_EQ(window->last_event_kind, event_key_down);
    EXPECT_EQ(window->event_repeat, 0u);
    EXPECT_TRUE(window->keys_held[Index(key_code::r)]);
    OnKey(handle, PressedKey(key_code::r, 0, true));
    EXPECT_EQ(window->key_presses[Index(key_code::r)], 2);
    EXPECT_EQ(window->event_repeat, 1u);
    EXPECT_EQ(window->event_payload_first, Index(key_code::r));
    EXPECT_EQ(window->event_payload_second, Index(key_code::r));
    // Only a press can be a repeat.
    key_input release = ReleasedKey(key_code::r);
    // The press before this left event_repeat at 1, so reading 0 afterwards shows that the release
    // overwrote it although its own input claims a repeat.
    release.repeat = true;
    OnKey(handle, release);
    EXPECT_EQ(window->event_repeat, 0u);
}

TEST_F(KeyEventsTest, KeyCountersSaturateAt255AndKeysWithoutACodeAreNotCounted) {
    // Starting at 254, three presses would reach 257, which an eight-bit counter would wrap to 1;
    // the expected value is the ceiling, 255.
    window->key_presses[Index(key_code::a)] = 254;
    for (int i = 0; i < 3; ++i) OnKey(handle, PressedKey(key_code::a));
    EXPECT_EQ(window->key_presses[Index(key_code::a)], 255);

    // The whole counter table is kept and compared, so a press without a code may not move any
    // key's counter, while it must still be recorded as the last event.
    const auto before = window->key_presses;
    OnKey(handle, PressedKey(key_code::none, 0, false, 300));
    EXPECT_EQ(window->last_event_kind, event_key_down);
    EXPECT_EQ(window->key_presses, before);
}

TEST_F(KeyEventsTest, ModifierKeysSetAndClearTheirBitsAndTheSystemsViewWins) {
    // The shift press reports no modifiers and the alt press reports shift alone, so each key's
    // own bit has to be added to what the input carries.
    OnKey(handle, PressedKey(key_code::shift));
    OnKey(handle, PressedKey(key_code::alt, modifier_shift));
    EXPECT_EQ(window->modifiers, modifier_shift | modifier_alt);
    EXPECT_EQ(window->event_modifiers, modifier_shift | modifier_alt);
    // This release still reports shift as down, and the control press after it reports alt alone.
    // Adding control's own bit then gives control and alt, with shift gone.
    OnKey(handle, ReleasedKey(key_code::shift, modifier_shift | modifier_alt));
    OnKey(handle, PressedKey(key_code::control, modifier_alt));
    EXPECT_EQ(window->modifiers, modifier_control | modifier_alt);
    // Modifiers released while another window had the focus are not held here.
    OnKey(handle, PressedKey(key_code::a));
    EXPECT_EQ(window->modifiers, 0u);
}

TEST_F(KeyEventsTest, KeyEventsCarryTheNameScancodeAndTheModifiersWithoutTheKeyItself) {
    struct key_case {
        key_input input;
        event::key expected;
    };
    // Expected modifiers leave out the bit of the key that caused the event: a shift press
    // reporting shift gives 0, and a control release reporting control and alt gives alt.
    const key_case cases[] = {
        {PressedKey(key_code::delete_key, modifier_control, false, 111), {true, "delete", 111, false, modifier_control}},
        {PressedKey(key_code::none, 0, false, 183), {true, "code:183", 183, false, 0}},
        {PressedKey(key_code::shift, modifier_shift, false, 42), {true, "shift", 42, false, 0}},
        {ReleasedKey(key_code::control, modifier_control | modifier_alt, 29), {false, "control", 29, false, modifier_alt}},
        {PressedKey(key_code::keypad_5, 0, true, 76), {true, "kp5", 76, true, 0}},
        {ReleasedKey(key_code::none, modifier_shift, 0), {false, "code:0", 0, false, modifier_shift}},
    };
    // Everything is queued before anything is read, so the second loop also checks that events
    // keep their order and are neither merged nor dropped.
    for (const key_case& c : cases) OnKey(handle, c.input);
    for (const key_case& c : cases) {
        const std::optional<canvas_event> next = NextEvent();
        ASSERT_TRUE(next.has_value()) << c.expected.name;
        const auto* key = std::get_if<event::key>(&*next);
        ASSERT_NE(key, nullptr) << c.expected.name;
        EXPECT_EQ(key->down, c.expected.down) << c.expected.name;
        EXPECT_EQ(key->name, c.expected.name);
        EXPECT_EQ(key->scancode, c.expected.scancode) << c.expected.name;
        EXPECT_EQ(key->repeat, c.expected.repeat) << c.expected.name;
        EXPECT_EQ(key->modifiers, c.expected.modifiers) << c.expected.name;
    }
    // Six inputs must give exactly six events.
    EXPECT_FALSE(NextEvent().has_value());
}

}  // namespace
}  // namespace nevrane
