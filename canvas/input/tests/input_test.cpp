// The polled input queries with their foreground rules.
#include "nevrane/canvas/canvas.h"
#include "canvas/window/canvas_runtime.h"
#include "canvas/tests/fake_platform.h"
#include "canvas/tests/neutral_input.h"

#include <gtest/gtest.h>

namespace nevrane {
namespace {

class InputQueryTest : public ::testing::Test {
protected:
    fake_platform_scope scope;
    fake_platform& platform = scope.platform();
    canvas_window* window = nullptr;

    void SetUp() override {
        OpenWindow("t", 0);
        window = CurrentWindow();
        ASSERT_NE(window, nullptr);
        window->focused = true;
        platform.foreground = window->window;
    }
    void Press(key_code key) {
        platform.post_key(window->window, PressedKey(key));
        platform.post_key(window->window, ReleasedKey(key));
    }
};

TEST_F(InputQueryTest, KeyPressedConsumesOnePressPerCall) {
    Press(key_code::r);
    Press(key_code::r);
    EXPECT_TRUE(KeyPressed("R"));
    EXPECT_TRUE(KeyPressed("r"));
    EXPECT_FALSE(KeyPressed("R"));
    Press(key_code::shift);
    EXPECT_TRUE(KeyPressed("shift"));
    Press(key_code::control);
    EXPECT_FALSE(KeyPressed("c"));
    EXPECT_TRUE(KeyPressed("ctrl"));
    EXPECT_FALSE(KeyPressed("control"));
    EXPECT_FALSE(KeyPressed("no such key"));
}

TEST_F(InputQueryTest, HeldKeysCountOnce) {
    platform.post_key(window->window, PressedKey(key_code::space, 0, false, 57));
    for (int i = 0; i < 5; ++i) platform.post_key(window->window, PressedKey(key_code::space, 0, true, 57));
    EXPECT_TRUE(KeyPressed("space"));
    EXPECT_FALSE(KeyPressed("SPACE"));
}

TEST_F(InputQueryTest, InTheBackgroundNothingIsReportedOrConsumed) {
    Press(key_code::r);
    PumpMessages();
    platform.foreground = static_cast<native_window>(9999);
    platform.buttons_down = pointer_button_left;
    EXPECT_FALSE(KeyPressed("R"));
    EXPECT_EQ(window->key_presses[static_cast<std::size_t>(key_code::r)], 1);
    EXPECT_EQ(MouseX(), -1);
    EXPECT_EQ(MouseY(), -1);
    EXPECT_FALSE(MouseDown("left"));
    EXPECT_FALSE(AnyWindowForeground());
    platform.foreground = window->window;
    EXPECT_TRUE(KeyPressed("R"));
}

TEST_F(InputQueryTest, KeyPressedNeedsTheFocus) {
    Press(key_code::r);
    PumpMessages();
    window->focused = false;
    EXPECT_FALSE(KeyPressed("R"));
    EXPECT_EQ(window->key_presses[static_cast<std::size_t>(key_code::r)], 1);
}

TEST_F(InputQueryTest, MousePositionIsInClientCoordinatesEvenOutsideTheWindow) {
    platform.client_origin = {100, 50};
    platform.cursor = {130, 45};
    EXPECT_EQ(MouseX(), 30);
    EXPECT_EQ(MouseY(), -5);
    platform.cursor_known = false;
    EXPECT_EQ(MouseX(), -1);
}

TEST_F(InputQueryTest, MouseDownAsksForTheNamedButton) {
    platform.buttons_down = pointer_button_right;
    EXPECT_TRUE(MouseDown("RIGHT"));
    EXPECT_FALSE(MouseDown("left"));
    EXPECT_FALSE(MouseDown("nothing"));
    platform.buttons_down = pointer_button_middle;
    EXPECT_TRUE(MouseDown("m"));
}

TEST_F(InputQueryTest, AClosedWindowIsNeverForeground) {
    window->open = false;
    EXPECT_FALSE(AnyWindowForeground());
    EXPECT_FALSE(MouseDown("left"));
}

}  // namespace
}  // namespace nevrane
