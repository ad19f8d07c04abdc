// The interactive mode's life: open, frames, close; and how a close from the user ends it.
#include "app/interactive_mode.h"
#include "app/frame_loop.h"
#include "app/tests/fake_canvas.h"
#include "nevrane/canvas/canvas.h"
#include "nevrane/runtime/runtime_error.h"

#include <gtest/gtest.h>

namespace nevrane {
namespace {

class InteractiveMode : public ::testing::Test {
protected:
    void SetUp() override { fake::reset(); }
    std::shared_ptr<neural_graph_model> model = std::make_shared<neural_graph_model>();
};

TEST_F(InteractiveMode, OpensTheWindowRunsFramesAndClosesAllWindows) {
    fake::press("ESCAPE");
    EXPECT_EQ(run_interactive_mode(model), 0);
    const auto& calls = fake::canvas().calls;
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls.front().name, "OpenWindow");
    EXPECT_EQ(calls.front().text, "Nevrane / Live neural graph");
    EXPECT_EQ(calls.front().numbers, std::vector<int>{0});
    EXPECT_EQ(fake::calls_named("EndFrame").size(), 1u);
    EXPECT_EQ(calls.back().name, "CloseAllWindows");
    EXPECT_EQ(model->updates, 32);
}

TEST_F(InteractiveMode, WindowCreationFailureReachesTheEntryPoint) {
    fake::canvas().script.open_fails = true;
    try {
        run_interactive_mode(model);
        FAIL() << "no error";
    } catch (const kelm_runtime_exception& error) {
        EXPECT_STREQ(error.what(), "window.canvas: failed to create window/canvas window");
    }
    EXPECT_TRUE(fake::calls_named("BeginFrame").empty());
}

TEST_F(InteractiveMode, UserCloseLandingInAnyCallOfAFrameEndsNormally) {
    // Count the calls of the opening and two whole frames, then close during each one of them.
    fake::canvas().script.record = false;
    playground_state counting;
    OpenWindow("count", 0);
    ASSERT_TRUE(RunFrame(counting, *model));
    ASSERT_TRUE(RunFrame(counting, *model));
    const long calls_in_two_frames = fake::canvas().call_count;
    ASSERT_GT(calls_in_two_frames, 1500);

    for (long n = 2; n <= calls_in_two_frames; ++n) {
        fake::reset();
        fake::canvas().script.record = false;
        fake::canvas().script.close_during_call = n;
        int status = -1;
        ASSERT_NO_THROW(status = run_interactive_mode(std::make_shared<neural_graph_model>()))
            << "close during call " << n;
        ASSERT_EQ(status, 0) << "close during call " << n;
        // It ends at the next window check or canvas call, then closes all windows: nothing
        // more is drawn after the close.
        ASSERT_LE(fake::canvas().call_count, n + 5) << "close during call " << n;
        ASSERT_FALSE(fake::canvas().window_open);
    }
}

TEST_F(InteractiveMode, OtherRuntimeErrorsStillReachTheEntryPoint) {
    fake::canvas().script.failing_operation = "EndFrame";
    try {
        run_interactive_mode(model);
        FAIL() << "no error";
    } catch (const kelm_runtime_exception& error) {
        EXPECT_STREQ(error.what(), "window.canvas: a runtime failure in EndFrame");
    }
    // The windows are closed on the way out, after the failing call.
    EXPECT_EQ(fake::calls_named("CloseAllWindows").size(), 1u);
    EXPECT_EQ(fake::canvas().calls.back().name, "CloseAllWindows");
    EXPECT_FALSE(fake::canvas().window_open);
}

}  // namespace
}  // namespace nevrane
