// The polled input queries with their foreground rules.
#include "nevrane/canvas/canvas.h"
#include "canvas/window/canvas_runtime.h"
#include "canvas/tests/fake_platform.h"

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
    void Press(message_wparam key) {
        platform.pending.push_back({window->window, message::key_down, key, key_message_lparam(1, false, false)});
        platform.pending.push_back({window->window, message::key_up, key, key_message_lparam(1, true, true)});
    }
};

TEST_F(InputQueryTest, KeyPressedConsumesOnePressPerCall) {
    Press('R');
    Press('R');
    EXPECT_TRUE(KeyPressed("R"));
    EXPECT_TRUE(KeyPressed("r"));
    EXPECT_FALSE(KeyPressed("R"));
    Press(16);
    EXPECT_TRUE(KeyPressed("shift"));
    Press(17);  // control has no name
    EXPECT_FALSE(KeyPressed("control"));
    EXPECT_FALSE(KeyPressed("ctrl"));
}

TEST_F(InputQueryTest, HeldKeysCountOnce) {
    platform.pending.push_back({window->window, message::key_down, ' ', key_message_lparam(57, false, false)});
    for (int i = 0; i < 5; ++i) {
        platform.pending.push_back({window->window, message::key_down, ' ', key_message_lparam(57, true, false)});
    }
    EXPECT_TRUE(KeyPressed("space"));
    EXPECT_FALSE(KeyPressed("SPACE"));
}

TEST_F(InputQueryTest, InTheBackgroundNothingIsReportedOrConsumed) {
    Press('R');
    PumpMessages();
    platform.foreground = static_cast<native_window>(9999);
    platform.buttons_down = 1;
    EXPECT_FALSE(KeyPressed("R"));
    EXPECT_EQ(window->key_presses['R'], 1);
    EXPECT_EQ(MouseX(), -1);
    EXPECT_EQ(MouseY(), -1);
    EXPECT_FALSE(MouseDown("left"));
    EXPECT_FALSE(AnyWindowForeground());
    platform.foreground = window->window;
    EXPECT_TRUE(KeyPressed("R"));
}

TEST_F(InputQueryTest, KeyPressedNeedsTheFocus) {
    Press('R');
    PumpMessages();
    window->focused = false;
    EXPECT_FALSE(KeyPressed("R"));
    EXPECT_EQ(window->key_presses['R'], 1);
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
    platform.buttons_down = 2;
    EXPECT_TRUE(MouseDown("RIGHT"));
    EXPECT_FALSE(MouseDown("left"));
    EXPECT_FALSE(MouseDown("nothing"));
    platform.buttons_down = 4;
    EXPECT_TRUE(MouseDown("m"));
}

TEST_F(InputQueryTest, AClosedWindowIsNeverForeground) {
    window->open = false;
    EXPECT_FALSE(AnyWindowForeground());
    EXPECT_FALSE(MouseDown("left"));
}

}  // namespace
}  // namespace nevrane
