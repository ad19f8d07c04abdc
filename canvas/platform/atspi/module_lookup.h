#pragma once
// Where the canvas looks for a module of its own that it loads at run time: beside the library
// that holds the canvas (in its "nevrane" folder, as installed, or right beside it, as built),
// then beside the program, then where the package was installed. All of it is found at run time
// or fixed at installation, never a path of the build tree, which may be gone, moved or
// writable by others once the library is installed; and never a path from the environment,
// which would let anyone who sets a variable run code inside the program.
#include <string>
#include <vector>

namespace nevrane {

// The candidate paths of `file`, best first. `library` is the file that holds the canvas code
// (the program itself when the canvas is linked in), `program` the running program and
// `installed_dir` the folder the package installs its modules to (empty for none). Empty
// arguments are skipped.
std::vector<std::string> module_candidates(const std::string& file, const std::string& library,
                                           const std::string& program, const std::string& installed_dir);

// The file that holds the canvas code, found through the dynamic loader; empty when unknown.
std::string canvas_library_path();
// The running program's file; empty when unknown.
std::string program_path();

}  // namespace nevrane
