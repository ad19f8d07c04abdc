#pragma once
// Shared pieces of the tests of the Windows backend: they run under the system (or Wine) with a
// real window, WGL context and message queue.
#include "canvas/window/canvas_runtime.h"
#include "canvas/platform/win32/win32_platform.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

namespace nevrane {

using Rgb = std::array<int, 3>;

// Pumps the canvas messages until the condition holds or the time is up; answers the condition.
bool PumpUntil(const std::function<bool()>& condition, int milliseconds = 5000);

// A fresh registry per test; every window is closed afterwards.
class Win32CanvasTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the playground-sized window and answers its record.
    canvas_window& OpenTestWindow(const std::string& title = "canvas test");
    // Opens it and waits until it is the focused foreground window.
    canvas_window& OpenForegroundWindow(const std::string& title);
    HWND Handle(const canvas_window& window) const { return AsHwnd(window.window); }

    // RGB of the back buffer at client pixel (x, y), top-left origin, in the current context.
    Rgb BackPixel(int x, int y) const;
};

}  // namespace nevrane
