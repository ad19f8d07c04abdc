/*
 * Copies a rendered slot's bitmap out of FreeType's buffer into tightly packed bytes, one per
 * pixel, so the result outlives the next glyph loaded into that slot.
 */
#include "canvas/platform/freetype/freetype_coverage.h"

#include <cstdlib>

namespace nevrane {

glyph_coverage coverage_of(FT_GlyphSlot slot) {
    glyph_coverage glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.pixel_mode != FT_PIXEL_MODE_MONO) return glyph;
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.height = static_cast<int>(bitmap.rows);
    glyph.alpha.resize(static_cast<std::size_t>(glyph.width) * glyph.height);
    const int stride = std::abs(bitmap.pitch);
    for (int row = 0; row < glyph.height; ++row) {
        // A negative pitch stores the bottom row first.
        const int stored_row = bitmap.pitch >= 0 ? row : glyph.height - 1 - row;
        const unsigned char* source = bitmap.buffer + static_cast<std::size_t>(stored_row) * stride;
        unsigned char* target = glyph.alpha.data() + static_cast<std::size_t>(row) * glyph.width;
        for (int column = 0; column < glyph.width; ++column) {
            if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
                // Stretches the top level to 255: of 5 greys, level 2 becomes 2 * 255 / 4 = 127. A
                // count of 0 or 1 falls back to 255, which also keeps the divisor above zero.
                const unsigned levels = bitmap.num_grays > 1 ? bitmap.num_grays - 1 : 255;
                target[column] = static_cast<unsigned char>(source[column] * 255u / levels);
            } else {
                // One bit a pixel, leftmost in the high bit: column 10 tests 0x20 of byte 1.
                target[column] = (source[column / 8] & (0x80 >> (column % 8))) ? 255 : 0;
            }
        }
    }
    return glyph;
}

}  // namespace nevrane
