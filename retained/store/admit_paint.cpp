#include "retained/resources/admission_skeleton.h"
#include "retained/resources/resource_validation.h"
#include "retained/store/retained_resource_store.h"
#include "runtime/format_message.h"

namespace nevrane {

bool retained_resource_store::admit_paint(operation_result& result, commit_context& context,
                                          const paint_resource& paint) {
    auto collision = [&] { return format_message("retained paint identity collision for {0}", {paint.id}); };
    const std::int32_t entry = find_paint(result, context, paint.id);
    if (entry >= 0) return settle_known_identity(result, paint_at_entry(context, entry), paint, false, collision);
    const auto* earlier = first_admitted_with_identity(result.paints, [&](const auto& p) { return p.id == paint.id; });
    if (earlier) return settle_known_identity(result, *earlier, paint, false, collision);
    return stage_if_valid(result, result.paints, paint, validate_paint(paint));
}

}  // namespace nevrane
