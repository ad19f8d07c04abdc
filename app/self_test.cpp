#include "app/self_test.h"

#include "nevrane/runtime/runtime_error.h"

#include <cstdlib>
#include <iostream>

namespace nevrane {

void run_self_test(const std::shared_ptr<neural_graph_model>& model) {
    const float initial_loss = model->loss();
    for (int batch = 0; batch < 12000; ++batch) model->train_batch();

    // Both comparisons are strict, so a NaN loss fails; the second one evaluates the loss again.
    const bool converged = model->loss() < 0.025f && model->loss() < initial_loss / 10.0f;
    check_or_exit(converged, "XOR convergence");

    for (int k = 0; k < 4; ++k) {
        const float y = model->forward(neural_graph_model::sample_a(k), neural_graph_model::sample_b(k));
        const bool passes = neural_graph_model::sample_target(k) > 0.0f ? y > 0.0f : y < 0.0f;
        check_or_exit(passes, "XOR classification");
    }

    std::cout << "neural-graph: pass\n";
    std::cout.flush();
    std::exit(0);
}

}  // namespace nevrane
