#pragma once
// What a preflight learns about one request, and the compact answer of the one-call operations.
#include <cstdint>
#include <string>
#include <vector>

#include "nevrane/retained/resources/resource_records.h"
#include "nevrane/retained/store/admitted_lookup.h"
#include "nevrane/retained/store/retained_fragment.h"

namespace nevrane {

// The owner row and command slots an accepted request writes, with every command's resolved
// entry index per kind (-1: the command names no resource of that kind).
struct owner_binding {
    std::string owner;
    std::int32_t generation = 0;
    std::int32_t first_sequence = -1;  // set once the preflight reaches reference resolution
    std::int32_t last_sequence = 0;
    std::vector<retained_command> commands;
    std::vector<std::int32_t> paint_refs, image_refs, glyph_refs, clip_refs, transform_refs;
};

struct operation_result {
    bool accepted = false;
    std::string code = "preflight-not-complete";
    std::int32_t validations = 0;
    std::int32_t explicit_comparisons = 0;
    std::int32_t payload_comparisons = 0;
    std::int32_t index_probes = 0;
    // Resources this operation adds: new identities only, in admission order.
    std::vector<paint_resource> paints;
    std::vector<image_resource> images;
    std::vector<glyph_alpha_resource> glyphs;
    std::vector<clip_resource> clips;
    std::vector<transform_resource> transforms;
    owner_binding binding;
    // Finds records in the five lists above; no part of the answer.
    admitted_lookup admitted;
};

struct operation_outcome {
    bool accepted = false;
    std::int32_t revision = 0;
    std::int32_t validations = 0;
    std::int32_t explicit_comparisons = 0;
    std::int32_t payload_comparisons = 0;
    std::string code;
};

}  // namespace nevrane
