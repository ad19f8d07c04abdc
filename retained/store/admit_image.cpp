/*
 * Admits one image by id and generation. An exact match in the commit context or earlier in the
 * request is settled against the known image; otherwise the generation is compared with the newest
 * known for that id, and the image is validated and staged.
 */
#include <algorithm>

#include "retained/resources/admission_skeleton.h"
#include "nevrane/retained/resources/resource_validation.h"
#include "nevrane/retained/store/retained_resource_store.h"
#include "nevrane/runtime/format_message.h"
#include "nevrane/runtime/value_text.h"

namespace nevrane {

// Identity is (id, generation). Generations of one id only move forward, so a generation below
// the newest known one is refused before it is validated.
bool retained_resource_store::admit_image(operation_result& result, commit_context& context,
                                          const image_resource& image) {
    auto collision = [&] {
        return format_message("retained image identity collision for {0}@{1}",
                              {image.id, decimal_text(image.generation)});
    };
    // Exact matches go before the regression check, so an older generation that is still found is
    // settled, not refused.
    const std::int32_t entry = find_image_generation(result, context, image.id, image.generation);
    if (entry >= 0) return settle_known_identity(result, image_at_entry(context, entry), image, true, collision);
    const std::int32_t earlier = result.admitted.image(result.images, image.id, image.generation);
    if (earlier >= 0) {
        const auto& known = result.images[static_cast<std::size_t>(earlier)];
        return settle_known_identity(result, known, image, true, collision);
    }

    // Both sources count: with 3 in the store and 5 admitted earlier in this request, an offered 4
    // is refused as a regression from 5 to 4.
    const std::int32_t newest = std::max(find_image_latest_generation(result, context, image.id),
                                         result.admitted.newest_image_generation(result.images, image.id));
    if (newest > 0 && image.generation < newest) {
        result.code = format_message("retained image {0} generation regressed from {1} to {2}",
                                     {image.id, decimal_text(newest), decimal_text(image.generation)});
        return false;
    }
    return stage_if_valid(result, result.images, image, validate_image(image));
}

}  // namespace nevrane
