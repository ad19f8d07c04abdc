#pragma once
// A line of UTF-8 shaped by the process's text engine, kept for a while: programs measure and
// draw the same lines frame after frame.
#include "canvas/platform/text_shaping.h"
#include "canvas/text/shaped_clusters.h"
#include "canvas/text/utf8_text.h"

#include <memory>
#include <string_view>

namespace nevrane {

struct shaped_line {
    decoded_text decoded;
    std::vector<shaped_glyph> glyphs;        // visual order
    std::vector<shaped_cluster> clusters;   // logical order
    float width = 0.0f;
};

// Sizes from kSmallestTextSize to kLargestTextSize; anything else (NaN too) is refused.
bool text_size_accepted(float size);

// The process's engine, made on first use.
text_shaping& TextShaping();
// Replaces the engine (tests); returns the previous one. Forgets every shaped line.
std::unique_ptr<text_shaping> install_text_shaping(std::unique_ptr<text_shaping> engine);

// The line shaped at the font's size and weight (which must be accepted). Lines shaped before
// are answered from memory; the memory is bounded and emptied whole when full.
std::shared_ptr<const shaped_line> shape_line(std::string_view utf8, const text_font& font);

}  // namespace nevrane
