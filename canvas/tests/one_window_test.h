#pragma once
// A test fixture with one window open on a platform double; tests call the neutral event
// functions with its handle as a backend would. Fixtures that need more (a foreground window, a
// client origin) add it in their own SetUp after this one's.
#include "nevrane/canvas/canvas.h"
#include "canvas/window/canvas_runtime.h"
#include "canvas/platform/platform_events.h"
#include "canvas/tests/fake_platform.h"
#include "canvas/tests/neutral_input.h"

#include <gtest/gtest.h>

namespace nevrane {

template <class double_platform>
class OneWindowTest : public ::testing::Test {
protected:
    platform_scope<double_platform> scope;
    double_platform& platform = scope.platform();
    canvas_window* window = nullptr;
    native_window handle = native_window::none;

    void SetUp() override {
        OpenWindow("t", 0);
        window = CurrentWindow();
        ASSERT_NE(window, nullptr);
        handle = window->window;
    }
};

}  // namespace nevrane
