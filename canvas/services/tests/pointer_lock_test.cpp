// The pointer lock as the window's events drive it: confinement, the hidden cursor and raw motion.
#include "nevrane/canvas/canvas.h"
#include "canvas/window/canvas_runtime.h"
#include "canvas/services/pointer_lock.h"
#include "canvas/tests/integration_fake_platform.h"
#include "canvas/tests/one_window_test.h"

#include <gtest/gtest.h>

#include <limits>

namespace nevrane {
namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// Sets up what confinement needs, a focused window in front, and then clears the log so that each
// test counts only the calls it causes.
class PointerLockTest : public OneWindowTest<integration_fake_platform> {
protected:
    void SetUp() override {
        OneWindowTest::SetUp();
        // Set before the focus event, because confinement also asks which window is in front.
        platform.foreground = handle;
        platform.cursor = {500, 400};
        OnWindowFocus(handle, true);
        platform.log.clear();
    }
};

// Runs the events that steer a lock while none is requested. The cursor is shared with the rest of
// the system, so not even a release of the clip may be sent.
TEST_F(PointerLockTest, WithoutALockWindowEventsTouchNeitherCursorNorMotion) {
    OnWindowMoved(handle, 10, 20);
    OnWindowResized(handle, 800, 600, window_size_state::restored);
    OnWindowResized(handle, 0, 0, window_size_state::minimized);
    OnWindowFocus(handle, true);
    OnWindowFocus(handle, false);
    OnRawMotion(handle, 5, 7);
    EXPECT_EQ(platform.count("clip_cursor"), 0);
    EXPECT_EQ(platform.count("unclip_cursor"), 0);
    EXPECT_EQ(platform.count("hide_cursor"), 0);
    EXPECT_EQ(platform.count("arrow_cursor"), 0);
    // Raw motion that arrives without a confinement is dropped, not kept for a later lock.
    const raw_motion_sums sums = TakeRawMotion();
    EXPECT_EQ(sums.dx, 0);
    EXPECT_EQ(sums.dy, 0);
    // The cursor over the client area is left to the chrome and the system.
    EXPECT_FALSE(OnCursorRequest(handle));
}

TEST_F(PointerLockTest, ALockConfinesHidesAndSumsRawMotion) {
    EXPECT_TRUE(RequestPointerLock());
    EXPECT_TRUE(platform.logged("register_raw_mouse"));
    // The four numbers are the edges of the client area: left, top, right and bottom.
    EXPECT_TRUE(platform.logged("clip_cursor 100 100 1100 800"));
    EXPECT_EQ(platform.count("hide_cursor"), 1);

    OnRawMotion(handle, 5, 7);
    OnRawMotion(handle, -2, 3);
    OnRawMotion(static_cast<native_window>(4242), 40, 40);  // another window's motion
    // 5 - 2 = 3 and 7 + 3 = 10; the 40s are left out because their window does not hold the lock.
    // Taking the sums also clears them, so the second read gives 0.
    raw_motion_sums sums = TakeRawMotion();
    EXPECT_EQ(sums.dx, 3);
    EXPECT_EQ(sums.dy, 10);
    sums = TakeRawMotion();
    EXPECT_EQ(sums.dx, 0);
    EXPECT_EQ(sums.dy, 0);

    // Over the client area a cursor request hides the cursor and is answered.
    EXPECT_TRUE(OnCursorRequest(handle));
    EXPECT_EQ(platform.count("hide_cursor"), 2);
    // Moving the window clips the cursor to the new place.
    platform.client_area = {300, 200, 1300, 900};
    OnWindowMoved(handle, 300, 200);
    EXPECT_TRUE(platform.logged("clip_cursor 300 200 1300 900"));
}

// Suspending and ending are different: here the confinement comes and goes while the request
// stays, so the program does not have to ask again.
TEST_F(PointerLockTest, FocusMinimiseAndCloseSuspendTheConfinementAndFocusEngagesItAgain) {
    ASSERT_TRUE(RequestPointerLock());
    OnRawMotion(handle, 5, 5);

    OnWindowFocus(handle, false);
    EXPECT_FALSE(Runtime().cursor_confined);
    EXPECT_EQ(platform.count("unclip_cursor"), 1);
    OnRawMotion(handle, 9, 9);  // not confined: not summed
    // The (5, 5) summed before the focus was lost is gone as well: dropping the confinement clears
    // the sums, otherwise this would read 5.
    EXPECT_EQ(TakeRawMotion().dx, 0);

    platform.log.clear();
    OnWindowFocus(handle, true);
    EXPECT_TRUE(Runtime().cursor_confined);
    EXPECT_EQ(platform.count("clip_cursor"), 1);

    OnWindowResized(handle, 0, 0, window_size_state::minimized);
    EXPECT_FALSE(Runtime().cursor_confined);
    // The restored size engages the confinement by itself, without a new focus event.
    OnWindowResized(handle, 1000, 700, window_size_state::restored);
    EXPECT_TRUE(Runtime().cursor_confined);

    OnWindowCloseRequested(handle);
    EXPECT_FALSE(Runtime().cursor_confined);
    // A close request does not destroy the window, so it gives up only the confinement. The lock
    // itself ends with the destroy.
    EXPECT_TRUE(Runtime().lock_requested);

    // Another window in front: focus alone does not confine.
    platform.foreground = native_window::none;
    OnWindowFocus(handle, true);
    EXPECT_FALSE(Runtime().cursor_confined);
}

TEST_F(PointerLockTest, DestroyAndReleaseEndTheLockAndShowTheCursor) {
    ASSERT_TRUE(RequestPointerLock());
    ReleasePointerLock();
    EXPECT_EQ(Runtime().lock_window, native_window::none);
    EXPECT_FALSE(Runtime().lock_requested);
    EXPECT_TRUE(Runtime().cursor_visible);
    EXPECT_TRUE(platform.logged("unregister_raw_mouse"));
    EXPECT_TRUE(platform.logged("arrow_cursor"));

    // Locks again so that the destroy has something to end. Clearing the log then keeps the first
    // release's unregister out of the count.
    ASSERT_TRUE(RequestPointerLock());
    platform.log.clear();
    OnWindowDestroyed(handle);
    EXPECT_EQ(Runtime().lock_window, native_window::none);
    EXPECT_FALSE(Runtime().raw_input_registered);
    EXPECT_EQ(platform.count("unregister_raw_mouse"), 1);
}

TEST_F(PointerLockTest, RefusedClippingOrAnEmptyClientAreaLeavesTheLockRequestedButUnconfined) {
    platform.clip_works = false;
    // False tells that the cursor is not confined now, not that the request was dropped: it stays,
    // and a later focus event tries again.
    EXPECT_FALSE(RequestPointerLock());
    EXPECT_TRUE(Runtime().lock_requested);
    platform.clip_works = true;
    // Left and right are both 100, so the area has no width and is refused before any clipping,
    // although clipping works again.
    platform.client_area = {100, 100, 100, 800};
    OnWindowFocus(handle, true);
    EXPECT_FALSE(Runtime().cursor_confined);
    platform.client_area = {100, 100, 1100, 800};
    OnWindowFocus(handle, true);
    EXPECT_TRUE(Runtime().cursor_confined);
}

// Calls AddRawMotion directly, so neither a window nor a confinement is needed.
TEST(RawMotionSums, StopAtTheSignedThirtyTwoBitLimits) {
    integration_platform_scope scope;
    struct step {
        std::int32_t dx, dy;
    };
    struct case_ {
        std::vector<step> steps;
        std::int32_t dx, dy;
    };
    // The limit applies at each step and not only when the sums are read. In the second row kMax +
    // kMax stays at kMax and the following -1 gives kMax - 1; a wider running total cut at the end
    // would give kMax. The last row stays in range: -3 + 1 = -2 and 4 - 9 = -5.
    const std::vector<case_> cases = {
        {{{kMax, kMin}, {1, -1}}, kMax, kMin},
        {{{kMax, kMin}, {kMax, kMin}, {-1, 1}}, kMax - 1, kMin + 1},
        {{{kMin, kMax}, {-5, 5}}, kMin, kMax},
        {{{-3, 4}, {1, -9}}, -2, -5},
    };
    for (const case_& c : cases) {
        // Called for its side effect: it clears what the row before left in the shared sums.
        TakeRawMotion();
        for (const step& s : c.steps) AddRawMotion(s.dx, s.dy);
        const raw_motion_sums sums = TakeRawMotion();
        EXPECT_EQ(sums.dx, c.dx);
        EXPECT_EQ(sums.dy, c.dy);
    }
}

}  // namespace
}  // namespace nevrane
