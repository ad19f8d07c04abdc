// A failure inside an event function never escapes into the backend that called it: it is kept
// and raised at the program's next canvas call, as the runtime's error.
#include "nevrane/canvas/canvas.h"
#include "canvas/window/callback_failure.h"
#include "canvas/window/canvas_runtime.h"
#include "canvas/tests/fake_platform.h"
#include "canvas/tests/one_window_test.h"
#include "canvas/tests/raised_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

namespace nevrane {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

using CallbackFailureTest = OneWindowTest<fake_platform>;

TEST_F(CallbackFailureTest, AFailureInACloseRequestSurfacesAtTheNextPump) {
    static_assert(noexcept(OnWindowCloseRequested(native_window::none)));
    platform.before_call = [](const std::string& call) {
        if (call.rfind("show_window", 0) == 0) throw std::bad_alloc();
    };
    OnWindowCloseRequested(handle);
    // A later failure does not replace the first.
    platform.before_call = [](const std::string&) { throw std::runtime_error("second failure"); };
    OnWindowResized(handle, 640, 480, window_size_state::restored);
    platform.before_call = nullptr;

    const std::string raised = RaisedText([] { PumpMessages(); });
    EXPECT_THAT(raised, HasSubstr("window.canvas: window/canvas runtime callback failed: "));
    EXPECT_THAT(raised, HasSubstr("bad_alloc"));
    EXPECT_THAT(raised, Not(HasSubstr("second failure")));
    // Raised once: the next call goes on as usual.
    EXPECT_EQ(RaisedText([] { PumpMessages(); }), "");
}

TEST_F(CallbackFailureTest, AFailureInAnEventTheDrawingCallPumpsSurfacesFromThatCall) {
    // The first platform call of a resize fails.
    platform.post([this] {
        platform.throw_at_step = platform.steps + 1;
        OnWindowResized(handle, 640, 480, window_size_state::restored);
    });
    const std::string raised = RaisedText([] { BeginFrame(0, 0, 0); });
    EXPECT_THAT(raised, HasSubstr("callback failed"));
    EXPECT_THAT(raised, HasSubstr("bad_alloc"));
    EXPECT_EQ(platform.delivered_events, 1);
    EXPECT_EQ(RaisedText([] { BeginFrame(0, 0, 0); }), "");
}

TEST_F(CallbackFailureTest, AFailureAModuleReportedByTextSurfacesLikeAnyOther) {
    RecordCallbackFailure("accessibility module: std::bad_alloc");
    RecordCallbackFailure("a later one");
    EXPECT_EQ(RaisedText([] { PumpMessages(); }),
              "window.canvas: window/canvas runtime callback failed: accessibility module: std::bad_alloc");
    EXPECT_EQ(RaisedText([] { PumpMessages(); }), "");
}

}  // namespace
}  // namespace nevrane
