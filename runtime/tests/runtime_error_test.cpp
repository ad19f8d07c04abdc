/*
 * Checks the text and fields of the canvas exception, the exit status of the other check, and when
 * a cancellation point throws. Cancellation is tried with no task, with a task before and after a
 * request, and from a second thread.
 */
#include "nevrane/runtime/runtime_error.h"
#include "nevrane/runtime/task_cancellation.h"

#include <gtest/gtest.h>

#include <thread>

namespace nevrane {
namespace {

TEST(CanvasRequire, PassesOrRaisesWithDomainAndModule) {
    EXPECT_NO_THROW(canvas_require(true, "x"));
    try {
        canvas_require(false, "x");
        // Reached only when nothing was thrown; FAIL records the failure and leaves the test.
        FAIL() << "expected an exception";
    } catch (const kelm_runtime_exception& error) {
        EXPECT_STREQ(error.what(), "window.canvas: x");
        EXPECT_EQ(error.info().domain, "window.canvas");
        EXPECT_EQ(error.info().message, "x");
        EXPECT_EQ(error.info().code, 0);
        EXPECT_EQ(error.info().module, "kelm_window_input_canvas");
        EXPECT_EQ(error.info().detail, "");
    }
    // An empty message still keeps the separator, here read through the std::exception base.
    try {
        canvas_require(false, "");
        FAIL() << "expected an exception";
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "window.canvas: ");
    }
}

TEST(CanvasRequire, KeepsAnExplicitModule) {
    kelm_runtime_exception error(runtime_error_info{"d", "m", 3, "mod", "det"});
    EXPECT_STREQ(error.what(), "d: m");
    EXPECT_EQ(error.info().module, "mod");
}

TEST(CheckOrExitDeathTest, ExitsWithStatusTwoAndTheMessage) {
    // EXPECT_EXIT runs the statement in a child process, so the exit does not end the test
    // program; the last argument is matched against standard error.
    EXPECT_EXIT(check_or_exit(false, "XOR convergence"), ::testing::ExitedWithCode(2), "XOR convergence\n");
    check_or_exit(true, "never printed");
}

TEST(CancellationPoint, OnlyFiresForARequestedCurrentTask) {
    EXPECT_EQ(current_task(), nullptr);
    EXPECT_NO_THROW(cancellation_point());

    task_record task;
    {
        current_task_scope scope(&task);
        EXPECT_NO_THROW(cancellation_point());
        task.cancel_requested = 1;
        EXPECT_THROW(cancellation_point(), kelm_task_cancelled);
        EXPECT_EQ(task.cancelled.load(), 1);
    }
    EXPECT_EQ(current_task(), nullptr);

    // The slot is per thread: another thread sees no task.
    current_task_scope scope(&task);
    // The request is still set, so a cancellation point on this thread would throw while the other
    // thread's must not.
    bool other_threw = false;
    std::thread other([&] {
        try {
            cancellation_point();
        } catch (const kelm_task_cancelled&) {
            other_threw = true;
        }
    });
    other.join();
    EXPECT_FALSE(other_threw);
}

}  // namespace
}  // namespace nevrane
