#pragma once
// Staging shared by the items of one batch: resources admitted by earlier items that are not
// yet published, their keys, and what they will add to the store's totals. A single preflight
// uses a fresh context with one bucket per index.
#include <cstdint>
#include <vector>

#include "nevrane/retained/resources/key_index.h"
#include "nevrane/retained/resources/resource_records.h"

namespace nevrane {

struct commit_context {
    explicit commit_context(std::int32_t bucket_count = 1)
        : resource_index(bucket_count), owner_index(bucket_count), sequence_index(bucket_count) {}

    key_index resource_index;  // resource lookup keys -> entry indices
    key_index owner_index;     // owner ids seen in the batch
    key_index sequence_index;  // command sequences seen in the batch
    std::vector<paint_resource> paints;
    std::vector<image_resource> images;
    std::vector<glyph_alpha_resource> glyphs;
    std::vector<clip_resource> clips;
    std::vector<transform_resource> transforms;
    std::int32_t staged_payload_bytes = 0;
    std::int32_t staged_index_nodes = 0;
    // Carried for batches; no operation of the store changes them.
    std::int32_t first_further_counter = 0;
    std::int32_t second_further_counter = 0;

    std::int64_t staged_entry_count() const {
        return static_cast<std::int64_t>(paints.size()) + static_cast<std::int64_t>(images.size()) +
               static_cast<std::int64_t>(glyphs.size()) + static_cast<std::int64_t>(clips.size()) +
               static_cast<std::int64_t>(transforms.size());
    }
};

}  // namespace nevrane
