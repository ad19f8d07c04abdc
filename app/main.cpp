// Entry point of the playground: self-test with OVRA_EXAMPLE_TEST=1, interactive otherwise.
#include "app/entry_point.h"

#include <iostream>

int main() { return nevrane::run_program(std::cerr); }
