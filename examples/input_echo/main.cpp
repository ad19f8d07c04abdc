// input_echo: opens a canvas window, draws the input it receives and prints one line for each
// change ("typed <text>", "composition <0|1> <text>", "pointer <kind> <type> <x> <y> <pressure>",
// "drop <count> <path>"). Escape or closing the window ends it with status 0.
#include "examples/input_echo/input_echo.h"

#include <cstdio>
#include <exception>

int main() {
    try {
        return nevrane::RunInputEcho();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
