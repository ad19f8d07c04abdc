#include "retained/resources/admission_skeleton.h"
#include "retained/resources/resource_validation.h"
#include "retained/store/retained_resource_store.h"
#include "runtime/format_message.h"

namespace nevrane {

bool retained_resource_store::admit_transform(operation_result& result, commit_context& context,
                                              const transform_resource& transform) {
    auto collision = [&] { return format_message("retained transform identity collision for {0}", {transform.id}); };
    const std::int32_t entry = find_transform(result, context, transform.id);
    if (entry >= 0) {
        return settle_known_identity(result, transform_at_entry(context, entry), transform, false, collision);
    }
    const auto* earlier =
        first_admitted_with_identity(result.transforms, [&](const auto& t) { return t.id == transform.id; });
    if (earlier) return settle_known_identity(result, *earlier, transform, false, collision);
    return stage_if_valid(result, result.transforms, transform, validate_transform(transform));
}

}  // namespace nevrane
