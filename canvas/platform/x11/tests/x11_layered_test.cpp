// A translucent window presents premultiplied pixels through its 32-bit visual.
#include "nevrane/canvas/canvas.h"
#include "canvas/draw/frame.h"
#include "canvas/window/layered_output.h"
#include "canvas/platform/x11/tests/x11_test_support.h"
#include "canvas/platform/x11/x11_error_trap.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <thread>

namespace nevrane {
namespace {

class X11LayeredTest : public X11CanvasTest {
protected:
    // The ARGB value the X server holds for window pixel (x, y); 0 until the window is
    // viewable (reading an unmapped window is a BadMatch, which the trap keeps from ending us).
    unsigned long ServerPixel(int x, int y) {
        x11_error_trap trap(observer());
        XImage* image = XGetImage(observer(), XWindow(), x, y, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr) return 0;
        const unsigned long pixel = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        return pixel;
    }
};

TEST_F(X11LayeredTest, HalfCoveredWhiteArrivesPremultipliedInAnArgbWindow) {
    OpenCanvasWindow("translucent", 0, window_kind::translucent);
    canvas_window& window = TestWindow();
    ASSERT_TRUE(window.translucent);
    EXPECT_FALSE(window.visible);
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(observer(), XWindow(), &attributes));
    EXPECT_EQ(attributes.depth, 32);
    XClassHint hint{};
    ASSERT_TRUE(XGetClassHint(observer(), XWindow(), &hint));
    EXPECT_STREQ(hint.res_class, "ovra_window_input_canvas_translucent_window");
    XFree(hint.res_name);
    XFree(hint.res_class);

    BeginFrame(0, 0, 0);
    RepaintBlank(window);  // transparent everywhere
    DrawRectRgba(10, 10, 20, 20, 255, 0, 0);
    DrawLineRgba(100, 100, 200, 100, 10, 255, 255, 255, 128);
    EndFrame();
    ASSERT_TRUE(window.layered.layered_presented);
    EXPECT_TRUE(window.visible);

    unsigned long half = 0;
    for (int i = 0; i < 200 && half == 0; ++i) {
        PumpMessages();
        XSync(observer(), False);
        half = ServerPixel(150, 100);
        if (half == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const unsigned alpha = (half >> 24) & 0xFF;
    EXPECT_NEAR(alpha, 128, 1);
    EXPECT_EQ((half >> 16) & 0xFF, alpha);  // white at that coverage
    EXPECT_EQ(half & 0xFF, alpha);
    EXPECT_EQ(ServerPixel(15, 15), 0xFFFF0000UL);
    EXPECT_EQ(ServerPixel(500, 500), 0UL);
}

}  // namespace
}  // namespace nevrane
