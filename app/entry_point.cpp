/*
 * Picks the run mode from an environment variable; one try block covers both modes.
 */
#include "app/entry_point.h"

#include "app/environment_text.h"
#include "app/interactive_mode.h"
#include "app/neural_graph_model.h"
#include "app/self_test.h"

#include <exception>
#include <memory>
#include <ostream>

namespace nevrane {

int run_program(std::ostream& errors) {
    try {
        auto model = std::make_shared<neural_graph_model>();
        const bool self_test = environment_text("OVRA_EXAMPLE_TEST") == "1";
        // run_self_test ends the process itself, so the interactive mode never follows it.
        if (self_test) run_self_test(model);
        return run_interactive_mode(model);
    } catch (const std::exception& error) {
        errors << error.what() << '\n';
        return 1;
    }
}

}  // namespace nevrane
