#pragma once
// Rectangles of retained content and the bound every such rectangle must keep.
#include <cstdint>
#include <string>

namespace nevrane {

struct rect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;

    friend bool operator==(const rect&, const rect&) = default;
};

// Empty when x and y lie within -1000000..1000000 and width and height within 0..1000000;
// otherwise "<label> exceeds bounded retained geometry".
std::string bounded_geometry_message(const rect& bounds, const std::string& label);

}  // namespace nevrane
