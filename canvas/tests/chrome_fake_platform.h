#pragma once
// The platform double with what the custom chrome reads and does: the window rectangle, the
// maximised state, cursor shapes and a mouse capture that tells the window when it ends, as the
// real systems do. And a fixture with one window on it.
#include "nevrane/canvas/canvas.h"
#include "canvas/window/canvas_runtime.h"
#include "canvas/tests/fake_platform.h"
#include "canvas/tests/neutral_input.h"
#include "canvas/tests/one_window_test.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace nevrane {

class chrome_fake_platform : public fake_platform {
public:
    bool rect_known = true;
    screen_rect rect{100, 100, 1100, 800};
    bool maximized = false;
    std::vector<screen_rect> rects_set;
    std::vector<std::pair<cursor_shape, std::uint32_t>> cursors;  // zone 0: no zone given
    native_window captured = native_window::none;

    bool window_maximized(native_window) override { return maximized; }
    bool window_rect(native_window, screen_rect& out) override {
        if (rect_known) out = rect;
        return rect_known;
    }
    bool set_window_rect(native_window, const screen_rect& wanted) override {
        rects_set.push_back(wanted);
        return true;
    }
    void set_cursor(cursor_shape shape) override { cursors.emplace_back(shape, 0); }
    void set_zone_cursor(cursor_shape shape, std::uint32_t zone) override { cursors.emplace_back(shape, zone); }
    void set_capture(native_window window) override { captured = window; }
    void release_capture() override {
        const native_window previous = std::exchange(captured, native_window::none);
        if (previous != native_window::none) OnPointer(previous, CaptureLost());
    }
    native_window capture_window() override { return captured; }
};

using chrome_platform_scope = platform_scope<chrome_fake_platform>;

// One open window on the double, whose client area's top-left corner sits at (108, 131) on the
// screen.
class ChromeWindowTest : public OneWindowTest<chrome_fake_platform> {
protected:
    void SetUp() override {
        OneWindowTest::SetUp();
        platform.client_origin = {108, 131};
        platform.log.clear();
        platform.cursors.clear();
    }
};

}  // namespace nevrane
