/*
 * Admits one clip by its id: an id found through the commit context, or else among the clips this
 * request admitted earlier, is settled against that record. Only an id unknown to both is
 * validated and staged.
 */
#include "retained/resources/admission_skeleton.h"
#include "nevrane/retained/resources/resource_validation.h"
#include "nevrane/retained/store/retained_resource_store.h"
#include "nevrane/runtime/format_message.h"

namespace nevrane {

bool retained_resource_store::admit_clip(operation_result& result, commit_context& context, const clip_resource& clip) {
    auto collision = [&] { return format_message("retained clip identity collision for {0}", {clip.id}); };
    const std::int32_t entry = find_clip(result, context, clip.id);
    if (entry >= 0) return settle_known_identity(result, clip_at_entry(context, entry), clip, false, collision);
    // Without this second search, a clip listed twice in one request would be staged twice.
    const std::int32_t earlier = result.admitted.clip(result.clips, clip.id);
    if (earlier >= 0) {
        const auto& known = result.clips[static_cast<std::size_t>(earlier)];
        return settle_known_identity(result, known, clip, false, collision);
    }
    return stage_if_valid(result, result.clips, clip, validate_clip(clip));
}

}  // namespace nevrane
