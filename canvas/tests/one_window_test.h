#pragma once
// A test fixture with one window open on a platform double, and messages sent straight to the
// window procedure. Fixtures that need more (a foreground window, a client origin) add it in
// their own SetUp after this one's.
#include "nevrane/canvas/canvas.h"
#include "canvas/window/canvas_runtime.h"
#include "canvas/tests/fake_platform.h"
#include "canvas/chrome/window_procedure.h"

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
    message_result Send(message_id id, message_wparam wparam = 0, message_lparam lparam = 0) {
        return WindowProcedure(handle, id, wparam, lparam);
    }
};

}  // namespace nevrane
