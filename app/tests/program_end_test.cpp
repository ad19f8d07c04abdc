// How the program ends on the real canvas logic over the platform double: every way out closes
// the windows, and the window system sees every window, context and face released before its
// connection closes (the double's destructor stands for that).
#include "app/entry_point.h"
#include "nevrane/canvas/canvas.h"
#include "canvas/window/canvas_runtime.h"
#include "canvas/tests/fake_platform.h"
#include "nevrane/runtime/runtime_error.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace nevrane {
namespace {

using ::testing::IsEmpty;

// What was still alive when the platform went.
struct end_report {
    bool platform_ended = false;
    std::vector<std::uintptr_t> unreleased;
};

class closing_platform : public fake_platform {
public:
    explicit closing_platform(end_report& report) : report_(report) {}
    ~closing_platform() override {
        report_.platform_ended = true;
        for (const std::uintptr_t handle : made) {
            if (release_count.count(handle) == 0) report_.unreleased.push_back(handle);
        }
    }

private:
    end_report& report_;
};

void ClearSelfTestVariable() {
#ifdef _WIN32
    SetEnvironmentVariableW(L"OVRA_EXAMPLE_TEST", nullptr);
#else
    unsetenv("OVRA_EXAMPLE_TEST");
#endif
}

// Makes the first buffer swap (the end of the first frame) throw what the case throws.
std::function<void(const std::string&)> ThrowAtFirstSwap(std::function<void()> raise) {
    auto raised = std::make_shared<bool>(false);
    return [raise, raised](const std::string& call) {
        if (*raised || call.rfind("swap_buffers", 0) != 0) return;
        *raised = true;
        raise();
    };
}

struct ending {
    const char* name;
    std::function<void(fake_platform&)> arrange;
    int status;
    std::string errors;
};

TEST(ProgramEnd, EveryWayOutReleasesEverythingBeforeTheWindowSystemGoes) {
    ClearSelfTestVariable();
    const std::vector<ending> endings = {
        {"runtime error with the window open",
         [](fake_platform& p) { p.before_call = ThrowAtFirstSwap([] { canvas_require(false, "the swap failed"); }); },
         1, "window.canvas: the swap failed\n"},
        {"another exception with the window open",
         [](fake_platform& p) { p.before_call = ThrowAtFirstSwap([] { throw std::runtime_error("out of paint"); }); },
         1, "out of paint\n"},
        {"window creation failure", [](fake_platform& p) { p.create_window_fails = true; }, 1,
         "window.canvas: failed to create window/canvas window\n"},
    };
    for (const ending& e : endings) {
        SCOPED_TRACE(e.name);
        end_report report;
        auto owned = std::make_unique<closing_platform>(report);
        closing_platform& platform = *owned;
        install_platform(std::move(owned));
        reset_runtime_for_testing();
        e.arrange(platform);

        std::ostringstream errors;
        EXPECT_EQ(run_program(errors), e.status);
        EXPECT_EQ(errors.str(), e.errors);
        // The interactive mode closed its windows on the way out, before anything else ends.
        EXPECT_EQ(platform.released.size(), platform.made.size());
        EXPECT_EQ(Runtime().current_window_id, 0);
        EXPECT_FALSE(report.platform_ended);

        EndCanvasRuntime();
        EXPECT_TRUE(report.platform_ended);
        EXPECT_THAT(report.unreleased, IsEmpty());
    }
}

TEST(ProgramEnd, AWindowLeftOpenAtTheEndIsClosedBeforeTheWindowSystemGoes) {
    end_report report;
    auto owned = std::make_unique<closing_platform>(report);
    const closing_platform& platform = *owned;
    install_platform(std::move(owned));
    reset_runtime_for_testing();
    OpenWindow("left open", 0);
    ASSERT_EQ(platform.made.size(), 13u);  // window, surface, context and ten faces
    EXPECT_TRUE(platform.released.empty());

    EndCanvasRuntime();
    EXPECT_TRUE(report.platform_ended);
    EXPECT_THAT(report.unreleased, IsEmpty());
}

}  // namespace
}  // namespace nevrane
