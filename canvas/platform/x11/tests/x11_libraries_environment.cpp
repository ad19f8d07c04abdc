// The backend calls X through pointers filled when its platform starts. Tests that drive parts of
// the backend (or call X by the backend's names) without a platform fill them before any test.
#include <gtest/gtest.h>

// After gtest: the X headers define macros (None, Bool) that gtest's own names would meet.
#include "canvas/platform/x11/x11_libraries.h"

namespace nevrane {
namespace {

class x11_libraries_environment : public ::testing::Environment {
public:
    void SetUp() override { load_x11_libraries(); }
};

[[maybe_unused]] const ::testing::Environment* const registered =
    ::testing::AddGlobalTestEnvironment(new x11_libraries_environment);

}  // namespace
}  // namespace nevrane
