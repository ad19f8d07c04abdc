/*
 * Admits one glyph mask by id, looking first through the commit context and then among the glyphs
 * admitted earlier in the same request. A hit is settled against the known mask, while a miss is
 * validated and staged.
 */
#include "retained/resources/admission_skeleton.h"
#include "nevrane/retained/resources/resource_validation.h"
#include "nevrane/retained/store/retained_resource_store.h"
#include "nevrane/runtime/format_message.h"

namespace nevrane {

// Masks carry payloads, so every identity comparison is also a payload comparison.
bool retained_resource_store::admit_glyph_alpha(operation_result& result, commit_context& context,
                                                const glyph_alpha_resource& glyph) {
    auto collision = [&] { return format_message("retained glyph identity collision for {0}", {glyph.id}); };
    const std::int32_t entry = find_glyph_alpha(result, context, glyph.id);
    // The collision text is passed as a callable, so a message is formatted only if settling calls
    // it.
    if (entry >= 0) return settle_known_identity(result, glyph_alpha_at_entry(context, entry), glyph, true, collision);
    const std::int32_t earlier = result.admitted.glyph(result.glyphs, glyph.id);
    if (earlier >= 0) {
        const auto& known = result.glyphs[static_cast<std::size_t>(earlier)];
        return settle_known_identity(result, known, glyph, true, collision);
    }
    return stage_if_valid(result, result.glyphs, glyph, validate_glyph_alpha(glyph));
}

}  // namespace nevrane
