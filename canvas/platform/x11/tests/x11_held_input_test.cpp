// Held keys, held modifiers and the pointer state on a private X server without a window
// manager, as the server reports them.
#include "nevrane/canvas/canvas.h"
#include "canvas/platform/x11/tests/x11_test_support.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <string>

namespace nevrane {
namespace {

class X11HeldInputTest : public X11CanvasTest {
protected:
    bool UsesPrivateServer() const override { return true; }
    void SetUp() override {
        X11CanvasTest::SetUp();
        if (IsSkipped()) return;
        OpenWindow("held input", 0);
        ASSERT_TRUE(PumpUntil([&] { return TestWindow().focused && AnyWindowForeground(); }))
            << "the window did not take the focus when it was mapped";
    }

    // A real key event, through the server's test extension (xdotool), so that the server's own
    // modifier state follows it.
    static void Xdotool(const char* arguments) {
        ASSERT_EQ(std::system((std::string("xdotool ") + arguments).c_str()), 0) << arguments;
    }
    void Warp(Window relative_to, int x, int y) {
        XWarpPointer(observer(), None, relative_to, 0, 0, 0, 0, x, y);
        XSync(observer(), False);
    }
    static bool HaveXdotool() { return std::system("command -v xdotool >/dev/null 2>&1") == 0; }
};

TEST_F(X11HeldInputTest, KeysAndModifiersAreHeldFromPressToRelease) {
    if (!HaveXdotool()) GTEST_SKIP() << "xdotool is not installed";
    Xdotool("keydown Control_L keydown Shift_R keydown bracketleft");
    EXPECT_TRUE(PumpUntil([] { return KeyDown("leftbracket"); }));
    EXPECT_TRUE(KeyDown("control"));
    EXPECT_TRUE(KeyDown("SHIFT"));  // the right shift key is the shift key
    EXPECT_FALSE(KeyDown("alt"));
    EXPECT_EQ(ModifiersHeld(), modifier_shift | modifier_control);
    Xdotool("keyup bracketleft keyup Shift_R");
    EXPECT_TRUE(PumpUntil([] { return !KeyDown("leftbracket") && !KeyDown("shift"); }));
    EXPECT_EQ(ModifiersHeld(), modifier_control);
    Xdotool("keyup Control_L");
    EXPECT_TRUE(PumpUntil([] { return ModifiersHeld() == 0; }));
}

TEST_F(X11HeldInputTest, PointerStateAnswersThePositionAndButtonsOfTheMouseReads) {
    Warp(XWindow(), 123, 45);
    pointer_state state = PointerState();
    EXPECT_TRUE(state.known);
    EXPECT_EQ(state.x, 123);
    EXPECT_EQ(state.y, 45);
    EXPECT_EQ(state.buttons, 0u);
    EXPECT_EQ(state.x, MouseX());
    EXPECT_EQ(state.y, MouseY());
    if (!HaveXdotool()) GTEST_SKIP() << "xdotool is not installed";
    // A drag that leaves the window: the live position past its edge, the button still held.
    // (Pressed below the caption band, which would move the window along.)
    Warp(XWindow(), 300, 300);
    Xdotool("mousedown 1");
    Warp(XWindow(), 1100, 750);
    state = PointerState();
    const bool left_down = MouseDown("left");
    Xdotool("mouseup 1");
    EXPECT_TRUE(state.known);
    EXPECT_EQ(state.x, 1100);
    EXPECT_EQ(state.y, 750);
    EXPECT_EQ(state.buttons, pointer_button_left);
    EXPECT_TRUE(left_down);
    Xdotool("mousedown 3");
    state = PointerState();
    Xdotool("mouseup 3");
    EXPECT_EQ(state.buttons, pointer_button_right);
}

TEST_F(X11HeldInputTest, WithTheFocusElsewhereNothingIsHeldOrKnown) {
    XSetInputFocus(observer(), PointerRoot, RevertToPointerRoot, CurrentTime);
    XSync(observer(), False);
    EXPECT_TRUE(PumpUntil([&] { return !TestWindow().focused; }));
    EXPECT_FALSE(PointerState().known);
    EXPECT_EQ(ModifiersHeld(), 0u);
}

}  // namespace
}  // namespace nevrane
