#pragma once
// Shared pieces of the tests on a real X server.
// Xlib is left out on purpose: its macros (None, Bool) break GoogleTest headers included later.
#include "canvas/window/canvas_runtime.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

struct _XDisplay;

namespace nevrane {

// Pumps until the condition holds or the time is up; answers the condition.
bool PumpUntil(const std::function<bool()>& condition, int seconds = 5);

class private_x_server;

// Points DISPLAY at a display for its lifetime and installs a native platform that connects
// there, with an empty registry; closes every window and puts everything back at the end.
class display_scope {
public:
    explicit display_scope(const std::string& display);
    ~display_scope();
    display_scope(const display_scope&) = delete;
    display_scope& operator=(const display_scope&) = delete;

private:
    bool had_display_ = false;
    std::string old_display_;
    std::unique_ptr<canvas_platform> previous_;
};

// A fresh native platform and registry per test, on the display in DISPLAY (the test program's
// own server, see private_display_environment.cpp) or, when the derived test asks for it, on a
// private server of the test's own without a window manager.
class X11CanvasTest : public ::testing::Test {
protected:
    X11CanvasTest();
    ~X11CanvasTest() override;
    void SetUp() override;
    void TearDown() override;
    virtual bool UsesPrivateServer() const { return false; }

    canvas_window& TestWindow();
    unsigned long XWindow() { return static_cast<unsigned long>(TestWindow().window); }
    // Our own connection, for looking at the window from outside.
    _XDisplay* observer() const { return observer_; }

    // RGB of the back buffer at client pixel (x, y), top-left origin.
    std::array<int, 3> BackPixel(int x, int y);

private:
    _XDisplay* observer_ = nullptr;
    std::unique_ptr<private_x_server> server_;
    std::unique_ptr<display_scope> scope_;
};

}  // namespace nevrane
