#pragma once
// Greedy wrapping of one line (no line breaks inside) into lines no wider than a width.
#include "nevrane/canvas/text.h"

#include <cstddef>
#include <vector>

namespace nevrane {

// A cluster as wrapping sees it: its bytes, its advance and whether it is a space.
struct wrap_unit {
    std::size_t begin = 0;
    std::size_t end = 0;
    float advance = 0.0f;
    bool space = false;
};

// Breaks after the spaces before a word that does not fit, or inside a word that is wider than
// the line on its own (after as many clusters as fit, at least one). Spaces never start a
// wrapped line: they stay at the end of the line they follow and are not counted in its width.
// No units: one empty line at empty_at.
std::vector<text_line> wrap_units(const std::vector<wrap_unit>& units, float max_width, std::size_t empty_at);

}  // namespace nevrane
