/*
 * Tests each field of a rectangle against one shared limit and puts the caller's label into the
 * message.
 */
#include "nevrane/retained/resources/bounded_geometry.h"

#include "retained/resources/range_checks.h"
#include "nevrane/runtime/format_message.h"

namespace nevrane {

std::string bounded_geometry_message(const rect& bounds, const std::string& label) {
    constexpr std::int32_t limit = 1000000;
    // Far edges are not tested: x = 1000000 with width = 1000000 passes, reaching 2000000.
    const bool bounded = within(bounds.x, -limit, limit) && within(bounds.y, -limit, limit) &&
                         within(bounds.width, 0, limit) && within(bounds.height, 0, limit);
    if (bounded) return {};
    return format_message("{0} exceeds bounded retained geometry", {label});
}

}  // namespace nevrane
