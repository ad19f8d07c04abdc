// The pointer lock in the window procedure: confinement, the hidden cursor and raw motion.
#include "nevrane/canvas/canvas.h"
#include "canvas/window/canvas_runtime.h"
#include "canvas/services/pointer_lock.h"
#include "canvas/tests/integration_fake_platform.h"
#include "canvas/tests/one_window_test.h"
#include "canvas/chrome/window_procedure.h"

#include <gtest/gtest.h>

#include <limits>

namespace nevrane {
namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

class PointerLockTest : public OneWindowTest<integration_fake_platform> {
protected:
    void SetUp() override {
        OneWindowTest::SetUp();
        platform.foreground = handle;
        platform.cursor = {500, 400};
        Send(message::set_focus);
        platform.log.clear();
    }
    // Delivers one raw input message carrying the report.
    void Raw(std::vector<unsigned char> report) {
        const message_lparam name = next_report_++;
        platform.raw_reports[name] = std::move(report);
        Send(message::raw_input, 0, name);
    }
    message_lparam next_report_ = 1;
};

TEST_F(PointerLockTest, WithoutALockMessagesBehaveAsBeforeAndRawInputGoesStraightOn) {
    Send(message::move, 0, pack_halves(10, 20));
    Send(message::size, size_restored, pack_halves(800, 600));
    Send(message::size, size_minimized, 0);
    Send(message::set_focus);
    Send(message::kill_focus);
    Raw(integration_fake_platform::MouseReport(5, 7));
    EXPECT_EQ(platform.count("clip_cursor"), 0);
    EXPECT_EQ(platform.count("unclip_cursor"), 0);
    EXPECT_EQ(platform.count("hide_cursor"), 0);
    EXPECT_EQ(platform.count("arrow_cursor"), 0);
    EXPECT_TRUE(platform.logged("default " + std::to_string(static_cast<std::uintptr_t>(handle)) + " 255"));
    const raw_motion_sums sums = TakeRawMotion();
    EXPECT_EQ(sums.dx, 0);
    EXPECT_EQ(sums.dy, 0);
    // The set-cursor message is left to the chrome and the default processing.
    EXPECT_EQ(Send(message::set_cursor, 0, pack_halves(hit_test_client, message::mouse_move)), 0);
}

TEST_F(PointerLockTest, ALockConfinesHidesAndSumsOnlyRelativeMouseReports) {
    EXPECT_TRUE(RequestPointerLock());
    EXPECT_TRUE(platform.logged("register_raw_mouse"));
    EXPECT_TRUE(platform.logged("clip_cursor 100 100 1100 800"));
    EXPECT_EQ(platform.count("hide_cursor"), 1);

    Raw(integration_fake_platform::MouseReport(5, 7));
    Raw(integration_fake_platform::MouseReport(-2, 3));
    Raw(integration_fake_platform::MouseReport(900, 900, true));    // an absolute position
    Raw(integration_fake_platform::MouseReport(40, 40, false, 1));  // a keyboard report
    auto short_report = integration_fake_platform::MouseReport(50, 50);
    short_report.resize(kRawInputReportBytes - 1);
    Raw(short_report);
    raw_motion_sums sums = TakeRawMotion();
    EXPECT_EQ(sums.dx, 3);
    EXPECT_EQ(sums.dy, 10);
    sums = TakeRawMotion();
    EXPECT_EQ(sums.dx, 0);
    EXPECT_EQ(sums.dy, 0);

    // Over the client area the set-cursor message hides the cursor and is answered.
    EXPECT_EQ(Send(message::set_cursor, 0, pack_halves(hit_test_client, message::mouse_move)), 1);
    EXPECT_EQ(platform.count("hide_cursor"), 2);
    // Moving the window clips the cursor to the new place.
    platform.client_area = {300, 200, 1300, 900};
    Send(message::move, 0, pack_halves(300, 200));
    EXPECT_TRUE(platform.logged("clip_cursor 300 200 1300 900"));
}

TEST_F(PointerLockTest, FocusMinimiseAndCloseSuspendTheConfinementAndFocusEngagesItAgain) {
    ASSERT_TRUE(RequestPointerLock());
    Raw(integration_fake_platform::MouseReport(5, 5));

    Send(message::kill_focus);
    EXPECT_FALSE(Runtime().cursor_confined);
    EXPECT_EQ(platform.count("unclip_cursor"), 1);
    Raw(integration_fake_platform::MouseReport(9, 9));  // not confined: not summed
    EXPECT_EQ(TakeRawMotion().dx, 0);

    platform.log.clear();
    Send(message::set_focus);
    EXPECT_TRUE(Runtime().cursor_confined);
    EXPECT_EQ(platform.count("clip_cursor"), 1);

    Send(message::size, size_minimized, 0);
    EXPECT_FALSE(Runtime().cursor_confined);
    Send(message::size, size_restored, pack_halves(1000, 700));
    EXPECT_TRUE(Runtime().cursor_confined);

    Send(message::close);
    EXPECT_FALSE(Runtime().cursor_confined);
    EXPECT_TRUE(Runtime().lock_requested);

    // Another window in front: focus alone does not confine.
    platform.foreground = native_window::none;
    Send(message::set_focus);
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

    ASSERT_TRUE(RequestPointerLock());
    platform.log.clear();
    Send(message::destroy);
    EXPECT_EQ(Runtime().lock_window, native_window::none);
    EXPECT_FALSE(Runtime().raw_input_registered);
    EXPECT_EQ(platform.count("unregister_raw_mouse"), 1);
}

TEST_F(PointerLockTest, RefusedClippingOrAnEmptyClientAreaLeavesTheLockRequestedButUnconfined) {
    platform.clip_works = false;
    EXPECT_FALSE(RequestPointerLock());
    EXPECT_TRUE(Runtime().lock_requested);
    platform.clip_works = true;
    platform.client_area = {100, 100, 100, 800};
    Send(message::set_focus);
    EXPECT_FALSE(Runtime().cursor_confined);
    platform.client_area = {100, 100, 1100, 800};
    Send(message::set_focus);
    EXPECT_TRUE(Runtime().cursor_confined);
}

TEST(RawMotionSums, StopAtTheSignedThirtyTwoBitLimits) {
    integration_platform_scope scope;
    struct step {
        std::int32_t dx, dy;
    };
    struct case_ {
        std::vector<step> steps;
        std::int32_t dx, dy;
    };
    const std::vector<case_> cases = {
        {{{kMax, kMin}, {1, -1}}, kMax, kMin},
        {{{kMax, kMin}, {kMax, kMin}, {-1, 1}}, kMax - 1, kMin + 1},
        {{{kMin, kMax}, {-5, 5}}, kMin, kMax},
        {{{-3, 4}, {1, -9}}, -2, -5},
    };
    for (const case_& c : cases) {
        TakeRawMotion();
        for (const step& s : c.steps) AddRawMotion(s.dx, s.dy);
        const raw_motion_sums sums = TakeRawMotion();
        EXPECT_EQ(sums.dx, c.dx);
        EXPECT_EQ(sums.dy, c.dy);
    }
}

}  // namespace
}  // namespace nevrane
