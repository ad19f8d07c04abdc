/*
 * Sets up and takes down what a test on a real X server needs. SetUp picks the server, opens the
 * observer connection to it and then builds the display scope, which points DISPLAY there before
 * the native platform is created. Tests wait with PumpUntil, because window state follows from
 * events that have to be pumped.
 */
#include "canvas/platform/x11/tests/x11_test_support.h"

#include "nevrane/canvas/canvas.h"
#include "canvas/platform/x11/tests/private_x_server.h"

#include <GL/gl.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace nevrane {

display_scope::display_scope(const std::string& display) {
    const char* old = std::getenv("DISPLAY");
    had_display_ = old != nullptr;
    // Copied now, because the setenv below may overwrite the storage that getenv points into.
    if (had_display_) old_display_ = old;
    setenv("DISPLAY", display.c_str(), 1);
    previous_ = install_platform(create_native_platform());
    reset_runtime_for_testing();
}

display_scope::~display_scope() {
    // The windows have to go while the platform that made them is still installed.
    CloseAllWindows();
    reset_runtime_for_testing();
    install_platform(std::move(previous_));
    if (had_display_) {
        setenv("DISPLAY", old_display_.c_str(), 1);
    } else {
        unsetenv("DISPLAY");
    }
}

X11CanvasTest::X11CanvasTest() = default;
X11CanvasTest::~X11CanvasTest() = default;

void X11CanvasTest::SetUp() {
    std::string display;
    if (UsesPrivateServer()) {
        server_ = std::make_unique<private_x_server>(false);
        ASSERT_TRUE(server_->started()) << "no private Xvfb";
        display = server_->display_name();
    } else {
        const char* shared = std::getenv("DISPLAY");
        ASSERT_NE(shared, nullptr) << "no X server in DISPLAY";
        display = shared;
    }
    observer_ = XOpenDisplay(display.c_str());
    ASSERT_NE(observer_, nullptr) << "no X server at " << display;
    scope_ = std::make_unique<display_scope>(display);
}

void X11CanvasTest::TearDown() {
    // GoogleTest runs TearDown even after a failed SetUp, so any of these may be null. The server
    // goes last, since Xlib by default ends the process when a connection breaks.
    scope_.reset();
    if (observer_ != nullptr) XCloseDisplay(observer_);
    observer_ = nullptr;
    server_.reset();
}

canvas_window& X11CanvasTest::TestWindow() {
    canvas_window* window = FindWindow(Runtime().current_window_id);
    if (window == nullptr) throw std::runtime_error("no current window");
    return *window;
}

std::array<int, 3> X11CanvasTest::BackPixel(int x, int y) {
    unsigned char rgba[4] = {};
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // OpenGL counts rows from the bottom: in a window 700 pixels high, y = 0 reads row 699.
    glReadPixels(x, TestWindow().client_height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return {rgba[0], rgba[1], rgba[2]};
}

bool PumpUntil(const std::function<bool()>& condition, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        PumpMessages();
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

}  // namespace nevrane
