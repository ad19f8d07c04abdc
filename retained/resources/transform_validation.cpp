/*
 * Tests a transform's fields one after another and returns the message of the first rule broken,
 * or an empty string when all hold.
 */
#include "retained/resources/range_checks.h"
#include "nevrane/retained/resources/resource_validation.h"
#include "nevrane/runtime/format_message.h"

namespace nevrane {

std::string validate_transform(const transform_resource& t) {
    // The size counts bytes, not characters. This comes first because the messages below quote the
    // id.
    if (t.id.empty() || t.id.size() > 64) return "render transform requires a nonempty id of at most 64 bytes";
    if (t.id == "identity") return "render transform id identity is reserved for the built-in identity transform";
    constexpr std::int32_t reach = 1000000;
    if (!within(t.translateX, -reach, reach) || !within(t.translateY, -reach, reach)) {
        return format_message("render transform {0} translation must be within -1000000..1000000", {t.id});
    }
    // The minimum of 1 shuts out zero and negative percentages, so scale can neither collapse nor
    // mirror.
    if (!within(t.scaleX, 1, 10000) || !within(t.scaleY, 1, 10000)) {
        return format_message("render transform {0} scale must be within 1..10000 percent", {t.id});
    }
    if (!within(t.rotation, -360000, 360000)) {
        return format_message("render transform {0} rotation must be within -360000..360000 millidegrees", {t.id});
    }
    return {};
}

}  // namespace nevrane
