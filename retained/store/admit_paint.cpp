/*
 * Admits one paint by id. The commit context is searched first, then the paints this request has
 * already admitted, and a record from either settles the matter; a paint new to both is validated
 * and staged.
 */
#include "retained/resources/admission_skeleton.h"
#include "nevrane/retained/resources/resource_validation.h"
#include "nevrane/retained/store/retained_resource_store.h"
#include "nevrane/runtime/format_message.h"

namespace nevrane {

bool retained_resource_store::admit_paint(operation_result& result, commit_context& context,
                                          const paint_resource& paint) {
    auto collision = [&] { return format_message("retained paint identity collision for {0}", {paint.id}); };
    const std::int32_t entry = find_paint(result, context, paint.id);
    if (entry >= 0) return settle_known_identity(result, paint_at_entry(context, entry), paint, false, collision);
    const std::int32_t earlier = result.admitted.paint(result.paints, paint.id);
    if (earlier >= 0) {
        const auto& known = result.paints[static_cast<std::size_t>(earlier)];
        return settle_known_identity(result, known, paint, false, collision);
    }
    // Validation runs only for new ids; a repeated paint is judged by its known record alone.
    return stage_if_valid(result, result.paints, paint, validate_paint(paint));
}

}  // namespace nevrane
