/*
 * Turns the platform setting's text into a request value by exact string comparison.
 */
#include "canvas/platform/platform_backends.h"

#include <cstring>

namespace nevrane {

platform_request read_platform_request(const char* value) {
    if (value == nullptr || *value == '\0') return platform_request::automatic;
    if (std::strcmp(value, "x11") == 0) return platform_request::x11;
    if (std::strcmp(value, "wayland") == 0) return platform_request::wayland;
    // Matching is whole and case-sensitive, so "X11" or "x11 " ends here rather than as automatic.
    return platform_request::unknown;
}

}  // namespace nevrane
