#include "retained/store/input_keys.h"

#include <algorithm>
#include <string_view>

#include "nevrane/runtime/value_text.h"

namespace nevrane {
namespace {

// The key of a record with a long payload is the key of the same record with an empty payload,
// its "0:" length prefix replaced by the payload's own. Where that prefix sits is found by
// building the key once more with a one-byte payload: the two keys first differ there.
template <typename Record>
bool spliced_key_matches(std::string_view kept, Record bare, const std::string& payload,
                         std::string (*key_of)(const Record&)) {
    bare.payload.clear();
    const std::string empty = key_of(bare);
    bare.payload = "x";
    const std::string marked = key_of(bare);
    const auto at = static_cast<std::size_t>(
        std::mismatch(empty.begin(), empty.end(), marked.begin(), marked.end()).first - empty.begin());
    const std::string_view before = std::string_view(empty).substr(0, at);
    const std::string_view after = std::string_view(empty).substr(at + 2);
    const std::string prefix = decimal_text(static_cast<std::int32_t>(payload.size())) + ":";

    if (kept.size() != before.size() + prefix.size() + payload.size() + after.size()) return false;
    std::string_view rest = kept;
    for (const std::string_view piece : {before, std::string_view(prefix), std::string_view(payload), after}) {
        if (rest.substr(0, piece.size()) != piece) return false;
        rest.remove_prefix(piece.size());
    }
    return true;
}

}  // namespace

bool long_payload_key_matches(std::string_view kept, const image_resource& i) {
    const image_resource bare{i.id,     i.kind,       i.generation, i.width, i.height,   i.sizeBytes,
                              i.format, i.colorSpace, i.alphaMode,  i.state, i.resident, i.contentIdentity,
                              {},       i.source};
    return spliced_key_matches(kept, bare, i.payload, &image_key);
}

bool long_payload_key_matches(std::string_view kept, const glyph_alpha_resource& g) {
    const glyph_alpha_resource bare{g.id, g.width, g.height, g.stride, g.sizeBytes, g.format, {}, g.source};
    return spliced_key_matches(kept, bare, g.payload, &glyph_key);
}

}  // namespace nevrane
