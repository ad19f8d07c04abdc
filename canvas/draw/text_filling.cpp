// FillText: a shaped line drawn from the window's glyph atlas as textured quads through the
// batch, in the target colour (linear light on an sRGB framebuffer), placed by the transform.
#include "nevrane/canvas/text.h"

#include "canvas/draw/glyph_quad.h"
#include "canvas/draw/srgb_colour.h"
#include "canvas/draw/window_drawing.h"
#include "canvas/text/shaped_line.h"
#include "canvas/window/canvas_runtime.h"

#include <cmath>

namespace nevrane {

void FillText(const std::string& utf8, float x, float y, const text_font& font, rgba_colour colour) {
    canvas_window& window = RequireOpenWindow("FillText");
    if (utf8.empty() || colour.a <= 0 || !text_size_accepted(font.size)) return;
    text_shaping& engine = TextShaping();
    if (!engine.available()) return;
    const bool bold = font.weight == text_weight::bold;
    const auto line = shape_line(utf8, font);
    const target_colour target = TargetColour(colour.r, colour.g, colour.b, colour.a);
    window_drawing& drawing = DrawingOf(window);
    canvas_platform& platform = Platform();
    // Glyphs start on whole pixels, so their texels land on pixels one to one.
    const float baseline = std::round(y + engine.metrics(font.size, bold).ascent);
    float pen = x;
    for (const shaped_glyph& glyph : line->glyphs) {
        const atlas_glyph* placed =
            drawing.text_glyphs.find_or_add(platform, drawing.batch, engine, glyph.face, glyph.glyph, font.size);
        if (placed != nullptr && placed->texture != 0) {
            const float left = std::round(pen + glyph.offset_x) + static_cast<float>(placed->left);
            const float top = std::round(baseline + glyph.offset_y) - static_cast<float>(placed->top);
            AddGlyphQuad(drawing, platform, *placed, left, top, target);
        }
        pen += glyph.advance;
    }
}

}  // namespace nevrane
