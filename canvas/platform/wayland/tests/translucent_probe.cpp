// Opens a translucent canvas window (a kind only the canvas itself asks for), draws a frame that
// is transparent but for an opaque red square and a white one at half alpha, prints "presented"
// once a frame has reached the compositor, and keeps presenting until the window is closed, then
// ends with status 0. A runtime error is printed on standard error with status 1.
#include "canvas/draw/frame.h"
#include "canvas/window/canvas_runtime.h"
#include "nevrane/canvas/canvas.h"
#include "nevrane/canvas/drawing.h"

#include <cstdio>
#include <exception>

int main() {
    using namespace nevrane;
    try {
        OpenCanvasWindow("translucent probe", 0, window_kind::translucent);
        bool announced = false;
        while (CurrentWindowStillOpen()) {
            PumpMessages();
            BeginFrame(0, 0, 0);
            RepaintBlank(*FindWindow(Runtime().current_window_id));  // transparent everywhere
            FillRect(500, 300, 100, 100, {255, 0, 0, 255});
            FillRect(700, 300, 100, 100, {255, 255, 255, 128});
            EndFrame();
            if (!announced && FindWindow(Runtime().current_window_id)->layered.layered_presented) {
                std::puts("presented");
                std::fflush(stdout);
                announced = true;
            }
            SleepCancellable(16);
        }
    } catch (const std::exception& error) {
        // A close that lands inside a frame makes the next canvas call fail: a normal end.
        if (CurrentWindowStillOpen()) {
            std::fprintf(stderr, "%s\n", error.what());
            return 1;
        }
    }
    CloseAllWindows();
    return 0;
}
