// Linked into a test program whose tests need an X server: before the first test it starts a
// private Xvfb and points DISPLAY at it, whatever DISPLAY said, and stops it after the last. The
// tests then pass alone, with or without a display, and never draw on somebody's desktop.
#include "canvas/platform/x11/tests/private_x_server.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace nevrane {
namespace {

class private_display_environment : public ::testing::Environment {
public:
    void SetUp() override {
        server_ = std::make_unique<private_x_server>(false);
        ASSERT_TRUE(server_->started()) << "could not start a private Xvfb";
        if (const char* old = std::getenv("DISPLAY")) old_display_ = old;
        setenv("DISPLAY", server_->display_name().c_str(), 1);
    }
    void TearDown() override {
        if (old_display_) {
            setenv("DISPLAY", old_display_->c_str(), 1);
        } else {
            unsetenv("DISPLAY");
        }
        server_.reset();
    }

private:
    std::unique_ptr<private_x_server> server_;
    std::optional<std::string> old_display_;
};

[[maybe_unused]] ::testing::Environment* const registered =
    ::testing::AddGlobalTestEnvironment(new private_display_environment);

}  // namespace
}  // namespace nevrane
