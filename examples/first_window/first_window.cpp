// first_window: the smallest whole canvas program. Escape or closing the window ends it.
#include <nevrane/canvas/canvas.h>
#include <nevrane/runtime/runtime_error.h>

int main() {
    using namespace nevrane;
    OpenWindow("first window", 0);
    try {
        for (PumpMessages(); CurrentWindowStillOpen() && !KeyPressed("ESCAPE"); PumpMessages()) {
            BeginFrame(30, 30, 36);
            DrawTextStyled("Hello, canvas", 40, 40, 330, 255, 255, 255);
            EndFrame();
            SleepCancellable(16);
        }
    } catch (const kelm_runtime_exception&) {
        if (CurrentWindowStillOpen()) throw;  // a close inside a frame is a normal end
    }
    CloseAllWindows();
}
