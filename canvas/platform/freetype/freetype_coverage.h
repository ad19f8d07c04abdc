#pragma once
// A rendered FreeType glyph slot as coverage bytes, top row first.
#include "canvas/platform/text_shaping.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace nevrane {

// The slot's bitmap (grey levels or one bit a pixel) as 0..255 coverage; empty when the slot
// holds no bitmap of those kinds.
glyph_coverage coverage_of(FT_GlyphSlot slot);

}  // namespace nevrane
