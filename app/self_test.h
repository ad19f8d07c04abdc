#pragma once
// The headless self-test: train 12 000 batches, check convergence and XOR classification.
#include "app/neural_graph_model.h"

#include <memory>

namespace nevrane {

// Prints "neural-graph: pass" and exits with status 0, or exits with status 2 through
// check_or_exit naming the failed check. Never returns.
[[noreturn]] void run_self_test(const std::shared_ptr<neural_graph_model>& model);

}  // namespace nevrane
