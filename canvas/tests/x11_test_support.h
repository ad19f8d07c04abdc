#pragma once
// Shared pieces of the tests on a real X server.
// Xlib is left out on purpose: its macros (None, Bool) break GoogleTest headers included later.
#include "canvas/canvas_runtime.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

struct _XDisplay;

namespace nevrane {

// Pumps until the condition holds or the time is up; answers the condition.
bool PumpUntil(const std::function<bool()>& condition, int seconds = 5);

// A fresh native platform and registry per test; skips the test without an X server.
class X11CanvasTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    canvas_window& TestWindow();
    unsigned long XWindow() { return static_cast<unsigned long>(TestWindow().window); }
    // Our own connection, for looking at the window from outside.
    _XDisplay* observer() const { return observer_; }

    // RGB of the back buffer at client pixel (x, y), top-left origin.
    std::array<int, 3> BackPixel(int x, int y);

private:
    _XDisplay* observer_ = nullptr;
    std::unique_ptr<canvas_platform> previous_;
};

}  // namespace nevrane
