// What the window's own events do to its record: size, position, visibility, focus, close
// requests, destruction and resolution; and events for a window the canvas does not know.
#include "nevrane/canvas/canvas.h"
#include "canvas/window/canvas_runtime.h"
#include "canvas/tests/fake_platform.h"
#include "canvas/tests/one_window_test.h"

#include <gtest/gtest.h>

namespace nevrane {
namespace {

std::size_t Index(key_code key) { return static_cast<std::size_t>(key); }

class WindowEventsTest : public OneWindowTest<fake_platform> {
protected:
    // The base class goes first because it may log platform calls of its own; clearing afterwards
    // leaves only what a test's own events cause.
    void SetUp() override {
        OneWindowTest::SetUp();
        platform.log.clear();
    }
};

TEST_F(WindowEventsTest, ResizeKeepsTheClientAreaAtLeastOnePixelAndRepaints) {
    const std::uint64_t stamp = window->last_change_sequence;
    OnWindowResized(handle, 640, 480, window_size_state::restored);
    EXPECT_EQ(window->client_width, 640);
    EXPECT_EQ(window->client_height, 480);
    EXPECT_FALSE(window->minimized);
    EXPECT_GT(window->last_change_sequence, stamp);
    EXPECT_EQ(platform.count("swap_buffers"), 2);  // the blank repaint

    // Both zero sides are stored as 1, while the minimised flag comes from the state argument and
    // not from the size.
    OnWindowResized(handle, 0, 0, window_size_state::minimized);
    EXPECT_EQ(window->client_width, 1);
    EXPECT_EQ(window->client_height, 1);
    EXPECT_TRUE(window->minimized);

    // 65535 is the largest 16-bit value: it must not come back as -1, nor be cut to some upper
    // bound, because only sides of 0 or less are adjusted.
    OnWindowResized(handle, 65535, 2048, window_size_state::maximized);
    EXPECT_EQ(window->client_width, 65535);
    EXPECT_EQ(window->client_height, 2048);
    EXPECT_FALSE(window->minimized);
}

TEST_F(WindowEventsTest, MoveStoresTheSignedWindowPosition) {
    // A window partly left of the primary monitor has a negative x, so the sign has to survive.
    OnWindowMoved(handle, -8, 300);
    EXPECT_EQ(window->window_x, -8);
    EXPECT_EQ(window->window_y, 300);
}

TEST_F(WindowEventsTest, LosingFocusForgetsPendingAndHeldKeys) {
    OnWindowFocus(handle, true);
    EXPECT_TRUE(window->focused);
    // The pending count is written directly, while Shift goes through OnKey so that its held flag
    // is set the way input sets it.
    window->key_presses[Index(key_code::space)] = 2;
    OnKey(handle, PressedKey(key_code::shift));
    ASSERT_TRUE(window->keys_held[Index(key_code::shift)]);
    OnWindowFocus(handle, false);
    EXPECT_FALSE(window->focused);
    EXPECT_EQ(window->key_presses[Index(key_code::space)], 0);
    EXPECT_FALSE(window->keys_held[Index(key_code::shift)]);
    EXPECT_EQ(window->modifiers, 0u);
}

TEST_F(WindowEventsTest, CloseRequestHidesTheWindowWithoutDestroyingIt) {
    window->key_presses[Index(key_code::escape)] = 1;
    OnWindowCloseRequested(handle);
    EXPECT_TRUE(window->close_requested);
    EXPECT_FALSE(window->open);
    EXPECT_FALSE(window->visible);
    EXPECT_EQ(window->key_presses[Index(key_code::escape)], 0);
    EXPECT_TRUE(platform.logged("show_window " + std::to_string(static_cast<std::uintptr_t>(window->window)) + " " +
                                std::to_string(static_cast<int>(show_command::hide))));
    // Hiding is all that happens to the native window: its handle stays in the record until a
    // destroy event arrives.
    EXPECT_EQ(platform.count("destroy_window"), 0);
    EXPECT_NE(window->window, native_window::none);
    EXPECT_FALSE(CurrentWindowStillOpen());
}

TEST_F(WindowEventsTest, DestroyForgetsTheNativeWindow) {
    window->focused = true;
    OnWindowDestroyed(handle);
    EXPECT_FALSE(window->open);
    EXPECT_FALSE(window->focused);
    EXPECT_EQ(window->window, native_window::none);
    // The number comes from handle, since the record's own copy is already none here.
    EXPECT_TRUE(platform.logged("unregister_session " + std::to_string(static_cast<std::uintptr_t>(handle))));
}

TEST_F(WindowEventsTest, ShownTracksVisibility) {
    OnWindowShown(handle, false);
    EXPECT_FALSE(window->visible);
    OnWindowShown(handle, true);
    EXPECT_TRUE(window->visible);
}

TEST_F(WindowEventsTest, ScaleFollowsTheResolutionAndIgnoresAnUnknownOne) {
    // 144 / 96 = 1.5, so the record holds 150 percent. The 0 that follows means the resolution is
    // unknown and leaves 150 in place.
    OnWindowScaleChanged(handle, 144);
    EXPECT_EQ(window->scale_percent, 150);
    OnWindowScaleChanged(handle, 0);
    EXPECT_EQ(window->scale_percent, 150);
}

TEST_F(WindowEventsTest, EventsForAnUnknownWindowChangeNothing) {
    // This number must differ from the fixture's handle, or the events below would reach the real
    // record.
    const auto stranger = static_cast<native_window>(4242);
    OnWindowResized(stranger, 5, 5, window_size_state::restored);
    OnWindowMoved(stranger, 5, 5);
    OnWindowFocus(stranger, false);
    OnWindowCloseRequested(stranger);
    OnWindowDestroyed(stranger);
    OnKey(stranger, PressedKey(key_code::a));
    OnText(stranger, U'a');
    OnCompositionStarted(stranger);
    OnWheel(stranger, wheel_input{0, 120, 0, 0, 0});
    EXPECT_FALSE(OnPointer(stranger, ButtonDown(pointer_button_left, 1, 1)));
    EXPECT_FALSE(OnFilesDropped(stranger, {"/a"}));
    EXPECT_FALSE(CustomChromeZone(stranger, 500, 20).has_value());
    EXPECT_FALSE(OnCursorRequest(stranger));

    // 1000 is the width the fixture's window has before the events; 5 here would mean the
    // stranger's resize reached it.
    EXPECT_EQ(window->client_width, 1000);
    EXPECT_TRUE(window->open);
    EXPECT_EQ(window->key_presses[Index(key_code::a)], 0);
    EXPECT_TRUE(window->text.typed.empty());
    EXPECT_FALSE(window->text.composing);
    EXPECT_EQ(window->pointer_sequence, 0u);
    EXPECT_EQ(window->dropped_count, 0u);
    EXPECT_TRUE(window->events.empty());
    // Even the platform stays untouched: no hide for the close request, no unregistering for the
    // destroy.
    EXPECT_TRUE(platform.log.empty());
}

}  // namespace
}  // namespace nevrane
