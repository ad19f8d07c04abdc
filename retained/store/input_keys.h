#pragma once
// Canonical keys of a request's records, kept by prepared work in place of the records, and the
// comparison of kept keys with the keys the records have now.
#include <string>
#include <string_view>
#include <vector>

#include "nevrane/retained/resources/resource_keys.h"
#include "nevrane/retained/store/fragment_rules.h"
#include "nevrane/retained/store/key_list.h"
#include "nevrane/retained/store/resource_delta.h"

namespace nevrane {

inline void append_canonical_key(std::string& out, const paint_resource& paint) { append_paint_key(out, paint); }
inline void append_canonical_key(std::string& out, const image_resource& image) { append_image_key(out, image); }
inline void append_canonical_key(std::string& out, const glyph_alpha_resource& glyph) { append_glyph_key(out, glyph); }
inline void append_canonical_key(std::string& out, const clip_resource& clip) { append_clip_key(out, clip); }
inline void append_canonical_key(std::string& out, const transform_resource& transform) {
    append_transform_key(out, transform);
}
inline void append_canonical_key(std::string& out, const retained_command& command) {
    append_command_key(out, command);
}

template <typename Record>
std::string canonical_key(const Record& record) {
    std::string key;
    append_canonical_key(key, record);
    return key;
}

template <typename Record>
key_list canonical_keys(const std::vector<Record>& records) {
    key_list keys;
    keys.reserve(records.size(), records.size() * 96);
    for (const Record& record : records) {
        keys.push_written([&record](std::string& out) { append_canonical_key(out, record); });
    }
    return keys;
}

// True when `kept` equals the record's canonical key, compared piece by piece so that a long
// payload is read once and never copied into a key.
bool long_payload_key_matches(std::string_view kept, const image_resource& image);
bool long_payload_key_matches(std::string_view kept, const glyph_alpha_resource& glyph);

// Below this a payload's key is simply built and compared.
constexpr std::size_t long_payload = 4096;

// True when every record has the kept key at its own position and the counts agree. One buffer
// serves every key that is built.
template <typename Record>
bool canonical_keys_match(const key_list& kept, const std::vector<Record>& records) {
    if (kept.size() != records.size()) return false;
    std::string key;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if constexpr (requires { records[i].payload; }) {
            if (records[i].payload.size() >= long_payload) {
                if (!long_payload_key_matches(kept[i], records[i])) return false;
                continue;
            }
        }
        key.clear();
        append_canonical_key(key, records[i]);
        if (key != kept[i]) return false;
    }
    return true;
}

}  // namespace nevrane
