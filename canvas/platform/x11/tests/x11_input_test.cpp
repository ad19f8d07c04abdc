// Polled input on a private X server without a window manager: focus on map, key presses as
// the server delivers them, the pointer and its buttons.
#include "nevrane/canvas/canvas.h"
#include "canvas/platform/x11/tests/x11_test_support.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <string>

namespace nevrane {
namespace {

// The window keeps its press counts in an array with one place per key, so the enum value serves
// as the index.
std::size_t Index(key_code key) { return static_cast<std::size_t>(key); }

class X11InputTest : public X11CanvasTest {
protected:
    bool UsesPrivateServer() const override { return true; }
    void SetUp() override {
        X11CanvasTest::SetUp();
        // A skip in the base SetUp only returns from that function. Without this check the rest
        // would go on to open a window in a test that is already skipped.
        if (IsSkipped()) return;
        OpenWindow("input", 0);
        ASSERT_TRUE(PumpUntil([&] { return TestWindow().focused && AnyWindowForeground(); }))
            << "the window did not take the focus when it was mapped";
    }

    // A key event as the server would send it to the window.
    void SendKey(KeySym keysym, bool press) {
        XEvent event{};
        event.xkey.type = press ? KeyPress : KeyRelease;
        event.xkey.display = observer();
        event.xkey.window = XWindow();
        event.xkey.root = DefaultRootWindow(observer());
        event.xkey.subwindow = None;
        event.xkey.time = CurrentTime;
        event.xkey.same_screen = True;
        event.xkey.keycode = XKeysymToKeycode(observer(), keysym);
        // A sent event reaches the window but leaves the server's own key and button state
        // unchanged. That is enough for counting presses; the test of a held button uses xdotool
        // instead.
        XSendEvent(observer(), XWindow(), True, press ? KeyPressMask : KeyReleaseMask, &event);
        // The sync makes sure the server has processed the event before the test goes on, since
        // the window reads it over another connection.
        XSync(observer(), False);
    }

    static bool HaveXdotool() { return std::system("command -v xdotool >/dev/null 2>&1") == 0; }
};

TEST_F(X11InputTest, KeyPressesAreCountedOncePerPressAndConsumedOnePerQuery) {
    SendKey(XK_r, true);
    SendKey(XK_r, false);
    SendKey(XK_r, true);
    SendKey(XK_r, false);
    EXPECT_TRUE(PumpUntil([&] { return TestWindow().key_presses[Index(key_code::r)] == 2; }));
    // Names match in either case, and each successful query takes one press: the count goes from 2
    // to 1 to 0, so the third query finds nothing.
    EXPECT_TRUE(KeyPressed("R"));
    EXPECT_TRUE(KeyPressed("r"));
    EXPECT_FALSE(KeyPressed("R"));
}

TEST_F(X11InputTest, AHeldKeyCountsOnceHoweverOftenItRepeats) {
    SendKey(XK_space, true);
    for (int i = 0; i < 5; ++i) SendKey(XK_space, true);  // repeats arrive as presses only
    SendKey(XK_space, false);
    // Escape is sent last and serves as a marker: events from one client arrive in order, so once
    // it is counted the six presses of space have been handled too. Checking space without it
    // could pass too early.
    SendKey(XK_Escape, true);
    EXPECT_TRUE(PumpUntil([&] { return TestWindow().key_presses[Index(key_code::escape)] == 1; }));
    EXPECT_EQ(TestWindow().key_presses[Index(key_code::space)], 1);
    EXPECT_TRUE(KeyPressed("SPACE"));
    EXPECT_FALSE(KeyPressed("space"));
}

TEST_F(X11InputTest, ShiftAndControlAreKeysOfTheirOwn) {
    SendKey(XK_Shift_L, true);
    SendKey(XK_Shift_L, false);
    SendKey(XK_Control_L, true);
    SendKey(XK_Control_L, false);
    // Control was sent after shift, so its count also shows that the shift events have been
    // handled.
    EXPECT_TRUE(PumpUntil([&] { return TestWindow().key_presses[Index(key_code::control)] == 1; }));
    EXPECT_TRUE(KeyPressed("shift"));
    EXPECT_TRUE(KeyPressed("control"));
    EXPECT_FALSE(KeyPressed("ctrl"));  // the one press was taken
}

TEST_F(X11InputTest, MousePositionIsRelativeToTheClientArea) {
    XWarpPointer(observer(), None, XWindow(), 0, 0, 0, 0, 123, 45);
    // The warp goes through the observer's connection, so it must be complete before the canvas
    // asks for the position.
    XSync(observer(), False);
    EXPECT_EQ(MouseX(), 123);
    EXPECT_EQ(MouseY(), 45);
    // Outside the window the coordinates go on past its edges.
    XWarpPointer(observer(), None, XWindow(), 0, 0, 0, 0, 1100, 750);
    XSync(observer(), False);
    EXPECT_EQ(MouseX(), 1100);
    EXPECT_EQ(MouseY(), 750);
}

TEST_F(X11InputTest, LeftButtonHeldOutsideTheWindowStillCounts) {
    if (!HaveXdotool()) GTEST_SKIP() << "xdotool is not installed";
    // These are root coordinates, chosen to put the pointer outside the window before the button
    // goes down. The press is a real one, so that the server itself holds the button.
    XWarpPointer(observer(), None, DefaultRootWindow(observer()), 0, 0, 0, 0, 1200, 780);
    XSync(observer(), False);
    ASSERT_EQ(std::system("xdotool mousedown 1"), 0);
    // Both buttons are read between the press and the release, because the answer follows the live
    // state: after the release the same question gives false.
    const bool held = MouseDown("LEFT");
    const bool right_held = MouseDown("right");
    ASSERT_EQ(std::system("xdotool mouseup 1"), 0);
    EXPECT_TRUE(held);
    EXPECT_FALSE(right_held);
    EXPECT_FALSE(MouseDown("left"));
}

TEST_F(X11InputTest, WithTheFocusElsewhereNothingIsReportedOrConsumed) {
    SendKey(XK_r, true);
    // A press has to be counted before the focus moves, or the later check for 0 would prove
    // nothing.
    EXPECT_TRUE(PumpUntil([&] { return TestWindow().key_presses[Index(key_code::r)] == 1; }));
    // With PointerRoot as the focus, no particular window holds it. The test then waits until the
    // window has handled the focus change.
    XSetInputFocus(observer(), PointerRoot, RevertToPointerRoot, CurrentTime);
    XSync(observer(), False);
    EXPECT_TRUE(PumpUntil([&] { return !TestWindow().focused; }));
    EXPECT_FALSE(AnyWindowForeground());
    // Without the focus the position reads as -1 on both axes, wherever the pointer really is.
    EXPECT_EQ(MouseX(), -1);
    EXPECT_EQ(MouseY(), -1);
    EXPECT_FALSE(MouseDown("left"));
    EXPECT_FALSE(KeyPressed("R"));
    // Losing the focus forgets presses that were not asked for.
    EXPECT_EQ(TestWindow().key_presses[Index(key_code::r)], 0);
}

}  // namespace
}  // namespace nevrane
