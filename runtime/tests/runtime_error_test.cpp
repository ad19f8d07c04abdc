#include "nevrane/runtime/runtime_error.h"

#include <gtest/gtest.h>

namespace nevrane {
namespace {

TEST(CanvasRequire, PassesOrRaisesWithDomainAndModule) {
    EXPECT_NO_THROW(canvas_require(true, "x"));
    try {
        canvas_require(false, "x");
        FAIL() << "expected an exception";
    } catch (const kelm_runtime_exception& error) {
        EXPECT_STREQ(error.what(), "window.canvas: x");
        EXPECT_EQ(error.info().domain, "window.canvas");
        EXPECT_EQ(error.info().message, "x");
        EXPECT_EQ(error.info().code, 0);
        EXPECT_EQ(error.info().module, "kelm_window_input_canvas");
        EXPECT_EQ(error.info().detail, "");
    }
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
    EXPECT_EXIT(check_or_exit(false, "XOR convergence"), ::testing::ExitedWithCode(2), "XOR convergence\n");
    check_or_exit(true, "never printed");
}

}  // namespace
}  // namespace nevrane
