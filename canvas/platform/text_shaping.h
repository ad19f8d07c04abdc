#pragma once
// The system's text engine: shaping (glyphs, their positions and clusters, right-to-left runs in
// visual order, fallback faces for characters the default face lacks) and glyph rendering. Each
// system brings its own (FreeType, HarfBuzz, FriBidi and fontconfig; or the system's shaping and
// glyph rendering); the shared code measures, wraps, places carets and draws from the atlas.
#include "nevrane/canvas/text.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace nevrane {

// One glyph of a shaped line, in visual order (left to right on the screen).
struct shaped_glyph {
    std::uint32_t face = 0;   // which of the engine's faces draws it (its own numbering)
    std::uint32_t glyph = 0;  // the glyph's index in that face
    float advance = 0.0f;     // pixels the pen moves after it
    float offset_x = 0.0f;    // where it sits relative to the pen, pixels, y down
    float offset_y = 0.0f;
    std::uint32_t cluster = 0;  // index of the first code point of the cluster it belongs to
    bool right_to_left = false;
};

// A glyph's coverage: alpha 0..255, width x height, top row first.
struct glyph_coverage {
    int left = 0;  // from the pen to the leftmost column
    int top = 0;   // from the baseline up to the top row
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> alpha;
};

class text_shaping {
public:
    virtual ~text_shaping() = default;

    // False when no face at all could be loaded: nothing can be shaped or drawn.
    virtual bool available() = 0;
    // The default face's metrics at this size (pixels per em) and weight.
    virtual font_metrics metrics(float size, bool bold) = 0;
    // One line of code points shaped at this size and weight: every code point belongs to
    // exactly one cluster, and a cluster's glyphs are neighbours.
    virtual std::vector<shaped_glyph> shape(std::u32string_view text, float size, bool bold) = 0;
    // The coverage of a glyph that shape answered, at the same size; empty for a glyph with no
    // ink (a space) or one that cannot be rendered.
    virtual glyph_coverage render(std::uint32_t face, std::uint32_t glyph, float size) = 0;
};

// The engine of this system, defined by exactly one backend source; never null (an engine whose
// fonts could not be loaded answers available() false).
std::unique_ptr<text_shaping> create_native_text_shaping();

}  // namespace nevrane
