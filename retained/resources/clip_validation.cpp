/*
 * Checks a clip's id before its sizes, so the second message quotes an id of bounded length.
 */
#include "nevrane/retained/resources/resource_validation.h"
#include "nevrane/runtime/format_message.h"

namespace nevrane {

std::string validate_clip(const clip_resource& c) {
    if (c.id.empty() || c.id.size() > 256) return "retained resource clip requires an id of 1..256 bytes";
    // A radius of 0 passes; x and y are not tested.
    if (c.width < 1 || c.height < 1 || c.radius < 0) {
        return format_message("retained resource clip {0} requires positive bounds and a nonnegative radius", {c.id});
    }
    return {};
}

}  // namespace nevrane
