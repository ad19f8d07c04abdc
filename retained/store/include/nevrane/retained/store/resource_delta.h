#pragma once
// The resources one store operation offers besides its fragment, for one surface.
#include <cstdint>
#include <string>
#include <vector>

#include "nevrane/retained/resources/resource_records.h"

namespace nevrane {

struct resource_delta {
    std::string surface;  // must equal the store's surface
    std::vector<paint_resource> paints;
    std::vector<image_resource> images;
    std::vector<glyph_alpha_resource> glyphs;
    std::vector<clip_resource> clips;
    std::vector<transform_resource> transforms;

    // Summed in 64 bits: the lists are bounded only by memory, and the sum is compared with a
    // limit, never stored.
    std::int64_t entry_count() const {
        return static_cast<std::int64_t>(paints.size()) + static_cast<std::int64_t>(images.size()) +
               static_cast<std::int64_t>(glyphs.size()) + static_cast<std::int64_t>(clips.size()) +
               static_cast<std::int64_t>(transforms.size());
    }
};

}  // namespace nevrane
