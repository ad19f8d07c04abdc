#pragma once
// One display as the host reports it, and the geometry rule it must pass before publication.
#include <cstdint>
#include <string>

namespace nevrane {

struct display_info {
    std::string id;
    std::int32_t boundsX = 0;
    std::int32_t boundsY = 0;
    std::int32_t boundsWidth = 0;
    std::int32_t boundsHeight = 0;
    std::int32_t workX = 0;
    std::int32_t workY = 0;
    std::int32_t workWidth = 0;
    std::int32_t workHeight = 0;
    std::int32_t scale = 0;
    bool primary = false;
};

// "ok", "invalid-display-geometry" or "work-area-outside-display". The far edges are compared
// in 64-bit arithmetic, so the answer is exact for every 32-bit position and size.
std::string validate_display(const display_info& display);

}  // namespace nevrane
