#pragma once
// The interactive playground: open the window, run the frame loop, close all windows.
#include "app/neural_graph_model.h"

#include <memory>

namespace nevrane {

// Returns the process exit status of the interactive mode.
int run_interactive_mode(const std::shared_ptr<neural_graph_model>& model);

}  // namespace nevrane
