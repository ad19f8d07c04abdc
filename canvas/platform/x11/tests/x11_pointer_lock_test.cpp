// The pointer lock on a private X server: the grab keeps the pointer inside the window, the
// cursor is blank, raw motion adds up exactly, and the focus decides whether the lock holds.
#include "nevrane/canvas/canvas.h"
#include "canvas/platform/x11/tests/x11_test_support.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>

namespace nevrane {
namespace {

class X11PointerLockTest : public X11CanvasTest {
protected:
    bool UsesPrivateServer() const override { return true; }
    void SetUp() override {
        X11CanvasTest::SetUp();
        if (IsSkipped()) return;
        OpenWindow("lock", 0);
        ASSERT_TRUE(PumpUntil([&] { return TestWindow().focused && AnyWindowForeground(); }));
        XWarpPointer(observer(), None, XWindow(), 0, 0, 0, 0, 500, 350);
        XSync(observer(), False);
    }
    void TearDown() override {
        if (!IsSkipped()) ReleasePointerLock();
        X11CanvasTest::TearDown();
    }

    void MoveBy(int dx, int dy) {
        XTestFakeRelativeMotionEvent(observer(), dx, dy, CurrentTime);
        XSync(observer(), False);
    }
    // Whether a move far to the bottom right takes the pointer out of the client area. (Asking
    // with a grab of our own is no good: a refused grab ends the confinement on Xvfb.)
    bool PointerEscapes() {
        XWarpPointer(observer(), None, XWindow(), 0, 0, 0, 0, 500, 350);
        XSync(observer(), False);
        MoveBy(3000, 2000);
        int x = 0;
        int y = 0;
        PointerInWindow(x, y);
        TakeRawMotion();
        return x >= 1000 || y >= 700;
    }
    // The pointer in client coordinates.
    void PointerInWindow(int& x, int& y) {
        Window root = 0;
        Window child = 0;
        int root_x = 0;
        int root_y = 0;
        unsigned int mask = 0;
        XQueryPointer(observer(), XWindow(), &root, &child, &root_x, &root_y, &x, &y, &mask);
    }
    // Takes raw motion frame by frame until the sums reach the wanted ones (or time runs out),
    // then a little longer to see nothing more arrives.
    raw_motion_sums CollectRawMotion(std::int64_t want_x, std::int64_t want_y) {
        std::int64_t x = 0;
        std::int64_t y = 0;
        PumpUntil([&] {
            const raw_motion_sums sums = TakeRawMotion();
            x += sums.dx;
            y += sums.dy;
            return x == want_x && y == want_y;
        });
        const raw_motion_sums late = DrainRawMotion();
        return {static_cast<std::int32_t>(x + late.dx), static_cast<std::int32_t>(y + late.dy)};
    }
    // What raw motion arrives while pumping for a moment.
    raw_motion_sums DrainRawMotion() {
        raw_motion_sums total;
        for (int i = 0; i < 30; ++i) {
            PumpMessages();
            const raw_motion_sums sums = TakeRawMotion();
            total.dx += sums.dx;
            total.dy += sums.dy;
            SleepCancellable(10);
        }
        return total;
    }
};

TEST_F(X11PointerLockTest, RelativeMovesGiveExactRawSumsWhileThePointerStaysInsideAndHidden) {
    ASSERT_TRUE(RequestPointerLock());
    for (int i = 0; i < 10; ++i) MoveBy(7, -3);
    MoveBy(3000, 2000);  // far beyond the edge
    const raw_motion_sums sums = CollectRawMotion(70 + 3000, -30 + 2000);
    EXPECT_EQ(sums.dx, 3070);
    EXPECT_EQ(sums.dy, 1970);
    int x = -1;
    int y = -1;
    PointerInWindow(x, y);
    EXPECT_GE(x, 0);
    EXPECT_LT(x, 1000);
    EXPECT_GE(y, 0);
    EXPECT_LT(y, 700);

    int event_base = 0;
    int error_base = 0;
    int major = 4;
    int minor = 0;
    if (XFixesQueryExtension(observer(), &event_base, &error_base) && XFixesQueryVersion(observer(), &major, &minor)) {
        XFixesCursorImage* image = XFixesGetCursorImage(observer());
        ASSERT_NE(image, nullptr);
        bool blank = true;
        for (unsigned i = 0; i < static_cast<unsigned>(image->width) * image->height; ++i) {
            if ((image->pixels[i] & 0xFF000000UL) != 0) blank = false;
        }
        EXPECT_TRUE(blank) << image->width << "x" << image->height;
        XFree(image);
    }

    ReleasePointerLock();
    PumpMessages();
    EXPECT_TRUE(PointerEscapes());
    MoveBy(5, 5);
    EXPECT_EQ(DrainRawMotion().dx, 0);  // nothing summed without the lock
}

TEST_F(X11PointerLockTest, LosingTheFocusReleasesTheGrabAndRegainingItLocksAgain) {
    ASSERT_TRUE(RequestPointerLock());
    const Window other = XCreateSimpleWindow(observer(), DefaultRootWindow(observer()), 0, 0, 50, 50, 0, 0, 0);
    XMapWindow(observer(), other);
    XSync(observer(), False);
    ASSERT_TRUE(PumpUntil([&] {
        XSetInputFocus(observer(), other, RevertToParent, CurrentTime);
        XSync(observer(), False);
        return !TestWindow().focused;
    }));
    EXPECT_TRUE(PointerEscapes());
    MoveBy(4, 4);
    EXPECT_EQ(DrainRawMotion().dx, 0);

    XSetInputFocus(observer(), XWindow(), RevertToParent, CurrentTime);
    XSync(observer(), False);
    ASSERT_TRUE(PumpUntil([&] { return TestWindow().focused; }));
    EXPECT_FALSE(PointerEscapes());
    DrainRawMotion();
    MoveBy(-6, 9);
    const raw_motion_sums sums = CollectRawMotion(-6, 9);
    EXPECT_EQ(sums.dx, -6);
    EXPECT_EQ(sums.dy, 9);
    XDestroyWindow(observer(), other);
}

}  // namespace
}  // namespace nevrane
