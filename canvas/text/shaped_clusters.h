#pragma once
// The clusters of a shaped line in logical order, with where each lies on the line: what caret
// stops and wrapping are computed from, whatever engine shaped the line.
#include "canvas/platform/text_shaping.h"

#include <cstddef>
#include <vector>

namespace nevrane {

struct shaped_cluster {
    std::size_t first = 0;  // code points [first, end)
    std::size_t end = 0;
    float left = 0.0f;  // visual extent on the line: left edge of its first glyph ...
    float right = 0.0f;  // ... to the right edge of its last one
    float advance = 0.0f;
    bool right_to_left = false;
};

// Clusters sorted by their first code point; code_points is the line's length.
std::vector<shaped_cluster> clusters_in_logical_order(const std::vector<shaped_glyph>& glyphs,
                                                      std::size_t code_points);

}  // namespace nevrane
