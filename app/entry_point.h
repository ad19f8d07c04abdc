#pragma once
// The program's whole run, as main performs it: the self-test with OVRA_EXAMPLE_TEST=1, the
// interactive mode otherwise.
#include <iosfwd>

namespace nevrane {

// Runs the program and answers its exit status. A standard exception that escapes prints its
// text and a newline on errors and answers 1.
int run_program(std::ostream& errors);

}  // namespace nevrane
