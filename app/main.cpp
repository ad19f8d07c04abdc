// Entry point of the playground: self-test with OVRA_EXAMPLE_TEST=1, interactive otherwise.
#include "app/environment_text.h"
#include "app/interactive_mode.h"
#include "app/neural_graph_model.h"
#include "app/self_test.h"

#include <exception>
#include <iostream>
#include <memory>

int main() {
    try {
        auto model = std::make_shared<nevrane::neural_graph_model>();
        const bool self_test = nevrane::environment_text("OVRA_EXAMPLE_TEST") == "1";
        if (self_test) nevrane::run_self_test(model);
        return nevrane::run_interactive_mode(model);
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
}
