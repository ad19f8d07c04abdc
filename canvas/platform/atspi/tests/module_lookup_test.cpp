// Where the canvas looks for its run-time modules: only beside its library or the program, or
// where the package was installed.
#include <gtest/gtest.h>

#include "canvas/platform/atspi/module_lookup.h"

#include <string>
#include <vector>

namespace nevrane {
namespace {

struct lookup_case {
    const char* what;
    std::string library;
    std::string program;
    std::string installed_dir;
    std::vector<std::string> expected;
};

TEST(ModuleLookupTest, LooksBesideTheLibraryThenTheProgramThenTheInstalledFolder) {
    const std::vector<lookup_case> cases = {
        {"a shared library, installed and moved",
         "/opt/moved/lib/libnevrane_canvas.so.0",
         "/srv/app/bin/program",
         "/usr/local/lib/nevrane",
         {"/opt/moved/lib/nevrane/m.so", "/opt/moved/lib/m.so", "/srv/app/bin/m.so", "/usr/local/lib/nevrane/m.so"}},
        {"the canvas linked into the program",
         "/srv/app/bin/program",
         "/srv/app/bin/program",
         "/usr/local/lib/nevrane/",
         {"/srv/app/bin/nevrane/m.so", "/srv/app/bin/m.so", "/usr/local/lib/nevrane/m.so"}},
        {"nothing known but the program", "", "/srv/app/program", "", {"/srv/app/m.so"}},
    };
    for (const lookup_case& c : cases) {
        EXPECT_EQ(module_candidates("m.so", c.library, c.program, c.installed_dir), c.expected) << c.what;
    }
}

TEST(ModuleLookupTest, TheLibraryIsFoundAtRunTime) {
    // This test program links the canvas in: the code is in the program's own file.
    EXPECT_FALSE(program_path().empty());
    EXPECT_EQ(canvas_library_path(), program_path());
}

}  // namespace
}  // namespace nevrane
