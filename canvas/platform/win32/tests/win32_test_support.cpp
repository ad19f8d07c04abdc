/*
 * Gives tests real canvas windows, a message pump with a time limit and a way to read drawn
 * pixels. The runtime is reset before each test and again after it, once the windows are closed.
 * Opening a window makes it the runtime's current one, and that id is how its record is found.
 */
#include "canvas/platform/win32/tests/win32_test_support.h"

#include "nevrane/canvas/canvas.h"

#include <stdexcept>

#include <GL/gl.h>

namespace nevrane {

bool PumpUntil(const std::function<bool()>& condition, int milliseconds) {
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(milliseconds);
    // Tested before pumping, so a condition that already holds returns without dispatching a
    // message.
    while (!condition()) {
        if (GetTickCount64() > deadline) return false;
        PumpMessages();
        Sleep(5);
    }
    return true;
}

void Win32CanvasTest::SetUp() { reset_runtime_for_testing(); }

void Win32CanvasTest::TearDown() {
    CloseAllWindows();
    reset_runtime_for_testing();
}

canvas_window& Win32CanvasTest::OpenTestWindow(const std::string& title) {
    OpenWindow(title, 0);
    canvas_window* window = FindWindow(Runtime().current_window_id);
    if (window == nullptr) throw std::runtime_error("no window was opened");
    return *window;
}

canvas_window& Win32CanvasTest::OpenForegroundWindow(const std::string& title) {
    canvas_window& window = OpenTestWindow(title);
    SetForegroundWindow(Handle(window));
    if (!PumpUntil([&] { return GetForegroundWindow() == Handle(window) && window.focused; })) {
        throw std::runtime_error("the test window never came to the foreground");
    }
    return window;
}

Rgb Win32CanvasTest::BackPixel(int x, int y) const {
    canvas_window* window = CurrentWindow();
    const int height = window != nullptr ? window->client_height : 1;
    unsigned char pixel[4] = {0, 0, 0, 0};
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // OpenGL counts rows from the bottom: in a client area 700 high, y 0 is row 699.
    glReadPixels(x, height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    return {pixel[0], pixel[1], pixel[2]};
}

}  // namespace nevrane
