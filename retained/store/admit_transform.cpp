/*
 * Admits one transform by id, settling it against a record from the commit context or from earlier
 * in the same request, and staging it when neither has one.
 */
#include "retained/resources/admission_skeleton.h"
#include "nevrane/retained/resources/resource_validation.h"
#include "nevrane/retained/store/retained_resource_store.h"
#include "nevrane/runtime/format_message.h"

namespace nevrane {

bool retained_resource_store::admit_transform(operation_result& result, commit_context& context,
                                              const transform_resource& transform) {
    auto collision = [&] { return format_message("retained transform identity collision for {0}", {transform.id}); };
    const std::int32_t entry = find_transform(result, context, transform.id);
    if (entry >= 0) {
        return settle_known_identity(result, transform_at_entry(context, entry), transform, false, collision);
    }
    const std::int32_t earlier = result.admitted.transform(result.transforms, transform.id);
    if (earlier >= 0) {
        const auto& known = result.transforms[static_cast<std::size_t>(earlier)];
        return settle_known_identity(result, known, transform, false, collision);
    }
    // validate_transform returns an empty string for a valid transform and a message otherwise. It
    // also refuses the id "identity", so that name is never newly staged here.
    return stage_if_valid(result, result.transforms, transform, validate_transform(transform));
}

}  // namespace nevrane
