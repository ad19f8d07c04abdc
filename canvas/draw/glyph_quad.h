#pragma once
// One glyph from the window's atlas as a textured quad in its batch, placed by the transform.
#include "canvas/draw/srgb_colour.h"
#include "canvas/draw/window_drawing.h"

namespace nevrane {

// (left, top): the glyph's top-left pixel before the transform, whole pixels so its texels land
// on pixels one to one.
void AddGlyphQuad(window_drawing& drawing, canvas_platform& platform, const atlas_glyph& glyph, float left, float top,
                  const target_colour& colour);

}  // namespace nevrane
