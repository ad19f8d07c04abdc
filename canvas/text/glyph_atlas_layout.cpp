#include "canvas/text/glyph_atlas_layout.h"

namespace nevrane {

namespace {

constexpr int gap = 1;

int next_power_of_two(int value) {
    int side = 1;
    while (side < value) side *= 2;
    return side;
}

// Fills rows of a square of the given side; returns the height used, or -1 when the glyphs do
// not fit. Sums are 64-bit so that absurd extents cannot overflow.
int pack_rows(const std::vector<glyph_extent>& glyphs, int side, std::vector<atlas_slot>& slots) {
    slots.assign(glyphs.size(), atlas_slot{});
    long long x = 0;
    long long row_top = 0;
    long long row_height = 0;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const glyph_extent& glyph = glyphs[i];
        if (glyph.width == 0 || glyph.height == 0) continue;  // nothing to store (a space)
        if (glyph.width > side) return -1;
        if (x + glyph.width > side) {
            row_top += row_height + gap;
            x = 0;
            row_height = 0;
        }
        if (row_top + glyph.height > side) return -1;
        slots[i] = {static_cast<int>(x), static_cast<int>(row_top)};
        x += glyph.width + gap;
        if (glyph.height > row_height) row_height = glyph.height;
    }
    return static_cast<int>(row_top + row_height);
}

}  // namespace

glyph_atlas_layout layout_glyph_atlas(const std::vector<glyph_extent>& glyphs, int max_side) {
    glyph_atlas_layout layout;
    for (const glyph_extent& glyph : glyphs) {
        if (glyph.width < 0 || glyph.height < 0) return layout;
    }
    for (long long side = 64; side <= max_side; side *= 2) {
        const int width = static_cast<int>(side);
        const int used = pack_rows(glyphs, width, layout.slots);
        if (used < 0) continue;
        layout.fits = true;
        layout.width = width;
        layout.height = next_power_of_two(used > 0 ? used : 1);
        return layout;
    }
    layout.slots.clear();
    return layout;
}

}  // namespace nevrane
