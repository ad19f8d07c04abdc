/*
 * Adds an atlas glyph to the batch as two triangles, one texel to a pixel before the transform,
 * after switching the batch to the glyph's page.
 */
#include "canvas/draw/glyph_quad.h"

namespace nevrane {

void AddGlyphQuad(window_drawing& drawing, canvas_platform& platform, const atlas_glyph& glyph, float left, float top,
                  const target_colour& colour) {
    // Comes before extend because a change of page flushes; waiting untextured triangles stay and
    // join this page. Glyphs without ink, texture 0, are for the caller to skip.
    drawing.batch.use_glyph_page(platform, glyph.texture);
    const affine_transform& t = drawing.transform;
    const float right = left + static_cast<float>(glyph.width);
    const float bottom = top + static_cast<float>(glyph.height);
    const canvas_point corners[4] = {t.apply(left, top), t.apply(right, top), t.apply(right, bottom),
                                     t.apply(left, bottom)};
    const float us[4] = {glyph.s0, glyph.s1, glyph.s1, glyph.s0};
    const float vs[4] = {glyph.t0, glyph.t0, glyph.t1, glyph.t1};
    static constexpr int order[6] = {0, 1, 2, 0, 2, 3};
    batch_vertex* v = drawing.batch.extend(platform, 6);
    for (int i = 0; i < 6; ++i) {
        const int k = order[i];
        v[i] = {corners[k].x, corners[k].y, us[k], vs[k], colour.r, colour.g, colour.b, colour.a};
    }
}

}  // namespace nevrane
