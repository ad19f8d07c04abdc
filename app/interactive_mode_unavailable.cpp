#include "app/interactive_mode.h"

#include "runtime/runtime_error.h"

namespace nevrane {

// Built where the canvas has no backend yet: report honestly that no window can be made.
int run_interactive_mode(const std::shared_ptr<neural_graph_model>&) {
    canvas_require(false, "failed to create window/canvas window");
    return 0;
}

}  // namespace nevrane
