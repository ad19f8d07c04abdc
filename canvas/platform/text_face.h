#pragma once
// One text face of a window: a typeface at one pixel size and weight whose printable ASCII glyphs
// (codes 32..126) are prepared once when the window opens and drawn in runs. Each backend makes
// faces its own way; drawing happens in the window's current OpenGL context, in the current
// colour, with one call per run. Faces that keep their glyphs' coverage also hand it out, so the
// shared code can draw them through the window's batch instead.
#include "canvas/platform/text_shaping.h"

#include <cstddef>

namespace nevrane {

class text_face {
public:
    virtual ~text_face() = default;

    // False when the face failed to build; an unusable face draws nothing.
    virtual bool usable() const = 0;

    // Places the pen: x is the left edge of the next glyph, baseline_y the baseline row.
    virtual void set_pen(float x, float baseline_y) = 0;

    // Draws bytes[0..count) (each in 32..126) left to right from the pen and advances the pen by
    // each glyph's own advance, blended as the frame set blending up; any other state it changes
    // is as it found it afterwards.
    virtual void draw_run(const unsigned char* bytes, std::size_t count) = 0;

    // A glyph as draw_run lays it: its coverage placed from the pen (whole pixels) and the baseline,
    // and how far the pen moves after it.
    struct glyph {
        glyph_coverage coverage;
        int advance = 0;
    };
    static constexpr unsigned char kFirstCode = 32;
    static constexpr unsigned char kLastCode = 126;

    // The glyph draw_run draws for code (kFirstCode..kLastCode); null for a face whose glyphs stay
    // with the system (bitmaps in display lists), which only draw_run can draw.
    virtual const glyph* glyph_of(unsigned char /*code*/) const { return nullptr; }
};

}  // namespace nevrane
