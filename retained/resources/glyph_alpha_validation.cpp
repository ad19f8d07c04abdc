/*
 * Validates a glyph's alpha record, stopping at the first failing test. The order matters: bounded
 * dimensions keep the size product in range, and the checked size then fixes the payload length.
 */
#include <string_view>

#include "retained/resources/range_checks.h"
#include "nevrane/retained/resources/resource_validation.h"
#include "nevrane/retained/resources/text_checks.h"
#include "nevrane/runtime/format_message.h"

namespace nevrane {
namespace {

constexpr std::string_view digest_prefix = "sha256:";
constexpr std::size_t digest_digits = 64;

// Exactly 7 + 64 = 71 bytes. The prefix test comes first, so substr never starts past the end.
bool is_sha256_identity(const std::string& id) {
    return has_prefix(id, digest_prefix) && id.size() == digest_prefix.size() + digest_digits &&
           is_hex_text(std::string_view(id).substr(digest_prefix.size()));
}

}  // namespace

std::string validate_glyph_alpha(const glyph_alpha_resource& g) {
    if (!is_sha256_identity(g.id)) return "render glyph alpha resource requires a sha256 content identity";
    if (g.source.empty()) return format_message("render glyph alpha resource {0} requires a source", {g.id});
    if (g.format != "a8-unorm-hex") {
        return format_message("render glyph alpha resource {0} format must be a8-unorm-hex", {g.id});
    }
    // The size limit below is tighter than these bounds: 4096 x 128 gives 524288 and passes, 4096
    // x 129 does not.
    if (!within(g.width, 1, 4096) || !within(g.height, 1, 4096)) {
        return format_message("render glyph alpha resource {0} dimensions must be within 1..4096", {g.id});
    }
    // Both dimensions are at most 4096 here, so the product fits in 32 bits.
    if (g.stride != g.width || g.width * g.height != g.sizeBytes || !within(g.sizeBytes, 1, 524288)) {
        return format_message("render glyph alpha resource {0} requires tightly packed rows within 512 KiB", {g.id});
    }
    // Two digits per byte, so a 4 x 2 glyph needs 16. The size is at least 1 here, so the cast
    // sees no negative value.
    if (g.payload.size() != static_cast<std::size_t>(g.sizeBytes) * 2 || !is_hex_text(g.payload)) {
        return format_message("render glyph alpha resource {0} payload must be exact A8 hexadecimal data", {g.id});
    }
    return {};
}

}  // namespace nevrane
