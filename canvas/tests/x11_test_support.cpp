/*
 * Runs tests on a real X server: a private connection is opened first, then the native platform
 * replaces the installed one until teardown puts it back. Tests pump messages and read pixels in
 * between.
 */
#include "canvas/tests/x11_test_support.h"

#include "canvas/canvas.h"

#include <GL/gl.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace nevrane {

void X11CanvasTest::SetUp() {
    observer_ = XOpenDisplay(nullptr);
    if (observer_ == nullptr) GTEST_SKIP() << "no X server in DISPLAY";
    previous_ = install_platform(create_native_platform());
    reset_runtime_for_testing();
}

void X11CanvasTest::TearDown() {
    // GoogleTest runs this even after SetUp skipped, when nothing was installed to undo.
    if (observer_ == nullptr) return;
    // Windows go first, while the platform that opened them is still installed.
    CloseAllWindows();
    reset_runtime_for_testing();
    install_platform(std::move(previous_));
    XCloseDisplay(observer_);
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
    // OpenGL counts rows from the bottom: with a client height of 200, y = 0 reads row 199.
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
    // A last look, for a condition met during the final sleep.
    return condition();
}

}  // namespace nevrane
