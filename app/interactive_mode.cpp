#include "app/interactive_mode.h"

#include "app/frame_loop.h"
#include "app/playground_layout.h"
#include "nevrane/canvas/canvas.h"
#include "nevrane/runtime/runtime_error.h"

namespace nevrane {

int run_interactive_mode(const std::shared_ptr<neural_graph_model>& model) {
    try {
        OpenWindow(kPlaygroundTitle, 0);
        try {
            RunFrameLoop(model);
        } catch (const kelm_runtime_exception&) {
            // A close handled inside a canvas call of the frame makes the next call fail. The user
            // only closed the window: that is the normal end. Any other failure still reaches main.
            if (CurrentWindowStillOpen()) throw;
        }
    } catch (...) {
        // Every way out closes the windows while the window system is still there.
        CloseAllWindows();
        throw;
    }
    CloseAllWindows();
    return 0;
}

}  // namespace nevrane
