#include "retained/resources/range_checks.h"
#include "nevrane/retained/resources/resource_validation.h"
#include "nevrane/runtime/format_message.h"

namespace nevrane {

std::string validate_paint(const paint_resource& p) {
    if (p.id.empty()) return "render paint requires a nonempty id";
    const bool channels =
        within(p.red, 0, 255) && within(p.green, 0, 255) && within(p.blue, 0, 255) && within(p.alpha, 0, 255);
    if (!channels) return format_message("render paint {0} requires RGBA channels from 0 through 255", {p.id});
    if (p.radius < 0 || p.borderWidth < 0) {
        return format_message("render paint {0} requires nonnegative radius and border width", {p.id});
    }
    if (!within(p.opacity, 0, 100))
        return format_message("render paint {0} requires opacity from 0 through 100", {p.id});
    // Checked last: a paint with a bad field reports that field even when its id is also too long.
    if (p.id.size() > 256) return "retained paint id exceeds 256 bytes";
    return {};
}

}  // namespace nevrane
