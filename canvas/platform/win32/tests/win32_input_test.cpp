// Polled input on Win32: the foreground window, the cursor in client coordinates, capture and
// cursor shapes.
#include "nevrane/canvas/canvas.h"
#include "canvas/platform/win32/tests/win32_test_support.h"

namespace nevrane {
namespace {

// Puts a real canvas window in the foreground, then checks the input state a program polls: cursor
// position, buttons, key presses, capture and cursor shape. Cursor and key changes pass through
// the system or the message queue, so those tests pump until the polled value or the window's
// counter has caught up. Capture and cursor shape are set through the platform object and compared
// with the system's own state at once.
class Win32InputTest : public Win32CanvasTest {
protected:
    canvas_window& ForegroundWindow() { return OpenForegroundWindow("input"); }
};

TEST_F(Win32InputTest, MousePositionIsInClientCoordinates) {
    canvas_window& window = ForegroundWindow();
    POINT origin{0, 0};
    ASSERT_TRUE(ClientToScreen(Handle(window), &origin));
    // The last point lies inside only if the client area is at least 1000 by 700 pixels.
    for (const POINT at : {POINT{100, 50}, POINT{0, 0}, POINT{999, 699}}) {
        ASSERT_TRUE(SetCursorPos(origin.x + at.x, origin.y + at.y));
        EXPECT_TRUE(PumpUntil([&] { return MouseX() == at.x && MouseY() == at.y; }))
            << at.x << "," << at.y << " read as " << MouseX() << "," << MouseY();
    }
    EXPECT_TRUE(AnyWindowForeground());
    EXPECT_FALSE(MouseDown("left")) << "no button is held";
    EXPECT_FALSE(MouseDown("thumb")) << "not a button name";
}

TEST_F(Win32InputTest, KeysCountOnlyForTheFocusedForegroundWindow) {
    canvas_window& window = ForegroundWindow();
    PostMessageW(Handle(window), WM_KEYDOWN, VK_SPACE, 1);
    EXPECT_TRUE(PumpUntil([&] { return window.key_presses[static_cast<std::size_t>(key_code::space)] == 1; }));
    // Key names ignore case, and a successful read uses up the press: the first call takes it, so
    // the second finds nothing.
    EXPECT_TRUE(KeyPressed("SPACE"));
    EXPECT_FALSE(KeyPressed("space")) << "consumed";

    // Another window in front: the pending press is neither reported nor consumed.
    PostMessageW(Handle(window), WM_KEYDOWN, VK_SPACE, 1);
    // The count is 1 again and not 2, as the read above took the first press. Waiting here makes
    // sure the press is pending before the focus moves.
    ASSERT_TRUE(PumpUntil([&] { return window.key_presses[static_cast<std::size_t>(key_code::space)] == 1; }));
    // A plain system window of the same process, not a canvas window, so sharing the process is
    // not enough to count as foreground.
    HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                                 nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(other, nullptr);
    SetForegroundWindow(other);
    ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == other; }));
    EXPECT_FALSE(AnyWindowForeground());
    // With no canvas window in front the mouse position reads as -1.
    EXPECT_EQ(MouseX(), -1);
    EXPECT_FALSE(KeyPressed("space"));
    DestroyWindow(other);
}

TEST_F(Win32InputTest, CaptureGoesToTheWindowAndBack) {
    canvas_window& window = ForegroundWindow();
    canvas_platform& platform = Platform();
    platform.set_capture(window.window);
    EXPECT_EQ(platform.capture_window(), window.window);
    // GetCapture reports the capture of the calling thread, so this must run on the thread that
    // owns the window.
    EXPECT_EQ(GetCapture(), Handle(window));
    platform.release_capture();
    EXPECT_EQ(platform.capture_window(), native_window::none);
}

TEST_F(Win32InputTest, CursorShapesAreTheSystemSizingCursors) {
    ForegroundWindow();
    canvas_platform& platform = Platform();
    const struct {
        cursor_shape shape;
        LPCWSTR system;
    } cases[] = {
        {cursor_shape::size_west_east, IDC_SIZEWE},
        {cursor_shape::size_north_south, IDC_SIZENS},
        {cursor_shape::size_north_west_south_east, IDC_SIZENWSE},
        {cursor_shape::size_north_east_south_west, IDC_SIZENESW},
        {cursor_shape::arrow, IDC_ARROW},
    };
    for (const auto& c : cases) {
        platform.set_cursor(c.shape);
        // System cursors are shared: loading one again gives the same handle, so comparing handles
        // is enough.
        EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, c.system));
    }
}

}  // namespace
}  // namespace nevrane
