#pragma once
// Where each glyph bitmap goes in one texture: rows filled left to right, a one-texel gap between
// neighbours, power-of-two sides as OpenGL 1.1 requires.
#include <vector>

namespace nevrane {

struct glyph_extent {
    int width = 0;
    int height = 0;
};

struct atlas_slot {
    int x = 0;
    int y = 0;
};

struct glyph_atlas_layout {
    bool fits = false;  // false: no power-of-two square up to the limit holds every glyph
    int width = 0;
    int height = 0;
    std::vector<atlas_slot> slots;  // one per extent, same order
};

// Picks the narrowest power-of-two width (at least 64, at most max_side) whose rows stay within a
// square, then trims the height to the next power of two.
glyph_atlas_layout layout_glyph_atlas(const std::vector<glyph_extent>& glyphs, int max_side);

}  // namespace nevrane
